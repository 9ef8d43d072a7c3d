#include "app/game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>

#include "builder/new_cut.h"
#include "builder/piece_images.h"
#include "foundations/file_names.h"
#include "foundations/image_codecs.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/random.h"
#include "foundations/utils.h"
#include "table/autosave_state.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/play_host.h"
#include "table/play_picture.h"

// The thumbnail of the header read last. It is only a preview and is dropped once a game opens;
// the game's own thumbnail is miThumb.
OMyImagePtr miPreview;
// Needed for saving as well as for display: writeFullSolve fails without it.
OMyImagePtr miThumb;
std::string sJigText;

// ---------------------------------------------------------------------------
// Scrambling

void scrambleBytes(uint8_t *p, size_t n, uint8_t key, uint8_t mode) {
    // XOR with a repeating 8-byte pattern, so a second call with the same key and mode restores
    // the bytes. In rotating mode byte j is the key turned right by j bits: key 0x81 gives 0x81,
    // 0xC0, 0x60 and so on. The pattern starts at p, so a block has to be passed from its first
    // byte.
    uint8_t pattern[8];
    for (int j = 0; j < 8; ++j)
        pattern[j] = mode == SCRAMBLE_ROTATING ? static_cast<uint8_t>((key >> j) | (key << (8 - j))) : key;
    // Pattern and data are both loaded with memcpy, so the result does not depend on the machine's
    // byte order and p needs no alignment.
    uint64_t word;
    std::memcpy(&word, pattern, 8);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        v ^= word;
        std::memcpy(p + i, &v, 8);
    }
    // Here i is a multiple of 8, so the last 0 to 7 bytes start again at pattern[0].
    for (; i < n; ++i) p[i] ^= pattern[i & 7];
}

// ---------------------------------------------------------------------------
// Byte sources

void TByteSource::readExact(void *buf, size_t n) {
    // A short read becomes an exception, so callers never go on with a partly filled buffer.
    if (read(buf, n) != n) throw RES_ERR("file cut short");
}

