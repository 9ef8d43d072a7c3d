// Entry point of the GUI test programs: GoogleTest flags first, so that test
// discovery needs no display, then a QApplication with the game's GL format.
// Each program runs in its own private folder, made before Qt reads any path
// and removed after the application is gone.
#include <QApplication>
#include <QSurfaceFormat>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "test_sandbox.h"

namespace {

// An X connection held while the application makes its own. An X server whose
// last client has gone resets itself and drops every connection that is being
// set up meanwhile; with test programs starting and ending side by side on one
// server, the application's connection could fall into such a reset, and Qt
// aborts without a display. This connection is retried until the server takes
// it, and while it is held the server has a client and does not reset.
class HeldDisplay {
public:
    HeldDisplay()
    {
        const char *display = std::getenv("DISPLAY");
        const char *platform = std::getenv("QT_QPA_PLATFORM");
        if (!display || !*display || (platform && *platform && std::strncmp(platform, "xcb", 3) != 0))
            return;
        void *lib = dlopen("libxcb.so.1", RTLD_NOW);
        if (!lib)
            return;
        auto connect = reinterpret_cast<decltype(&xcb_connect)>(dlsym(lib, "xcb_connect"));
        auto hasError = reinterpret_cast<decltype(&xcb_connection_has_error)>(dlsym(lib, "xcb_connection_has_error"));
        disconnect_ = reinterpret_cast<decltype(&xcb_disconnect)>(dlsym(lib, "xcb_disconnect"));
        if (!connect || !hasError || !disconnect_)
            return;
        for (int tries = 0; tries < 100; ++tries) {
            xcb_connection_t *c = connect(nullptr, nullptr);
            if (!hasError(c)) {
                conn_ = c;
                return;
            }
            disconnect_(c);
            usleep(100 * 1000);
        }
        std::fprintf(stderr, "no X server takes connections at %s\n", display);
    }
    ~HeldDisplay() { release(); }
    HeldDisplay(const HeldDisplay &) = delete;
    HeldDisplay &operator=(const HeldDisplay &) = delete;

    void release()
    {
        if (conn_)
            disconnect_(conn_);
        conn_ = nullptr;
    }

private:
    xcb_connection_t *conn_ = nullptr;
    decltype(&xcb_disconnect) disconnect_ = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    const tolva_test::Sandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QSurfaceFormat f;
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(f);
    HeldDisplay held;
    QApplication app(argc, argv);
    held.release();
    return RUN_ALL_TESTS();
}
