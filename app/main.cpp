// Entry point of the game: the application object with the play view's
// OpenGL format, the interface loaded, then the start-up once the event loop
// runs. The game reads no arguments or environment variables of its own.
#include <QApplication>
#include <QSurfaceFormat>
#include <QTimer>

#include "app/gui/app_delegate.h"
#include "foundations/gui/message_boxes.h"
#include "table/gui/main_view.h"

int main(int argc, char **argv)
{
    // The play view's legacy OpenGL, for every context the program makes.
    QSurfaceFormat::setDefaultFormat(MCMainView::mainViewPixelFormat());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolva Jigsaw Yemora"));
    QApplication::setQuitOnLastWindowClosed(false);
    installMessageBoxes();

    MCAppDelegate delegate;
    delegate.loadInterface();
    QTimer::singleShot(0, &delegate, &MCAppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
