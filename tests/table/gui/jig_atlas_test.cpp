// The piece atlas under Xvfb: a table of pieces drawn from the atlas, with
// one draw call per page run, is the same picture to the last bit as the same
// table drawn piece by piece from textures of their own, for every shape
// style, all four turns, selected pieces, the frame piece, atlases of several
// pages and the carried layer.
#include <QImage>
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <vector>

#include "builder/jig_options.h"
#include "builder/new_cut.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "table/gui/gui_play_host.h"
#include "table/gui/jig_draw.h"
#include "table/gui/scene.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"
#include "tests/table/gui/view_fixture.h"

namespace {

constexpr int kViewW = 360, kViewH = 280;
constexpr int kPicW = 240, kPicH = 180;

OMyImagePtr makePicture()
{
    OMyImagePtr img = newImageAlpha(kPicW, kPicH, true);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            uint8_t *p = getPixelPtr(*img, x, y);
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 3);
            p[2] = uint8_t(200 - (x + y) % 64);
            p[3] = 255;
        }
    return img;
}

struct TAtlasCase {
    uint8_t style, border, rotate;
};

class JigAtlas : public PlayViewTest, public ::testing::WithParamInterface<TAtlasCase> {
protected:
    void SetUp() override { setUpView(kViewW, kViewH); }
    void TearDown() override
    {
        setJigAtlasPageLimit(0);
        freeJigAtlas();
        PlayViewTest::TearDown();
    }

    // The picture cut as a new game cuts it; the pieces heaped over the view
    // in turns of their own, some of them selected, the frame in the middle.
    void openTable(const TAtlasCase &c)
    {
        miPicture = makePicture();
        TNewCutChoice choice;
        choice.level = 9;
        choice.shapeStyle = c.style;
        choice.borderStyle = c.border;
        choice.rotate = c.rotate;
        choice.emboss = 2;
        choice.seed = 11 + c.style;
        ASSERT_EQ(runNewCut(choice), TCutResult::Done);
        setTableSize(kPicW, kPicH);
        const int32_t n = jigCount();
        ASSERT_GE(n, 12);
        const OMyWin &side = *getWinByIndex(MW_SIDE0);
        for (int32_t i = 0; i < n; ++i) {
            TJig &j = arJigs[size_t(i)];
            j.group = i;
            j.win = MW_SIDE0;
            j.rot = c.rotate ? i % 4 : 0;
            j.selected = i % 5 == 3;
            calcJigRotSize(i);
            // Overlapping places, some reaching past the client's edges.
            j.x = side.iScrollL - 10 + (i * 53) % (side.mrClient.W - j.shownW / 2);
            j.y = side.iScrollT - 10 + (i * 31) % (side.mrClient.H - j.shownH / 2);
        }
        if (c.border) {
            TJig &f = arJigs[size_t(n - 1)];
            f.rot = 0;
            f.selected = 0;
            calcJigRotSize(n - 1);
            f.x = side.iScrollL + 30;
            f.y = side.iScrollT + 20;
        }
        sortJigs(false);
        clearPlayState();
        names->bOpen = true;
        bAppStarted = 1;
    }

