// Test helpers for running a piece of code, or a program, in a child process
// with a time limit, and for doing so as an ordinary user would: tests run as
// root on the build machines, and root reads a file whatever its permission
// bits say. Dropping the two capabilities that let it (override of the read
// and search checks) makes a mode-0 file unreadable to the child, as it is to
// a player.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tolva_test {

// Makes permission bits apply to this process even when it runs as root.
// For a program started afterwards too (bFollowExec): the capabilities leave
// the bounding set, so that exec does not give them back.
inline bool dropReadOverride(bool bFollowExec) {
    if (::geteuid() != 0) return true;
    if (bFollowExec) {
        if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)
            return false;
    }
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &head, data) != 0) return false;
    for (int bit : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[0].effective &= ~(1u << bit);
        data[0].permitted &= ~(1u << bit);
        data[0].inheritable &= ~(1u << bit);
    }
    return ::syscall(SYS_capset, &head, data) == 0;
}

struct TChildResult {
    bool finished = false;  // ended by itself within the time limit
    int status = -1;        // exit status when it did
    std::string out, err;   // what it wrote (for code: out is what body returned)
};

namespace detail {

// Reads both pipes until they close or the time is up; then the child is
// killed if still running and reaped.
inline TChildResult collect(pid_t pid, int outFd, int errFd, double seconds) {
    TChildResult r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<pollfd> fds{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string *sinks[2] = {&r.out, &r.err};
    int open = 2;
    bool timedOut = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        if (::poll(fds.data(), fds.size(), int(left.count())) <= 0) continue;
        for (size_t k = 0; k < fds.size(); ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[k]->append(buf, size_t(n));
            } else {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    for (pollfd &p : fds)
        if (p.fd >= 0) ::close(p.fd);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.finished = !timedOut && WIFEXITED(status);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace detail

// Runs body in a forked child (without root's read override when asked);
// body's text comes back as out, its standard error as err. A body that does
// not end within the time limit is killed (finished false).
inline TChildResult runInChild(const std::function<std::string()> &body, bool bUnprivileged, double seconds) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::close(err[0]);
        ::dup2(err[1], 2);
        if (bUnprivileged && !dropReadOverride(false)) ::_exit(3);
        const std::string text = body();
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(err[1]);
    return detail::collect(pid, out[0], err[0], seconds);
}

// Runs a program with the arguments in the folder cwd, standard input from
// /dev/null; the same limits.
inline TChildResult runProgram(const std::vector<std::string> &argv, const std::string &cwd, bool bUnprivileged,
                               double seconds) {
    int out[2], err[2];
    if (argv.empty() || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::close(err[0]);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        if (bUnprivileged && !dropReadOverride(true)) ::_exit(126);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    return detail::collect(pid, out[0], err[0], seconds);
}

}  // namespace tolva_test
