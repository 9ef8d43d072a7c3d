// The main view under Xvfb: a small cut game drawn and read back, the
// overlays, what each redraw level draws, the scene modes' two buffers, the
// events turned into calls of the mouse state machine, and a new context
// after a reparent.
#include <QApplication>
#include <QOpenGLFunctions_2_1>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "builder/jig_options.h"
#include "builder/new_cut.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_error.h"
#include "foundations/utils.h"
#include "table/gui/jig_draw.h"
#include "table/gui/main_view.h"
#include "table/gui/scene.h"
#include "table/gui/tools_draw.h"
#include "table/gui/win_draw.h"
#include "table/piece_ops.h"
#include "table/tools_ui.h"
#include "table/view_input.h"
#include "table/view_state.h"
#include "table/win_skin.h"
#include "table/windows.h"
#include "tests/table/gui/view_fixture.h"

namespace {

constexpr int kViewW = 320, kViewH = 240;
constexpr int kPicW = 240, kPicH = 180;
// Across the view this leaves 40 columns of side background on either side of the picture: 40 +
// 240 + 40 = 320.
constexpr int kOfs = 40; // the picture's place on the table
constexpr QRgb kSideGrey = qRgb(0x98, 0x98, 0x98);

// A picture whose every pixel differs from its neighbours'.
OMyImagePtr makePicture()
{
    OMyImagePtr img = newImageAlpha(kPicW, kPicH, true);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            uint8_t *p = getPixelPtr(*img, x, y);
            // Red and green hold x and y without wrapping, as both picture sides are below 256, so
            // a piece drawn one pixel off gives another colour. Blue stays within 137 to 200.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(200 - (x + y) % 64);
            p[3] = 255;
        }
    return img;
}

QRgb picturePixel(int x, int y)
{
    const uint8_t *p = getPixelPtr(*miPicture, x, y);
    return qRgb(p[0], p[1], p[2]);
}

class MainView : public PlayViewTest {
protected:
    void SetUp() override { setUpView(kViewW, kViewH); }

    // A cut of the picture with its pieces in their solved places on side 0,
    // each in a group of its own, the game open and started.
    void openSmallGame()
    {
        // runNewCut is passed only the choice, so the picture has to be in miPicture before the
        // call. The fixed seed keeps the cut the same from run to run.
        miPicture = makePicture();
        TNewCutChoice choice;
        choice.level = 13;
        choice.shapeStyle = 4;
        choice.seed = 3;
        ASSERT_EQ(runNewCut(choice), TCutResult::Done);
        setTableSize(kPicW, kPicH);
        const int32_t n = jigCount();
        ASSERT_GE(n, 9);
        for (int32_t i = 0; i < n; ++i) {
            TJig &j = arJigs[size_t(i)];
            j.group = i;
            j.win = MW_SIDE0;
            j.rot = 0;
            j.selected = 0;
            calcJigRotSize(i);
            // A piece's position is that of its mask box, so the solved place is the box's place
            // in the picture plus the offset: a mask at x = 50 goes to 90.
            j.x = kOfs + j.mask.x;
            j.y = kOfs + j.mask.y;
        }
        sortJigs(false);
        clearPlayState();
        names->bOpen = true;
        bAppStarted = 1;
    }

    QImage frame(uint8_t level)
    {
        // Grabbing the framebuffer makes the view paint at this level, and the paint must set the
        // level back to none. Converting to RGB32 drops the alpha, so frames can be compared with
        // each other and with qRgb values.
        bRedrawLevel = level;
        QImage img = view->grabFramebuffer();
        EXPECT_EQ(bRedrawLevel, kRedrawNone);
        return img.convertToFormat(QImage::Format_RGB32);
    }