    QImage frame(uint8_t level)
    {
        bRedrawLevel = level;
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    // The whole table, then the table with one group lifted as it is carried.
    std::pair<QImage, QImage> drawBoth()
    {
        iActiveJig = -1;
        bDragState = 0;
        const QImage whole = frame(kRedrawScene);
        iActiveJig = 2;
        bDragState = 1;
        updateScene(SCENE_NOT_CARRIED);
        const QImage carried = frame(kRedrawShow);
        iActiveJig = -1;
        bDragState = 0;
        return {whole, carried};
    }

    // Every piece from a texture of its own, as the table was drawn before:
    // the images the atlas held are cut again for it.
    static void useOwnTextures()
    {
        freeJigAtlas();
        ASSERT_TRUE(restorePieceImages());
        for (const OMyImagePtr &img : arJigImages)
            createJigTexture(*img);
    }
};

TEST_P(JigAtlas, DrawsTheTableExactlyAsThePiecesOwnTexturesDo)
{
    openTable(GetParam());
    // The cut handed its images to the atlas, which holds every piece.
    ASSERT_GE(jigAtlasPageCount(), 1);
    for (int32_t i = 0; i < jigCount(); ++i) {
        ASSERT_TRUE(jigAtlasHolds(i, arJigImages[size_t(i)].get())) << "piece " << i;
        EXPECT_EQ(arJigImages[size_t(i)]->Texture, 0u) << "piece " << i << " keeps no texture of its own";
        EXPECT_EQ(arJigImages[size_t(i)]->pMem, nullptr) << "piece " << i << " keeps no pixels of its own";
    }
    const auto [atlasWhole, atlasCarried] = drawBoth();

    useOwnTextures();
    ASSERT_EQ(jigAtlasPageCount(), 0);
    const auto [ownWhole, ownCarried] = drawBoth();
    EXPECT_TRUE(atlasWhole == ownWhole) << "the whole table differs";
    EXPECT_TRUE(atlasCarried == ownCarried) << "the table with a carried group differs";
    // Pieces were drawn at all: the picture's colours fill much of the view.
    std::set<QRgb> colours;
    for (int y = 0; y < kViewH; y += 3)
        for (int x = 0; x < kViewW; x += 3)
            colours.insert(ownWhole.pixel(x, y));
    EXPECT_GT(colours.size(), 500u);

    // Pages as wide as the widest piece image: the pieces spread over several
    // of them, and where the frame is wider still it keeps a texture of its
    // own among them.
    int32_t widest = 0;
    for (int32_t i = 0; i < jigCount() - GetParam().border; ++i)
        widest = std::max(widest, arJigImages[size_t(i)]->W);
    setJigAtlasPageLimit(widest);
    uploadJigImages();
    EXPECT_GT(jigAtlasPageCount(), 1);
    const auto [pagedWhole, pagedCarried] = drawBoth();
    EXPECT_TRUE(pagedWhole == ownWhole) << "the table from small pages differs";
    EXPECT_TRUE(pagedCarried == ownCarried) << "the carried group from small pages differs";
}

class JigAtlasPages : public PlayViewTest {
protected:
    void SetUp() override { setUpView(kViewW, kViewH); }
    void TearDown() override
    {
        freeJigAtlas();
        PlayViewTest::TearDown();
    }
    // n images of w x h laid out; the pages afterwards.
    static std::vector<TEX_ATLAS_PAGE> layOut(int32_t n, int32_t w, int32_t h)
    {
        const std::vector<int32_t> widths(size_t(n), w), heights(size_t(n), h);
        EXPECT_TRUE(layoutJigAtlas(n, widths.data(), heights.data()));
        std::vector<TEX_ATLAS_PAGE> pages;
        for (int32_t p = 0; p < jigAtlasPageCount(); ++p)
            pages.push_back(jigAtlasPage(p));
        return pages;
    }
    static bool same(const TEX_ATLAS_PAGE &a, const TEX_ATLAS_PAGE &b)
    {
        return a.texture == b.texture && a.W == b.W && a.H == b.H;
    }
};

// Making a page is what a new game pays most for: a game that needs more
// than the pages hold (another style, a next cut whose pieces are a little
// larger) keeps them and adds a page for the rest; a game that needs far
// less gets pages of its own size.
TEST_F(JigAtlasPages, ANewGameKeepsThePagesAndAddsOnlyWhatTheyCannotHold)
{
    const std::vector<TEX_ATLAS_PAGE> first = layOut(400, 30, 20);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_NE(first[0].texture, 0u);
    // The same again, and a little less: the page as it is.
    for (const auto &[n, w, h] : {std::tuple{400, 30, 20}, std::tuple{390, 29, 20}}) {
        const std::vector<TEX_ATLAS_PAGE> again = layOut(n, w, h);
        ASSERT_EQ(again.size(), 1u) << n << " of " << w << " x " << h;
        EXPECT_TRUE(same(again[0], first[0])) << n << " of " << w << " x " << h;
    }
    // A third more: the page kept, one added.
    const std::vector<TEX_ATLAS_PAGE> more = layOut(540, 30, 20);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_TRUE(same(more[0], first[0]));
    EXPECT_LT(int64_t(more[1].W) * more[1].H, int64_t(first[0].W) * first[0].H);
    // Back to the first game: both kept, though the first would do.
    const std::vector<TEX_ATLAS_PAGE> back = layOut(400, 30, 20);
    ASSERT_GE(back.size(), 1u);
    EXPECT_TRUE(same(back[0], first[0]));
    // A game of a twentieth of the area: pages of its own, smaller.
    const std::vector<TEX_ATLAS_PAGE> small = layOut(20, 30, 20);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_LT(int64_t(small[0].W) * small[0].H, int64_t(first[0].W) * first[0].H / 4);
}

// A page started beside the cut is the first game's page when it can hold
// the game: filled first, the rest on a page of its own when it is too small,
// let go when it is far too large. With pages already made none is started.
TEST_F(JigAtlasPages, APageStartedBesideTheCutIsTakenWhenItHoldsTheGame)
{
    const int64_t area = 400 * 30 * 20;
    struct Case {
        int64_t reserved;
        size_t pages;
        bool taken;
    } cases[] = {{area * 6 / 5, 1, true}, {area / 2, 2, true}, {area * 5, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reserved);
        freeJigAtlas();
        reserveJigAtlas(c.reserved);
        const std::vector<TEX_ATLAS_PAGE> pages = layOut(400, 30, 20);
        ASSERT_EQ(pages.size(), c.pages);
        ASSERT_NE(pages[0].texture, 0u);
        // The started page is square, of the side for the room reserved.
        const bool square = pages[0].W == pages[0].H && int64_t(pages[0].W) * pages[0].H >= c.reserved &&
                            int64_t(pages[0].W - 64) * (pages[0].H - 64) < c.reserved;
        EXPECT_EQ(square, c.taken);
    }
    // The pages there are serve the next game; nothing is started beside it.
    const std::vector<TEX_ATLAS_PAGE> first = layOut(400, 30, 20);
    reserveJigAtlas(area * 2);
    const std::vector<TEX_ATLAS_PAGE> next = layOut(400, 30, 20);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(same(next[0], first[0]));
    // A started page goes with the atlas when it is freed before the layout:
    // the next game takes a page started for it, not the one before.
    freeJigAtlas();
    reserveJigAtlas(area * 3);
    freeJigAtlas();
    EXPECT_EQ(jigAtlasPageCount(), 0);
    reserveJigAtlas(area * 6 / 5);
    const std::vector<TEX_ATLAS_PAGE> later = layOut(400, 30, 20);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].W, later[0].H);
    EXPECT_LT(int64_t(later[0].W) * later[0].H, area * 2);
}

INSTANTIATE_TEST_SUITE_P(Styles, JigAtlas,
                         ::testing::Values(TAtlasCase{0, 0, 1}, TAtlasCase{1, 1, 1}, TAtlasCase{2, 0, 0},
                                           TAtlasCase{3, 1, 1}, TAtlasCase{4, 1, 0}, TAtlasCase{5, 0, 1},
                                           TAtlasCase{6, 1, 1}),
                         [](const ::testing::TestParamInfo<TAtlasCase> &i) {
                             return "Style" + std::to_string(i.param.style) + (i.param.border ? "Frame" : "") +
                                    (i.param.rotate ? "Turned" : "");
                         });

} // namespace
