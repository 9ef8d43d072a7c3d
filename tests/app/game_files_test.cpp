// Jigsaw files and saved games: the scrambled blocks, the readers with their
// checks, the new game, the save and load round trip, the in-place update and
// the full write through the temporary file.
#include "app/game_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "builder/knobs.h"
#include "foundations/image_codecs.h"
#include "foundations/interaction.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "table/autosave_state.h"
#include "table/play_globals.h"
#include "table/play_host.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_game.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads four bytes as a little-endian number, so 05 00 00 00 gives 5. Each byte is widened to
// uint32_t before its shift, because a plain int would overflow when a high byte of 0x80 or more
// moves up by 24. There is no range check: the caller must know that at + 3 lies inside b.
uint32_t u32At(const Bytes &b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The file's inode: a save in place keeps it, a full write renames a new file over it.
ino_t inodeOf(const std::string &path) {
    // A path that cannot be examined answers 0, so a missing file reads as inode 0 rather than
    // stopping the test.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The counterpart of u32At, used to plant wrong numbers in a good file. Negative values arrive as
// their two's complement: uint32_t(-1) is stored as four FF bytes. It overwrites in place and
// leaves the length of b alone.
void setU32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// EXPECT is used instead of ASSERT because a fatal assertion needs a function that returns void.
// After a failed encoding the test is marked as failed and goes on with whatever out holds.
Bytes encoded(const OMyImage &img, TImageFileType type) {
    Bytes out;
    EXPECT_TRUE(encodePicture(img, type, out));
    return out;
}

// A picture whose colour depends on both coordinates, so a shifted, swapped or rescaled result
// shows up in a pixel comparison. The low byte is x * 9; from x = 29 on it passes 255 (29 * 9 =
// 261) and its upper bits are merged into the next channel. That does no harm here, since the
// value stays the same for the same x and y.
OMyImagePtr pattern(int32_t w, int32_t h) {
    OMyImagePtr img = newImage(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setPixelRGB(*img, x, y, (x * 9) | (y * 7) << 8 | ((x + y) & 255) << 16);
    return img;
}

// Records the main window's edited mark.
struct TEditedMark : OPlayHost {
    bool bEdited = false;
    void setDocumentEdited(bool edited) override { bEdited = edited; }
};

// The open dialog's seed field.
struct TSeedHost : OGameFilesHost {
    // Empty means that no seed was typed: getSeed then returns false and hands out 0 as a mere
    // filler. A typed 0 still counts as typed, because the return value and not the number
    // decides.
    std::optional<int32_t> typed;
    int32_t textureSide = 0;  // the renderer's largest texture; 0: no limit
    int32_t maxTextureSide() override { return textureSide; }
    bool getSeed(int32_t &seed) override {
        seed = typed.value_or(0);
        return typed.has_value();
    }
};

// Records the messages shown.
struct TMessages : OUiHost {
    std::vector<std::string> shown;
    void showMessage(const std::string &text) override { shown.push_back(text); }
};

// Where the blocks of a saved game lie.
struct TSolveLayout {
    // Each member is a byte offset from the start of the file, except L, which is the length of
    // the name field. For the four blocks the offset points at the four-byte length, so the
    // block's data begins 4 further on.
    size_t L, record, thumb, picture, map, desc, tail;
};
// Walks the file from its 19th byte offset: the name's length, the name, a record of 120 bytes,
// then four blocks that each carry their length in front. With L = 5 the record lies at 28 and the
// thumbnail block at 148; a thumbnail of 1000 bytes puts the picture block at 148 + 4 + 1000 =
// 1152. Every offset depends on the lengths before it, so call this on an undamaged file and take
// the offsets before editing.
TSolveLayout solveLayout(const Bytes &b) {
    TSolveLayout l{};
    l.L = u32At(b, 19);
    l.record = 23 + l.L;
    l.thumb = l.record + 120;
    l.picture = l.thumb + 4 + u32At(b, l.thumb);
    l.map = l.picture + 4 + u32At(b, l.picture);
    l.desc = l.map + 4 + u32At(b, l.map);
    l.tail = l.desc + 4 + u32At(b, l.desc);
    return l;
}

// An uncompressed RGBA TIFF of img's colours with every alpha byte 0; the
// alpha is associated (premultiplied) when extraSample is 1, unassociated
// when it is 2.
Bytes clearTiff(const OMyImage &img, uint16_t extraSample) {
    // The eight-byte TIFF header: II for little-endian, the number 42, and the offset 8 of the
    // directory that follows at once.
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](uint32_t v) { t.push_back(uint8_t(v)), t.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t W = uint32_t(img.W), H = uint32_t(img.H), entries = 11;
    // The directory takes a two-byte count, 11 entries of 12 bytes and a four-byte link, so the
    // sample sizes start at 8 + 2 + 132 + 4 = 146 and the pixels, after four two-byte numbers, at
    // 154. Adding an entry below means changing the count of 11 too, or both offsets point at the
    // wrong bytes.
    const uint32_t bitsAt = 8 + 2 + entries * 12 + 4, pixelsAt = bitsAt + 8;
    u16(entries);
    // A directory entry has four bytes for its value. One two-byte number (type 3) sits in the
    // first half with the rest zero; whatever does not fit, such as the four sample sizes of tag
    // 258, is stored elsewhere and the field holds its offset. TIFF wants the entries in ascending
    // order of tag.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag), u16(type), u32(count);
        if (type == 3 && count == 1) u16(value), u16(0);
        else u32(value);
    };
    entry(256, 4, 1, W);                // width
    entry(257, 4, 1, H);                // height
    entry(258, 3, 4, bitsAt);           // 8 bits a sample
    entry(259, 3, 1, 1);                // no compression
    entry(262, 3, 1, 2);                // RGB
    entry(273, 4, 1, pixelsAt);         // the one strip
    entry(277, 3, 1, 4);                // samples a pixel
    entry(278, 4, 1, H);                // rows a strip
    entry(279, 4, 1, W * H * 4);        // strip bytes
    entry(284, 3, 1, 1);                // interleaved
    entry(338, 3, 1, extraSample);      // the fourth sample is alpha
    // A link of zero ends the chain of directories. The sample sizes and the pixels must follow in
    // this order, as bitsAt and pixelsAt were worked out for it.
    u32(0);
    for (int k = 0; k < 4; ++k) u16(8);
    for (int32_t y = 0; y < img.H; ++y)
        for (int32_t x = 0; x < img.W; ++x) {
            const int32_t c = getPixelRGB(img, x, y);
            // The low byte of the colour is red, so the bytes go out as red, green, blue and then
            // the clear alpha.
            t.insert(t.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
        }
    return t;
}

// What a refused file must leave as it was.
struct TGameSnapshot {
    TJigOpt cur, open;
    Bytes jigs;
    // Bare addresses without ownership: the comparison asks whether the globals still hold the
    // very same image objects, not whether the pixels are equal. A reader that replaced a picture
    // by an identical copy would be caught as well.
    OMyImage *picture, *map, *thumb, *preview;
    std::string text, jig, name, solve;
    bool open_;
    TBkgColors bkg;
    MOUSE_SCHEMA ma;
    int32_t weight;

    // Copies the global state by value, with the piece records as raw bytes so that every field
    // and the spare record behind the last piece take part. Take it after the test has arranged
    // its game and written its file, and directly before the call under test; anything changed in
    // between would count as a change made by the reader.
    static TGameSnapshot take() {
        TGameSnapshot s;
        s.cur = rCurJigOpt;
        s.open = rOpenJigOpt;
        s.jigs.assign(reinterpret_cast<const uint8_t *>(arJigs.data()),
                      reinterpret_cast<const uint8_t *>(arJigs.data() + arJigs.size()));
        s.picture = miPicture.get();
        s.map = miPieceMap.get();
        s.thumb = miThumb.get();
        s.preview = miPreview.get();
        s.text = sJigText;
        s.jig = pFileNames->sJig;
        s.name = pFileNames->sJigName;
        s.solve = pFileNames->sSolve;
        s.open_ = pFileNames->bOpen;
        s.bkg = rBkgColors;
        s.ma = rCurMA;
        s.weight = gameFilesHost().iWeightJig;
        return s;
    }
    // The game in play; the pending options and the preview only with
    // bPending (a header reader that accepts a file whose body is damaged
    // fills them, as it should).
    void expectUnchanged(const std::string &what, bool bPending) const {
        // The present state is gathered by the same function, so a member added to the snapshot
        // needs a line in take() and one comparison here. The text in what names the damage, since
        // one loop runs through many damaged files.
        const TGameSnapshot now = take();
        EXPECT_EQ(std::memcmp(&cur, &now.cur, sizeof cur), 0) << what;
        if (bPending) {
            EXPECT_EQ(std::memcmp(&open, &now.open, sizeof open), 0) << what;
            EXPECT_EQ(preview, now.preview) << what;
        }
        EXPECT_EQ(jigs, now.jigs) << what;
        EXPECT_EQ(picture, now.picture) << what;
        EXPECT_EQ(map, now.map) << what;
        EXPECT_EQ(thumb, now.thumb) << what;
        EXPECT_EQ(text, now.text) << what;
        EXPECT_EQ(jig, now.jig) << what;
        EXPECT_EQ(name, now.name) << what;
        EXPECT_EQ(solve, now.solve) << what;
        EXPECT_EQ(open_, now.open_) << what;
        EXPECT_EQ(std::memcmp(&bkg, &now.bkg, sizeof bkg), 0) << what;
        EXPECT_EQ(std::memcmp(&ma, &now.ma, sizeof ma), 0) << what;
        EXPECT_EQ(weight, now.weight) << what;
    }
};

// Gives each test its own data folder and its own hosts, and installs them in the program's global
// pointers. The hosts are members of the fixture, so TearDown has to take every pointer back
// before the fixture dies, or a later test would call into a destroyed object.
class GameFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-gf-XXXXXX").string();
        // mkdtemp replaces the six X in the buffer itself and returns that buffer, which is why it
        // gets the writable data() of a local string. The path is copied into dir before the
        // string goes away.
        dir = mkdtemp(tmpl.data());
        // The old value is kept as an optional, so that TearDown can tell a variable that was not
        // set from one that was set to an empty text.
        if (const char *old = std::getenv("XDG_DATA_HOME")) oldXdg = old;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        // Built after the variable has been set, so the temporary folder is already in force when
        // the file names are constructed.
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        setGameFilesHost(&host);
        setPlayHost(&mark);
        pAutosave = &autosave;
        setUiHost(&messages);
        createPlayWins();
        if (!miKnobGlyphs)
            miKnobGlyphs = newImageFromFile(std::string(TOLVA_SOURCE_RESOURCES) + "/" + kKnobGlyphFile, false);
        setLogSink([](const std::string &) {});  // refusals are logged; not wanted in the test output
        // Both option records start from their default values, because they are globals and would
        // otherwise carry the level, the shape or the border of the previous test into this one.
        rOpenJigOpt = rCurJigOpt = TJigOpt{};
        miPreview.reset();
    }
    // Undoes SetUp and also empties the globals that a game fills: pieces, pictures and the view
    // limits. The knob glyphs stay loaded on purpose of the null check in SetUp, which loads them
    // once for the whole process.
    void TearDown() override {
        freePlayWins();
        setLogSink({});
        setUiHost(nullptr);
        pAutosave = nullptr;
        setPlayHost(nullptr);
        setGameFilesHost(nullptr);
        pFileNames = nullptr;
        names.reset();
        freeJigs();
        miPicture.reset();
        miPieceMap.reset();
        miThumb.reset();
        miPreview.reset();
        // The jigsaw test sets these limits for fitting to the screen; left in place they would be
        // seen by the tests that run after it.
        iMaxMainViewW = iMaxMainViewH = 0;
        if (oldXdg) setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        // The owner's rights are added back first, since a folder without them could not be
        // emptied.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    std::string data(const std::string &name) const { return pFileNames->sJigsPath + "/" + name; }

    // Saves with the temporary file of a full write blocked by a folder in its
    // place, so that only a save in place can succeed.
    bool saveInPlaceOnly(const std::string &path, bool bAuto) {
        // A file cannot be opened for writing where a folder stands. If the save chose the full
        // write it would fail here and ok would be false, so a true result proves the in-place
        // path.
        fs::create_directory(pFileNames->sTempSolve);
        const bool ok = saveSolveFile(path, bAuto);
        fs::remove(pFileNames->sTempSolve);
        // Drops any message the blocked save has shown, so that later checks of the messages start
        // from an empty list.
        messages.shown.clear();
        return ok;
    }
    // The names in the data folder that are no game's: temporary files left behind.
    std::vector<std::string> strayFiles() const {
        // Counts names with a leading dot and the fixed name tolva.svt. Games saved by the tests
        // have neither, so an empty result means that no temporary file was left.
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(pFileNames->sJigsPath)) {
            const std::string n = e.path().filename().string();
            if (n.front() == '.' || n == "tolva.svt") out.push_back(n);
        }
        return out;
    }

    // A small jigsaw file: a PNG picture of w x h and a PNG thumbnail.
    Bytes smallJigsaw(int32_t w = 160, int32_t h = 120, const std::string &text = "Ducks on a pond.") {
        // The thumbnail is 40 x 30 whatever w and h are. Tests rely on that width to tell this
        // file's thumbnail from another one's, so a change here has to be carried into their
        // checks for 40.
        return encodeJigFile(w, h, 0, encoded(*pattern(40, 30), TImageFileType::PNG), text,
                             encoded(*pattern(w, h), TImageFileType::PNG));
    }

    fs::path dir;
    std::optional<std::string> oldXdg;
    std::unique_ptr<OFileNames> names;
    TSeedHost host;
    TEditedMark mark;
    OAutosaveP autosave;
    TMessages messages;
};

// ---------------------------------------------------------------------------

TEST(Scramble, ConstantAndRotatingKeys) {
    // The scrambling is an exclusive or with a running key, so ten zero bytes come out as the key
    // sequence itself. For the rotating mode, 0x81 is 10000001 in bits; one step to the right with
    // the low bit moved to the top gives 11000000, that is 0xC0, and the next step gives 0x60.
    struct Case {
        uint8_t key, mode;
        Bytes expect;  // the scrambled form of ten zero bytes
    };
    const Case cases[] = {
        {0x81, SCRAMBLE_CONSTANT, Bytes(10, 0x81)},
        // Rotated right one bit a byte: bit 0 moves to bit 7; after eight bytes the key is back.
        {0x81, SCRAMBLE_ROTATING, {0x81, 0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81, 0xC0}},
        {0x01, SCRAMBLE_ROTATING, {0x01, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x80}},
    };
    for (const Case &c : cases) {
        // Length 0 checks that an empty block is accepted, 3 stops in the middle of the key's
        // cycle, and 10 runs past the eighth byte, where the key has come round to its first
        // value.
        for (size_t n : {size_t(0), size_t(3), size_t(10)}) {
            Bytes b(n, 0);
            scrambleBytes(b.data(), n, c.key, c.mode);
            EXPECT_EQ(b, Bytes(c.expect.begin(), c.expect.begin() + long(n))) << int(c.key) << " " << n;
        }
    }
    // Unscrambling is the same operation, also for blocks longer than a word.
    Bytes text(1000);
    for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t(i * 31);
    Bytes copy = text;
    scrambleBytes(copy.data(), copy.size(), 0x5B, SCRAMBLE_ROTATING);
    EXPECT_NE(copy, text);
    // Checks each byte against the rotation written out by hand. For i = 1 the key is 0x5B >> 1 =
    // 0x2D joined with the low byte of 0x5B << 7, which is 0x80, so 0xAD. The cast to one byte
    // drops what the left shift pushes out, which also makes i % 8 = 0 come out as 0x5B itself.
    for (size_t i = 0; i < copy.size(); ++i)
        ASSERT_EQ(copy[i], uint8_t(text[i] ^ uint8_t((0x5B >> (i % 8)) | (0x5B << (8 - i % 8))))) << i;
    // A second pass must start again at the first key value, so the block has to be unscrambled
    // from its beginning and not from somewhere inside.
    scrambleBytes(copy.data(), copy.size(), 0x5B, SCRAMBLE_ROTATING);
    EXPECT_EQ(copy, text);
}

TEST(Scramble, BlocksRoundTripAndRefuseLyingLengths) {
    Bytes payload = {1, 2, 3, 4, 5};
    Bytes file;
    // The writer gets a copy, so the comparison after reading rests on bytes that the writer has
    // had no chance to change.
    Bytes p = payload;
    writeScrambledBlock(file, p, 0x3C, SCRAMBLE_ROTATING);
    ASSERT_EQ(file.size(), 9u);
    // The length in front is not scrambled: it reads as 5 directly, and with the 5 bytes of data
    // the block takes 9.
    EXPECT_EQ(u32At(file, 0), 5u);
    TMemorySource src(file.data(), file.size());
    EXPECT_EQ(readScrambledBlock(src, 0x3C, SCRAMBLE_ROTATING), payload);
    EXPECT_EQ(src.pos(), 9u);
    // Cut inside the length (2), after two of the five data bytes (6) and one byte short of the
    // end (8). Each must raise an error instead of returning a shorter block.
    for (size_t cut : {size_t(2), size_t(6), size_t(8)}) {
        TMemorySource shorter(file.data(), cut);
        EXPECT_THROW(readScrambledBlock(shorter, 0x3C, SCRAMBLE_ROTATING), RES_ERR) << cut;
    }
}

// ---------------------------------------------------------------------------
// Jigsaw files

TEST_F(GameFiles, ShippedJigsawsAndThumbnailsAreWhatTheLibraryExpects) {
    // The titles and descriptions of the pictures list.
    std::map<std::string, std::string> shipped, download;
    // A list that cannot be opened gives no lines, and both maps stay empty. The two assertions
    // after the loop catch that; without them the download half could pass with nothing to
    // compare.
    std::ifstream tsv(std::string(TOLVA_SOURCE_RESOURCES) + "/../tools/jigsaws/pictures.tsv");
    for (std::string line; std::getline(tsv, line);) {
        std::vector<std::string> f;
        // Splits at tabs. The condition uses <= so that an empty field after a last tab is still
        // added. For a line of three characters with the tab in the middle, a runs 0, 2, 4 and the
        // loop ends with two fields.
        for (size_t a = 0, b; a <= line.size(); a = b + 1) {
            b = line.find('\t', a);
            if (b == std::string::npos) b = line.size();
            f.push_back(line.substr(a, b - a));
        }
        // Lines with fewer than four fields are passed over, as the code below reads f[2] for the
        // title and f[3] for the description.
        if (f.size() < 4) continue;
        if (f[0] == "shipped") shipped[f[2]] = f[3];
        if (f[0] == "download") download[f[2]] = f[3];
    }
    ASSERT_FALSE(shipped.empty());
    ASSERT_FALSE(download.empty());

    std::set<std::string> found;
    for (const auto &e : fs::directory_iterator(pFileNames->sDistJigsPath)) {
        const std::string path = e.path().string(), title = fileTitle(path);
        SCOPED_TRACE(path);
        ASSERT_TRUE(shipped.count(title));
        found.insert(title);
        // The options a player would choose are set before the header is read, since the read
        // keeps fields such as Level and derives the fitted size from the picture and the view
        // limits.
        rOpenJigOpt = TJigOpt{};
        rOpenJigOpt.Level = 6;
        rOpenJigOpt.ShapeStyle = 4;
        rOpenJigOpt.FitToScreen = 1;
        iMaxMainViewW = 1280;
        iMaxMainViewH = 1024;
        ASSERT_TRUE(readJigHeader(path, false));
        ASSERT_TRUE(miPreview);
        EXPECT_LE(miPreview->W, 240);
        EXPECT_LE(miPreview->H, 180);
        // The preview must touch at least one side of the 240 x 180 box. Together with the two
        // upper limits above this means it was scaled to fit as large as possible with its
        // proportions kept.
        EXPECT_TRUE(miPreview->W == 240 || miPreview->H == 180);
        // The order matters: the header fills the pending options, calcLevelFields works out the
        // fields that depend on the level, and newGameFromJig builds the game from the result. The
        // checks below compare the game with those pending options.
        ASSERT_TRUE(calcLevelFields(rOpenJigOpt));
        ASSERT_TRUE(newGameFromJig(path));
        EXPECT_EQ(sJigText, shipped[title]);
        EXPECT_TRUE(pFileNames->bOpen);
        EXPECT_EQ(pFileNames->sJigName, title);
        EXPECT_EQ(rCurJigOpt.ImageW, rOpenJigOpt.FitW);
        EXPECT_EQ(rCurJigOpt.ImageH, rOpenJigOpt.FitH);
        EXPECT_LE(rCurJigOpt.ImageW, 1280);
        EXPECT_EQ(miPicture->W, rCurJigOpt.ImageW);
        EXPECT_TRUE(miThumb);
        // Starting a game uses up the preview: the thumbnail is there and the preview is empty
        // afterwards.
        EXPECT_FALSE(miPreview);
        ASSERT_EQ(arJigImages.size(), size_t(rCurJigOpt.TotalTileNum));

        // The cut survives a save and a load: the same records, and the same
        // piece images cut again from the stored picture and piece map.
        const std::vector<TJig> jigs(arJigs.begin(), arJigs.begin() + rCurJigOpt.TotalTileNum);
        const std::vector<OMyImagePtr> images = arJigImages;
        const std::string saved = data(title + ".svm");
        ASSERT_TRUE(saveSolveFile(saved, false));
        ASSERT_TRUE(readSolveHeader(saved, false));
        ASSERT_TRUE(loadSolveBody(saved));
        ASSERT_EQ(arJigImages.size(), images.size());
        EXPECT_EQ(std::memcmp(jigs.data(), arJigs.data(), jigs.size() * sizeof(TJig)), 0);
        for (size_t i = 0; i < images.size(); ++i)
            ASSERT_EQ(images[i]->Bitmap, arJigImages[i]->Bitmap) << i;
    }
    // Every title found was checked against the list above, so equal counts mean equal sets: no
    // listed jigsaw is missing from the folder.
    EXPECT_EQ(found.size(), shipped.size());

    // The download grid's thumbnails: one JPEG per downloadable jigsaw, fitting
    // the download preview.
    std::set<std::string> thumbs;
    for (const auto &e : fs::directory_iterator(pFileNames->sThumbPath)) {
        const std::string path = e.path().string();
        SCOPED_TRACE(path);
        EXPECT_EQ(pathExtensionOf(path), "jpg");
        EXPECT_TRUE(download.count(fileTitle(path)));
        thumbs.insert(fileTitle(path));
        OMyImagePtr img = newImageFromFile(path, false);
        EXPECT_TRUE(img->W == 272 || img->H == 208);
        EXPECT_LE(img->W, 272);
        EXPECT_LE(img->H, 208);
    }
    EXPECT_EQ(thumbs.size(), download.size());
}

TEST_F(GameFiles, JigsawHeaderFillsThePendingOptionsOnlyWhenAsked) {
    const std::string path = data("Ducks.tlv");
    Bytes file = smallJigsaw();
    struct Case {
        // These ten bytes go to offset 17 of the file. The first is an index into the ten
        // themselves: {3, 0, 0, 9} picks byte 3 and gives 9. Index 0 picks the index byte, which
        // is 0. Bytes not written in a row are zero.
        uint8_t code[10];
        int32_t jigCode;
    };
    const Case cases[] = {
        {{1, 42}, 42},
        {{0}, 0},
        {{3, 0, 0, 9}, 9},
        {{9, 0, 0, 0, 0, 0, 0, 0, 0, 77}, 77},
        {{10, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 0},  // an index outside the field names no byte
    };
    for (const Case &c : cases) {
        std::copy(c.code, c.code + 10, file.begin() + 17);
        writeFileBytes(path, file);
        rOpenJigOpt = TJigOpt{};
        rOpenJigOpt.Level = 4;
        rOpenJigOpt.Reserved96 = 5;
        // With true as its second argument the header reader may set the preview and nothing else,
        // so the pending options must match this copy byte for byte.
        const TJigOpt before = rOpenJigOpt;
        ASSERT_TRUE(readJigHeader(path, true));
        EXPECT_EQ(std::memcmp(&before, &rOpenJigOpt, sizeof before), 0);
        ASSERT_TRUE(miPreview);
        EXPECT_EQ(miPreview->W, 40);
        miPreview.reset();
        ASSERT_TRUE(readJigHeader(path, false));
        EXPECT_EQ(rOpenJigOpt.JigCode, c.jigCode);
        EXPECT_EQ(rOpenJigOpt.ImageW, 160);
        EXPECT_EQ(rOpenJigOpt.ImageH, 120);
        EXPECT_EQ(rOpenJigOpt.FitW, 160);
        EXPECT_EQ(rOpenJigOpt.SideNum, 1);
        // The 5 planted above must be cleared by the full read, while Level, the player's choice,
        // is kept.
        EXPECT_EQ(rOpenJigOpt.Reserved96, 0);
        // The fixed part is 9 bytes of magic, 4 of width, 4 of height, 10 of code and 4 of
        // thumbnail length, 31 in all; the body begins after the thumbnail behind it.
        EXPECT_EQ(rOpenJigOpt.BodyPos, 31 + u32At(file, 27));
        EXPECT_EQ(rOpenJigOpt.Level, 4);
        EXPECT_EQ(rOpenJigOpt.PicPX, 0);
    }
    // Only jigsaw paths are read.
    const std::string other = data("Ducks.png");
    // The content is that of a valid jigsaw, so the refusal comes from the file's extension alone.
    writeFileBytes(other, file);
    EXPECT_FALSE(readJigHeader(other, true));
    EXPECT_FALSE(readJigHeader(data("missing.tlv"), true));
}

TEST_F(GameFiles, DamagedJigsawFilesAreRefusedWithNothingChanged) {
    const Bytes good = smallJigsaw();
    // Offsets of the blocks in the good file: the description block starts where the thumbnail
    // ends, and the picture block follows the description. The damaging functions hold them by
    // reference, which is valid because they are called inside this test.
    const size_t thumbLen = u32At(good, 27), body = 31 + thumbLen, descLen = u32At(good, body),
                 picture = body + 4 + descLen;
    std::vector<std::pair<std::string, std::function<void(Bytes &)>>> cases = {
        {"ninth byte not zero", [](Bytes &b) { b[8] = '1'; }},
        {"other magic", [](Bytes &b) { b[5] = '2'; }},
        {"width 0", [](Bytes &b) { setU32(b, 9, 0); }},
        {"height negative", [](Bytes &b) { setU32(b, 13, uint32_t(-120)); }},
        {"width past the largest picture", [](Bytes &b) { setU32(b, 9, 40000); }},
        {"thumbnail length lies", [](Bytes &b) { setU32(b, 27, 0xFFFFFFF0u); }},
        {"thumbnail undecodable", [](Bytes &b) { std::fill(b.begin() + 31, b.begin() + 31 + 16, 0); }},
        {"description length lies", [&](Bytes &b) { setU32(b, body, 0x7FFFFFFF); }},
        {"picture length lies", [&](Bytes &b) { setU32(b, picture, uint32_t(b.size())); }},
        {"picture empty", [&](Bytes &b) {
             // The file is shortened to end right behind the zero length. The length then agrees
             // with the file, and the empty picture is the only thing wrong.
             setU32(b, picture, 0);
             b.resize(picture + 4);
         }},
        {"picture undecodable", [&](Bytes &b) { std::fill(b.begin() + long(picture) + 4, b.end(), 0x55); }},
        {"picture of another size than the header", [](Bytes &b) { setU32(b, 9, 161); }},
    };
    // The cuts fall inside and at the edges of each field in turn: magic, sizes, code, thumbnail,
    // description and picture. The last but one is halfway through the picture's data, since half
    // the file size plus half of picture is the midpoint of the two; the last lacks a single byte.
    for (size_t cut : {size_t(0), size_t(5), size_t(9), size_t(12), size_t(17), size_t(26), size_t(27), size_t(30),
                       31 + thumbLen / 2, body, body + 2, body + 4, picture, picture + 3, picture + 4,
                       good.size() / 2 + picture / 2, good.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), [cut](Bytes &b) { b.resize(cut); }});

    // A game in play that a refused file must leave alone.
    makeTestGame(TTestGameSpec{});
    // Gives the watched names and the preview a value first. If they were empty, a reader that
    // wrongly cleared them would go unnoticed.
    pFileNames->sSolve = data("old.svm");
    miPreview = pattern(8, 8);
    rOpenJigOpt.Level = 12;
    rOpenJigOpt.ShapeStyle = 4;
    const std::string path = data("Broken.tlv");
    for (auto &[name, damage] : cases) {
        Bytes b = good;
        damage(b);
        writeFileBytes(path, b);
        const TGameSnapshot before = TGameSnapshot::take();
        const bool header = readJigHeader(path, false);
        // Damage in the body is not seen by the header reader, so an accepted header is not yet a
        // failure; then the new game must refuse. In that case the pending options have rightly
        // been filled, which is why they are compared only when the header was refused.
        if (header) {
            ASSERT_TRUE(calcLevelFields(rOpenJigOpt)) << name;
            EXPECT_FALSE(newGameFromJig(path)) << name;
        }
        before.expectUnchanged(name, !header);
    }
    // The undamaged file makes a game.
    writeFileBytes(path, good);
    // A counter-check under the same path and options: the good bytes are accepted, so the
    // refusals above came from the damage and not from the arrangement.
    ASSERT_TRUE(readJigHeader(path, false));
    ASSERT_TRUE(calcLevelFields(rOpenJigOpt));
    EXPECT_TRUE(newGameFromJig(path));
    EXPECT_EQ(rCurJigOpt.TotalTileNum, rOpenJigOpt.TotalTileNum);
}

TEST_F(GameFiles, AnExifTurnedPictureMatchesItsHeaderEitherWay) {
    // Stored 16 x 8 with orientation 6, shown 8 x 16 with the red half on top.
    const Bytes jpeg = readFileBytes(std::string(TOLVA_TEST_DATA) + "/images/exif-orientation6.jpg");
    // The size written into the jigsaw's header, and whether the body must accept the picture
    // under it. 16 x 16 fits neither the stored nor the turned form.
    struct Case {
        int32_t W, H;
        bool ok;
    };
    // Upright (red on top) or as stored (red on the left): red at the
    // top-left corner, blue at the bottom-right one either way.
    for (const Case c : {Case{8, 16, true}, Case{16, 8, true}, Case{16, 16, false}}) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        const Bytes file = encodeJigFile(c.W, c.H, 0, encoded(*pattern(8, 8), TImageFileType::PNG), "turned", jpeg);
        TMemorySource src(file.data(), file.size());
        TJigHeader hdr;
        // The header passes even for 16 x 16, because the mismatch cannot be seen until the
        // picture itself is decoded with the body.
        ASSERT_NO_THROW(parseJigHeader(src, hdr));
        TJigBody body;
        if (!c.ok) {
            EXPECT_THROW(parseJigBody(src, hdr.BodyPos, hdr.W, hdr.H, body), std::exception);
            continue;
        }
        ASSERT_NO_THROW(parseJigBody(src, hdr.BodyPos, hdr.W, hdr.H, body));
        ASSERT_EQ(body.picture->W, c.W);
        ASSERT_EQ(body.picture->H, c.H);
        // Samples lie two pixels in from the corners: with W = 8 the far column is 5, where the
        // last is 7. JPEG does not keep colours exactly, so the red value is compared with wide
        // limits rather than with 255 and 0.
        const int32_t red = getPixelRGB(*body.picture, 2, 2) & 0xFF;
        const int32_t far = getPixelRGB(*body.picture, c.W - 3, c.H - 3) & 0xFF;
        EXPECT_GT(red, 200);
        EXPECT_LT(far, 60);
    }
}

