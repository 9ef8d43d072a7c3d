// The piece atlas under Xvfb: a table of pieces drawn from the atlas, with
// one draw call per page run, is the same picture to the last bit as the same
// table drawn piece by piece from textures of their own, for every shape
// style, all four turns, selected pieces, the frame piece, atlases of several
// pages and the carried layer.
#include <QImage>
#include <gtest/gtest.h>
#include <set>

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

    // Every piece from a texture of its own, as the table was drawn before.
    static void useOwnTextures()
    {
        freeJigAtlas();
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

INSTANTIATE_TEST_SUITE_P(Styles, JigAtlas,
                         ::testing::Values(TAtlasCase{0, 0, 1}, TAtlasCase{1, 1, 1}, TAtlasCase{2, 0, 0},
                                           TAtlasCase{3, 1, 1}, TAtlasCase{4, 1, 0}, TAtlasCase{5, 0, 1},
                                           TAtlasCase{6, 1, 1}),
                         [](const ::testing::TestParamInfo<TAtlasCase> &i) {
                             return "Style" + std::to_string(i.param.style) + (i.param.border ? "Frame" : "") +
                                    (i.param.rotate ? "Turned" : "");
                         });

} // namespace