// Numbers are stored lowest byte first whatever the machine: 10 02 00 00 in hexadecimal reads as
// 0x210, which is 528.
uint32_t TByteSource::readU32() {
    uint8_t b[4];
    readExact(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint8_t TByteSource::readU8() {
    uint8_t b;
    readExact(&b, 1);
    return b;
}

void TMemorySource::seek(uint64_t pos) {
    // The end itself is a valid position, where reads give 0 bytes. Keeping p_Pos at or below
    // p_Len is also what stops the subtraction in read from wrapping.
    if (pos > p_Len) throw RES_ERR("position past the end");
    p_Pos = static_cast<size_t>(pos);
}

size_t TMemorySource::read(void *buf, size_t n) {
    const size_t k = std::min(n, p_Len - p_Pos);
    if (k) std::memcpy(buf, p_Data + p_Pos, k);
    p_Pos += k;
    return k;
}

TFileSource::TFileSource(const std::string &path) {
    std::string why;
    p_File = openRegularFileStream(path, &why);
    if (!p_File) throw RES_ERR(path + ": " + why);
    struct stat st;
    // The destructor does not run for an object whose constructor throws, so the stream is closed
    // by hand here.
    if (::fstat(::fileno(p_File), &st) != 0) {
        std::fclose(p_File);
        p_File = nullptr;
        throw RES_ERR(path + ": cannot be read");
    }
    p_Size = static_cast<uint64_t>(st.st_size);
}

// The descriptor stays owned by this object and must not be closed by the caller or used after the
// source is gone.
int TFileSource::fd() const { return ::fileno(p_File); }

TFileSource::~TFileSource() {
    if (p_File) std::fclose(p_File);
}

void TFileSource::seek(uint64_t pos) {
    // The limits are tested before the cast, since off_t is signed and a large position could turn
    // negative. p_Pos changes only after the seek has worked.
    if (pos > p_Size || pos > uint64_t(std::numeric_limits<off_t>::max()) ||
        ::fseeko(p_File, static_cast<off_t>(pos), SEEK_SET) != 0)
        throw RES_ERR("position past the end");
    p_Pos = pos;
}

size_t TFileSource::read(void *buf, size_t n) {
    const size_t k = n ? std::fread(buf, 1, n, p_File) : 0;
    p_Pos += k;
    return k;
}

// ---------------------------------------------------------------------------
// Blocks

std::vector<uint8_t> readScrambledBlock(TByteSource &src, uint8_t key, uint8_t mode) {
    // A block is a 4-byte length followed by that many scrambled bytes. The length is held against
    // what is left before the buffer is made, so a damaged length cannot ask for gigabytes.
    const uint32_t n = src.readU32();
    if (n > src.left()) throw RES_ERR("block runs past the end of the file");
    std::vector<uint8_t> payload(n);
    src.readExact(payload.data(), n);
    scrambleBytes(payload.data(), n, key, mode);
    return payload;
}

// Steps over a block by its length alone, so checking a file's structure does not load its
// pictures. The result is the position just after the block.
uint64_t skipScrambledBlock(TByteSource &src) {
    const uint32_t n = src.readU32();
    if (n > src.left()) throw RES_ERR("block runs past the end of the file");
    src.seek(src.pos() + n);
    return src.pos();
}

namespace {

// The counterpart of readU32; the two must keep the same byte order.
void putU32(std::vector<uint8_t> &out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    out.insert(out.end(), b, b + 4);
}

void putBytes(std::vector<uint8_t> &out, const void *p, size_t n) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    out.insert(out.end(), b, b + n);
}

int32_t getI32(const uint8_t *p) {
    // The bytes are joined as unsigned numbers because shifting a set bit into the sign of an int
    // is not portable. The caller guarantees four readable bytes.
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

// The payload is scrambled in place, so the caller's vector no longer holds plain data afterwards.
// Its size does not change.
void writeScrambledBlock(std::vector<uint8_t> &out, std::vector<uint8_t> &payload, uint8_t key, uint8_t mode) {
    if (payload.size() > std::numeric_limits<uint32_t>::max()) throw RES_ERR("block too large");
    scrambleBytes(payload.data(), payload.size(), key, mode);
    putU32(out, static_cast<uint32_t>(payload.size()));
    putBytes(out, payload.data(), payload.size());
}

// ---------------------------------------------------------------------------
// Jigsaw files

namespace {

OMyImagePtr decodeOrFail(const std::vector<uint8_t> &bytes, bool bConvert, const char *what) {
    OMyImagePtr img = std::make_shared<OMyImage>();
    std::string error;
    // Empty data and an image without area count as failures too, so a returned image is at least
    // 1 x 1.
    if (bytes.empty() || !img->createFromData(bytes.data(), bytes.size(), bConvert, &error) || img->W < 1 ||
        img->H < 1)
        throw RES_ERR(std::string(what) + " not decodable: " + error);
    return img;
}

bool isAscii(const std::vector<uint8_t> &bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; });
}

// Whether the next bytes are the magic; RES_ERR when the source ends first.
bool readMagic(TByteSource &src, std::string_view magic) {
    std::string bytes(magic.size(), '\0');
    // The source moves on by the magic's length even when the bytes differ.
    src.readExact(bytes.data(), bytes.size());
    return bytes == magic;
}

}  // namespace

void parseJigHeader(TByteSource &src, TJigHeader &out, bool bDecodeThumb) {
    if (!readMagic(src, kJigMagic)) throw RES_ERR("not a jigsaw file");
    // Everything goes into a local record that is moved out at the end, so a failure leaves the
    // caller's header as it was.
    TJigHeader h;
    h.W = src.readI32();
    h.H = src.readI32();
    if (!isPictureSizeAllowed(h.W, h.H)) throw RES_ERR("picture size out of range");
    uint8_t code[10];
    src.readExact(code, sizeof code);
    // An index outside the field names no byte of it.
    h.JigCode = code[0] < 10 ? code[code[0]] : 0;
    // The thumbnail block is read even when it is not to be decoded, because the body position is
    // found just behind it.
    std::vector<uint8_t> thumb = readScrambledBlock(src, kThumbKey, SCRAMBLE_CONSTANT);
    if (src.pos() > std::numeric_limits<uint32_t>::max()) throw RES_ERR("thumbnail too large");
    h.BodyPos = static_cast<uint32_t>(src.pos());
    // The body must be there: a file cut short is refused already here, so
    // that the open dialog does not offer it.
    skipScrambledBlock(src);
    // The body is the description block and then the picture block. For the picture only the
    // length is checked here; whether it decodes shows in parseJigBody.
    const uint32_t pictureLen = src.readU32();
    if (pictureLen == 0 || pictureLen > src.left()) throw RES_ERR("picture block cut short");
    if (bDecodeThumb) h.thumb = decodeOrFail(thumb, false, "thumbnail");
    out = std::move(h);
}

void parseJigBody(TByteSource &src, uint32_t bodyPos, int32_t W, int32_t H, TJigBody &out) {
    src.seek(bodyPos);
    std::vector<uint8_t> text = readScrambledBlock(src, kJigDescKey, SCRAMBLE_ROTATING);
    std::vector<uint8_t> picture = readScrambledBlock(src, kJigPictureKey, SCRAMBLE_ROTATING);
    TJigBody b;
    if (isAscii(text)) b.text.assign(text.begin(), text.end());
    // The header may hold the picture's size as stored, before its EXIF
    // orientation turns it: the orientation that gives the header's size is
    // the one taken.
    // Decoded as RGBA, as the game plays it: the play picture is this image
    // itself when it is not resampled.
    b.picture = std::make_shared<OMyImage>();
    std::string error;
    if (picture.empty() || !decodePictureOfSize(picture.data(), picture.size(), true, W, H, *b.picture, &error))
        throw RES_ERR("picture not decodable or of another size than the header's: " + error);
    out = std::move(b);
}

// Thumbnail and picture are taken by value because writeScrambledBlock alters its payload. The
// order written here must match parseJigHeader and parseJigBody.
std::vector<uint8_t> encodeJigFile(int32_t W, int32_t H, uint8_t jigCode, std::vector<uint8_t> thumbFile,
                                   const std::string &description, std::vector<uint8_t> pictureFile) {
    std::vector<uint8_t> out;
    out.reserve(64 + thumbFile.size() + description.size() + pictureFile.size());
    putBytes(out, kJigMagic.data(), kJigMagic.size());
    putU32(out, static_cast<uint32_t>(W));
    putU32(out, static_cast<uint32_t>(H));
    // The first byte is the index of the code inside the field: 1 points to the second byte, where
    // parseJigHeader then finds jigCode. The other eight bytes are zero.
    uint8_t code[10] = {1, jigCode};
    putBytes(out, code, sizeof code);
    writeScrambledBlock(out, thumbFile, kThumbKey, SCRAMBLE_CONSTANT);
    std::vector<uint8_t> text(description.begin(), description.end());
    writeScrambledBlock(out, text, kJigDescKey, SCRAMBLE_ROTATING);
    writeScrambledBlock(out, pictureFile, kJigPictureKey, SCRAMBLE_ROTATING);
    return out;
}

// ---------------------------------------------------------------------------
// Saved games: checks

bool isSolveOptionsValid(const TJigOpt &o) {
    // Later code uses these fields as array sizes and picture coordinates, so a record from a file
    // must pass here first.
    if (o.Level < 0 || o.Level >= kLevelRows || o.Rotate > 1 || o.BorderStyle > 1 || o.ShapeStyle > 6 ||
        o.SpreadOut > 1 || o.FitToScreen > 1)
        return false;
    if (o.TotalTileNum < 1 || o.TotalTileNum > kMaxGamePieces || o.TilePX < 1 || o.TilePY < 1 || o.TileS < 1)
        return false;
    // The frame counts as one extra piece: 6 x 4 cells make TileNum 24, and TotalTileNum 24
    // without a frame or 25 with one. The product is taken in 64 bits so that huge stored counts
    // cannot wrap to a matching number.
    if (int64_t(o.TilePX) * o.TilePY != o.TileNum || o.TileNum + (o.BorderStyle == 1 ? 1 : 0) != o.TotalTileNum)
        return false;
    if (!isPictureSizeAllowed(o.ImageW, o.ImageH)) return false;
    // The right and bottom edges belong to the area, so JigsR may be at most ImageW - 1.
    return 0 <= o.JigsL && o.JigsL <= o.JigsR && o.JigsR < o.ImageW && 0 <= o.JigsT && o.JigsT <= o.JigsB &&
           o.JigsB < o.ImageH;
}

namespace {

// The parameter is 64 bits wide so that coordinates of a narrower type compare without wrapping.
bool inCoord(int64_t v) { return v >= -kMaxStoredCoord && v <= kMaxStoredCoord; }

// The stored piece records of a game with the options o.
void checkJigRecords(std::vector<TJig> &jigs, const TJigOpt &o) {
    // The options have been checked before, so n is at least 1 and the last record exists.
    const int32_t n = static_cast<int32_t>(jigs.size());
    // Window and rotation of each group, -1 while no piece of it has been seen. The first piece of
    // a group sets them and the later ones must agree, since a group moves and turns as one.
    std::vector<int16_t> groupWin(size_t(n), -1), groupRot(size_t(n), -1);
    for (int32_t i = 0; i < n; ++i) {
        TJig &j = jigs[size_t(i)];
        if (j.win > 5 || j.rot > 3 || (!o.Rotate && j.rot != 0)) throw RES_ERR("piece window or rotation");
        if (j.group < 0 || j.group >= n) throw RES_ERR("piece group");
        // -1 stands for no neighbour on that side.
        for (int16_t nb : j.neighbours)
            if (nb < -1 || nb >= n) throw RES_ERR("piece neighbour");
        const TJigBox &m = j.mask;
        if (m.w < 1 || m.h < 1 || m.x < 0 || m.y < 0 || int64_t(m.x) + m.w > o.ImageW ||
            int64_t(m.y) + m.h > o.ImageH)
            throw RES_ERR("piece mask outside the picture");
        if (!inCoord(j.x) || !inCoord(j.y)) throw RES_ERR("piece position");
        int16_t &gw = groupWin[size_t(j.group)], &gr = groupRot[size_t(j.group)];
        if (gw < 0) {
            gw = j.win;
            gr = j.rot;
        } else if (gw != j.win || gr != j.rot) {
            throw RES_ERR("a group split over windows or rotations");
        }
        j.selected = 0;  // a selection is not kept across saving
    }
    // The frame is the last record. It covers the whole picture and is never turned, so a 24-cell
    // game with a frame has it at index 24.
    if (o.BorderStyle == 1) {
        const TJig &f = jigs[size_t(n - 1)];
        if (f.rot != 0 || f.mask.x != 0 || f.mask.y != 0 || f.mask.w != o.ImageW || f.mask.h != o.ImageH)
            throw RES_ERR("frame piece");
    }
}

// Two flag bytes are followed by six 4-byte numbers, at offsets 2 to 22. It is taken apart field
// by field, so padding in TPocketEntry has no effect on the file.
TPocketEntry unpackPocket(const uint8_t *p) {
    TPocketEntry e;
    e.bRestore = p[0];
    e.bVisible = p[1];
    e.L = getI32(p + 2);
    e.T = getI32(p + 6);
    e.R = getI32(p + 10);
    e.B = getI32(p + 14);
    e.iScrollL = getI32(p + 18);
    e.iScrollT = getI32(p + 22);
    return e;
}

void packPocket(std::vector<uint8_t> &out, const TPocketEntry &e) {
    // With 0 here applyPocketEntry takes the stored scroll offsets when the game is loaded.
    out.push_back(0);  // the restore flag is always written 0
    out.push_back(e.bVisible ? 1 : 0);
    for (int32_t v : {e.L, e.T, e.R, e.B, e.iScrollL, e.iScrollT}) putU32(out, static_cast<uint32_t>(v));
}

bool isPocketValid(const TPocketEntry &e) {
    // The edges are inclusive, so R = L - 1 is an empty width and still accepted. L and T are
    // range checked earlier in the chain, which keeps the subtractions from overflowing.
    return e.bVisible <= 1 && inCoord(e.L) && inCoord(e.T) && inCoord(e.R) && inCoord(e.B) && e.R >= e.L - 1 &&
           e.B >= e.T - 1 && inCoord(e.iScrollL) && inCoord(e.iScrollT);
}

// The block that holds an image, read as stored: the payload stays scrambled
// in raw, the decoded image comes back.
OMyImagePtr readImageBlock(TByteSource &src, uint8_t key, std::vector<uint8_t> &raw, const char *what) {
    raw = readScrambledBlock(src, key, SCRAMBLE_CONSTANT);
    OMyImagePtr img;
    if (key == kPieceMapKey) {
        // The map's codes are its colours whatever its alpha says.
        img = std::make_shared<OMyImage>();
        std::string error;
        if (raw.empty() || !decodePieceMap(raw.data(), raw.size(), *img, &error) || img->W < 1 || img->H < 1)
            throw RES_ERR(std::string(what) + " not decodable: " + error);
    } else {
        img = decodeOrFail(raw, true, what);
    }
    // Scrambling again gives back the exact stored bytes, which loadSolveBody puts into the save
    // cache for later full saves.
    scrambleBytes(raw.data(), raw.size(), key, SCRAMBLE_CONSTANT);
    return img;
}

}  // namespace

void parseSolveHeader(TByteSource &src, TSolveHeader &out, bool bDecodeThumb) {
    if (!readMagic(src, kSolveMagic)) throw RES_ERR("not a saved game");
    TSolveHeader h;
    h.seed = src.readI32();
    h.tailPos = src.readU32();
    h.nameField = src.readU32();
    // The limit is tested before the string is made, so a damaged length cannot cause a large
    // allocation.
    if (h.nameField > kMaxJigNameField) throw RES_ERR("name too long");
    std::string name(h.nameField, '\0');
    src.readExact(name.data(), name.size());
    // The name ends at its first zero byte; without one the whole field is the name.
    h.name = name.substr(0, name.find('\0'));
    // The record is read straight into the struct, so the memory layout of TJigOpt is the file
    // format. Moving, adding or resizing a field makes existing saved games unreadable.
    src.readExact(&h.opt, sizeof h.opt);
    // The seed is stored twice, in front and inside the record, and both must agree.
    if (h.opt.GameSeed != h.seed || !isSolveOptionsValid(h.opt)) throw RES_ERR("options record");
    std::vector<uint8_t> thumb = readScrambledBlock(src, kThumbKey, SCRAMBLE_CONSTANT);
    if (src.pos() > std::numeric_limits<uint32_t>::max()) throw RES_ERR("thumbnail too large");
    h.BodyPos = static_cast<uint32_t>(src.pos());
    // The three body blocks end at the tail position, and the state part of
    // the record's piece count follows (its weight block may be missing).
    for (int k = 0; k < 3; ++k) skipScrambledBlock(src);
    // The subtraction allows for a file that ends without the weight block.
    if (src.pos() != h.tailPos || src.left() < solveTailSize(h.opt.TotalTileNum) - kWeightBlockSize)
        throw RES_ERR("state part misplaced or cut short");
    if (bDecodeThumb) h.thumb = decodeOrFail(thumb, false, "thumbnail");
    out = std::move(h);
}

void parseSolveBody(TByteSource &src, const TSolveHeader &hdr, TSolveBody &out) {
    const TJigOpt &o = hdr.opt;
    // The header must come from parseSolveHeader on the same file: its checked options give the
    // sizes and the piece count used below.
    src.seek(hdr.BodyPos);
    TSolveBody b;
    b.picture = readImageBlock(src, kSavedPictureKey, b.pictureBlock, "picture");
    // The piece masks were checked to lie within ImageW x ImageH, so both images must really have
    // that size.
    if (b.picture->W != o.ImageW || b.picture->H != o.ImageH) throw RES_ERR("picture size");
    b.pieceMap = readImageBlock(src, kPieceMapKey, b.pieceMapBlock, "piece map");
    if (b.pieceMap->W != o.ImageW || b.pieceMap->H != o.ImageH) throw RES_ERR("piece map size");
    std::vector<uint8_t> text = readScrambledBlock(src, kSavedDescKey, SCRAMBLE_CONSTANT);
    b.text.assign(text.begin(), text.end());
    // After three blocks the source must stand where the header puts the state part; the
    // fixed-size records below have no lengths of their own to check.
    if (src.pos() != hdr.tailPos) throw RES_ERR("tail position");

    src.readExact(&b.bkg, sizeof b.bkg);
    src.readExact(&b.ma, sizeof b.ma);
    if (!isMouseSchemaValid(b.ma)) throw RES_ERR("mouse scheme");
    const int32_t n = o.TotalTileNum;
    b.jigs.resize(size_t(n));
    // The piece records are raw structs as well, so a change to TJig changes the file format.
    src.readExact(b.jigs.data(), sizeof(TJig) * size_t(n));
    checkJigRecords(b.jigs, o);
    for (TPocketEntry &e : b.pockets) {
        uint8_t raw[kPocketEntrySize];
        src.readExact(raw, sizeof raw);
        e = unpackPocket(raw);
        if (!isPocketValid(e)) throw RES_ERR("pocket entry");
    }
    // The weight block is optional: when it is missing or carries another tag, no piece is pinned
    // and the file is still accepted.
    b.weightJig = -1;
    if (src.left() >= kWeightBlockSize) {
        const int32_t tag = src.readI32();
        const int32_t jig = src.readI32();
        if (tag == kWeightTag) {
            if (jig < -1 || jig >= n) throw RES_ERR("pinned piece");
            b.weightJig = jig;
        }
    }
    out = std::move(b);
}

// ---------------------------------------------------------------------------
// The headless host

void OGameFilesHost::uploadPicture(OMyImage &) {}
void OGameFilesHost::thumbChanged() {}
int32_t OGameFilesHost::weightJig() { return iWeightJig; }
void OGameFilesHost::setWeightJig(int32_t jig) { iWeightJig = jig; }
// False tells newGameFromJig to draw a random seed; a host that returns true decides the seed
// itself.
bool OGameFilesHost::getSeed(int32_t &seed) {
    seed = 0;
    return false;
}
void OGameFilesHost::setWindowTitle(const std::string &title) { sTitle = title; }
// 0 means no limit, so piecesFitTextures accepts pieces of any size.
int32_t OGameFilesHost::maxTextureSide() { return 0; }

namespace {

OGameFilesHost gHeadlessHost;
// Not owned. A host that goes away must be taken out with setGameFilesHost(nullptr) first; the
// headless one then answers again.
OGameFilesHost *gHost = nullptr;

// The encoded blocks of the game in play, kept so that a full save writes
// again what was read or written before instead of encoding it anew. The
// picture and the piece map of a game never change in place; a new game or a
// loaded one replaces the images, which the weak references notice.
struct TSaveCache {
    // A weak reference does not keep an old game's images alive, and unlike a plain address it
    // cannot match a new image that happens to be created at the same place.
    std::weak_ptr<OMyImage> picture, pieceMap;
    std::vector<uint8_t> pictureBlock, pieceMapBlock;  // scrambled payloads
} gSaveCache;

}  // namespace

OGameFilesHost &gameFilesHost() { return gHost ? *gHost : gHeadlessHost; }
void setGameFilesHost(OGameFilesHost *host) { gHost = host; }

// ---------------------------------------------------------------------------
// Entry functions

namespace {

bool isJigsawFile(const std::string &path) {
    return pFileNames && pFileNames->isJigsawPath(path) && fileExists(path);
}

void setNeedSave(bool v) {
    // Without an autosave object the change is dropped, so loading and saving also work without
    // one.
    if (pAutosave) pAutosave->bNeedSave = v;
}

void setNeedAutoSave(bool v) {
    if (pAutosave) pAutosave->bNeedAutoSave = v;
}

// After a failure past the point of no return: no game is open and nothing of
// the half-made one stays behind to be saved over another file.
// Whether every piece image fits the renderer's largest texture; when one
// does not, says so and gives false. The play picture itself is shown scaled
// where it is too large, but a piece is drawn pixel for pixel (the frame
// piece is as large as the picture).
bool piecesFitTextures() {
    // Called once the piece images exist. On false the caller has to release the game.
    const int32_t limit = gameFilesHost().maxTextureSide();
    if (limit <= 0) return true;
    for (const OMyImagePtr &img : arJigImages) {
        if (img && (img->W > limit || img->H > limit)) {
            logLine("a piece image of " + std::to_string(img->W) + " x " + std::to_string(img->H) +
                    " pixels exceeds the largest texture, " + std::to_string(limit));
            showMessage(langFormat(getLangTextML("MS_PicTooLarge"), limit));
            return false;
        }
    }
    return true;
}

void releaseGame() {
    OGameFilesHost &host = gameFilesHost();
    // Pieces, images, names and flags go together: bOpen disables the commands that need a game,
    // and the cleared flags leave no save pending.
    freeJigs();
    miPicture.reset();
    miPieceMap.reset();
    miThumb.reset();
    host.thumbChanged();
    sJigText.clear();
    if (pFileNames) {
        pFileNames->bOpen = false;
        pFileNames->sJig.clear();
        pFileNames->sJigName.clear();
        pFileNames->sSolve.clear();
    }
    setNeedSave(false);
    setNeedAutoSave(false);
    playHost().setDocumentEdited(false);
}

// Whether the pending options can be cut from a play picture of playW x playH:
// the counts of the level fields and cells that fit the picture.
bool isCutChoiceValid(const TJigOpt &o, int32_t playW, int32_t playH) {
    if (o.Level < 0 || o.Level >= kLevelRows || o.Rotate > 1 || o.BorderStyle > 1 || o.ShapeStyle > 6 ||
        o.SpreadOut > 1 || o.FitToScreen > 1)
        return false;
    // The frame is not yet counted at this stage, so TotalTileNum must equal TileNum. Staying
    // strictly below kMaxGamePieces leaves room for the frame piece.
    if (o.TileS < 1 || o.TilePX < 1 || o.TilePY < 1 || int64_t(o.TilePX) * o.TilePY != o.TileNum ||
        o.TotalTileNum != o.TileNum || o.TotalTileNum >= kMaxGamePieces)
        return false;
    // A frame takes 40 pixels of each dimension: 10 columns of 60 need a picture at least 640 wide
    // with a frame and 600 without.
    const int32_t frame = o.BorderStyle == 1 ? 40 : 0;
    return int64_t(o.TilePX) * o.TileS + frame <= playW && int64_t(o.TilePY) * o.TileS + frame <= playH;
}

// Pockets 2..5 of a new or loaded game: no pieces, hidden, caption and
// scroll size refreshed.
void resetPockets() {
    for (int32_t k = 0; k < kPocketCount; ++k) {
        OMyWin *w = getWinByIndex(MW_POCKET + k);
        // Windows that do not exist are passed over, as when no play view has been built.
        if (!w) continue;
        w->setIJigsNum(0);
        w->setVisible(false);
        if (rWinHooks.updatePocketCaption) rWinHooks.updatePocketCaption(*w);
        playHost().updateWinScrollSize(*w);
    }
}

TPocketEntry pocketEntry(int32_t k) {
    TPocketEntry e;
    // A pocket without a window gives the entry's default values, so the state part keeps its
    // fixed number of entries.
    if (const OMyWin *w = getWinByIndex(MW_POCKET + k)) {
        e.bVisible = w->bVisible ? 1 : 0;
        e.L = w->mrWin.L;
        e.T = w->mrWin.T;
        e.R = w->mrWin.R;
        e.B = w->mrWin.B;
        e.iScrollL = w->iScrollL;
        e.iScrollT = w->iScrollT;
    }
    return e;
}

void applyPocketEntry(int32_t k, const TPocketEntry &e) {
    OMyWin *w = getWinByIndex(MW_POCKET + k);
    if (!w) return;
    w->setVisible(e.bVisible != 0);
    w->setMrWin(myRectLTRB(e.L, e.T, e.R, e.B));
    w->resizeNoClient();
    // The scroll offsets are set after the window has its new size, and the piece count is
    // refreshed before the scroll size.
    if (e.bRestore == 0) {
        w->setIScrollL(e.iScrollL);
        w->setIScrollT(e.iScrollT);
        playHost().updatePocketJigsNum(*w);
        playHost().updateWinScrollSize(*w);
    }
}

int32_t randomSeed() {
    std::random_device rd;
    TRandomSource source(rd());
    return source.next();
}

}  // namespace

bool readJigHeader(const std::string &path, bool bThumbOnly) {
    if (!isJigsawFile(path)) return false;
    TJigHeader h;
    try {
        TFileSource src(path);
        parseJigHeader(src, h);
    } catch (const std::exception &e) {
        logLine("readJigHeader: " + path + ": " + e.what());
        return false;
    }
    // The preview is replaced only after a successful read; a bad file leaves the previous one in
    // place.
    miPreview = h.thumb;
    if (!bThumbOnly) {
        // Only the fields that come from the file are set. The cutting choices already in
        // rOpenJigOpt stay, and newGameFromJig later checks them against the picture.
        rOpenJigOpt.SideNum = 1;
        rOpenJigOpt.Reserved96 = 0;
        rOpenJigOpt.BodyPos = h.BodyPos;
        rOpenJigOpt.ImageW = h.W;
        rOpenJigOpt.ImageH = h.H;
        rOpenJigOpt.JigCode = h.JigCode;
        fitJigPicture(false);
    }
    return true;
}

bool newGameFromJig(const std::string &path) {
    if (!isJigsawFile(path)) return false;
    OGameFilesHost &host = gameFilesHost();
    bRedrawLevel = 1;
    ProgressBarShown bar(getLangText("Prog_OpenJig"), 14);

    // Read the whole file first; the header again, so that the thumbnail is
    // this file's whatever another reader left in miPreview meanwhile.
    TJigHeader hdr;
    TJigBody body;
    try {
        TFileSource src(path);
        parseJigHeader(src, hdr);
        if (hdr.W != rOpenJigOpt.ImageW || hdr.H != rOpenJigOpt.ImageH || hdr.BodyPos != rOpenJigOpt.BodyPos)
            throw RES_ERR("the file changed since its header was read");
        parseJigBody(src, hdr.BodyPos, hdr.W, hdr.H, body);
        TJigOpt play = rOpenJigOpt;
        const bool fit = play.FitToScreen && play.FitW >= 1 && play.FitH >= 1;
        if (!isCutChoiceValid(play, fit ? play.FitW : hdr.W, fit ? play.FitH : hdr.H))
            throw RES_ERR("options that cannot be cut");
    } catch (const std::exception &e) {
        logLine("newGameFromJig: " + path + ": " + e.what());
        return false;
    }

    pFileNames->bOpen = false;
    rCurJigOpt = rOpenJigOpt;
    // The game in play is given up here: its piece map goes now rather than
    // once the new one is painted beside it.
    miPieceMap.reset();
    pProgressForm->incPos(1);
    miSrcPicture = std::move(body.picture);
    const bool fitted = fitJigPicture(true);
    miSrcPicture.reset();
    if (!fitted) {
        releaseGame();
        return false;
    }
    host.uploadPicture(*miPicture);
    setTableSize(miPicture->W, miPicture->H);
    setupThumbWin(miPicture->W, miPicture->H);
    miThumb = hdr.thumb;
    miPreview.reset();
    host.thumbChanged();
    sJigText = std::move(body.text);
    pProgressForm->incPos(1);

    int32_t seed = 0;
    if (!host.getSeed(seed)) seed = randomSeed();
    rCurJigOpt.GameSeed = seed;
    const TCutResult cut = cutNewPuzzle(seed);
    if (cut != TCutResult::Done) {
        logLine("newGameFromJig: " + path + ": " + cutResultText(cut));
        releaseGame();
        return false;
    }
    if (!piecesFitTextures()) {
        releaseGame();
        return false;
    }
    scatterJigs(MW_SIDE0, rCurJigOpt.SpreadOut != 0);
    sortJigs(false);
    if (rCurJigOpt.BorderStyle == 1) {
        // The frame piece lies centred on the table, unturned.
        const int32_t f = rCurJigOpt.TotalTileNum - 1;
        TJig &frame = arJigs[size_t(f)];
        frame.x = (iTableW - rCurJigOpt.ImageW) / 2;
        frame.y = (iTableH - rCurJigOpt.ImageH) / 2;
        frame.rot = 0;
        calcJigRotSize(f);
    }
    resetPockets();
    host.setWeightJig(-1);
    pProgressForm->incPos(1);

    pFileNames->sJig = path;
    pFileNames->sJigName = fileTitle(path);
    pFileNames->sSolve.clear();
    pFileNames->bOpen = true;
    return true;
}

bool readSolveHeader(const std::string &path, bool bThumbOnly) {
    TSolveHeader h;
    try {
        TFileSource src(path);
        parseSolveHeader(src, h);
    } catch (const std::exception &e) {
        logLine("readSolveHeader: " + path + ": " + e.what());
        return false;
    }
    miPreview = h.thumb;
    if (!bThumbOnly) {
        if (pFileNames) pFileNames->sNewJig = h.name;
        // The whole record is taken, the cutting choices included, because a saved game is already
        // cut. The three fields after it are set by the reader and are therefore ignored in
        // sameGameRecord.
        rOpenJigOpt = h.opt;
        rOpenJigOpt.SideNum = 1;
        rOpenJigOpt.Reserved96 = 0;
        rOpenJigOpt.BodyPos = h.BodyPos;
    }
    return true;
}

bool loadSolveBody(const std::string &path) {
    if (!pFileNames) return false;
    OGameFilesHost &host = gameFilesHost();
    bRedrawLevel = 1;
    ProgressBarShown bar(getLangText("Prog_OpenJig"), 7);

    // Read and check the whole file before the game in play is touched; the
    // header again, so that the record, the name and the thumbnail are this
    // file's whatever another reader left meanwhile.
    TSolveHeader hdr;
    TSolveBody body;
    try {
        TFileSource src(path);
        parseSolveHeader(src, hdr);
        parseSolveBody(src, hdr, body);
    } catch (const std::exception &e) {
        logLine("loadSolveBody: " + path + ": " + e.what());
        return false;
    }

    // The point of no return for the game in play; earlier failures leave it untouched, later ones
    // release it.
    pFileNames->bOpen = false;
    pFileNames->sNewJig = hdr.name;
    // A saved game carries the puzzle's name but no path, so sJig receives the bare name too.
    pFileNames->sJig = hdr.name;
    pFileNames->sJigName = hdr.name;
    rCurJigOpt = hdr.opt;
    rCurJigOpt.SideNum = 1;
    rCurJigOpt.Reserved96 = 0;
    rCurJigOpt.BodyPos = hdr.BodyPos;
    const int32_t n = rCurJigOpt.TotalTileNum;

    miPicture = body.picture;
    host.uploadPicture(*miPicture);
    pProgressForm->incPos(1);
    setupThumbWin(miPicture->W, miPicture->H);
    miThumb = hdr.thumb;
    miPreview.reset();
    host.thumbChanged();
    pProgressForm->incPos(1);
    miPieceMap = body.pieceMap;
    pProgressForm->incPos(1);
    sJigText = std::move(body.text);
    // The reserved bytes in memory are kept: they are copied into the loaded record first, so
    // assigning it does not overwrite them with the file's.
    std::memcpy(body.bkg.Reserved, rBkgColors.Reserved, sizeof body.bkg.Reserved);
    rBkgColors = body.bkg;
    setTableSize(miPicture->W, miPicture->H);
    rCurMA = body.ma;
    pProgressForm->incPos(1);
    // The table gets one entry more than there are pieces. encodeSolveTail allows for this by
    // writing n records and not the table's full length.
    allocJigs(n + 1);
    std::copy(body.jigs.begin(), body.jigs.end(), arJigs.begin());
    sortJigs(false);
    pProgressForm->incPos(1);
    if (!buildPieceImages(true)) {
        logLine("loadSolveBody: " + path + ": the piece images could not be made");
        releaseGame();
        return false;
    }
    if (!piecesFitTextures()) {
        releaseGame();
        return false;
    }
    pProgressForm->incPos(1);
    // All pockets are emptied and hidden first, then each takes its stored state.
    resetPockets();
    for (int32_t k = 0; k < kPocketCount; ++k) applyPocketEntry(k, body.pockets[k]);
    host.setWeightJig(body.weightJig);

    // The blocks are kept just as they were read, so the first full save after loading does not
    // encode these two images again.
    gSaveCache.picture = miPicture;
    gSaveCache.pieceMap = miPieceMap;
    gSaveCache.pictureBlock = std::move(body.pictureBlock);
    gSaveCache.pieceMapBlock = std::move(body.pieceMapBlock);

    pProgressForm->incPos(1);
    pFileNames->sSolve = path;
    pFileNames->bOpen = true;
    return true;
}

// ---------------------------------------------------------------------------
// Writing

std::vector<uint8_t> encodeSolveTail() {
    const int32_t n = rCurJigOpt.TotalTileNum;
    // The option record and the piece table are separate globals, so the count is checked before
    // that many records are copied out.
    if (n < 0 || size_t(n) > arJigs.size()) throw RES_ERR("no piece table for the options");
    OGameFilesHost &host = gameFilesHost();
    std::vector<uint8_t> out;
    out.reserve(size_t(solveTailSize(n)));
    // The order must match the reading in parseSolveBody: background, mouse scheme, pieces,
    // pockets, weight block.
    putBytes(out, &rBkgColors, sizeof rBkgColors);
    putBytes(out, &rCurMA, sizeof rCurMA);
    putBytes(out, arJigs.data(), sizeof(TJig) * size_t(n));
    for (int32_t k = 0; k < kPocketCount; ++k) packPocket(out, pocketEntry(k));
    putU32(out, static_cast<uint32_t>(kWeightTag));
    // No pinned piece is stored as -1, which comes back as -1 through the signed read.
    putU32(out, static_cast<uint32_t>(host.weightJig()));
    // Tag and piece take 8 bytes; zeros fill the rest of the fixed-size block.
    out.resize(out.size() + kWeightBlockSize - 8, 0);
    return out;
}

void writeSolveTail(std::FILE *f) {
    const std::vector<uint8_t> tail = encodeSolveTail();
    if (std::fwrite(tail.data(), 1, tail.size(), f) != tail.size()) throw RES_ERR("write failed");
}

namespace {

// The name field as the writer stores it: the UTF-8 bytes of the name, cut at
// a character boundary to fit the field, and a zero byte.
std::string nameField(const std::string &name) {
    size_t len = std::min<size_t>(name.size(), kMaxJigNameField - 1);
    // name[len] is the first byte dropped. While it is a continuation byte the cut moves back to
    // the character's lead byte, which is dropped as well: with C3 A9 split at A9, len goes back
    // by one and neither byte is written.
    if (len < name.size())
        while (len > 0 && (static_cast<uint8_t>(name[len]) & 0xC0) == 0x80) --len;
    std::string field = name.substr(0, len);
    field.push_back('\0');
    return field;
}

// The record fields that a header reader sets for itself and that therefore
// differ between a saved record and the game loaded from it.
bool sameGameRecord(TJigOpt a, TJigOpt b) {
    // Both records are copies, so clearing the fields does not touch the game's own options.
    // Everything else has to agree byte for byte.
    for (TJigOpt *o : {&a, &b}) {
        o->BodyPos = 0;
        o->SideNum = 0;
        o->Reserved96 = 0;
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool writeAllFd(int fd, const uint8_t *p, size_t n) {
    // One write may take only part of the data or be interrupted by a signal, so the rest is
    // offered again. A result of 0 counts as a failure, otherwise the loop might never end.
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (k == 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

// A file descriptor closed by the destructor unless released.
struct TFd {
    int fd = -1;
    ~TFd() {
        if (fd >= 0) ::close(fd);
    }
    // Closes and tells whether everything written reached the file.
    bool close() {
        const int r = ::close(fd);
        // Cleared even when closing failed: the number may already belong to another file, and the
        // destructor must not close it a second time.
        fd = -1;
        return r == 0;
    }
};

// The picture and piece-map blocks of the game in play, scrambled, from the
// cache when it holds this game's, else encoded now and kept.
void savedImageBlocks(const std::vector<uint8_t> *&picture, const std::vector<uint8_t> *&pieceMap) {
    // The pointers handed back lead into gSaveCache, so they hold only until the cache is changed
    // by another load or save.
    if (!miPicture || !miPieceMap) throw RES_ERR("no picture or piece map");
    if (gSaveCache.picture.lock() != miPicture || gSaveCache.pictureBlock.empty()) {
        std::vector<uint8_t> bmp = encodeImageBMP(*miPicture);
        if (bmp.empty()) throw RES_ERR("picture not encodable");
        scrambleBytes(bmp.data(), bmp.size(), kSavedPictureKey, SCRAMBLE_CONSTANT);
        gSaveCache.pictureBlock = std::move(bmp);
        gSaveCache.picture = miPicture;
    }
    if (gSaveCache.pieceMap.lock() != miPieceMap || gSaveCache.pieceMapBlock.empty()) {
        // The map is stored opaque: its alpha carries no meaning, and TIFF
        // keeps the colours of opaque pixels only.
        const OMyImage &map = *miPieceMap;
        OMyImagePtr opaque = newImageAlpha(map.W, map.H, true);
        if (opaque->W < 1 || !map.pMem) throw RES_ERR("piece map not encodable");
        for (int32_t y = 0; y < map.H; ++y) {
            const uint8_t *s = getPixelPtr(map, 0, y);
            uint8_t *d = getPixelPtr(*opaque, 0, y);
            // The source advances by its own pixel size and the copy by 4 bytes, so maps with and
            // without an alpha byte both work.
            for (int32_t x = 0; x < map.W; ++x, s += map.iBPP, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            }
        }
        std::vector<uint8_t> tiff;
        std::string error;
        if (!encodePicture(*opaque, TImageFileType::TIFF, tiff, &error)) throw RES_ERR("piece map: " + error);
        scrambleBytes(tiff.data(), tiff.size(), kPieceMapKey, SCRAMBLE_CONSTANT);
        gSaveCache.pieceMapBlock = std::move(tiff);
        gSaveCache.pieceMap = miPieceMap;
    }
    picture = &gSaveCache.pictureBlock;
    pieceMap = &gSaveCache.pieceMapBlock;
}

// Writes the whole saved game into the open file fd.
void writeFullSolve(int fd) {
    const std::vector<uint8_t> *picture = nullptr, *pieceMap = nullptr;
    std::vector<uint8_t> thumb;
    std::string error;
    if (!miThumb || !encodePicture(*miThumb, TImageFileType::BMP, thumb, &error))
        throw RES_ERR("thumbnail not encodable");
    pProgressForm->incPos(1);
    savedImageBlocks(picture, pieceMap);
    pProgressForm->incPos(1);
    std::vector<uint8_t> text(sJigText.begin(), sJigText.end());
    // updateSolveFile builds the name the same way and compares the bytes, so both have to use
    // nameField.
    const std::string name = nameField(pFileNames->sJigName);

    std::vector<uint8_t> head;
    putBytes(head, kSolveMagic.data(), kSolveMagic.size());
    putU32(head, static_cast<uint32_t>(rCurJigOpt.GameSeed));
    putU32(head, 0);  // the tail position, filled in below
    putU32(head, static_cast<uint32_t>(name.size()));
    putBytes(head, name.data(), name.size());
    putBytes(head, &rCurJigOpt, sizeof rCurJigOpt);
    writeScrambledBlock(head, thumb, kThumbKey, SCRAMBLE_CONSTANT);
    // Every block's size is known now, so the tail position is written in its
    // place at once instead of being patched afterwards.
    const uint64_t tailPos = head.size() + 4 + picture->size() + 4 + pieceMap->size() + 4 + text.size();
    if (tailPos > std::numeric_limits<uint32_t>::max()) throw RES_ERR("saved game too large");
    // The placeholder lies behind the magic and the four seed bytes, so the offset 15 is tied to
    // the length of kSolveMagic. 9212 is stored as FC 23 00 00.
    for (int i = 0; i < 4; ++i) head[15 + i] = static_cast<uint8_t>(tailPos >> (8 * i));
    // The lengths are written separately so that the two large blocks go from the cache to the
    // file without being copied into one buffer.
    std::vector<uint8_t> pictureLen, mapLen;
    putU32(pictureLen, static_cast<uint32_t>(picture->size()));
    putU32(mapLen, static_cast<uint32_t>(pieceMap->size()));
    std::vector<uint8_t> rest;
    writeScrambledBlock(rest, text, kSavedDescKey, SCRAMBLE_CONSTANT);
    const std::vector<uint8_t> tail = encodeSolveTail();
    rest.insert(rest.end(), tail.begin(), tail.end());
    pProgressForm->incPos(1);

    // The pieces go out in file order and the first failure stops the chain. fsync puts the data
    // on disk before the caller renames the file over the old one.
    if (!writeAllFd(fd, head.data(), head.size()) || !writeAllFd(fd, pictureLen.data(), 4) ||
        !writeAllFd(fd, picture->data(), picture->size()) || !writeAllFd(fd, mapLen.data(), 4) ||
        !writeAllFd(fd, pieceMap->data(), pieceMap->size()) || !writeAllFd(fd, rest.data(), rest.size()) ||
        ::fsync(fd) != 0)
        throw RES_ERR(std::string("write failed: ") + std::strerror(errno));
    pProgressForm->incPos(1);
}

}  // namespace

bool updateSolveFile(const std::string &path) {
    // False means that this quick way does not apply or failed; saveSolveFile then writes the
    // whole file. Only the state part changes during play, so most of an existing file can be
    // kept.
    if (!fileExists(path) || !pFileNames) return false;
    try {
        const int32_t n = rCurJigOpt.TotalTileNum;
        if (n < 1 || size_t(n) > arJigs.size()) return false;
        TFileSource src(path);
        if (!readMagic(src, kSolveMagic)) return false;
        // Seed, name and options together show that the file holds this very game. Without these
        // tests the new state could be joined to another puzzle's pictures.
        if (src.readI32() != rCurJigOpt.GameSeed) return false;
        const uint32_t tailPos = src.readU32();
        const std::string name = nameField(pFileNames->sJigName);
        if (src.readU32() != name.size()) return false;
        std::string stored(name.size(), '\0');
        src.readExact(stored.data(), stored.size());
        TJigOpt record;
        src.readExact(&record, sizeof record);
        if (stored != name || !sameGameRecord(record, rCurJigOpt)) return false;
        // The four blocks are the thumbnail, picture, piece map and description.
        for (int k = 0; k < 4; ++k) skipScrambledBlock(src);
        const uint64_t tail = solveTailSize(n);
        // The old state part may be with or without its weight block; the new one includes it.
        if (src.pos() != tailPos || (src.left() != tail && src.left() != tail - kWeightBlockSize)) return false;

        // The new file is the old one up to the tail position and the new
        // state part after it, written beside the old one and renamed over
        // it: a save stopped at any moment leaves the old game or the new one.
        const std::vector<uint8_t> bytes = encodeSolveTail();
        if (!replaceFileTail(path, src.fd(), tailPos, bytes.data(), bytes.size())) {
            logLine("updateSolveFile: " + path + ": write failed: " + std::strerror(errno));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        logLine("updateSolveFile: " + path + ": " + e.what());
        return false;
    }
}

bool saveSolveFile(const std::string &path, bool bAuto) {
    OGameFilesHost &host = gameFilesHost();
    TBusyScope busy;
    if (!pFileNames) return false;

    if (updateSolveFile(path)) {
        setNeedAutoSave(false);
        if (!bAuto) {
            setNeedSave(false);
            playHost().setDocumentEdited(false);
            host.setWindowTitle(lastPathPart(path));
        }
        return true;
    }

    const std::string temp = pFileNames->sTempSolve;
    const bool ontoAutosave = compareNoCase(path, pFileNames->sAutoSaved) == 0;
    bool ok = false;
    std::string failure;
    {
        ProgressBarShown bar(getLangText(bAuto ? "Prog_AutoSaveSolve" : "Prog_SaveSolve"), 4);
        TFd fd;
        fd.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        struct stat st;
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            failure = "Failed: fileHandleForWritingAtPath";
        } else {
            try {
                writeFullSolve(fd.fd);
                if (!fd.close()) throw RES_ERR(std::string("close failed: ") + std::strerror(errno));
                ok = true;
            } catch (const std::exception &e) {
                logLine("saveSolveFile: " + temp + ": " + e.what());
                failure = "Failed: writeData";
            }
            if (ok && !bAuto && !ontoAutosave && !updateSolveFile(pFileNames->sAutoSaved) &&
                !replaceCopyFile(pFileNames->sAutoSaved, temp))
                logLine("saveSolveFile: the autosave file could not be refreshed");
            if (ok && !replaceMoveFile(path, temp)) {
                ok = false;
                failure = "Failed: RenameFile";
            }
            // The old file is untouched by a failed save, so what the
            // temporary file holds is of no use.
            if (!ok) ::unlink(temp.c_str());
        }
    }
    if (!ok) {
        showMessage(failure);
        // A failed save leaves the game as it stood: its title, its file and
        // its modified marks. Only the autosave gives up until the next
        // change, so that a folder that cannot be written is not retried
        // (with a message) on every tick.
        if (bAuto) setNeedAutoSave(false);
        return false;
    }
    if (!bAuto) host.setWindowTitle(lastPathPart(path));
    setNeedAutoSave(false);
    if (!bAuto && !ontoAutosave) {
        setNeedSave(false);
        playHost().setDocumentEdited(false);
    }
    return true;
}