    // The view point at the middle of piece i's cell and the picture pixel
    // that belongs there.
    static QPoint cellMiddle(int32_t i)
    {
        const TJig &j = arJigs[size_t(i)];
        const OMyWin &w = *getWinByIndex(j.win);
        // The cell's place inside the piece is its distance from the mask box. With no scroll and
        // the client at 0, a cell 60 wide at picture x = 60 with its mask at 50 gives 90 + 60 - 50
        // + 30 = 130, which is kOfs plus picture column 90. Turned pieces are not handled, so rot
        // must be 0.
        return QPoint(w.mrClient.L - w.iScrollL + j.x + j.cell.x - j.mask.x + j.cell.w / 2,
                      w.mrClient.T - w.iScrollT + j.y + j.cell.y - j.mask.y + j.cell.h / 2);
    }
    static QRgb cellColour(int32_t i)
    {
        const TJig &j = arJigs[size_t(i)];
        return picturePixel(j.cell.x + j.cell.w / 2, j.cell.y + j.cell.h / 2);
    }

    // Every piece shows its own picture pixels at its cell's middle.
    static void expectPiecesShown(const QImage &img, const char *what)
    {
        for (int32_t i = 0; i < jigCount(); ++i) {
            const QPoint p = cellMiddle(i);
            EXPECT_EQ(img.pixel(p), cellColour(i)) << what << ": piece " << i << " at " << p.x() << ", " << p.y();
        }
    }

    // A move sent to the view (the pointer itself stays where it is).
    void sendMove(QPointF p, Qt::MouseButtons held, Qt::KeyboardModifiers mods)
    {
        // sendEvent delivers the event at once, so its effects can be checked as soon as this
        // returns.
        QMouseEvent e(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, held, mods);
        QApplication::sendEvent(view.get(), &e);
    }

