// tolva-newgame-bench: the time a player waits for a new game. A jigsaw file
// holding a generated picture (JPEG, 4000 x 3000 by default) is opened as a
// new game by the open flow's openGameFile (the header read again, the
// options copied, the file's picture decoded and fitted, the puzzle cut, the
// piece images made and uploaded, the pieces laid out, the table, title and
// recent files set) with the options the open dialog leaves, in the started game's main
// window, through to the first frame drawn and on the screen, for every
// shape style at level 0 with rotation and emboss style 1. Each style runs
// several times, every game counted (the first of the process is the
// player's first game, which finds nothing made yet); printed are that first
// game, the medians of each style and the process's peak resident size:
//   first new game style S: X ms (decode D, cut C, upload U, first frame F)
//   new game style S: X ms (decode D, cut C, upload U, first frame F)  N pieces
//   peak memory: X MB
// decode: from the flow's start to the play picture (file read, decode, fit);
// upload: the time the calling thread spends on the picture's texture and
// the piece atlas (the pieces are uploaded while the other threads go on
// cutting); cut: the rest of the new game (builder, piece images, layout);
// first frame: from the flow's end to the first frame drawn by the view
// and shown by its window, the GPU finished. Memory is VmHWM, in units of
// 1 000 000 bytes.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLFunctions_2_1>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_files.h"
#include "app/gui/app_delegate.h"
#include "app/gui/file_flows.h"
#include "app/gui/game_files_gui.h"
#include "app/gui/main_form.h"
#include "builder/jig_options.h"
#include "builder/parallel_for.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/progress.h"
#include "foundations/utils.h"
#include "table/app_state.h"
#include "table/gui/gui_play_host.h"
#include "table/gui/jig_draw.h"
#include "table/gui/main_view.h"
#include "table/play_globals.h"
#include "table/windows.h"
#include "tools/pack/thumbnail.h"
#include "tools/tool_kit.h"

