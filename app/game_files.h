// The two game file formats: the jigsaw file (a picture with its thumbnail
// and description; read only) and the saved game (a whole game with its state
// of play; read and written, also as the autosave file and the temporary file
// of a full save). Both wrap their image and text blocks in a scrambled block.
//
// Reading is done in two layers. The parsers below read a file (or bytes in
// memory) into records of their own and check every size, count, offset and
// index against what the game can hold; a file that fails a check raises
// RES_ERR and is refused whole. The entry functions (readJigHeader ...
// saveSolveFile) run the parsers first and change the game only once a file
// has been read completely, so a refused file leaves the game in play as it
// was.
//
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "table/game_state.h"
#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/types.h"
#include "table/windows.h"

// ---------------------------------------------------------------------------
// Scrambled blocks: u32 N, then N payload bytes each XOR-ed with the block's
// key. Constant mode XORs every byte with the key; rotating mode turns the key
// right by one bit after each byte (byte i uses the key rotated by i mod 8).

enum : uint8_t { SCRAMBLE_CONSTANT = 0, SCRAMBLE_ROTATING = 1 };

// The key of each block kind. The thumbnail key serves both formats.
constexpr uint8_t kThumbKey = 0xA7;        // thumbnail (jigsaw file and saved game), constant
constexpr uint8_t kJigDescKey = 0x3D;      // jigsaw description, rotating
constexpr uint8_t kJigPictureKey = 0xC6;   // jigsaw picture, rotating
constexpr uint8_t kSavedPictureKey = 0x71; // saved picture, constant
constexpr uint8_t kPieceMapKey = 0x9E;     // saved piece map, constant
constexpr uint8_t kSavedDescKey = 0x2B;    // saved description, constant

// Scrambles (or, the same operation, unscrambles) n bytes in place, as the
// payload of a block starting at its first byte.
void scrambleBytes(uint8_t *p, size_t n, uint8_t key, uint8_t mode);

// The magics.
inline constexpr std::string_view kJigMagic{"TOLVA1.0\0", 9};
inline constexpr std::string_view kSolveMagic{"TOLVASLV1.0", 11};

// The one error of the file readers and writers. The entry functions catch it
// (and every other exception of the file and image operations) themselves.
struct RES_ERR : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Limits of what a file may hold.

// The most pieces a game has: the open dialog accepts up to 4000, and a frame
// adds one.
constexpr int32_t kMaxGamePieces = 4001;
// The longest name field of a saved game, its terminating zero included.
constexpr uint32_t kMaxJigNameField = 256;
// Piece positions, pocket rectangles and scroll offsets lie within this
// distance of the origin (gathering brings pieces back from far less).
constexpr int32_t kMaxStoredCoord = 1 << 24;
// The tag of the weight block.
constexpr int32_t kWeightTag = 56010;

// ---------------------------------------------------------------------------
// Byte sources: a file or bytes in memory, read from a position that only
// moves forward unless seeked. Reads past the end give fewer bytes.

class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual uint64_t size() const = 0;
    virtual uint64_t pos() const = 0;
    // RES_ERR beyond the end.
    virtual void seek(uint64_t pos) = 0;
    // Reads up to n bytes; the count read.
    virtual size_t read(void *buf, size_t n) = 0;

    uint64_t left() const { return pos() < size() ? size() - pos() : 0; }
    // Exactly n bytes or RES_ERR.
    void readExact(void *buf, size_t n);
    uint32_t readU32();
    int32_t readI32() { return static_cast<int32_t>(readU32()); }
    uint8_t readU8();
};

class TMemorySource final : public TByteSource {
public:
    TMemorySource(const uint8_t *data, size_t len) : p_Data(data), p_Len(len) {}
    uint64_t size() const override { return p_Len; }
    uint64_t pos() const override { return p_Pos; }
    void seek(uint64_t pos) override;
    size_t read(void *buf, size_t n) override;

private:
    const uint8_t *p_Data;
    size_t p_Len;
    size_t p_Pos = 0;
};

// An open file; closed by the destructor.
class TFileSource final : public TByteSource {
public:
    // RES_ERR when the file cannot be opened for reading (or is no regular file).
    explicit TFileSource(const std::string &path);
    ~TFileSource() override;
    TFileSource(const TFileSource &) = delete;
    TFileSource &operator=(const TFileSource &) = delete;
    uint64_t size() const override { return p_Size; }
    uint64_t pos() const override { return p_Pos; }
    void seek(uint64_t pos) override;
    size_t read(void *buf, size_t n) override;
    // The open file, for a writer that replaces what it read.
    int fd() const;

private:
    std::FILE *p_File = nullptr;
    uint64_t p_Size = 0;
    uint64_t p_Pos = 0;
};