    // A pixel of a scene buffer at a view point.
    static QRgb bufPixel(const RENDER_BUF &buf, QPoint p)
    {
        GLCurrent gl;
        gl.fbo().BindFramebuffer(GL_FRAMEBUFFER_EXT, buf.fbo);
        uint8_t px[4] = {};
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL counts rows from the bottom, so the top view row 0 is row 239 of a view 240 high. The
        // pack alignment then goes back to GL's default of 4 and the window's framebuffer is bound
        // again, so later drawing doesn't land in the scene buffer.
        gl->glReadPixels(p.x(), iViewH - 1 - p.y(), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.bindWindowFramebuffer();
        return qRgb(px[0], px[1], px[2]);
    }

    // Whether a part of the frame holds a pixel the test accepts.
    static bool anyPixel(const QImage &img, QRect r, const std::function<bool(QRgb)> &test)
    {
        // Clipping keeps the pixel reads inside the image. QRect's bottom and right are the last
        // row and column inside, hence the <= in the loops, and an empty overlap runs no loop and
        // gives false.
        r = r.intersected(img.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (test(img.pixel(x, y)))
                    return true;
        return false;
    }
};

bool isWhite(QRgb c) { return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230; }
bool isReddish(QRgb c) { return qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40; }

} // namespace

TEST_F(MainView, TheLargestViewIsTheScreensAvailableAreaAndTheViewCannotGrowBeyond)
{
    const QSize avail = view->screen()->availableGeometry().size();
    EXPECT_EQ(iMaxMainViewW, avail.width());
    EXPECT_EQ(iMaxMainViewH, avail.height());
    EXPECT_EQ(view->maximumSize(), QSize(iMaxMainViewW, iMaxMainViewH));
}

TEST_F(MainView, ASmallGameShowsEveryPieceOnTheSideBackground)
{
    openSmallGame();
    const QImage img = frame(kRedrawScene);
    ASSERT_EQ(img.size(), QSize(kViewW, kViewH));
    EXPECT_EQ(iViewW, kViewW);
    EXPECT_EQ(iViewH, kViewH);
    expectPiecesShown(img, "solved places");
    // Left and right of the picture lies the side's background.
    EXPECT_EQ(img.pixel(kOfs / 2, kOfs + kPicH / 2), kSideGrey);
    EXPECT_EQ(img.pixel(kOfs + kPicW + 10, kOfs + kPicH / 2), kSideGrey);

    // A piece moved off the client's edge is cut at the edge, the others stay.
    TJig &j = arJigs[0];
    j.x = -j.shownW / 2;
    const QImage moved = frame(kRedrawScene);
    // With mask.x = 0 and shownW = 70 the piece stands at -35, so view column 0 must show picture
    // column 35.
    EXPECT_EQ(moved.pixel(0, cellMiddle(0).y()), picturePixel(j.mask.x + j.shownW / 2, j.cell.y + j.cell.h / 2));
    EXPECT_EQ(moved.pixel(cellMiddle(1)), cellColour(1));
}

TEST_F(MainView, TheInfoOverlayTogglesWithIAndTheErrorTextLastsTenSeconds)
{
    openSmallGame();
    // The error box ends at row 29, above the picture, which has reddish pixels of its own. The
    // information box does overlap the picture, but blue never passes 200 there, so no picture
    // pixel counts as white.
    const QRect infoBox(10, kViewH - 40, 120, 30), errorBox(10, 10, 200, 20);
    const QImage before = frame(kRedrawScene);
    EXPECT_FALSE(anyPixel(before, infoBox, isWhite));

    QTest::keyClick(view.get(), Qt::Key_I);
    EXPECT_TRUE(view->isInfoShown());
    EXPECT_EQ(bRedrawLevel, kRedrawScene);
    sendMove(QPointF(17, 4), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(view->infoLine(), QString("(%1 x %2, 17, 4)").arg(kViewW).arg(kViewH));
    const QImage shown = frame(kRedrawShow);
    EXPECT_TRUE(anyPixel(shown, infoBox, isWhite)) << "the information line";
    EXPECT_FALSE(anyPixel(shown, errorBox, isReddish)) << "no error yet";

    showGLError("test error");
    EXPECT_TRUE(anyPixel(frame(kRedrawShow), errorBox, isReddish)) << "the error text";
    // The error time is in seconds since fStartTime. Moving it back by 10.5 puts it past the ten
    // second limit without making the test wait.
    fErrorTime = float(nowTime() - fStartTime) - 10.5f;
    EXPECT_FALSE(anyPixel(frame(kRedrawShow), errorBox, isReddish)) << "ten seconds later";
    EXPECT_TRUE(anyPixel(frame(kRedrawShow), infoBox, isWhite)) << "the overlay itself stays";

    QTest::keyClick(view.get(), Qt::Key_I);
    EXPECT_FALSE(view->isInfoShown());
    // The whole frame must match the first one, so the overlay has left nothing behind in the
    // scene buffer.
    EXPECT_EQ(frame(kRedrawShow), before);
    freeGLErrorText();
}

TEST_F(MainView, LevelOneRendersTheSceneWhileTheOthersShowTheBufferAsItIs)
{
    openSmallGame();
    const QImage first = frame(kRedrawScene);
    const uint64_t renders = sceneRenderCount();
    // The model changes without a new render: levels 2 and 3 and Qt's own
    // repaints (level 0) show the buffer as it was.
    const QPoint was = cellMiddle(0);
    // This puts the piece far outside the 320 pixel view. Its old middle was taken before, because
    // cellMiddle reads the current position.
    arJigs[0].x += 1000;
    for (uint8_t level : {kRedrawShow, kRedrawOverlay, kRedrawNone})
        EXPECT_EQ(frame(level), first) << "level " << int(level);
    EXPECT_EQ(sceneRenderCount(), renders);
    // Level 1 renders the current scene, however stale the static buffer is.
    const QImage now = frame(kRedrawScene);
    EXPECT_EQ(sceneRenderCount(), renders + 1);
    EXPECT_EQ(now.pixel(was), kSideGrey);
    EXPECT_EQ(now.pixel(cellMiddle(1)), cellColour(1));
}

TEST_F(MainView, TheFrameTimerDrawsOnlyWhenALevelIsSet)
{
    openSmallGame();
    frame(kRedrawScene);
    view->startFrameTimer();
    // Both counters only grow, so the test compares them with these starting values. The wait lets
    // the running timer fire with no level set.
    const uint64_t frames = view->framesDrawn(), renders = sceneRenderCount();
    QTest::qWait(150);
    EXPECT_EQ(view->framesDrawn(), frames) << "nothing asked for";
    EXPECT_EQ(sceneRenderCount(), renders);

    bRedrawLevel = kRedrawShow;
    waitUntil([&] { return view->framesDrawn() > frames; });
    EXPECT_GT(view->framesDrawn(), frames);
    EXPECT_EQ(bRedrawLevel, kRedrawNone);
    EXPECT_EQ(sceneRenderCount(), renders);

    bRedrawLevel = kRedrawScene;
    waitUntil([&] { return sceneRenderCount() > renders; });
    EXPECT_EQ(sceneRenderCount(), renders + 1);
    // The level has been used up by now, so further timer ticks must not add a frame.
    const uint64_t settled = view->framesDrawn();
    QTest::qWait(150);
    EXPECT_EQ(view->framesDrawn(), settled) << "a level is drawn once";
    view->stopFrameTimer();
}

TEST_F(MainView, SceneModesLeaveTheMovingLayerOutOfTheStaticBuffer)
{
    openSmallGame();
    frame(kRedrawScene);
    // Carrying piece 0 (mode 1): the static scene lacks it and the selected
    // piece 2, the moving scene holds them over the copy.
    iActiveJig = 0;
    arJigs[2].selected = 1;
    updateScene(SCENE_NOT_CARRIED);
    for (int32_t i : {0, 2}) {
        EXPECT_EQ(bufPixel(rSceneFB, cellMiddle(i)), kSideGrey) << "piece " << i;
        // For the selected piece 2 only its presence is tested, because selection changes its
        // colours. Piece 0 is not selected and is compared with its exact colour below.
        EXPECT_NE(bufPixel(rMoveFB, cellMiddle(i)), kSideGrey) << "piece " << i;
    }
    EXPECT_EQ(bufPixel(rSceneFB, cellMiddle(1)), cellColour(1));
    EXPECT_EQ(bufPixel(rMoveFB, cellMiddle(1)), cellColour(1));
    EXPECT_EQ(bufPixel(rMoveFB, cellMiddle(0)), cellColour(0));
    arJigs[2].selected = 0;

    // Moving a pocket (mode 3): the static scene lacks the active window.
    OMyWin &pocket = *getWinByIndex(MW_POCKET);
    pocket.setVisible(true);
    pocket.setMrWin(myRect(150, 100, 100, 100));
    pocket.resizeNoClient();
    // Bringing the pocket to the front makes it the active window, which is the one that
    // SCENE_NOT_ACTIVE leaves out of the static buffer.
    pocket.moveToFront();
    ASSERT_EQ(pActiveWin, &pocket);
    updateScene(SCENE_NOT_ACTIVE);
    const QPoint inPocket(pocket.mrClient.L + 5, pocket.mrClient.T + 5);
    EXPECT_NE(bufPixel(rSceneFB, inPocket), bufPixel(rMoveFB, inPocket));
    EXPECT_EQ(bufPixel(rMoveFB, inPocket), kSideGrey) << "the pocket's own grey";

    // Modes without a moving layer of their own do nothing.
    const uint64_t renders = sceneRenderCount();
    for (int32_t mode : {2, 4, 6, 7, 100})
        updateScene(mode);
    EXPECT_EQ(sceneRenderCount(), renders);
}

namespace {

// Every pixel (and alpha) of a buffer, bottom row first.
std::vector<uint8_t> bufPixels(const RENDER_BUF &buf)
{
    std::vector<uint8_t> px(size_t(buf.W) * size_t(buf.H) * 4);
    GLCurrent gl;
    gl.fbo().BindFramebuffer(GL_FRAMEBUFFER_EXT, buf.fbo);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, buf.W, buf.H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.bindWindowFramebuffer();
    return px;
}

// The first pixel where two readings differ, as "x, y".
std::string firstDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int w)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return std::to_string((i / 4) % size_t(w)) + ", " + std::to_string((i / 4) / size_t(w));
    return "";
}

// What a run of the scene shows and leaves in its two buffers.
struct TSceneRun {
    std::vector<QImage> frames;
    std::vector<uint8_t> move, scene;
};

} // namespace

