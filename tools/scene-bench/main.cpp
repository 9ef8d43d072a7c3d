// tolva-scene-bench: cuts a generated 4000 x 3000 picture into the grid
// puzzle of the most pieces, lays the pieces out on the table as a new game
// does and times the main view: a full render (the whole scene rendered into
// the moving-scene buffer and shown) and an unchanged frame (the buffer shown
// as it is), each the median of many frames with the GPU finished before the
// clock stops; then a full render of a game of the most pieces (3999, a
// 1860 x 860 picture) with every piece laid inside the view, as a table
// looks where a new game spreads its pieces; then how many frames the idle
// frame loop draws and the CPU it takes while nothing asks for a redraw.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QOpenGLFunctions_2_1>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/new_cut.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_textures.h"
#include "foundations/image.h"
#include "foundations/utils.h"
#include "table/gui/gui_play_host.h"
#include "table/gui/jig_draw.h"
#include "table/gui/main_view.h"
#include "table/gui/scene.h"
#include "table/gui/win_draw.h"
#include "table/piece_ops.h"
#include "table/view_state.h"
#include "table/windows.h"
#include "tools/tool_kit.h"

namespace {

const char *const kUsage =
    "usage: tolva-scene-bench [--frames N] [--rotate 0|1] [--spread 0|1] [--width W] [--height H]\n"
    "  --frames  frames timed for each median (default 60, at least 30)\n"
    "  --rotate  1: pieces in random quarter turns (default 0)\n"
    "  --spread  1: pieces spread out on a grid instead of at random (default 0)\n"
    "  --atlas   0: every piece image a texture of its own, each piece a draw call (default 1)\n"
    "  --width, --height  the picture's size (default 4000 x 3000)\n"
    "  --shot    also write the view's last full frame to this PNG file\n"
    "  --shot-all  the same for the full frame with every piece in view\n";

constexpr int32_t kViewW = 1280, kViewH = 1000;
int32_t gAtlas = 1;
// 93 x 43 tiles of the least tile size: the most pieces a game has.
constexpr int32_t kAllPicW = 1860, kAllPicH = 860;

// Smooth colour fields with rings and stripes, so that neighbouring pieces differ.
OMyImagePtr makePicture(int32_t w, int32_t h)
{
    OMyImagePtr img = newImageAlpha(w, h, true);
    for (int32_t y = 0; y < h; y++) {
        uint8_t *p = getPixelPtr(*img, 0, y);
        for (int32_t x = 0; x < w; x++, p += 4) {
            const double ring = std::sin(std::hypot(x - 0.37 * w, y - 0.61 * h) / 23.0);
            const double stripe = std::sin((x + 2.0 * y) / 71.0);
            p[0] = uint8_t(127 + 100 * ring);
            p[1] = uint8_t(255.0 * y / h);
            p[2] = uint8_t(127 + 100 * stripe);
            p[3] = 255;
        }
    }
    return img;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void finish()
{
    GLCurrent gl;
    if (gl)
        gl->glFinish();
}

// The main view with a frame drawn at once into its buffer: Qt throttles
// paints asked for back to back, and what is timed here is the view's own
// drawing, not the window system's presentation.
class BenchView : public MCMainView {
public:
    void drawFrame()
    {
        makeCurrent();
        paintGL();
    }
};

// One frame at the level, finished; its time in milliseconds.
double timeFrame(BenchView &view, uint8_t level)
{
    bRedrawLevel = level;
    QElapsedTimer t;
    t.start();
    view.drawFrame();
    finish();
    return double(t.nsecsElapsed()) / 1e6;
}

// Cuts the picture into the puzzle of the most pieces (style 4, emboss 1)
// and lays it out as a new game does, with the textures made and timed.
bool setUpGame(BenchView &view, OFileNames &names, int32_t picW, int32_t picH, int32_t rotate, int32_t spread)
{
    names.bOpen = false;
    freeJigs();
    miPicture = makePicture(picW, picH);
    TNewCutChoice choice;
    choice.level = 0;
    choice.shapeStyle = 4;
    choice.rotate = uint8_t(rotate);
    choice.emboss = 1;
    choice.seed = 7;
    double t0 = nowTime();
    const TCutResult cut = runNewCut(choice);
    if (cut != TCutResult::Done) {
        std::fprintf(stderr, "tolva-scene-bench: %s\n", cutResultText(cut).c_str());
        return false;
    }
    std::printf("cut: %d pieces of a %d x %d picture in %.0f ms\n", rCurJigOpt.TotalTileNum, picW, picH,
                (nowTime() - t0) * 1000);

    rCurJigOpt.SpreadOut = uint8_t(spread);
    setTableSize(picW, picH);
    setupThumbWin(picW, picH);
    layoutNewJigs();
    clearPlayState();
    names.bOpen = true;

    view.makeCurrentContext();
    t0 = nowTime();
    if (gAtlas) {
        uploadJigImages();
    } else {
        freeJigAtlas();
        for (const OMyImagePtr &img : arJigImages)
            if (img)
                createJigTexture(*img);
    }
    createTextureRect(*miPicture, false);
    finish();
    std::printf("textures: %zu piece images uploaded in %.0f ms (%d atlas pages)\n", arJigImages.size(),
                (nowTime() - t0) * 1000, jigAtlasPageCount());
    return true;
}

int32_t piecesInView()
{
    int32_t shown = 0;
    const OMyWin &side = *getWinByIndex(MW_SIDE0);
    for (int32_t i = 0; i < jigCount(); i++) {
        const TJig &j = arJigs[size_t(i)];
        const int32_t x = side.mrClient.L - side.iScrollL + j.x, y = side.mrClient.T - side.iScrollT + j.y;
        if (j.win == MW_SIDE0 && x <= side.mrClient.R && y <= side.mrClient.B && x + j.shownW > side.mrClient.L &&
            y + j.shownH > side.mrClient.T)
            shown++;
    }
    return shown;
}

// The view's full frame written to the PNG file at path (none asked for:
// nothing); false, said on stderr, when it cannot be written.
bool saveShot(BenchView &view, const QString &path)
{
    if (path.isEmpty())
        return true;
    timeFrame(view, kRedrawScene);
    QImageWriter writer(path, "png");
    if (writer.write(view.grabFramebuffer()))
        return true;
    std::fprintf(stderr, "tolva-scene-bench: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

} // namespace

static int toolMain(int argc, char **argv)
{
    int32_t frames = 60, rotate = 0, spread = 0, picW = 4000, picH = 3000;
    QString shot, shotAll;
    for (int a = 1; a < argc; a++) {
        const std::string arg = argv[a];
        if ((arg == "--shot" || arg == "--shot-all") && a + 1 < argc) {
            (arg == "--shot" ? shot : shotAll) = QString::fromLocal8Bit(argv[++a]);
            continue;
        }
        const std::string why = toolkit::readIntOption(argc, argv, a,
                                                       {{"--frames", &frames, 30, 100000},
                                                        {"--rotate", &rotate, 0, 1},
                                                        {"--spread", &spread, 0, 1},
                                                        {"--atlas", &gAtlas, 0, 1},
                                                        {"--width", &picW, 80, 8000},
                                                        {"--height", &picH, 80, 8000}});
        if (!why.empty())
            return toolkit::usageError("tolva-scene-bench", kUsage, why);
    }

    // Never the user's own data folder.
    QTemporaryDir data, runtime;
    if (!data.isValid() || !runtime.isValid()) {
        std::fprintf(stderr, "tolva-scene-bench: cannot make a work folder: %s\n",
                     data.errorString().toLocal8Bit().constData());
        return 1;
    }
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QSurfaceFormat::setDefaultFormat(MCMainView::mainViewPixelFormat());
    QApplication app(argc, argv);

    BenchView view;
    view.stopFrameTimer();
    view.resize(kViewW, kViewH);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view, 10000)) {
        std::fprintf(stderr, "tolva-scene-bench: the view was never shown\n");
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    while ((!view.context() || view.width() != kViewW) && wait.elapsed() < 10000)
        QTest::qWait(10);
    if (!view.context()) {
        std::fprintf(stderr, "tolva-scene-bench: no OpenGL context\n");
        return 1;
    }

    OFileNames names;
    pFileNames = &names;
    initWinDrawing();
    initWinSkin();
    createPlayWins();
    switchSide(0);

    setPieceImageUploader(nullptr); // the textures are made and timed here
    setPieceImageStream(nullptr);
    if (!setUpGame(view, names, picW, picH, rotate, spread))
        return 1;
    view.makeCurrentContext();
    createSceneBuffers();

    bAppStarted = 1;
    for (int i = 0; i < 5; i++)
        timeFrame(view, kRedrawScene);
    std::printf("view: %d x %d, table %d x %d, %d pieces in view\n", iViewW, iViewH, iTableW, iTableH,
                piecesInView());

    std::vector<double> full, unchanged;
    for (int i = 0; i < frames; i++)
        full.push_back(timeFrame(view, kRedrawScene));
    for (int i = 0; i < frames; i++)
        unchanged.push_back(timeFrame(view, kRedrawShow));
    bool shotsWritten = saveShot(view, shot);
    std::printf("full render: %.2f ms\n", toolkit::median(full));
    std::printf("unchanged frame: %.2f ms\n", toolkit::median(unchanged));

    // Every piece of the largest game inside the view, at places of its own.
    if (!setUpGame(view, names, kAllPicW, kAllPicH, rotate, spread))
        return 1;
    {
        const OMyWin &side = *getWinByIndex(MW_SIDE0);
        const int32_t cw = side.mrClient.W, ch = side.mrClient.H;
        uint32_t r = 12345;
        auto next = [&r](int32_t n) {
            r = r * 1103515245u + 12345u;
            return n > 0 ? int32_t((r >> 8) % uint32_t(n)) : 0;
        };
        for (int32_t i = 0; i < jigCount(); i++) {
            TJig &j = arJigs[size_t(i)];
            j.x = side.iScrollL + next(cw - j.shownW);
            j.y = side.iScrollT + next(ch - j.shownH);
        }
    }
    for (int i = 0; i < 5; i++)
        timeFrame(view, kRedrawScene);
    std::vector<double> all;
    for (int i = 0; i < frames; i++)
        all.push_back(timeFrame(view, kRedrawScene));
    shotsWritten = saveShot(view, shotAll) && shotsWritten;
    std::printf("full render, all in view: %.2f ms (%d pieces in view)\n", toolkit::median(all), piecesInView());

    // The frame loop with nothing asked for.
    const uint64_t before = view.framesDrawn();
    const uint64_t rendersBefore = sceneRenderCount();
    bRedrawLevel = kRedrawNone;
    view.startFrameTimer();
    const double cpu0 = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 2000)
        QTest::qWait(50);
    const double cpu = cpuSeconds() - cpu0;
    view.stopFrameTimer();
    std::printf("idle frame loop: %llu frames, %llu scene renders, %.1f ms CPU in %.1f s\n",
                (unsigned long long)(view.framesDrawn() - before),
                (unsigned long long)(sceneRenderCount() - rendersBefore), cpu * 1000, idle.elapsed() / 1000.0);

    names.bOpen = false;
    pFileNames = nullptr;
    freePlayWins();
    freeJigs();
    miPicture.reset();
    return shotsWritten ? 0 : 1;
}

int main(int argc, char **argv)
{
    return toolkit::runTool("tolva-scene-bench", kUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
