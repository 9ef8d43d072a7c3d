/*
 * Gathers facts about the system, screens and renderer, joins them with the game's own data and
 * writes the result as a text report. writeSystemReport leads: it settles the path, has the inputs
 * collected, builds the whole text, saves it and on request opens it. probeSystemReportInputs
 * fills its part of TReportInputs and leaves out what the platform does not tell. The renderer is
 * probed once, and its result serves both the hardware lines and every display.
 */
#include "app/gui/system_report_gui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>
#include <QScreen>
#include <QStorageInfo>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>

#include "app/gui/about_box.h"
#include "app/gui/glx_renderer.h"
#include "app/gui/main_form.h"
#include "app/settings.h"
#include "app/system_report.h"
#include "foundations/file_names.h"
#include "foundations/gui/gl_context.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "table/gui/main_view.h"

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

// Turns an empty string into no value, so a caller can test for it and try another source.
std::optional<std::string> nonEmpty(const QString &s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s.toStdString();
}

// Six decimals with a point whatever the locale: 96 becomes "96.000000".
std::string fixed6(double v)
{
    return text(QString::number(v, 'f', 6));
}

// The local date and time with the zone's offset: "2026-12-19 15:14:00 +0100".
std::string reportDate()
{
    // Read once, so that the time and the offset belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    // The offset is in seconds; its sign is written separately so that the division works on a
    // positive number. For -12600, a is 210, which gives 3 hours and 30 minutes and the text
    // "-0330".
    const int a = std::abs(offset) / 60;
    return text(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                QStringLiteral("%1%2").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0')));
}

// The OpenGL renderer of the main view: its names for the hardware lines
// and the memory of an accelerated renderer.
struct TRendererProbe {
    std::string vendor, renderer, version;
    bool accelerated = false;
    // Stays 0 when no driver interface tells the memory.
    int32_t memoryMB = 0;
};

// Gives no value without a current GL context. If neither memory query works, the names are still
// returned, with accelerated left false.
std::optional<TRendererProbe> probeRenderer()
{
    GLCurrent gl;
    if (!gl)
        return std::nullopt;
    TRendererProbe r;
    auto str = [&](GLenum name) {
        const GLubyte *s = gl->glGetString(name);
        // glGetString can return null, from which a std::string must not be built.
        return s ? std::string(reinterpret_cast<const char *>(s)) : std::string();
    };
    r.vendor = str(GL_VENDOR);
    r.renderer = str(GL_RENDERER);
    r.version = str(GL_VERSION);
    // NVIDIA's drivers tell the memory through a GL extension (in kilobytes),
    // the Mesa drivers through GLX.
    constexpr GLenum kNvxTotalAvailableMemory = 0x9048;
    TGlxRendererInfo glx;
    if (gl.context() && gl.context()->hasExtension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        gl->glGetIntegerv(kNvxTotalAvailableMemory, &kb);
        r.accelerated = true;
        // Kilobytes to whole megabytes: 8388608 becomes 8192.
        r.memoryMB = kb / 1024;
    } else if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
               x11 && queryGlxRenderer(x11->display(), glx)) {
        // This branch needs an X11 session; on another platform the native interface is null and
        // the GLX query is skipped.
        r.accelerated = glx.accelerated;
        // Capped before the cast, so that a huge unsigned value cannot turn negative.
        r.memoryMB = static_cast<int32_t>(std::min<uint32_t>(glx.videoMemoryMB, INT32_MAX));
    }
    return r;
}

// Shows the written report in the player's viewer for text files.
void openReportFile(const std::string &file)
{
    // The path is encoded as a file URL, so a space in it becomes %20 and the address stays in one
    // piece.
    openURL(QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded).toStdString());
}

} // namespace

