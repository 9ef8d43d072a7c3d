// A private folder for one test program. The game's data folder, the settings
// folder and the temporary folder all point into it while the program runs, so
// that test processes running side by side never see each other's files, no
// test depends on what an earlier one left behind, and none touches the
// user's own folders. The folder and everything in it go when the program ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tolva_test {

class Sandbox {
public:
    Sandbox()
    {
        const char *base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tolva-test-XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            std::perror("test sandbox: mkdtemp");
            std::exit(2);
        }
        root_ = tmpl;
        point("XDG_DATA_HOME", "data");
        point("XDG_CONFIG_HOME", "config");
        point("TMPDIR", "tmp");
        // GoogleTest's TempDir() looks here first.
        setenv("TEST_TMPDIR", (root_ / "tmp").c_str(), 1);
    }
    ~Sandbox()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

private:
    void point(const char *var, const char *sub)
    {
        const std::filesystem::path dir = root_ / sub;
        std::error_code ec;
        if (!std::filesystem::create_directory(dir, ec)) {
            std::fprintf(stderr, "test sandbox: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
            std::exit(2);
        }
        setenv(var, dir.c_str(), 1);
    }

    std::filesystem::path root_;
};

} // namespace tolva_test