// The scene leaves out the clears and the blended copy where the side's
// colour paints over them anyway; buffers it did not make itself it clears
// and copies whole, as ever. Both must give every pixel alike: on the screen
// and in both buffers, outside the view too (the glass reads there).
TEST_F(MainView, TheSceneDrawsEveryPixelAsAWholeClearAndABlendedCopyWould)
{
    openSmallGame();
    setTableSize(700, 500); // the side shows both scroll bars
    setupThumbWin(kPicW, kPicH);
    OMyWin &side = *getWinByIndex(MW_SIDE0), &pocket = *getWinByIndex(MW_POCKET);
    OMyWin &thumb = *getWinByIndex(MW_THUMB);
    ASSERT_TRUE(side.bHorScrollVisible && side.bVerScrollVisible);
    pocket.setVisible(true);
    pocket.setMrWin(myRect(150, 100, 120, 100));
    pocket.resizeNoClient();
    thumb.setVisible(true);
    thumb.setMrWin(myRect(200, 10, 100, 90));
    thumb.resizeNoClient();
    arJigs[3].win = MW_POCKET;
    arJigs[3].x = arJigs[3].y = 5;
    // Background pictures for the side, uploaded as the game does (the
    // bitmap let go): one opaque, one half translucent.
    static OMyImagePtr shownPicture;
    const auto picture = [](bool opaque) {
        OMyImagePtr pic = newImageAlpha(64, 64, true);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t *p = getPixelPtr(*pic, x, y);
                p[0] = uint8_t(4 * x);
                p[1] = p[3] = uint8_t(opaque || x < 32 ? 255 : 4 * y);
            }
        rToolsUiHooks.uploadDroppingBitmap(*pic);
        return pic;
    };
    installToolsUi();
    rWinHooks.bkgPicture = [] { return shownPicture.get(); };
    struct TCase {
        const char *what;
        std::function<void()> setUp;
        int32_t mode; // the movement started after the first frame; -1 none
        QSize resizeTo; // the view's size for a last frame; empty: none
    } cases[] = {
        {"a full render", [] {}, -1, {}},
        {"carrying a piece with one selected", [] {
             iActiveJig = 0;
             arJigs[2].selected = 1;
         }, SCENE_NOT_CARRIED, {}},
        {"moving the pocket", [&] { setActiveWin(&pocket); }, SCENE_NOT_ACTIVE, {}},
        {"scrolling the side by dragging", [&] { setActiveWin(&side); }, SCENE_NOT_ACTIVE, {}},
        {"the selection rectangle", [] {
             bDragState = 2;
             mrSelRect = myRect(20, 20, 120, 90);
         }, SCENE_NO_SELRECT, {}},
        {"the view shrinking", [] { iActiveJig = 1; }, SCENE_NOT_CARRIED, QSize(kViewW - 60, kViewH - 50)},
        {"the view growing again", [] {}, -1, QSize(kViewW, kViewH)},
        {"an opaque picture on the side", [&] {
             shownPicture = picture(true);
             side.setLBkgColor(12);
         }, SCENE_NOT_CARRIED, {}},
        {"a translucent picture on the side", [&] { shownPicture = picture(false); }, SCENE_NOT_CARRIED, {}},
    };
    // The game's first frames: the scene's buffers hold an earlier picture.
    frame(kRedrawScene);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QSize size0 = view->size();
        iActiveJig = -1;
        arJigs[2].selected = 0;
        bDragState = 0;
        setActiveWin(&side);
        c.setUp();
        auto run = [&] {
            TSceneRun r;
            r.frames.push_back(frame(kRedrawScene));
            if (c.mode >= 0) {
                updateScene(c.mode);
                r.frames.push_back(frame(kRedrawShow));
            }
            if (!c.resizeTo.isEmpty()) {
                view->resize(c.resizeTo);
                waitUntil([&] { return view->size() == c.resizeTo; });
                r.frames.push_back(frame(kRedrawScene));
                if (c.mode >= 0) {
                    updateScene(c.mode);
                    r.frames.push_back(frame(kRedrawShow));
                }
            }
            r.move = bufPixels(rMoveFB);
            r.scene = bufPixels(rSceneFB); // compared where the case renders it
            return r;
        };
        const TSceneRun own = run();
        // The same with two buffers the scene did not make, from the same view size.
        view->resize(size0);
        waitUntil([&] { return view->size() == size0; });
        RENDER_BUF refMove{}, refScene{};
        ASSERT_TRUE(createFrameBuf(refMove, rMoveFB.W, rMoveFB.H));
        ASSERT_TRUE(createFrameBuf(refScene, rSceneFB.W, rSceneFB.H));
        std::swap(rMoveFB, refMove);
        std::swap(rSceneFB, refScene);
        const TSceneRun whole = run();
        std::swap(rMoveFB, refMove);
        std::swap(rSceneFB, refScene);
        freeFrameBuf(refMove);
        freeFrameBuf(refScene);

        ASSERT_EQ(own.frames.size(), whole.frames.size());
        for (size_t k = 0; k < own.frames.size(); ++k)
            EXPECT_TRUE(own.frames[k] == whole.frames[k]) << "frame " << k;
        EXPECT_EQ(firstDifference(own.move, whole.move, rMoveFB.W), "") << "the moving-scene buffer";
        if (c.mode >= 0) {
            EXPECT_EQ(firstDifference(own.scene, whole.scene, rSceneFB.W), "") << "the static-scene buffer";
        }
        GLCurrent gl;
        EXPECT_EQ(gl->glGetError(), 0u);
    }
    rWinHooks.bkgPicture = nullptr;
    rToolsUiHooks = TToolsUiHooks{};
    shownPicture.reset();
}

