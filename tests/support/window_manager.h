// A window manager (openbox) on the test program's own display, for the GUI
// tests of what a player sees with window frames: title bars, maximised and
// restored windows, windows kept on top. The test starts it and it ends with
// the test; ready() is false (and the test skips) where openbox is not
// installed or did not take over the display within ten seconds.
//
// Start it before the windows under test are shown: a window manager takes
// over only the windows mapped after it came up.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolva_test {

class TestWindowManager {
public:
    TestWindowManager()
    {
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0)
            return;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            if (FILE *null = std::fopen("/dev/null", "w")) {
                dup2(fileno(null), STDOUT_FILENO);
                dup2(fileno(null), STDERR_FILENO);
            }
            execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
            _exit(127);
        }
        ready_ = waitForFrames();
    }
    ~TestWindowManager()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        // The windows shown later are no longer managed by anyone.
        QApplication::processEvents();
    }
    TestWindowManager(const TestWindowManager &) = delete;
    TestWindowManager &operator=(const TestWindowManager &) = delete;

    bool ready() const { return ready_; }

private:
    // The window manager is up once a window shown now gets a frame from it.
    bool waitForFrames()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0; // not installed, or it could not start
                return false;
            }
            QWidget probe;
            probe.resize(60, 40);
            probe.show();
            if (QTest::qWaitForWindowExposed(&probe, 1000)) {
                QTest::qWait(50);
                if (probe.windowHandle() && probe.windowHandle()->frameMargins().top() > 0)
                    return true;
            }
            probe.hide();
            QTest::qWait(100);
        }
        return false;
    }

    pid_t pid_ = 0;
    bool ready_ = false;
};

} // namespace tolva_test