TEST_F(GameFiles, PiecesBeyondTheLargestTextureRefuseTheGameBeforeItStarts) {
    // With a frame the frame piece is as large as the picture, 160 x 120.
    const std::string jig = data("Large.tlv"), saved = data("large.svm");
    writeFileBytes(jig, smallJigsaw(160, 120));
    struct Case {
        int32_t limit;
        bool opens;
    };
    // The three limits are none, exactly the frame's longer side, and one less. A piece may
    // therefore be as large as the limit, and 159 is the first value refused for a width of 160.
    for (const Case c : {Case{0, true}, Case{160, true}, Case{159, false}}) {
        SCOPED_TRACE(c.limit);
        messages.shown.clear();
        host.textureSide = c.limit;
        rOpenJigOpt.Level = 12;
        rOpenJigOpt.ShapeStyle = 4;
        rOpenJigOpt.BorderStyle = 1;
        ASSERT_TRUE(readJigHeader(jig, false));
        // Set again after the read, so the border is on when the level fields are worked out,
        // whatever the header read did to the field. Without a border no piece would be as large
        // as the picture and the limit of 159 would not test the frame.
        rOpenJigOpt.BorderStyle = 1;
        ASSERT_TRUE(calcLevelFields(rOpenJigOpt));
        EXPECT_EQ(newGameFromJig(jig), c.opens);
        EXPECT_EQ(pFileNames->bOpen, c.opens);
        if (c.opens) {
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], "MS_PicTooLarge");
        EXPECT_TRUE(arJigImages.empty());
        // A saved game of that cut is refused the same way.
        host.textureSide = 0;
        // The limit is lifted for a moment, as a game must exist before it can be saved. Deleting
        // the earlier file then makes the save write everything anew.
        ASSERT_TRUE(newGameFromJig(jig));
        deleteFile(saved);
        ASSERT_TRUE(saveSolveFile(saved, false));
        host.textureSide = c.limit;
        messages.shown.clear();
        // Reading the header succeeds: the limit takes effect only when the body is loaded.
        ASSERT_TRUE(readSolveHeader(saved, false));
        EXPECT_FALSE(loadSolveBody(saved));
        // Other than a damaged file, which leaves the running game alone, a game refused for its
        // piece size ends with no game open. The game started a few lines above is gone at this
        // point.
        EXPECT_FALSE(pFileNames->bOpen);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"MS_PicTooLarge"});
    }
}