TEST_F(MainView, EventsReachTheMouseMachineWithButtonCodeAndTopLeftPoint)
{
    struct TCall {
        char kind;
        int32_t button, code, x, y;
        uint8_t busy;
        bool operator==(const TCall &) const = default;
    };
    // Being static, the list can be used by handlers that capture nothing. It also outlives the
    // test body, so it is emptied before use.
    static std::vector<TCall> calls;
    calls.clear();
    rMouseHandlers.playMouseDown = [](int32_t b, int32_t c, int32_t x, int32_t y) {
        calls.push_back({'d', b, c, x, y, bBusy});
    };
    rMouseHandlers.playMouseUp = [](int32_t b, int32_t c, int32_t x, int32_t y) {
        calls.push_back({'u', b, c, x, y, bBusy});
    };
    rMouseHandlers.playMouseMove = [](int32_t b, int32_t c, int32_t x, int32_t y) {
        calls.push_back({'m', b, c, x, y, bBusy});
    };
    // This stub accepts every wheel step and picks the button and code itself, so the wheel must
    // arrive as a press with exactly these values.
    rMouseHandlers.wheelPress = [](bool cw, int32_t &b, int32_t &c) {
        b = cw ? 1 : 0;
        c = 8;
        return true;
    };
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(30, 40));
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(30, 40));
    QTest::mousePress(view.get(), Qt::RightButton, Qt::AltModifier, QPoint(5, 6));
    QTest::mouseRelease(view.get(), Qt::RightButton, Qt::AltModifier, QPoint(5, 6));
    QTest::mousePress(view.get(), Qt::MiddleButton, Qt::MetaModifier | Qt::ControlModifier, QPoint(7, 8));
    QTest::mouseRelease(view.get(), Qt::MiddleButton, Qt::MetaModifier | Qt::ControlModifier, QPoint(7, 8));
    sendMove(QPointF(9, 10), Qt::NoButton, Qt::ControlModifier);
    sendMove(QPointF(11.7, 12.2), Qt::RightButton, Qt::NoModifier);
    {
        QWheelEvent wheel(QPointF(20.5, 30.4), view->mapToGlobal(QPointF(20.5, 30.4)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
    }
    // Left is button 0, right and middle are 1, and a move with nothing held is 2. Shift gives
    // code 1, Alt 2, Meta 4 and Ctrl 8; Shift and Meta each win over a Ctrl held with them. The
    // move to (11.7, 12.2) is cut to (11, 12), while the wheel's (20.5, 30.4) is rounded to (21,
    // 30).
    const std::vector<TCall> want = {
        {'d', 0, 1, 30, 40, 1}, {'u', 0, 1, 30, 40, 1}, {'d', 1, 2, 5, 6, 1},  {'u', 1, 2, 5, 6, 1},
        {'d', 1, 4, 7, 8, 1},   {'u', 1, 4, 7, 8, 1},   {'m', 2, 8, 9, 10, 1}, {'m', 1, 0, 11, 12, 1},
        {'d', 1, 8, 21, 30, 1},
    };
    EXPECT_EQ(calls.size(), want.size());
    // The shorter length bounds the loop, so a missing call is reported by the size check above
    // and not read past the end.
    for (size_t k = 0; k < std::min(want.size(), calls.size()); ++k) {
        const TCall &c = calls[k], &w = want[k];
        EXPECT_EQ(c, w) << "call " << k << ": " << c.kind << "(" << c.button << ", " << c.code << ", " << c.x
                        << ", " << c.y << ") busy " << int(c.busy);
    }
    EXPECT_EQ(bBusy, 0);
    // The stored mouse position is still that of the last move; the wheel event at (21, 30) leaves
    // it alone.
    EXPECT_EQ(iMouseX, 11);
    EXPECT_EQ(iMouseY, 12);

    // A double click through the window system is two presses, not three.
    calls.clear();
    QTest::mouseDClick(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseRelease(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const TCall &c) { return c.kind == 'd'; }), 2);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const TCall &c) { return c.kind == 'u'; }), 2);
}

TEST_F(MainView, ANewContextAfterAReparentDrawsTheGameAgain)
{
    openSmallGame();
    expectPiecesShown(frame(kRedrawScene), "before");
    bool lost = false;
    // The signal shows that the old context was really destroyed. Without it the test could pass
    // on a context that had survived the reparent.
    QObject::connect(view->context(), &QOpenGLContext::aboutToBeDestroyed, [&] { lost = true; });

    QWidget holder;
    holder.resize(kViewW + 20, kViewH + 20);
    view->setParent(&holder);
    view->move(10, 10);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    view->show();
    waitUntil([&] { return view->context() && view->context()->isValid() && lost; });
    EXPECT_TRUE(lost) << "the old context went";
    EXPECT_EQ(bRedrawLevel, kRedrawScene) << "a new context asks for a full render";
    expectPiecesShown(frame(kRedrawScene), "in the new context");
    EXPECT_NE(rMoveFB.fbo, 0u);
    EXPECT_TRUE(jigAtlasHolds(0, arJigImages[0].get())) << "the piece atlas is made again";

    // A QWidget deletes its children when it is destroyed, and holder is a local. The view belongs
    // to the fixture, so it must be taken out before holder goes, or it would be deleted twice.
    view->setParent(nullptr);
}