// Reads one block at the current position and unscrambles it. A length that
// runs past the end of the source is a lie and raises RES_ERR.
std::vector<uint8_t> readScrambledBlock(TByteSource &src, uint8_t key, uint8_t mode);
// Skips one block; the position after it.
uint64_t skipScrambledBlock(TByteSource &src);
// Appends one block to out; the payload is scrambled in place on the way and
// must not be used afterwards.
void writeScrambledBlock(std::vector<uint8_t> &out, std::vector<uint8_t> &payload, uint8_t key, uint8_t mode);

// ---------------------------------------------------------------------------
// Jigsaw file: magic (9), width (4), height (4), code field (10), thumbnail,
// description (ASCII) and picture blocks.

struct TJigHeader {
    int32_t W = 0, H = 0;
    int32_t JigCode = 0;  // byte i of the code field, i its first byte; 0 when i is 10 or more
    uint32_t BodyPos = 0; // position after the thumbnail block
    OMyImagePtr thumb;    // decoded, not converted
};
// Reads and checks the header and the thumbnail (decoded only with bDecodeThumb;
// its block is then still read and checked). RES_ERR on any fault.
void parseJigHeader(TByteSource &src, TJigHeader &out, bool bDecodeThumb = true);

struct TJigBody {
    std::string text;     // "" when the description is not ASCII
    OMyImagePtr picture;  // decoded as RGBA (alpha 255 where it has none); exactly W x H
};
// Reads the description and the picture from bodyPos; the picture must be
// W x H, turned upright by its EXIF orientation or as stored, whichever gives
// that size. RES_ERR on any fault.
void parseJigBody(TByteSource &src, uint32_t bodyPos, int32_t W, int32_t H, TJigBody &out);

// The bytes of a jigsaw file. The code field is ten zero bytes but for the
// jigsaw code at byte 1 (its index byte 0 holds 1).
std::vector<uint8_t> encodeJigFile(int32_t W, int32_t H, uint8_t jigCode, std::vector<uint8_t> thumbFile,
                                   const std::string &description, std::vector<uint8_t> pictureFile);

// ---------------------------------------------------------------------------
// Saved game: magic (11), seed, tail position, name length L (at most 256) and
// name, the options record (120), thumbnail (BMP), picture (BMP), piece map
// (TIFF) and description (UTF-8) blocks; at the tail position the state part:
// backgrounds (36), mouse scheme (9), T piece records (112 each), four pocket
// entries (26 each) and the weight block (264, may be missing).

// One pocket as stored (26 bytes, packed by hand).
struct TPocketEntry {
    uint8_t bRestore = 0;  // always written 0; non-zero: shown and sized only
    uint8_t bVisible = 0;
    int32_t L = 0, T = 0, R = 0, B = 0;  // the window rectangle mrWin
    int32_t iScrollL = 0, iScrollT = 0;
};
constexpr size_t kPocketEntrySize = 26;
constexpr size_t kWeightBlockSize = 264;
// The size of a state part of T pieces, the weight block included.
constexpr uint64_t solveTailSize(int32_t T) {
    return 36 + 9 + uint64_t(112) * uint64_t(T) + kPocketCount * kPocketEntrySize + kWeightBlockSize;
}

struct TSolveHeader {
    int32_t seed = 0;
    uint32_t tailPos = 0;
    std::string name;     // the name bytes up to their first zero (UTF-8)
    uint32_t nameField = 0;
    TJigOpt opt{};        // the stored record as it is
    OMyImagePtr thumb;    // decoded, not converted
    uint32_t BodyPos = 0; // position after the thumbnail block
};
// Reads and checks the header, the options record (its ranges and geometry)
// and the thumbnail. RES_ERR on any fault.
void parseSolveHeader(TByteSource &src, TSolveHeader &out, bool bDecodeThumb = true);

