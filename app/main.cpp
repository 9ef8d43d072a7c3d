// Entry point of the game: the application object with the play view's
// OpenGL format, the interface loaded, then the start-up once the event loop
// runs. The game reads no arguments or environment variables of its own.
#include <QApplication>
#include <QSurfaceFormat>
#include <QTimer>

#include "app/gui/app_delegate.h"
#include "foundations/gui/message_boxes.h"

int main(int argc, char **argv)
{
    // Legacy fixed-function OpenGL 2.1 with a depth buffer for the play view.
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(16);
    format.setSwapInterval(1);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolva Jigsaw Yemora"));
    QApplication::setQuitOnLastWindowClosed(false);
    installMessageBoxes();

    MCAppDelegate delegate;
    delegate.loadInterface();
    QTimer::singleShot(0, &delegate, &MCAppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
