// The open dialog's rules without a window: grid layout, folder scans and
// rescans, the lazy loader on a fake clock, the save-name rule, restoring the
// shipped jigsaws, the typed seed and the piece preview's geometry.
#include "library/open_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/game_files.h"
#include "foundations/file_names.h"

namespace fs = std::filesystem;

namespace {

// The display names in list order, so one comparison checks content and sorting together.
std::vector<std::string> names(const OThumbList &l) {
    std::vector<std::string> out;
    for (const auto &e : l.arListThumbs) out.push_back(e->sDisplayName);
    return out;
}

// The number keeps folders apart when a test holds two at once. The folder is removed before use
// as well, because an aborted run never reaches the destructor.
class TempFolder {
public:
    TempFolder() {
        static int n = 0;
        dir = fs::path(::testing::TempDir()) / ("open-list-" + std::to_string(++n));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TempFolder() { fs::remove_all(dir); }
    std::string path() const { return dir.string(); }
    std::string file(const std::string &name) const { return (dir / name).string(); }
    // The time is set explicitly: a rescan compares file times, and with the real clock two writes
    // could look changed or unchanged by chance.
    void touch(const std::string &name, int64_t mtime = 1000) const {
        std::ofstream(dir / name) << "x";
        setTime(name, mtime);
    }
    void setTime(const std::string &name, int64_t mtime) const {
        // The first element is the access time, the second the modification time, which is the one
        // that scans go by.
        const timespec t[2] = {{mtime, 0}, {mtime, 0}};
        ::utimensat(AT_FDCWD, (dir / name).c_str(), t, 0);
    }
    fs::path dir;
};

TEST(ThumbGridLayout, ColumnsRowsAndDocumentHeight) {
    // The margins take 16 off the width, and the rest is divided into cells of 176, or 196 for the
    // download grid. 191 leaves 175, too little for one column, while 192 just fits one. 13
    // entries in three columns need five rows: 5 * 168 + 16 = 856, and the last entry stands alone
    // in the row at 8 + 4 * 168.
    struct Case {
        TThumbMetrics m;
        int entries, width;
        bool laid;
        int height;          // document height when laid out
        int lastL, lastT;    // the last entry's cell
    } cases[] = {
        {kOpenThumbMetrics, 3, 191, false, 0, 0, 0},
        {kOpenThumbMetrics, 3, 192, true, 3 * 168 + 16, 8, 8 + 2 * 168},
        {kOpenThumbMetrics, 3, 368, true, 2 * 168 + 16, 8, 8 + 168},
        {kOpenThumbMetrics, 13, 3 * 176 + 16, true, 856, 8, 8 + 4 * 168},
        {kOpenThumbMetrics, 0, 500, true, 16, 0, 0},
        {kDnThumbMetrics, 2, 211, false, 0, 0, 0},
        {kDnThumbMetrics, 2, 212, true, 2 * 183 + 16, 8, 8 + 183},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries at width " + std::to_string(c.width));
        OThumbList l(c.m);
        // Set by hand for the row without entries, which would otherwise be refused like the list
        // without the flag at the end.
        l.bList = true;
        for (int i = 0; i < c.entries; ++i) l.addListThumb(std::make_shared<OThumbEntry>());
        // A height of -1 after a refusal shows that the output was not touched.
        int32_t h = -1;
        EXPECT_EQ(l.resizeListView(c.width, h), c.laid);
        if (!c.laid) {
            EXPECT_EQ(h, -1);
            continue;
        }
        EXPECT_EQ(h, c.height);
        // back() needs at least one entry.
        if (c.entries == 0) continue;
        const OThumbEntry &last = *l.arListThumbs.back();
        EXPECT_EQ(last.mrCell.L, c.lastL);
        EXPECT_EQ(last.mrCell.T, c.lastT);
        EXPECT_EQ(last.mrThumb.L, last.mrCell.L + 8);
        EXPECT_EQ(last.mrThumb.T, last.mrCell.T + 8);
        EXPECT_EQ(last.mrThumb.W, c.m.picW);
        EXPECT_EQ(last.mrLabel.T - last.mrCell.T, c.m.capTop);
        EXPECT_EQ(last.mrLabel.H, 24);
    }
    // No list: nothing is laid out.
    OThumbList none(kOpenThumbMetrics);
    int32_t h = -1;
    EXPECT_FALSE(none.resizeListView(1000, h));
}

TEST(ThumbGridLayout, HitTestAndDeleteKeepTheSelectionHonest) {
    OThumbList l(kOpenThumbMetrics);
    for (int i = 0; i < 3; ++i) l.addListThumb(std::make_shared<OThumbEntry>());
    int32_t h;
    // A width of 1000 has room for five columns, so all three entries lie in one row.
    ASSERT_TRUE(l.resizeListView(1000, h));
    EXPECT_EQ(l.hitTest(8, 8), l.arListThumbs[0]);
    // The last pixel row of the second cell: cells are 168 high, so offset 167 still belongs to
    // it.
    EXPECT_EQ(l.hitTest(8 + 176, 8 + 167), l.arListThumbs[1]);
    // One pixel left of the first cell is margin.
    EXPECT_EQ(l.hitTest(7, 8), nullptr);
    // A fourth cell would begin here, but an empty place in the row is no hit.
    EXPECT_EQ(l.hitTest(8 + 3 * 176, 10), nullptr);

    // The copies keep the entries alive after their removal, so c can be passed again below as one
    // that is no longer listed.
    const auto a = l.arListThumbs[0], b = l.arListThumbs[1], c = l.arListThumbs[2];
    l.pSelThumb = b;
    // b stood at index 1, where c stands afterwards. The selection was b and is cleared rather
    // than moved on; choosing the returned entry is left to the caller.
    EXPECT_EQ(l.deleteListThumb(b.get()), c);  // the one now at its index
    EXPECT_EQ(l.pSelThumb, nullptr);
    EXPECT_EQ(l.deleteListThumb(c.get()), a);  // else the new last one
    EXPECT_EQ(l.deleteListThumb(c.get()), nullptr);  // not listed
    EXPECT_EQ(l.deleteListThumb(a.get()), nullptr);
    // Deleting the last entry leaves an empty list, which is not the same as no list.
    EXPECT_TRUE(l.bList);
    EXPECT_FALSE(l.hasListThumbs());
}

TEST(OpenGridScan, FirstScanAndRescans) {
    TempFolder d;
    // A first scan without matching files makes no list; folders never count.
    d.touch("notes.txt");
    fs::create_directory(d.dir / "folder.tlv");
    OThumbList l(kOpenThumbMetrics);
    TScanResult r = updateListThumbs(l, d.path(), "tlv", "");
    EXPECT_FALSE(l.bList);
    EXPECT_FALSE(r.relayout);
    EXPECT_EQ(l.iReadThumbIndex, -1);

    d.touch("c.tlv");
    d.touch("A.TLV");
    d.touch("d.tlv");
    d.touch("d.svm");
    r = updateListThumbs(l, d.path(), "tlv", "");
    ASSERT_TRUE(l.bList);
    EXPECT_TRUE(r.relayout);
    EXPECT_EQ(names(l), (std::vector<std::string>{"A", "c", "d"}));
    EXPECT_EQ(l.iReadThumbIndex, 0);

    // Every entry has a picture; one file changes, one is added, one goes away.
    for (auto &e : l.arListThumbs) e->image = newImageAlpha(1, 1, true);
    l.pSelThumb = l.arListThumbs[2];  // d
    d.setTime("c.tlv", 2000);   // newer
    d.setTime("A.TLV", 1000);   // the same
    d.touch("b.tlv");
    fs::remove(d.dir / "d.tlv");
    r = updateListThumbs(l, d.path(), "tlv", "");
    EXPECT_TRUE(r.relayout && r.changed);
    EXPECT_EQ(names(l), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_NE(l.arListThumbs[0]->image, nullptr);   // A kept its picture
    EXPECT_EQ(l.arListThumbs[2]->image, nullptr);   // c lost it
    EXPECT_EQ(l.pSelThumb, nullptr);                // d was selected and went away

    // Nothing changed: nothing to lay out or redraw. The selection follows a
    // path that differs only in case.
    r = updateListThumbs(l, d.path(), "tlv", d.file("B.tlv"));
    EXPECT_FALSE(r.relayout || r.changed);
    ASSERT_NE(l.pSelThumb, nullptr);
    EXPECT_EQ(l.pSelThumb->sDisplayName, "b");
    // A blank path leaves the selection as it was; a path that is not in the
    // list selects nothing.
    updateListThumbs(l, d.path(), "tlv", " ");
    ASSERT_NE(l.pSelThumb, nullptr);
    EXPECT_EQ(l.pSelThumb->sDisplayName, "b");
    updateListThumbs(l, d.path(), "tlv", d.file("zzz.tlv"));
    EXPECT_EQ(l.pSelThumb, nullptr);

    // A folder that went away empties the list, which stays a list.
    fs::remove_all(d.dir);
    r = updateListThumbs(l, d.path(), "tlv", "");
    EXPECT_TRUE(l.bList);
    EXPECT_TRUE(l.arListThumbs.empty());
    EXPECT_EQ(l.pSelThumb, nullptr);
    int32_t h = 0;
    ASSERT_TRUE(l.resizeListView(400, h));
    EXPECT_EQ(h, 16);
}

TEST(OpenGridScan, ManyNewFilesMergeInNameOrder) {
    TempFolder d;
    d.touch("m.tlv");
    OThumbList l(kOpenThumbMetrics);
    updateListThumbs(l, d.path(), "tlv", "");
    std::vector<std::string> want;
    for (int i = 0; i < 300; ++i) {
        char n[16];
        // 119, the remainder of 7919 by 300, shares no factor with 300, so every number from 0 to
        // 299 comes up once in scrambled order: 0, 119, 238, 57 and so on. The files are thus not
        // created in name order.
        std::snprintf(n, sizeof n, "f%03d", (i * 7919) % 300);
        d.touch(std::string(n) + ".tlv");
    }
    updateListThumbs(l, d.path(), "tlv", "");
    // The 300 new files and m.tlv from the first scan.
    ASSERT_EQ(l.count(), 301u);
    // The comparison is strict, so a name listed twice would fail too.
    for (size_t i = 1; i < l.count(); ++i)
        EXPECT_TRUE(thumbNameLess(l.arListThumbs[i - 1]->sDisplayName, l.arListThumbs[i]->sDisplayName));
}

TEST(ThumbLoader, TicksOnAFakeClock) {
    OThumbList l(kOpenThumbMetrics);
    for (int i = 0; i < 5; ++i) l.addListThumb(std::make_shared<OThumbEntry>());
    l.arListThumbs[1]->image = newImageAlpha(1, 1, true);  // already loaded: passed without reading
    double now = 0;
    std::vector<int> loaded;
    // The loader asks this clock, so time moves only when a load function moves it.
    auto clock = [&] { return now; };
    // After entry 0 the clock stands at 0.06, entry 1 costs nothing, and after entry 2 it stands
    // at 0.12. That is over the limit of 0.1, so the tick ends with 3 and 4 still to do and
    // returns true.
    auto load = [&](OThumbEntry &e) {
        loaded.push_back(l.indexOf(&e));
        now += 0.06;  // each read takes 60 ms
        return true;
    };
    // The loader stands nowhere until a scan starts it.
    EXPECT_FALSE(l.readThumbTick(clock, load));
    l.readThumb_SetFirst();
    // The first tick reads 0 and 2 (more than 0.1 s after the second read).
    EXPECT_TRUE(l.readThumbTick(clock, load));
    EXPECT_EQ(loaded, (std::vector<int>{0, 2}));
    // One slow read ends a tick by itself.
    loaded.clear();
    now = 0;
    auto slow = [&](OThumbEntry &e) {
        loaded.push_back(l.indexOf(&e));
        now += 5;
        return true;
    };
    // The limit is tested after a read, so each tick gets at least one entry done however slow it
    // is.
    EXPECT_TRUE(l.readThumbTick(clock, slow));
    EXPECT_EQ(loaded, (std::vector<int>{3}));
    // An entry removed under the loader: it goes on with the one now at its index.
    l.deleteListThumb(l.arListThumbs[4].get());
    // The list has five entries again, and the new one takes index 4, where the loader stands.
    l.addListThumb(std::make_shared<OThumbEntry>());
    loaded.clear();
    // The clock already shows 5 here. A tick measures from its own start, so the time of earlier
    // ones does not count. After the last entry it returns false and the loader goes back to -1.
    EXPECT_FALSE(l.readThumbTick(clock, load));
    EXPECT_EQ(loaded, (std::vector<int>{4}));
    EXPECT_EQ(l.iReadThumbIndex, -1);
    EXPECT_FALSE(l.readThumbTick(clock, load));
    // A list emptied meanwhile stops the loader at its next tick.
    l.readThumb_SetFirst();
    // The index still says 0 while the list is empty, so the tick has to check it against the size
    // before reading.
    l.arListThumbs.clear();
    EXPECT_FALSE(l.readThumbTick(clock, load));
}

TEST(ThumbLoader, ShippedJigsawsGiveCentredPicturesAndBrokenFilesNone) {
    OFileNames fileNames(TOLVA_SOURCE_RESOURCES);
    pFileNames = &fileNames;
    TempFolder d;
    fs::copy_file(fileNames.sDistJigsPath + "Ladybird.tlv", d.dir / "Ladybird.tlv");
    // The file begins like a jigsaw and ends there, so reading fails only after the first bytes.
    std::ofstream(d.dir / "broken.tlv") << "TOLVA1.0";
    std::ofstream(d.dir / "broken.svm") << "nothing";
    OThumbList l(kOpenThumbMetrics);
    updateListThumbs(l, d.path(), "tlv", "");
    // The order ignores case: by bytes the capital L would come before the small b.
    ASSERT_EQ(names(l), (std::vector<std::string>{"broken", "Ladybird"}));
    // The scan creates entries of the derived type, which makes the cast valid; entries made
    // directly as OThumbEntry would not do.
    auto &broken = static_cast<OListThumb &>(*l.arListThumbs[0]);
    auto &good = static_cast<OListThumb &>(*l.arListThumbs[1]);
    EXPECT_FALSE(loadOpenThumb(broken));
    EXPECT_EQ(broken.image, nullptr);
    ASSERT_TRUE(loadOpenThumb(good));
    ASSERT_NE(good.image, nullptr);
    // The picture has the full size of the grid's picture area, whatever shape the jigsaw's own
    // picture has.
    EXPECT_EQ(good.image->W, 160);
    EXPECT_EQ(good.image->H, 120);
    // Wider than 4:3: transparent bands above and below, picture in the middle.
    EXPECT_EQ(getPixelAlpha(*good.image, 80, 60), 255);
    // An entry made by hand with just a path is enough for the loader; no scan is needed.
    OListThumb saved;
    saved.sAbsPath = d.file("broken.svm");
    EXPECT_FALSE(loadOpenThumb(saved));
    pFileNames = nullptr;
}

TEST(SaveName, TheRuleOfTheNameField) {
    const std::string D = "/data";
    const std::string autosaved = D + "/autosaved.svm";
    const std::string longest(kMaxFileNameBytes - 4, 'n');  // with ".svm", as long as a file name may be
    // A name of two-byte letters one byte too long: the limit counts UTF-8 bytes.
    std::string umlauts;
    while (umlauts.size() + 4 <= kMaxFileNameBytes) umlauts += "\xc3\xa4";
    struct Case {
        std::string text;
        TSaveNameCheck check;
        std::string field;
        std::string path;
    } cases[] = {
        {" game ", TSaveNameCheck::Ok, "game", "/data/game.svm"},
        {"\tmy game\t", TSaveNameCheck::Ok, "my game", "/data/my game.svm"},
        {"a/b/c.svm", TSaveNameCheck::Ok, "c", "/data/c.svm"},
        {"Trip.2027.01", TSaveNameCheck::Ok, "Trip.2027.01", "/data/Trip.2027.01.svm"},
        {"x.tlv", TSaveNameCheck::Ok, "x.tlv", "/data/x.tlv.svm"},
        {"x.y.SVM", TSaveNameCheck::Ok, "x.y", "/data/x.y.svm"},
        {"name.", TSaveNameCheck::Ok, "name.", "/data/name..svm"},
        // Only one extension comes off; the field keeps the second, so that
        // reading it back names the same file.
        {"g.svm.svm", TSaveNameCheck::Ok, "g.svm.svm", "/data/g.svm.svm"},
        {"../../etc/passwd", TSaveNameCheck::Ok, "passwd", "/data/passwd.svm"},
        {"", TSaveNameCheck::Empty, "", ""},
        {"   ", TSaveNameCheck::Empty, "", ""},
        {".svm", TSaveNameCheck::NoName, "", ""},
        {"dir/", TSaveNameCheck::Ok, "dir", "/data/dir.svm"},
        {"a?b", TSaveNameCheck::Invalid, "a?b", ""},
        {"a\\b", TSaveNameCheck::Invalid, "a\\b", ""},
        {".hidden", TSaveNameCheck::DotName, ".hidden", ""},
        {"..", TSaveNameCheck::DotName, "..", ""},
        {longest, TSaveNameCheck::Ok, longest, "/data/" + longest + ".svm"},
        {longest + "n", TSaveNameCheck::TooLong, longest + "n", ""},
        {umlauts, TSaveNameCheck::TooLong, umlauts, ""},
        {"autosaved", TSaveNameCheck::AutoSaved, "autosaved", ""},
        {"AutoSaved.SVM", TSaveNameCheck::AutoSaved, "AutoSaved", ""},
        // Names that only begin like the autosave file are other files.
        {"autosaved.x.y", TSaveNameCheck::Ok, "autosaved.x.y", "/data/autosaved.x.y.svm"},
        {"autosaved.svm.svm", TSaveNameCheck::Ok, "autosaved.svm.svm", "/data/autosaved.svm.svm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TSaveName r = checkSaveName(c.text, D, "svm", autosaved);
        EXPECT_EQ(r.check, c.check);
        EXPECT_EQ(r.fieldText, c.field);
        EXPECT_EQ(r.path, c.path);
        // The field, read back, gives the same verdict and path.
        const TSaveName again = checkSaveName(r.fieldText, D, "svm", autosaved);
        EXPECT_EQ(again.fieldText, r.fieldText);
        EXPECT_EQ(again.path, r.path);
    }
    // In the open style the name keeps its extension and gets none.
    EXPECT_EQ(fileNameFromText("  sub/Ladybird.tlv "), "Ladybird.tlv");
    EXPECT_EQ(pathFromFileName("Ladybird.tlv", false, D, "svm"), "/data/Ladybird.tlv");
    EXPECT_EQ(pathFromFileName("", false, D, "svm"), "");
}

TEST(DeleteListedFile, AFileAlreadyGoneCountsAsDeleted) {
    TempFolder d;
    d.touch("here.svm");
    fs::create_directory(d.dir / "folder.svm");
    fs::create_symlink(d.dir / "nowhere.svm", d.dir / "dangling.svm");
    struct Case {
        const char *name;
        bool deleted;
    } cases[] = {{"here.svm", true}, {"gone.svm", true}, {"dangling.svm", true}, {"folder.svm", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deleteListedFile(d.file(c.name)), c.deleted);
        EXPECT_EQ(fs::exists(fs::symlink_status(d.dir / c.name)), !c.deleted);
    }
    EXPECT_FALSE(deleteListedFile(""));
}

TEST(DistJigs, MissingShippedJigsawsAreCopiedAndNoneIsOverwritten) {
    TempFolder dist, data;
    dist.touch("One.tlv");
    dist.touch("Two.tlv");
    dist.touch("readme.txt");
    fs::create_directory(dist.dir / "Sub.tlv");
    // Differs from the "x" in the shipped file, so an overwrite would show.
    std::ofstream(data.dir / "Two.tlv") << "mine";
    // The result is the number of files copied: only One.tlv, since Two.tlv exists, readme.txt has
    // another extension and Sub.tlv is a folder.
    EXPECT_EQ(copyMissingDistJigs(dist.path() + "/", data.path(), "tlv"), 1);
    EXPECT_TRUE(fs::is_regular_file(data.dir / "One.tlv"));
    std::ifstream two(data.dir / "Two.tlv");
    std::string content;
    two >> content;
    EXPECT_EQ(content, "mine");
    EXPECT_FALSE(fs::exists(data.dir / "readme.txt"));
    EXPECT_FALSE(fs::exists(data.dir / "Sub.tlv"));
    // A second run has nothing left to copy. The shipped folder is given without its final slash
    // this time, and both forms must work.
    EXPECT_EQ(copyMissingDistJigs(dist.path(), data.path(), "tlv"), 0);
}

TEST(Seed, TypedSeedText) {
    // Any text that is not blank counts as a seed. The leading number is used, so -7x gives -7 and
    // abc gives 0. A number too large for 32 bits becomes 2147483647.
    struct Case {
        const char *text;
        bool has;
        int32_t seed;
        const char *field;
    } cases[] = {
        {" 42 ", true, 42, "42"},   {"\n-7x\t", true, -7, "-7x"}, {"abc", true, 0, "abc"},
        {"99999999999", true, 2147483647, "99999999999"}, {"", false, 0, ""}, {" \t\r\n", false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The start value 5 shows that 0 is written even when there is no seed.
        int32_t seed = 5;
        std::string field;
        EXPECT_EQ(seedFromText(c.text, seed, &field), c.has);
        EXPECT_EQ(seed, c.seed);
        EXPECT_EQ(field, c.field);
    }
}

TEST(PiecePreview, SizeAndViewByTileSize) {
    // Up to tile size 128 the piece shrinks and the view stays: 64 gives 164 * 64 / 128 = 82.
    // Above it the piece stays at full size and the view grows instead: 192 gives 164 * 192 / 128
    // = 246. The extra 82 is shared by both sides, which moves the left edge from 10 to 10 - 41.
    struct Case {
        int32_t t, pieceW, pieceH, viewL, viewT, viewW, viewH;
    } cases[] = {
        {64, 82, 84, 10, 5, 164, 168},
        {128, 164, 168, 10, 5, 164, 168},
        {192, 164, 168, 10 - 41, 5 - 42, 246, 252},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        // The area of 184 by 178 leaves (184 - 164) / 2 = 10 and (178 - 168) / 2 = 5 around the
        // full-sized view.
        const TPiecePreview p = piecePreviewGeometry(c.t, 184, 178);
        EXPECT_EQ(p.pieceW, c.pieceW);
        EXPECT_EQ(p.pieceH, c.pieceH);
        EXPECT_EQ(p.view.L, c.viewL);
        EXPECT_EQ(p.view.T, c.viewT);
        EXPECT_EQ(p.view.W, c.viewW);
        EXPECT_EQ(p.view.H, c.viewH);
    }
}

}  // namespace
