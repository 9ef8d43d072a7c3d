#include "app/last_files.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Each step: the path given to update, then the list and the item titles
// the menu shows afterwards.
TEST(LastFiles, UpdateKeepsFourDistinctPathsMostRecentFirst)
{
    std::map<int32_t, std::string> titles;
    OLastFiles list([&](int32_t i, const std::string &t) { titles[i] = t; });
    struct Step {
        std::string path;
        std::vector<std::string> files;
        std::vector<std::string> titles;
    };
    const Step steps[] = {
        {"", {}, {}},
        {"/d/a.tlv", {"/d/a.tlv"}, {"1. a.tlv"}},
        {"/d/b.svm", {"/d/b.svm", "/d/a.tlv"}, {"1. b.svm", "2. a.tlv"}},
        {"/d/c.svm", {"/d/c.svm", "/d/b.svm", "/d/a.tlv"}, {"1. c.svm", "2. b.svm", "3. a.tlv"}},
        {"/d/R&D.svm", {"/d/R&D.svm", "/d/c.svm", "/d/b.svm", "/d/a.tlv"},
         {"1. R&D.svm", "2. c.svm", "3. b.svm", "4. a.tlv"}},
        // A fifth distinct path drops the oldest.
        {"/d/e.tlv", {"/d/e.tlv", "/d/R&D.svm", "/d/c.svm", "/d/b.svm"},
         {"1. e.tlv", "2. R&D.svm", "3. c.svm", "4. b.svm"}},
        // Reopening the third moves it to the top; the titles are renumbered.
        {"/d/c.svm", {"/d/c.svm", "/d/e.tlv", "/d/R&D.svm", "/d/b.svm"},
         {"1. c.svm", "2. e.tlv", "3. R&D.svm", "4. b.svm"}},
        // A path differing only in letter case replaces the entry with the new spelling.
        {"/D/B.SVM", {"/D/B.SVM", "/d/c.svm", "/d/e.tlv", "/d/R&D.svm"},
         {"1. B.SVM", "2. c.svm", "3. e.tlv", "4. R&D.svm"}},
        // A blank path changes nothing.
        {" \t", {"/D/B.SVM", "/d/c.svm", "/d/e.tlv", "/d/R&D.svm"},
         {"1. B.SVM", "2. c.svm", "3. e.tlv", "4. R&D.svm"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE("update(" + s.path + ")");
        titles.clear();
        list.update(s.path);
        EXPECT_EQ(list.arFileNames, s.files);
        ASSERT_EQ(titles.size(), s.titles.size());
        for (size_t i = 0; i < s.titles.size(); ++i)
            EXPECT_EQ(titles[int32_t(i)], s.titles[i]);
    }
    EXPECT_EQ(list.filesCount(), 4);
    EXPECT_EQ(list.fileAt(3), "/d/R&D.svm");
    EXPECT_EQ(list.fileAt(4), "");
    EXPECT_EQ(list.fileAt(-1), "");
}

} // namespace