TEST_F(GameFiles, NewGameTakesTheThumbnailOfItsOwnFile) {
    const std::string a = data("A.tlv"), b = data("B.tlv");
    writeFileBytes(a, smallJigsaw(160, 120, "first"));
    // The two thumbnails differ in width, 40 for A and 20 for B, so the width of miThumb below
    // tells which file it was taken from.
    writeFileBytes(b, encodeJigFile(100, 80, 0, encoded(*pattern(20, 16), TImageFileType::PNG), "second",
                                  encoded(*pattern(100, 80), TImageFileType::PNG)));
    rOpenJigOpt = TJigOpt{};
    rOpenJigOpt.Level = 13;
    rOpenJigOpt.ShapeStyle = 4;
    ASSERT_TRUE(readJigHeader(a, false));
    ASSERT_TRUE(calcLevelFields(rOpenJigOpt));
    // A thumbnail loader reads another file meanwhile.
    ASSERT_TRUE(readJigHeader(b, true));
    ASSERT_TRUE(newGameFromJig(a));
    EXPECT_EQ(arJigImages.size(), size_t(rCurJigOpt.TotalTileNum));
    EXPECT_EQ(miThumb->W, 40);
    EXPECT_FALSE(miPreview);
    EXPECT_EQ(sJigText, "first");
    EXPECT_EQ(pFileNames->sJig, a);
    // A game started from a jigsaw has no saved file yet, so the name of the solve file is empty.
    EXPECT_EQ(pFileNames->sSolve, "");

    // The file changed on disk since its header was read: refused.
    ASSERT_TRUE(readJigHeader(a, false));
    // The width on disk is now 170 while the pending options still say 160. The snapshot is taken
    // after this write, and the refusal must leave the pending options untouched too.
    writeFileBytes(a, smallJigsaw(170, 120));
    const TGameSnapshot game = TGameSnapshot::take();
    EXPECT_FALSE(newGameFromJig(a));
    game.expectUnchanged("changed file", true);

    // A cut that fails leaves no half game behind.
    writeFileBytes(a, smallJigsaw());
    ASSERT_TRUE(readJigHeader(a, false));
    // This fails later than the checks of the file do, when the cutting has begun and the old game
    // has been given up. The result is therefore no game at all: closed, without a name or
    // picture, and with nothing waiting to be saved.
    rOpenJigOpt.TileMargin = -1;  // options the builders refuse
    autosave.bNeedSave = true;
    EXPECT_FALSE(newGameFromJig(a));
    EXPECT_FALSE(pFileNames->bOpen);
    EXPECT_EQ(pFileNames->sJig, "");
    EXPECT_FALSE(miPicture);
    EXPECT_FALSE(autosave.bNeedSave);
}

