// A window painter that records what the windows draw, and a fixture that
// makes the play windows and restores the window globals afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/pieces.h"
#include "foundations/utils.h"
#include "table/win_skin.h"
#include "table/windows.h"

struct TQuad {
    const OMyImage *image; // null for a colour fill
    TMyRect dest;
    TMyRect src;
    RGBColor color;
};

class RecordingPainter : public OWinPainter {
public:
    std::vector<TQuad> quads;

    void drawImage(OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty, int32_t tw,
                   int32_t th) override
    {
        quads.push_back({&image, myRect(x, y, w, h), myRect(tx, ty, tw, th), {}});
    }
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, RGBColor color) override
    {
        quads.push_back({nullptr, myRect(x, y, w, h), myRect(0, 0, 0, 0), color});
    }
    // The quads drawn from one image, in order.
    std::vector<TQuad> from(const OMyImage *image) const
    {
        std::vector<TQuad> out;
        for (const TQuad &q : quads)
            if (q.image == image)
                out.push_back(q);
        return out;
    }
    bool drew(const TMyRect &dest, const TMyRect &src) const
    {
        for (const TQuad &q : quads)
            if (same(q.dest, dest) && same(q.src, src))
                return true;
        return false;
    }
    static bool same(const TMyRect &a, const TMyRect &b)
    {
        return a.L == b.L && a.T == b.T && a.W == b.W && a.H == b.H;
    }
};

inline std::string str(const TMyRect &r)
{
    return "(" + std::to_string(r.L) + "," + std::to_string(r.T) + " " + std::to_string(r.W) + "x" +
           std::to_string(r.H) + ")";
}

#define EXPECT_RECT(r, l, t, w, h)                                                                                 \
    EXPECT_EQ(str(r), str(myRect(l, t, w, h)))

// Makes the seven play windows with hooks a test can look at, and puts every
// window global back when it ends.
class PlayWinsTest : public ::testing::Test {
protected:
    OMyWin *curWin = nullptr; // what the getCurWin hook answers
    int translated = 0;       // calls of translateCurWinItems
    SIZE view{1024, 768};

    void SetUp() override
    {
        rWinHooks = TWinSetHooks{};
        rWinHooks.getCurWin = [this] { return curWin; };
        rWinHooks.translateCurWinItems = [this] { ++translated; };
        rWinHooks.viewSize = [this] { return view; };
        createPlayWins();
    }
    void TearDown() override
    {
        freePlayWins();
        pActiveWin = nullptr;
        pGlassWin.reset();
        miGlassSkin.reset();
        miWinSkin.reset();
        rWinHooks = TWinSetHooks{};
        setWinPainter(nullptr);
        arJigs.clear();
        arJigOrder.clear();
        iCurSide = 0;
        iTableW = iTableH = 0;
    }
    OMyWin &win(int i) { return *getWinByIndex(i); }
    // A side whose view has the size and whose table is w x h.
    OMyWin &sideWithTable(int32_t viewW, int32_t viewH, int32_t w, int32_t h)
    {
        OMyWin &s = win(MW_SIDE0);
        s.setMrWin(myRect(0, 0, viewW, viewH));
        s.iMaxScrollW = w;
        s.iMaxScrollH = h;
        s.resizeNoClient();
        return s;
    }
};
