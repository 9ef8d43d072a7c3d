// One piece drawn through the piece operations into a frame buffer with the
// GL play host, and read back.
#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/utils.h"
#include "table/gui/jig_draw.h"
#include "table/piece_ops.h"
#include "table/windows.h"
#include "tests/foundations/gui/gl_test_view.h"

namespace {

constexpr int kFbW = 64, kFbH = 64;

class JigDrawGL : public GLViewTest {
protected:
    RENDER_BUF fb{};
    OGLPlayHost host;

    void SetUp() override {
        GLViewTest::SetUp();
        ASSERT_TRUE(createFrameBuf(fb, kFbW, kFbH));
        createPlayWins();
        // The client is narrower than the 64 pixel buffer, so columns 40 to 63 can show whether a
        // piece is cut at the client's edge.
        getWinByIndex(MW_SIDE0)->mrClient = myRect(0, 0, 40, 64);
        setPlayHost(&host);
        rCurJigOpt = TJigOpt{};
        rCurJigOpt.TotalTileNum = 1;
        allocJigs(2);
        arJigs[0].mask = TJigBox{0, 0, 8, 8};
        // The mask box is filled in first, since the piece's shown size is worked out from it.
        calcJigRotSize(0);
        // An opaque 8 x 8 piece of one colour.
        OMyImagePtr img = newImageAlpha(8, 8, true);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t *p = getPixelPtr(*img, x, y);
                p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
            }
        createTextureRect(*img, false);
        arJigImages.assign(1, img);
    }
    void TearDown() override {
        // The host is a member of the fixture, so the global pointer to it is dropped before the
        // fixture is destroyed.
        setPlayHost(nullptr);
        freeJigs();
        freePlayWins();
        freeFrameBuf(fb);
        rCurJigOpt = TJigOpt{};
    }
    void drawAt(int x, int y, bool selected) {
        arJigs[0].x = x;
        arJigs[0].y = y;
        arJigs[0].selected = selected;
        GLCurrent gl;
        beginDrawing(gl, fb.fbo, fb.W, fb.H);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glEnable(GL_BLEND);
        // This is blending for premultiplied colours. With alpha 255 the destination's factor is
        // 0, so an opaque piece replaces the cleared background and its own colour can be read
        // back nearly exactly.
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        drawJig(getWinByIndex(MW_SIDE0), 0);
        EXPECT_EQ(gl->glGetError(), 0u);
    }
    Px at(int x, int y) {
        GLCurrent gl;
        return readPixel(gl, fb.fbo, fb.H, x, y);
    }
};

TEST_F(JigDrawGL, APieceIsDrawnAtItsPlaceCutToTheClientAndHighlightedWhenSelected) {
    const Px piece{200, 100, 50, 255}, clear{0, 0, 0, 0};
    // Eight pixels from (10, 20) cover columns 10 to 17 and rows 20 to 27, so column 18 and row 19
    // are the first ones outside.
    drawAt(10, 20, false);
    EXPECT_TRUE(near(at(10, 20), piece, 1)) << str(at(10, 20));
    EXPECT_TRUE(near(at(17, 27), piece, 1)) << str(at(17, 27));
    EXPECT_TRUE(near(at(18, 20), clear, 0)) << str(at(18, 20));
    EXPECT_TRUE(near(at(10, 19), clear, 0)) << str(at(10, 19));
    // The client ends at x = 39: a piece at 36 shows 4 columns.
    drawAt(36, 20, false);
    EXPECT_TRUE(near(at(39, 20), piece, 1)) << str(at(39, 20));
    EXPECT_TRUE(near(at(40, 20), clear, 0)) << str(at(40, 20));
    drawAt(10, 20, true);
    // The wider tolerance of 8 makes the highlight a clear change of colour and not a rounding
    // difference.
    EXPECT_FALSE(near(at(12, 22), piece, 8)) << "selected pieces are drawn highlighted: " << str(at(12, 22));
    EXPECT_TRUE(near(at(18, 20), clear, 0));
}

}  // namespace