TEST_F(GameFiles, ANewGameFollowsFromItsSeed) {
    const std::string path = data("Seeded.tlv");
    writeFileBytes(path, smallJigsaw(400, 300));
    // Starts a game with fixed options and the given seed and returns everything the seed decides
    // as one run of bytes: the piece records followed by the piece map. Two games are the same
    // exactly when these bytes are. The spare record behind the last piece is left out.
    auto cut = [&](std::optional<int32_t> seed) {
        host.typed = seed;
        rOpenJigOpt = TJigOpt{};
        rOpenJigOpt.Level = 9;
        rOpenJigOpt.ShapeStyle = 5;
        rOpenJigOpt.BorderStyle = 1;
        rOpenJigOpt.Rotate = 1;
        rOpenJigOpt.SpreadOut = 1;
        EXPECT_TRUE(readJigHeader(path, false));
        EXPECT_TRUE(calcLevelFields(rOpenJigOpt));
        EXPECT_TRUE(newGameFromJig(path));
        Bytes out(reinterpret_cast<const uint8_t *>(arJigs.data()),
                  reinterpret_cast<const uint8_t *>(arJigs.data() + rCurJigOpt.TotalTileNum));
        out.insert(out.end(), miPieceMap->Bitmap.begin(), miPieceMap->Bitmap.end());
        return out;
    };
    const Bytes first = cut(4242);
    EXPECT_EQ(rCurJigOpt.GameSeed, 4242);
    // The border adds the frame as one more piece, which the pending count does not include. It is
    // the last record, so its index is the new total minus one.
    EXPECT_EQ(rCurJigOpt.TotalTileNum, rOpenJigOpt.TotalTileNum + 1);
    const TJig &frame = arJigs[size_t(rCurJigOpt.TotalTileNum - 1)];
    // The frame is centred on the table and not turned, although rotation is on; the seed must not
    // move it.
    EXPECT_EQ(frame.x, (iTableW - 400) / 2);
    EXPECT_EQ(frame.y, (iTableH - 300) / 2);
    EXPECT_EQ(frame.rot, 0);
    bool turned = false;
    // The loop stops before the frame, whose rotation is fixed at 0 and could not show that the
    // others were turned.
    for (int32_t i = 0; i + 1 < rCurJigOpt.TotalTileNum; ++i) turned |= arJigs[size_t(i)].rot != 0;
    EXPECT_TRUE(turned);
    EXPECT_EQ(cut(4242), first);
    EXPECT_NE(cut(4243), first);
    // Without a typed seed the seed is drawn at random.
    cut(std::nullopt);
    // Two games without a typed seed must not share one, or they would be the same puzzle.
    const int32_t drawn = rCurJigOpt.GameSeed;
    cut(std::nullopt);
    EXPECT_NE(rCurJigOpt.GameSeed, drawn);
}

