// The X display of a GUI test program.
//
// Each program gets an Xvfb server of its own when Xvfb is installed: test
// programs running side by side then share no windows, stacking, focus,
// pointer or server state, and none sees another's windows come and go over
// its own. TOLVA_TEST_SHARED_DISPLAY=1 keeps the display of the environment
// instead (to watch the tests on a desktop, say).
//
// On a shared display, an X server whose last client has gone resets itself
// and drops every connection that is being set up meanwhile, so a program
// starting at that moment could fail to connect and Qt would abort. A
// connection of our own is therefore retried until the server takes it and is
// held until the application has connected: while it is held the server has
// a client and does not reset.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace tolva_test {

class TestDisplay {
public:
    TestDisplay()
    {
        const char *platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0)
            return;
        const char *shared = std::getenv("TOLVA_TEST_SHARED_DISPLAY");
        if (!(shared && std::strcmp(shared, "1") == 0))
            startServer();
        holdConnection();
    }
    ~TestDisplay()
    {
        release();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    TestDisplay(const TestDisplay &) = delete;
    TestDisplay &operator=(const TestDisplay &) = delete;

    // Call once the application has its own connection.
    void release()
    {
        if (conn_)
            disconnect_(conn_);
        conn_ = nullptr;
    }

private:
    // Starts Xvfb on a display number it picks itself and reports through a
    // pipe once it takes connections; DISPLAY then names it. The server ends
    // with this program, also when the program dies.
    void startServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            close(fds[0]);
            if (FILE *null = std::fopen("/dev/null", "w")) {
                dup2(fileno(null), STDOUT_FILENO);
                dup2(fileno(null), STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 60 * 1000) > 0) {
            const ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (c != '\n' || number.empty()) {
            // No Xvfb here (or it failed): the environment's display serves.
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return;
        }
        server_ = pid;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("XAUTHORITY"); // the private server asks for no cookie
    }

    void holdConnection()
    {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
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

    pid_t server_ = 0;
    xcb_connection_t *conn_ = nullptr;
    decltype(&xcb_disconnect) disconnect_ = nullptr;
};

} // namespace tolva_test