struct TSolveBody {
    OMyImagePtr picture;   // RGBA, ImageW x ImageH of the record
    OMyImagePtr pieceMap;  // RGBA, the same size
    std::string text;
    TBkgColors bkg{};
    MOUSE_SCHEMA ma{};
    std::vector<TJig> jigs;  // TotalTileNum records, checked, selection cleared
    TPocketEntry pockets[kPocketCount];
    int32_t weightJig = -1;  // -1: none (or no weight block)
    // The blocks as stored (scrambled), kept for a later full save.
    std::vector<uint8_t> pictureBlock, pieceMapBlock;
};
// Reads the body of a saved game whose header is hdr (from its BodyPos) and
// checks it all: images of the record's size, the tail position right after
// the description, the piece records (window 0..5, rotation 0..3 and 0 when
// the game does not rotate, the frame unturned, group and neighbour indexes in
// range, one window and rotation per group, masks inside the picture,
// positions within kMaxStoredCoord), pocket entries and the pinned piece.
// RES_ERR on any fault.
void parseSolveBody(TByteSource &src, const TSolveHeader &hdr, TSolveBody &out);

// Checks a stored options record: the option bytes and the level in range,
// 1..kMaxGamePieces pieces that match the cell counts and the frame, a picture
// size the game can hold and a jig area inside it.
bool isSolveOptionsValid(const TJigOpt &opt);

// ---------------------------------------------------------------------------
// What the game files need from the parts around them that the play table
// (table/windows.h, table/piece_ops.h, table/play_host.h) does not give: the
// play picture's texture and the platform copy of the thumbnail, the weight,
// the open dialog's seed and the main window's title. The headless default
// keeps the pinned piece and the title in its own fields (tools and tests
// read them); the GUI installs a host of its own.
class OGameFilesHost {
public:
    virtual ~OGameFilesHost() = default;

    // The play picture's texture, made from its pixels, which stay.
    virtual void uploadPicture(OMyImage &picture);
    // miThumb changed: the GUI makes its platform copy (nsiThumb).
    virtual void thumbChanged();
    // The weight's pinned piece, -1 for none.
    virtual int32_t weightJig();
    virtual void setWeightJig(int32_t jig);
    // The seed typed into the open dialog, if any.
    virtual bool getSeed(int32_t &seed);
    // The main window's title.
    virtual void setWindowTitle(const std::string &title);
    // The largest width and height of a texture the renderer makes; 0 when
    // it is not known (headless: no limit).
    virtual int32_t maxTextureSide();

    // The headless state.
    int32_t iWeightJig = -1;
    std::string sTitle;
};

// The host in use; never null.
OGameFilesHost &gameFilesHost();
// Installs a host (not owned); nullptr restores the headless one.
void setGameFilesHost(OGameFilesHost *host);

// ---------------------------------------------------------------------------
// The game's images and texts besides miPicture and miPieceMap.

extern OMyImagePtr miPreview;  // the thumbnail read last by a header reader
extern OMyImagePtr miThumb;    // the game's thumbnail
extern std::string sJigText;   // the game's description

// ---------------------------------------------------------------------------
// The entry functions. None shows a message but saveSolveFile, and each
// returns false for a file it refuses.

// A jigsaw file's header and thumbnail into miPreview; without bThumbOnly also
// ImageW, ImageH, JigCode, BodyPos, SideNum 1, the word at 96 := 0, FitW and
// FitH of rOpenJigOpt. A refused file changes nothing.
bool readJigHeader(const std::string &path, bool bThumbOnly);
// A new game from the jigsaw file whose header readJigHeader(path, false) just
// read, with the options of rOpenJigOpt (level fields included), cut by the
// builders; the knob glyphs must be loaded.
bool newGameFromJig(const std::string &path);
// A saved game's header and thumbnail into miPreview; without bThumbOnly also
// rOpenJigOpt (the stored record; BodyPos, SideNum and the word at 96 set as
// for a jigsaw) and sNewJig of the file names.
bool readSolveHeader(const std::string &path, bool bThumbOnly);
// The rest of the saved game whose header readSolveHeader(path, false) just
// read, as the game in play.
bool loadSolveBody(const std::string &path);
// The state part of the game in play, as a saved game stores it.
std::vector<uint8_t> encodeSolveTail();
// Writes the state part at the file's current position.
void writeSolveTail(std::FILE *f);
// Rewrites the state part of path when path holds a saved game of this very
// game: magic, seed, name and options record equal (BodyPos, SideNum and the
// word at 96 aside), its blocks ending at its tail position and a state part
// of this game's size. The rest of the file stays byte for byte; the new file
// replaces the old one by a rename, so it is never left half written. False
// (and path unchanged) otherwise.
bool updateSolveFile(const std::string &path);
// Saves the game in play to path: in place when updateSolveFile can, else in
// full through the temporary file, which is flushed, closed and renamed over
// path (the old file stays until then). With bAuto it is the autosave.
// False when the save failed (a message was shown).
bool saveSolveFile(const std::string &path, bool bAuto);