// ---------------------------------------------------------------------------
// Saved games

struct TRoundTrip {
    const char *name;
    bool frame, rotate;
    // Applied to the file between saving and loading, with the block offsets taken from the
    // unedited bytes. Null leaves the file as it was saved.
    std::function<void(Bytes &, const TSolveLayout &)> edit;  // on the saved bytes
    // -1 means that no piece is pinned, which is what loading gives when the block is absent or
    // has an unknown tag.
    int32_t weight;                                           // the pinned piece after loading
    bool restored;                                            // pocket 1's scroll offsets applied
};

TEST_F(GameFiles, SaveAndLoadKeepEveryRecord) {
    // The weight block is the last 264 bytes, starting with its tag; cutting it off or changing
    // the tag gives a file that still loads. The four pocket records of 26 bytes lie before it, so
    // the first byte of pocket 1 is 264 + 104 - 26 = 342 bytes from the end. Setting that byte to
    // 1 makes the load skip this pocket's scroll offsets but not its rectangle or visibility.
    const TRoundTrip cases[] = {
        {"plain", false, true, nullptr, 3, true},
        {"frame, no rotation", true, false, nullptr, 3, true},
        {"no weight block", false, true, [](Bytes &b, const TSolveLayout &) { b.resize(b.size() - 264); }, -1,
         true},
        {"weight tag unknown", true, true,
         [](Bytes &b, const TSolveLayout &) { setU32(b, b.size() - 264, 56011); }, -1, true},
        {"pocket restore flag", false, false,
         [](Bytes &b, const TSolveLayout &) { b[b.size() - 264 - 4 * 26 + 26] = 1; }, 3, false},
    };
    for (const TRoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        TTestGameSpec spec;
        spec.frame = c.frame;
        spec.rotate = c.rotate;
        spec.name = "Grüße aus Köln";  // letters outside ASCII survive
        spec.text = "Ein Bild — mit Umlauten.";
        makeTestGame(spec);
        const std::string path = data("round.svm");
        // Removes the file of the previous round, so each case starts from a full write and not
        // from an update of the last one.
        deleteFile(path);
        ASSERT_TRUE(saveSolveFile(path, false));
        EXPECT_FALSE(fileExists(pFileNames->sTempSolve));
        EXPECT_EQ(host.sTitle, "round.svm");

        // What the file must give back.
        const TJigOpt opt = rCurJigOpt;
        std::vector<TJig> jigs(arJigs.begin(), arJigs.begin() + opt.TotalTileNum);
        // The selection does not survive: loaded pieces come back unselected, so the expected
        // records have it cleared.
        for (TJig &j : jigs) j.selected = 0;
        // These shared pointers keep the saved game's images alive after the globals have moved on
        // to the next game.
        const OMyImagePtr picture = miPicture, map = miPieceMap, thumb = miThumb;
        const TBkgColors bkg = rBkgColors;
        const MOUSE_SCHEMA ma = rCurMA;
        TMyRect pocketRects[kPocketCount];
        bool pocketShown[kPocketCount];
        POINT pocketScroll[kPocketCount];
        for (int k = 0; k < kPocketCount; ++k) {
            const OMyWin &w = *getWinByIndex(MW_POCKET + k);
            pocketRects[k] = w.mrWin;
            pocketShown[k] = w.bVisible;
            pocketScroll[k] = POINT{w.iScrollL, w.iScrollT};
        }

        if (c.edit) {
            Bytes b = readFileBytes(path);
            c.edit(b, solveLayout(b));
            writeFileBytes(path, b);
        }
        // Another game in play, as the loaded one must replace it.
        makeTestGame(TTestGameSpec{320, 200, 3, 2, false, false, 99, "other", "other"});
        for (int k = 0; k < kPocketCount; ++k) {
            OMyWin &w = *getWinByIndex(MW_POCKET + k);
            // The pockets are put into a state unlike the saved one, with the scroll offsets at 0.
            // A pocket whose offsets are not restored can then be recognised by the 0 it still
            // has.
            w.setVisible(k % 2 == 0);
            w.setMrWin(myRect(1, 1, 120, 120));
            w.resizeNoClient();
            w.setIScrollL(0);
            w.setIScrollT(0);
        }
        // Changed after the save, so this value cannot come from the file; it must still be there
        // after loading.
        rBkgColors.Reserved[0] = 0x11;
        ASSERT_TRUE(readSolveHeader(path, false));
        // The header read only announces the name in sNewJig. It becomes the name of the game in
        // play, sJigName, once the body has loaded.
        EXPECT_EQ(pFileNames->sNewJig, spec.name);
        ASSERT_TRUE(loadSolveBody(path));

        TJigOpt expect = opt;
        // BodyPos depends on the file the options were read from, so it is taken out of the
        // comparison and checked by itself: for a saved game it is the offset of the picture
        // block.
        expect.BodyPos = rCurJigOpt.BodyPos;
        EXPECT_EQ(std::memcmp(&expect, &rCurJigOpt, sizeof expect), 0);
        EXPECT_EQ(rCurJigOpt.BodyPos, solveLayout(readFileBytes(path)).picture);
        EXPECT_EQ(std::memcmp(jigs.data(), arJigs.data(), jigs.size() * sizeof(TJig)), 0);
        EXPECT_EQ(arJigs.size(), jigs.size() + 1);
        EXPECT_EQ(arJigImages.size(), jigs.size());
        EXPECT_EQ(pFileNames->sJigName, spec.name);
        EXPECT_EQ(pFileNames->sSolve, path);
        EXPECT_TRUE(pFileNames->bOpen);
        EXPECT_EQ(sJigText, spec.text);
        ASSERT_EQ(miPicture->W, picture->W);
        ASSERT_EQ(miPieceMap->H, map->H);
        for (int32_t y = 0; y < picture->H; ++y)
            for (int32_t x = 0; x < picture->W; ++x) {
                ASSERT_EQ(getPixelRGB(*miPicture, x, y), getPixelRGB(*picture, x, y)) << x << "," << y;
                ASSERT_EQ(getPixelRGB(*miPieceMap, x, y), getPixelRGB(*map, x, y)) << x << "," << y;
            }
        ASSERT_EQ(miThumb->W, thumb->W);
        for (int32_t x = 0; x < thumb->W; ++x) ASSERT_EQ(getPixelRGB(*miThumb, x, 7), getPixelRGB(*thumb, x, 7));
        EXPECT_EQ(rBkgColors.Reserved[0], 0x11);  // the reserved bytes are the ones held before
        EXPECT_EQ(std::memcmp(&bkg.All, &rBkgColors.All, 28), 0);
        EXPECT_EQ(std::memcmp(&ma, &rCurMA, sizeof ma), 0);
        EXPECT_EQ(host.iWeightJig, c.weight);
        for (int k = 0; k < kPocketCount; ++k) {
            const OMyWin &w = *getWinByIndex(MW_POCKET + k);
            EXPECT_EQ(w.bVisible, pocketShown[k]) << k;
            EXPECT_EQ(std::memcmp(&w.mrWin, &pocketRects[k], sizeof(TMyRect)), 0) << k;
            // False for pocket 1 in the case that sets its flag, and true everywhere else,
            // including the other pockets of that same case.
            const bool applied = k != 1 || c.restored;
            EXPECT_EQ(w.iScrollL, applied ? pocketScroll[k].x : 0) << k;
            EXPECT_EQ(w.iScrollT, applied ? pocketScroll[k].y : 0) << k;
        }
    }
}