namespace {

const char *const kUsage =
    "usage: tolva-newgame-bench [--runs N] [--width W] [--height H] [--shape S]\n"
    "  --runs    runs of each style for the medians (default 5, at least 5)\n"
    "  --width, --height  the picture's size (default 4000 x 3000)\n"
    "  --shape   only this shape style (default all, 0 to 6)\n"
    "  --stream  0: the piece images uploaded after they are all cut, not while (default 1)\n"
    "Prints the first game of the process, the medians of every style's games (the first\n"
    "included) and the process's peak resident size.\n";

double now()
{
    return nowTime();
}

void finishGL()
{
    GLCurrent gl;
    if (gl)
        gl->glFinish();
}

// A picture with detail at several scales and some noise, so that its JPEG
// takes about as long to decode as a photograph of the size.
QByteArray makeJpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    uint32_t r = 1;
    for (int y = 0; y < h; y++) {
        uchar *p = img.scanLine(y);
        for (int x = 0; x < w; x++, p += 3) {
            r = r * 1664525u + 1013904223u;
            const int noise = int(r >> 28) - 8;
            const double ring = std::sin(std::hypot(x - 0.37 * w, y - 0.61 * h) / 23.0);
            const double stripe = std::sin((x + 2.0 * y) / 71.0) * std::cos(x / 13.0);
            p[0] = uchar(std::clamp(int(127 + 100 * ring) + noise, 0, 255));
            p[1] = uchar(std::clamp(int(255.0 * y / h) + noise, 0, 255));
            p[2] = uchar(std::clamp(int(127 + 100 * stripe) + noise, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return bytes;
}

// The stages of one new game.
struct TRun {
    double total = 0, decode = 0, cut = 0, upload = 0, frame = 0;
};

// The application's game-files host with clocks: the picture is handed over
// once it is decoded and fitted; its upload counts as upload.
class BenchFilesHost : public MCGameFilesHost {
public:
    double decoded = 0, upload = 0;
    void uploadPicture(OMyImage &picture) override
    {
        decoded = now();
        MCGameFilesHost::uploadPicture(picture);
        finishGL();
        upload += now() - decoded;
    }
};

BenchFilesHost gHost;
double gPieceUpload = 0;

// Waits until the view has drawn a frame after the one it had drawn when
// asked (framesBefore) and its window has shown it (frameSwapped), at most
// a few seconds; true when it has. Qt turns a repaint asked for within a
// frame's time of the window's last composition (the progress bar's) into
// a later update, so the frame comes from the event loop, as for the player.
bool waitForFrame(uint64_t framesBefore, const bool &swapped)
{
    const double end = now() + 5.0;
    while (!(swapped && pMainView->framesDrawn() > framesBefore)) {
        if (now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool runOnce(const std::string &path, uint8_t style, TRun &out)
{
    // What the open dialog leaves: the pending options with the level fields
    // of the chosen level for this picture.
    rOpenJigOpt = TJigOpt{};
    rOpenJigOpt.Level = 0;
    rOpenJigOpt.ShapeStyle = style;
    rOpenJigOpt.Rotate = 1;
    rOpenJigOpt.BorderStyle = 0;
    rOpenJigOpt.SpreadOut = 0;
    rOpenJigOpt.FitToScreen = 0;
    bEmbossStyle = 1;
    if (!readJigHeader(path, false) || !calcLevelFields(rOpenJigOpt))
        return false;

    gHost.upload = 0;
    gPieceUpload = 0;
    const double t0 = now();
    // The open flow's own opening of the chosen file: the header again, the
    // new game, then the table, title and recent files set for it.
    if (!openGameFile(path))
        return false;
    const double t1 = now();
    // The redraw that the flow asks for, until its frame is on the screen.
    bool swapped = false;
    const QMetaObject::Connection seen =
        QObject::connect(pMainView, &QOpenGLWidget::frameSwapped, [&swapped] { swapped = true; });
    const uint64_t before = pMainView->framesDrawn();
    bRedrawLevel = 1;
    pMainForm->redrawRect();
    const bool drawn = waitForFrame(before, swapped);
    QObject::disconnect(seen);
    finishGL();
    const double t2 = now();
    if (!drawn) {
        std::fprintf(stderr, "tolva-newgame-bench: the new game's first frame was not drawn within 5 s\n");
        return false;
    }

    out.decode = gHost.decoded - t0;
    out.upload = gHost.upload + gPieceUpload;
    out.cut = (t1 - gHost.decoded) - out.upload;
    out.frame = t2 - t1;
    out.total = t2 - t0;
    return true;
}

// The process's peak resident size (VmHWM) in bytes; 0 when unknown.
uint64_t peakResident()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %llu kB", &kb) == 1)
            break;
    std::fclose(f);
    return uint64_t(kb) * 1024;
}

void printRun(const char *what, int32_t style, const TRun &t)
{
    std::printf("%s style %d: %.0f ms (decode %.0f, cut %.0f, upload %.0f, first frame %.0f)", what, style,
                t.total * 1000, t.decode * 1000, t.cut * 1000, t.upload * 1000, t.frame * 1000);
}

} // namespace

static int toolMain(int argc, char **argv)
{
    int32_t runs = 5, picW = 4000, picH = 3000, onlyStyle = -1, stream = 1;
    for (int a = 1; a < argc; a++) {
        const std::string why = toolkit::readIntOption(argc, argv, a,
                                                       {{"--runs", &runs, 5, 1000},
                                                        {"--width", &picW, 80, 8000},
                                                        {"--height", &picH, 80, 8000},
                                                        {"--shape", &onlyStyle, 0, 6},
                                                        {"--stream", &stream, 0, 1}});
        if (!why.empty())
            return toolkit::usageError("tolva-newgame-bench", kUsage, why);
    }

    // Never the user's own data folder.
    QTemporaryDir data, runtime, work;
    if (!data.isValid() || !runtime.isValid() || !work.isValid()) {
        std::fprintf(stderr, "tolva-newgame-bench: cannot make a work folder: %s\n",
                     data.errorString().toLocal8Bit().constData());
        return 1;
    }
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QSurfaceFormat::setDefaultFormat(MCMainView::mainViewPixelFormat());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolva Jigsaw Yemora"));

    // The jigsaw file.
    const QByteArray jpeg = makeJpeg(picW, picH);
    std::vector<uint8_t> picture(jpeg.begin(), jpeg.end()), thumb;
    std::string error;
    if (!makeThumbnailJpeg(picture, 240, 180, thumb, &error)) {
        std::fprintf(stderr, "tolva-newgame-bench: %s\n", error.c_str());
        return 1;
    }
    const std::string path = work.path().toStdString() + "/bench.tlv";
    if (!writeFileReplacing(path, encodeJigFile(picW, picH, 0, thumb, "A picture for the bench", picture))) {
        std::fprintf(stderr, "tolva-newgame-bench: cannot write %s\n", path.c_str());
        return 1;
    }

    // The game's main window and its long-lived objects, as the start-up
    // makes them (without the splash's pause and the open dialog).
    MCAppDelegate delegate;
    delegate.loadInterface();
    if (!pMainForm || !pMainView || !pMainView->context()) {
        std::fprintf(stderr, "tolva-newgame-bench: no main window with an OpenGL context\n");
        return 1;
    }
    pMainForm->initForm();
    createProgressForm();
    setGameFilesHost(&gHost);
    static const TPieceImageStream timedStream{
        [](int32_t n, const int32_t *widths, const int32_t *heights) {
            const double t = now();
            layoutJigAtlas(n, widths, heights);
            gPieceUpload += now() - t;
        },
        [](int32_t i, OMyImage &image) {
            const double t = now();
            streamJigImage(i, image);
            gPieceUpload += now() - t;
        },
        [](bool ok) {
            const double t = now();
            if (!ok)
                freeJigAtlas();
            finishGL();
            gPieceUpload += now() - t;
        },
        [](int64_t texels) {
            const double t = now();
            reserveJigAtlas(texels);
            gPieceUpload += now() - t;
        },
    };
    if (stream) {
        setPieceImageStream(&timedStream);
    } else {
        // The images uploaded once they are all cut.
        setPieceImageStream(nullptr);
        setPieceImageUploader([](int32_t i, OMyImage &) {
            if (i + 1 < int32_t(arJigImages.size()))
                return;
            const double t = now();
            uploadJigImages();
            finishGL();
            gPieceUpload += now() - t;
        });
    }
    bAppStarted = 1;
    pMainForm->redrawRect();
    QApplication::processEvents();

    std::printf("picture: %d x %d, JPEG %zu bytes; processors: %d; LP_NUM_THREADS=%s\n", picW, picH,
                picture.size(), usableProcessors(), qEnvironmentVariableIsSet("LP_NUM_THREADS")
                                                        ? qgetenv("LP_NUM_THREADS").constData()
                                                        : "(unset)");
    std::fflush(stdout);
    // Every game counts, the first of the process too: it is the player's
    // first game, and the one that finds nothing made yet.
    bool first = true;
    for (int32_t style = 0; style <= 6; style++) {
        if (onlyStyle >= 0 && style != onlyStyle)
            continue;
        std::vector<double> total, decode, cut, upload, frame;
        for (int32_t r = 0; r < runs; r++) {
            TRun t;
            if (!runOnce(path, uint8_t(style), t)) {
                std::fprintf(stderr, "tolva-newgame-bench: the new game of style %d failed\n", style);
                return 1;
            }
            if (first) {
                printRun("first new game", style, t);
                std::printf("\n");
                std::fflush(stdout);
                first = false;
            }
            total.push_back(t.total);
            decode.push_back(t.decode);
            cut.push_back(t.cut);
            upload.push_back(t.upload);
            frame.push_back(t.frame);
        }
        TRun m;
        m.total = toolkit::median(total);
        m.decode = toolkit::median(decode);
        m.cut = toolkit::median(cut);
        m.upload = toolkit::median(upload);
        m.frame = toolkit::median(frame);
        printRun("new game", style, m);
        std::printf("  %d pieces\n", rCurJigOpt.TotalTileNum);
        std::fflush(stdout);
    }
    // With the last game still open: the most the process held at any time.
    std::printf("peak memory: %.0f MB\n", double(peakResident()) / 1e6);
    return 0;
}

int main(int argc, char **argv)
{
    return toolkit::runTool("tolva-newgame-bench", kUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