// Expects a fresh TReportInputs: the displays are appended, so a second call on the same object
// would list every screen twice.
void probeSystemReportInputs(TReportInputs &in)
{
    in.date = reportDate();
    in.bundleIdentifier = nonEmpty(QGuiApplication::desktopFileName());
    // The organization domain stands in when no desktop file name is set.
    if (!in.bundleIdentifier)
        in.bundleIdentifier = nonEmpty(QCoreApplication::organizationDomain());
    in.bundleName = nonEmpty(QCoreApplication::applicationName());

    // Without a primary screen the frame, depth and description fields keep their initial values.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        in.frameW = s->geometry().width();
        in.frameH = s->geometry().height();
        in.visibleW = s->availableGeometry().width();
        in.visibleH = s->availableGeometry().height();
        in.depth = s->depth();
        in.supportedDepths = {s->depth()};
        const TDepthInfo d = depthInfo(s->depth());
        in.deviceDescription = {
            {"NSDeviceResolution", fixed6(s->logicalDotsPerInchX()) + " x " + fixed6(s->logicalDotsPerInchY())},
            {"NSDeviceSize", fixed6(s->geometry().width()) + " x " + fixed6(s->geometry().height())},
            {"NSDeviceBitsPerSample", std::to_string(d.bitsPerSample)},
            {"NSDeviceColorSpaceName", d.colorSpace},
            {"NSDeviceIsScreen", "YES"},
            {"NSScreenNumber", std::to_string(QGuiApplication::screens().indexOf(const_cast<QScreen *>(s)))},
            {"Name", text(s->name())},
            {"Manufacturer", text(s->manufacturer())},
            {"Model", text(s->model())},
            {"PhysicalSize", fixed6(s->physicalSize().width()) + " x " + fixed6(s->physicalSize().height()) + " mm"},
            {"DevicePixelRatio", fixed6(s->devicePixelRatio())},
            {"RefreshRate", fixed6(s->refreshRate())},
        };
    }
    in.winScaleFactor = pMainWindow ? pMainWindow->devicePixelRatioF() : 0.0;
    // The view draws at the screen's full resolution.
    in.bestResolutionSurface = pMainView ? 1 : 0;

    in.software = querySystemProfile("SPSoftwareDataType");
    in.hardware = querySystemProfile("SPHardwareDataType");
    const std::optional<TRendererProbe> gl = probeRenderer();
    if (gl) {
        // The system query may have given nothing; an empty profile is made so that the OpenGL
        // lines still have a place.
        if (!in.hardware)
            in.hardware = TSystemProfile{};
        in.hardware->push_back({"OpenGL Vendor", gl->vendor});
        in.hardware->push_back({"OpenGL Renderer", gl->renderer});
        in.hardware->push_back({"OpenGL Version", gl->version});
    }

    const QStorageInfo root = QStorageInfo::root();
    // The sizes are given in bytes, and left out unless the root volume is ready to be asked.
    if (root.isValid() && root.isReady())
        in.storage = std::make_pair(static_cast<double>(root.bytesTotal()), static_cast<double>(root.bytesAvailable()));

    // Every screen is drawn by the one renderer of the game's context.
    for (const QScreen *s : QGuiApplication::screens()) {
        TReportDisplay d;
        const QRect g = s->geometry();
        d.boundsW = g.width();
        d.boundsH = g.height();
        d.originX = g.x();
        d.originY = g.y();
        // Qt's geometry is in device-independent units, and the ratio turns it into real pixels:
        // 1280 at a ratio of 1.5 gives 1920.
        d.modeW = qRound(g.width() * s->devicePixelRatio());
        d.modeH = qRound(g.height() * s->devicePixelRatio());
        d.refreshRate = s->refreshRate();
        // Without an accelerated renderer the display keeps its defaults for the renderer and
        // memory fields.
        if (gl && gl->accelerated) {
            d.hasRenderer = true;
            d.vramMB = gl->memoryMB;
            d.textureRamMB = gl->memoryMB; // textures live in the same memory
        }
        in.displays.push_back(d);
    }
}

// True means that the file was saved, whether or not a viewer opened. A failed save is shown to
// the player, while an exception during collecting or building goes to the log.
bool writeSystemReport(const std::optional<std::string> &path, bool bOpenAfter)
{
    // The report's path is worked out from pFileNames, so nothing can be written without it.
    if (!pFileNames)
        return false;
    const std::string file = systemReportPath(*pFileNames, path);
    std::string report;
    // The text is complete before saving starts, so an exception here leaves the target file
    // untouched.
    try {
        TReportInputs in;
        // Bound to the position in kAboutLines: if the about box's lines are reordered, this index
        // has to follow.
        in.releaseDate = kAboutLines[4];
        collectGameReportInputs(in);
        probeSystemReportInputs(in);
        report = buildSystemReport(in);
    } catch (const std::exception &e) {
        logLine(std::string("system report: not written: ") + e.what());
        return false;
    }
    if (!saveSystemReport(file, report)) {
        showMessage(langFormat(getLangTextML("MS_CantWriteReport"), {file}));
        return false;
    }
    // Reached after a successful save, so the viewer gets a file that has been written.
    if (bOpenAfter)
        openReportFile(file);
    return true;
}