TEST_F(GameFiles, APieceMapWithClearAlphaGivesItsCodes) {
    // The piece map's alpha byte carries no meaning: a map stored with alpha
    // 0 (premultiplied or not) loads with the codes it holds.
    for (const uint16_t extraSample : {uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(extraSample == 1 ? "associated alpha" : "unassociated alpha");
        makeTestGame(TTestGameSpec{});
        const std::string path = data("clear-map.svm");
        deleteFile(path);
        ASSERT_TRUE(saveSolveFile(path, false));
        const OMyImagePtr map = miPieceMap;
        const int32_t pieces = rCurJigOpt.TotalTileNum;

        Bytes b = readFileBytes(path);
        const TSolveLayout l = solveLayout(b);
        Bytes tiff = clearTiff(*map, extraSample);
        // The block must look as if the program had written it: the data scrambled with the map's
        // key in the constant mode, the length in front left plain.
        scrambleBytes(tiff.data(), tiff.size(), kPieceMapKey, SCRAMBLE_CONSTANT);
        Bytes block(4, 0);
        setU32(block, 0, uint32_t(tiff.size()));
        block.insert(block.end(), tiff.begin(), tiff.end());
        b.erase(b.begin() + ptrdiff_t(l.map), b.begin() + ptrdiff_t(l.desc));
        b.insert(b.begin() + ptrdiff_t(l.map), block.begin(), block.end());
        // The header stores where the tail begins, and the loader refuses a wrong value, so it
        // moves by the change in the block's size. If the new block is smaller the subtraction
        // wraps round, and the cast to 32 bits brings the sum back: a tail at 50000 and a block
        // 1000 bytes shorter give 49000.
        setU32(b, 15, uint32_t(u32At(b, 15) + block.size() - (l.desc - l.map)));  // the tail position
        writeFileBytes(path, b);

        makeTestGame(TTestGameSpec{320, 200, 3, 2, false, false, 99, "other", "other"});
        ASSERT_TRUE(readSolveHeader(path, false));
        ASSERT_TRUE(loadSolveBody(path));
        ASSERT_EQ(miPieceMap->W, map->W);
        for (int32_t y = 0; y < map->H; ++y)
            for (int32_t x = 0; x < map->W; ++x)
                ASSERT_EQ(getPixelRGB(*miPieceMap, x, y), getPixelRGB(*map, x, y)) << x << "," << y;
        // Every piece image shows its piece.
        ASSERT_EQ(int32_t(arJigImages.size()), pieces);
        for (int32_t i = 0; i < pieces; ++i) {
            const OMyImage &img = *arJigImages[size_t(i)];
            // Counts the pixels with a non-zero alpha. If the map's clear alpha were carried into
            // the codes or into the cut, a piece could come out wholly transparent even with a
            // correct picture.
            int64_t opaque = 0;
            for (int32_t y = 0; y < img.H; ++y)
                for (int32_t x = 0; x < img.W; ++x) opaque += getPixelPtr(img, x, y)[3] != 0;
            EXPECT_GT(opaque, 0) << "piece " << i;
        }
    }
}

TEST_F(GameFiles, InPlaceUpdateRewritesOnlyTheStatePart) {
    makeTestGame(TTestGameSpec{});
    const std::string path = data("mine.svm");
    ASSERT_TRUE(saveSolveFile(path, false));
    // Loading the file back makes it the source of the game in play, the usual state in which a
    // player saves again.
    ASSERT_TRUE(readSolveHeader(path, false));
    ASSERT_TRUE(loadSolveBody(path));
    const Bytes before = readFileBytes(path);
    const size_t tail = solveLayout(before).tail;
    // An unusual mode, to be found again afterwards: an update in place keeps the file's rights,
    // whereas a new file put over it would have to copy them.
    fs::permissions(path, fs::perms(0640));

    arJigs[5].x += 17;
    arJigs[5].win = 1;
    host.iWeightJig = 5;
    // All three marks are raised by hand so that their clearing by the save can be seen.
    autosave.bNeedSave = autosave.bNeedAutoSave = mark.bEdited = true;
    ASSERT_TRUE(saveInPlaceOnly(path, false));
    const Bytes after = readFileBytes(path);
    ASSERT_EQ(after.size(), before.size());
    // Everything before the tail, that is the name, options, pictures and description, must be the
    // same bytes; the moves of pieces and the pin lie behind it.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + long(tail), after.begin()));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_FALSE(autosave.bNeedSave || autosave.bNeedAutoSave || mark.bEdited);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    TJig stored;
    // The tail starts with 45 bytes of other state, then come the piece records. At 112 bytes
    // each, piece 5 lies 45 + 560 = 605 bytes into the tail. The copy by memcpy avoids reading a
    // record at an unaligned address.
    std::memcpy(&stored, after.data() + tail + 45 + 5 * sizeof(TJig), sizeof stored);
    EXPECT_EQ(stored.x, arJigs[5].x);
    EXPECT_EQ(stored.win, 1);
    // The weight block begins 264 bytes before the end with a four-byte tag, so the pinned piece's
    // number is at 260.
    EXPECT_EQ(u32At(after, after.size() - 260), 5u);

    // An autosave in place leaves the player's modified mark alone.
    autosave.bNeedSave = autosave.bNeedAutoSave = true;
    ASSERT_TRUE(saveSolveFile(path, true));
    EXPECT_TRUE(autosave.bNeedSave);
    EXPECT_FALSE(autosave.bNeedAutoSave);

    // A disk that fills up during the update leaves the file as it was.
    const Bytes saved = readFileBytes(path);
    arJigs[6].x += 5;
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // turns into a failed write that the save can handle.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    // Half the file's size lets the writing begin but not finish, like a disk that fills up on the
    // way.
    small.rlim_cur = rlim_t(saved.size() / 2);
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is stored and the limit lifted before any check, because the limit holds for the
    // whole process and would also hit the test's own output.
    const bool full = saveSolveFile(path, true);
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(full);
    EXPECT_EQ(readFileBytes(path), saved);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

TEST_F(GameFiles, ALongNameIsCutAtACharacterBoundary) {
    std::string name;
    for (int i = 0; i < 150; ++i) name += "\xC3\xA4";  // 300 bytes of two-byte letters
    TTestGameSpec spec;
    spec.name = name;
    makeTestGame(spec);
    const std::string path = data("long.svm");
    ASSERT_TRUE(saveSolveFile(path, false));
    ASSERT_TRUE(readSolveHeader(path, false));
    // 254 bytes are 127 whole letters. A cut at 255 would leave the first byte of a letter without
    // its second, which is not valid UTF-8.
    EXPECT_EQ(pFileNames->sNewJig, name.substr(0, 254));
    ASSERT_TRUE(loadSolveBody(path));
    // The game loaded from it is recognised by its file: the next save is in place.
    arJigs[0].x += 1;
    EXPECT_TRUE(saveInPlaceOnly(path, false));
}

TEST_F(GameFiles, ASavedGameOfAnotherCutGetsTheFullWrite) {
    const std::string path = data("shared-seed.svm");
    struct Case {
        const char *name;
        // Both functions make the game in play differ from the file. This one alters the
        // specification before the game is made; the other, which may be null, changes the options
        // of the finished game.
        std::function<void(TTestGameSpec &)> other;  // the game in play differs from the file's so
        std::function<void()> after;                 // changes after making the game
    };
    const Case cases[] = {
        {"other piece count", [](TTestGameSpec &s) { s.cols = 5; }, nullptr},
        {"same count, other name", [](TTestGameSpec &s) { s.name = "Another"; }, nullptr},
        {"same count and name, other shape", [](TTestGameSpec &) {}, [] { rCurJigOpt.ShapeStyle = 5; }},
        {"same count and name, other picture size", [](TTestGameSpec &s) { s.W = 250; }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeTestGame(TTestGameSpec{});
        ASSERT_TRUE(saveSolveFile(path, false));
        TTestGameSpec spec;
        c.other(spec);
        makeTestGame(spec);
        if (c.after) c.after();
        // The same game saved under another path tells how long a full write of it is. An update
        // in place would keep the old picture blocks and could not be relied on to have that
        // length.
        const size_t fullSize = [&] {
            const std::string probe = data("probe.svm");
            EXPECT_TRUE(saveSolveFile(probe, false));
            return size_t(fileSize(probe));
        }();
        const ino_t inode = inodeOf(path);
        ASSERT_TRUE(saveSolveFile(path, false));
        // The new file is written while the old one still exists, so the two cannot share an inode
        // number; a different number therefore shows that the file was replaced.
        EXPECT_NE(inodeOf(path), inode);
        const Bytes b = readFileBytes(path);
        EXPECT_EQ(b.size(), fullSize);
        ASSERT_TRUE(readSolveHeader(path, false));
        EXPECT_EQ(std::memcmp(&rOpenJigOpt, &rCurJigOpt, 112), 0);
        EXPECT_EQ(pFileNames->sNewJig, spec.name);
        ASSERT_TRUE(loadSolveBody(path));
    }
}

TEST_F(GameFiles, DamagedSavedGamesAreRefusedWithNothingChanged) {
    TTestGameSpec spec;
    spec.frame = true;
    makeTestGame(spec);
    const std::string good = data("good.svm");
    ASSERT_TRUE(saveSolveFile(good, false));
    const Bytes file = readFileBytes(good);
    const TSolveLayout l = solveLayout(file);
    const int32_t n = rCurJigOpt.TotalTileNum;
    // The tail in numbers: 45 bytes of state, n records of 112 bytes with the frame counted in n,
    // four pocket records of 26 bytes, and the weight block. These must follow the format of the
    // saver, or the edits below hit other fields than their names say.
    const size_t jig0 = l.tail + 45, pockets = jig0 + size_t(n) * 112, weight = pockets + 4 * 26;
    // The byte offset of a field in record i. The fields used are 0 for the position, 8 the group,
    // 12 the window, 13 the rotation, 32 and 40 the mask's rectangle and 90 a two-byte neighbour
    // number.
    auto jig = [&](int i, size_t field) { return jig0 + size_t(i) * 112 + field; };
    auto rec = [&](size_t field) { return l.record + field; };
    using Edit = std::function<void(Bytes &)>;
    // Each edit breaks one rule and leaves the rest of the file valid, so a refusal can be traced
    // to it. The neighbour is stored low byte first: 88 13 is 0x1388 = 5000, far past the pieces,
    // and FE FF is -2, where -1 is the lowest value allowed. The pocket edits at 26 and beyond
    // fall into the second pocket, so visible 2 is its byte 1.
    std::vector<std::pair<std::string, Edit>> cases = {
        {"other version", [](Bytes &b) { b[10] = '1'; }},
        {"name field above 256", [](Bytes &b) { setU32(b, 19, 257); }},
        {"name field lies", [](Bytes &b) { setU32(b, 19, 200); }},
        {"header seed differs", [](Bytes &b) { b[11] ^= 1; }},
        {"piece count too large", [&](Bytes &b) { setU32(b, rec(44), 5000); }},
        {"piece count negative", [&](Bytes &b) { setU32(b, rec(44), uint32_t(-1)); }},
        {"piece count off the cells", [&](Bytes &b) { setU32(b, rec(44), uint32_t(n - 1)); }},
        {"level outside the table", [&](Bytes &b) { setU32(b, rec(80), 14); }},
        {"shape style unknown", [&](Bytes &b) { b[rec(86)] = 7; }},
        {"picture wider than stored", [&](Bytes &b) { setU32(b, rec(48), u32At(b, rec(48)) + 1); }},
        {"turned pieces in a game without rotation", [&](Bytes &b) { b[rec(84)] = 0; }},
        {"thumbnail length lies", [&](Bytes &b) { setU32(b, l.thumb, 0xFFFFFFF0u); }},
        {"picture length lies", [&](Bytes &b) { setU32(b, l.picture, u32At(b, l.picture) + 5); }},
        {"picture block short", [&](Bytes &b) { setU32(b, l.picture, u32At(b, l.picture) - 1); }},
        {"piece map undecodable", [&](Bytes &b) { std::fill_n(b.begin() + long(l.map) + 4, 64, 0); }},
        {"tail position off", [](Bytes &b) { setU32(b, 15, u32At(b, 15) + 1); }},
        {"tail position 0", [](Bytes &b) { setU32(b, 15, 0); }},
        {"mouse button unknown", [&](Bytes &b) { b[l.tail + 36] = 2; }},
        {"piece window 7", [&](Bytes &b) { b[jig(7, 12)] = 7; }},
        {"piece rotation 4", [&](Bytes &b) { b[jig(7, 13)] = 4; }},
        {"frame piece turned", [&](Bytes &b) { b[jig(n - 1, 13)] = 1; }},
        {"group negative", [&](Bytes &b) { setU32(b, jig(4, 8), uint32_t(-1)); }},
        {"group past the pieces", [&](Bytes &b) { setU32(b, jig(4, 8), uint32_t(n)); }},
        {"group split over windows", [&](Bytes &b) { b[jig(1, 12)] = 1; }},
        {"neighbour past the pieces", [&](Bytes &b) { b[jig(3, 90)] = 0x88, b[jig(3, 91)] = 0x13; }},
        {"neighbour below -1", [&](Bytes &b) { b[jig(3, 90)] = 0xFE, b[jig(3, 91)] = 0xFF; }},
        {"mask outside the picture", [&](Bytes &b) { setU32(b, jig(5, 32), u32At(b, rec(48)) - 2); }},
        {"mask empty", [&](Bytes &b) { setU32(b, jig(5, 40), 0); }},
        {"position far off", [&](Bytes &b) { setU32(b, jig(6, 0), 1u << 30); }},
        {"pocket rectangle inverted", [&](Bytes &b) { setU32(b, pockets + 10, uint32_t(-500)); }},
        {"pocket visible 2", [&](Bytes &b) { b[pockets + 27] = 2; }},
        {"pocket scroll far off", [&](Bytes &b) { setU32(b, pockets + 18, 1u << 30); }},
        {"pinned piece past the pieces", [&](Bytes &b) { setU32(b, weight + 4, uint32_t(n)); }},
        {"pinned piece below -1", [&](Bytes &b) { setU32(b, weight + 4, uint32_t(-2)); }},
    };
    // The cuts reach each part from the header to the pockets. The last stops at weight - 1 and
    // not at weight, because a file that ends exactly before the weight block is a valid one
    // without a pinned piece.
    for (size_t cut : {size_t(10), size_t(20), l.record - 1, l.record + 60, l.thumb + 2, l.thumb + 30,
                       l.picture, l.picture + 100, l.map + 3, l.map + 200, l.desc, l.desc + 5, l.tail,
                       l.tail + 40, jig(n / 2, 0), pockets + 30, weight - 1})
        cases.push_back({"cut at " + std::to_string(cut), [cut](Bytes &b) { b.resize(cut); }});

    // The game in play differs from the damaged file in size, count, seed and name, so any part of
    // the file that leaked into it would change the snapshot.
    makeTestGame(TTestGameSpec{300, 200, 4, 3, false, true, 55, "in play", "in play"});
    pFileNames->sSolve = data("in play.svm");
    miPreview = pattern(8, 8);
    const std::string path = data("broken.svm");
    for (auto &[name, damage] : cases) {
        Bytes b = file;
        damage(b);
        // Guards the table itself: an edit that happens to write the value already there would
        // test nothing.
        ASSERT_NE(b, file) << name;
        writeFileBytes(path, b);
        const TGameSnapshot before = TGameSnapshot::take();
        // First the normal way, header and then body. If the header reader already refuses, the
        // body is not tried with it.
        const bool header = readSolveHeader(path, false);
        if (header) {
            EXPECT_FALSE(loadSolveBody(path)) << name;
        }
        // The body loader checks the whole file itself, whatever header was read before.
        ASSERT_TRUE(readSolveHeader(good, false));
        EXPECT_FALSE(loadSolveBody(path)) << name;
        // The pending options are left out of the comparison, since the good header read just
        // before has filled them.
        before.expectUnchanged(name, false);
    }
}

TEST_F(GameFiles, AFailedSaveKeepsThePreviousFileAndSaysSo) {
    // An older game of another cut stands at the target, so the save is a full write.
    makeTestGame(TTestGameSpec{200, 150, 3, 3, false, true, 77, "older", "older"});
    const std::string target = data("target.svm");
    ASSERT_TRUE(saveSolveFile(target, false));
    const Bytes old = readFileBytes(target);

    struct Case {
        const char *name;
        // arrange puts an obstacle in the way of the save and restore removes it again. restore
        // runs before the checks, so that a lowered limit or a blocking folder does not disturb
        // them or the next case.
        std::function<void()> arrange, restore;
        const char *message;
        std::string path;
    };
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const Case cases[] = {
        {"temporary file cannot be made",
         [&] { fs::create_directory(pFileNames->sTempSolve); },
         [&] { fs::remove(pFileNames->sTempSolve); }, "Failed: fileHandleForWritingAtPath", target},
        {"disk full",
         [&] {
             signal(SIGXFSZ, SIG_IGN);
             struct rlimit small = limit;
             // Smaller than the game being saved, so the temporary file can be created but its
             // writing breaks off.
             small.rlim_cur = 20000;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &limit); }, "Failed: writeData", target},
        {"target cannot be replaced",
         [&] {
             // A folder with something in it cannot be replaced by renaming a file over it. The
             // failure comes at the last step, after the temporary file has been written in full.
             fs::create_directories(data("folder.svm/inside"));
         },
         [&] { fs::remove_all(data("folder.svm")); }, "Failed: RenameFile", data("folder.svm")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeTestGame(TTestGameSpec{});
        autosave.bNeedSave = autosave.bNeedAutoSave = mark.bEdited = true;
        host.sTitle = "before.svm";
        messages.shown.clear();
        c.arrange();
        const bool saved = saveSolveFile(c.path, false);
        c.restore();
        EXPECT_FALSE(saved);
        // Exactly one message is expected, and it names the step that failed, which shows that
        // each case stopped where it was meant to.
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
        EXPECT_EQ(readFileBytes(target), old);
        // The game stands as it stood: its title and both modified marks.
        EXPECT_EQ(host.sTitle, "before.svm");
        EXPECT_TRUE(autosave.bNeedSave);
        EXPECT_TRUE(autosave.bNeedAutoSave);
        EXPECT_TRUE(mark.bEdited);
        // The busy count must be back at 0 on the failing paths as well, or the program would go
        // on believing that a save is running.
        EXPECT_EQ(bBusy, 0);
        // Asks for a regular file, the remains of a broken write. In the cases that got as far as
        // writing, the save itself has to remove it, as restore does not.
        EXPECT_FALSE(fs::is_regular_file(pFileNames->sTempSolve));
    }
    // A failed autosave gives up until the next change and leaves the rest.
    fs::create_directory(pFileNames->sTempSolve);
    EXPECT_FALSE(saveSolveFile(target, true));
    fs::remove(pFileNames->sTempSolve);
    // Unlike a failed manual save, which keeps both marks, the autosave mark is dropped here,
    // while the mark for the player's own unsaved changes stays.
    EXPECT_FALSE(autosave.bNeedAutoSave);
    EXPECT_TRUE(autosave.bNeedSave);
    EXPECT_EQ(host.sTitle, "before.svm");
    // The same save succeeds once the way is free.
    messages.shown.clear();
    ASSERT_TRUE(saveSolveFile(target, false));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(autosave.bNeedSave);
}

TEST_F(GameFiles, AManualSaveRefreshesTheAutosaveFile) {
    makeTestGame(TTestGameSpec{});
    const std::string first = data("first.svm"), second = data("second.svm");
    ASSERT_FALSE(fileExists(pFileNames->sAutoSaved));
    ASSERT_TRUE(saveSolveFile(first, false));
    // The autosave file did not exist: it is a copy of the full write.
    EXPECT_EQ(readFileBytes(pFileNames->sAutoSaved), readFileBytes(first));
    // A change saved under a new name: written in full, the autosave file is updated in place.
    arJigs[2].x += 3;
    // The autosave file exists from here on, so the next manual save can update it. An unchanged
    // size fits that, because the state part has the same length for the same pieces.
    const size_t autoSize = size_t(fileSize(pFileNames->sAutoSaved));
    ASSERT_TRUE(saveSolveFile(second, false));
    EXPECT_EQ(readFileBytes(pFileNames->sAutoSaved), readFileBytes(second));
    EXPECT_EQ(size_t(fileSize(pFileNames->sAutoSaved)), autoSize);

    // An autosave does not touch another file; a manual save onto the
    // autosave file leaves the game marked as modified.
    autosave.bNeedSave = true;
    // Deleted first, so that the manual save below has to create the autosave file itself and not
    // update it.
    deleteFile(pFileNames->sAutoSaved);
    ASSERT_TRUE(saveSolveFile(pFileNames->sAutoSaved, false));
    EXPECT_TRUE(autosave.bNeedSave);
    ASSERT_TRUE(saveSolveFile(data("third.svm"), true));
    EXPECT_TRUE(autosave.bNeedSave);
    // The title is still that of the manual save two steps back: the autosave to third.svm has not
    // put its own name there.
    EXPECT_EQ(host.sTitle, "autosaved.svm");
}

}  // namespace
