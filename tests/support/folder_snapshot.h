// Test helper: what a folder holds, to tell that nothing in it changed. Each
// entry (by its path inside the folder) with its kind, size and modification
// time, and the bytes of the small regular files that can be read.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "tests/support/file_bytes.h"

inline std::map<std::string, std::string> folderSnapshot(const std::filesystem::path &dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::string v = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode) && (st.st_mode & 0444) && st.st_size < (1 << 20)) {
            const std::vector<uint8_t> b = readFileBytes(it->path().string());
            v += " " + std::string(b.begin(), b.end());
        }
        out[fs::relative(it->path(), dir).string()] = v;
    }
    return out;
}
