// Every shipped language has a text for every key of the English file, and no
// key that the English file lacks (a misspelt key would never be looked up).
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "foundations/lang.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> keysOf(const fs::path &file)
{
    std::string error;
    const auto d = readStringsFile(file.string(), &error);
    EXPECT_TRUE(d) << file << ": " << error;
    std::set<std::string> keys;
    if (d)
        for (const auto &[k, v] : *d)
            keys.insert(k);
    return keys;
}

TEST(LanguageFiles, EveryLanguageHasEveryKeyOfTheEnglishFile)
{
    const fs::path folder = fs::path(TOLVA_SOURCE_RESOURCES) / "language";
    const std::set<std::string> english = keysOf(folder / "english.lng");
    ASSERT_GT(english.size(), 100u);
    int languages = 0;
    for (const auto &e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".lng" || e.path().filename() == "english.lng")
            continue;
        ++languages;
        SCOPED_TRACE(e.path().filename().string());
        const std::set<std::string> keys = keysOf(e.path());
        for (const std::string &k : english)
            EXPECT_TRUE(keys.count(k)) << "missing: " << k;
        for (const std::string &k : keys)
            EXPECT_TRUE(english.count(k)) << "not in english.lng: " << k;
        EXPECT_TRUE(fs::exists(fs::path(e.path()).replace_extension(".png"))) << "no flag";
    }
    EXPECT_GE(languages, 1);
}

} // namespace
