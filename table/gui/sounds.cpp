/*
 * Checks a WAV file's chunks by hand before Qt loads it, then plays and frees the resulting
 * effect. createSystemSound runs isPlayableWav first and gives null for a refused file, logging
 * the reason. playSystemSound and disposeSystemSound both accept that null, so a game with an
 * unusable sound runs on silently. No state is kept here: the caller holds the pointer from
 * creation until disposeSystemSound.
 */
#include "table/gui/sounds.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundations/log.h"
#include "foundations/utils.h"

namespace {

// A short sound is far below this; larger files are refused before reading.
constexpr long kMaxSoundBytes = 32L << 20;

// WAV numbers are little-endian: the bytes 16, 1, 0, 0 give 16 + 256 = 272. Widening before the
// shift keeps p[3] << 24 out of the sign bit of int.
uint32_t le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t le16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// Returns false so that a refusal is a single return statement; the text is copied into *why, so
// it may come from a local string.
bool fail(std::string *why, const char *text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

bool isPlayableWav(const std::string &path, std::string *why)
{
    std::string problem;
    // The deleter closes the stream on every return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(openRegularFileStream(path, &problem), std::fclose);
    if (!f)
        return fail(why, problem.c_str());
    if (std::fseek(f.get(), 0, SEEK_END) != 0)
        return fail(why, "cannot be read");
    const long size = std::ftell(f.get());
    if (size < 0 || size > kMaxSoundBytes)
        return fail(why, "too large for a short sound");
    std::rewind(f.get());
    uint8_t head[12];
    if (std::fread(head, 1, 12, f.get()) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return fail(why, "not a RIFF WAVE file");
    bool pcm = false;
    long pos = 12;
    // A chunk header takes 8 bytes; a shorter tail ends the scan.
    while (pos + 8 <= size) {
        uint8_t chunk[8];
        if (std::fseek(f.get(), pos, SEEK_SET) != 0 || std::fread(chunk, 1, 8, f.get()) != 8)
            return fail(why, "cut short");
        const uint32_t len = le32(chunk + 4);
        const long body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            // Testing len first keeps the read from running into the next chunk. A format chunk
            // longer than 16 bytes is accepted, and its extra bytes are stepped over through len.
            if (len < 16 || std::fread(fmt, 1, 16, f.get()) != 16)
                return fail(why, "its format chunk is cut short");
            const uint32_t format = le16(fmt), channels = le16(fmt + 2), rate = le32(fmt + 4), bits = le16(fmt + 14);
            if (format != 1 || channels < 1 || channels > 2 || rate == 0 || (bits != 8 && bits != 16))
                return fail(why, "not 8- or 16-bit PCM in one or two channels");
            pcm = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!pcm)
                return fail(why, "its samples come before their format");
            if (len == 0 || body + long(len) > size)
                return fail(why, "its samples are cut short");
            // The first data chunk decides; whatever follows it is not examined.
            return true;
        }
        // Chunks start at even offsets, so an odd length is followed by one pad byte: a body at 44
        // with length 5 puts the next chunk at 50.
        pos = body + long(len) + long(len & 1);
    }
    return fail(why, pcm ? "it holds no samples" : "it has no format chunk");
}

QSoundEffect *createSystemSound(const std::string &path)
{
    std::string why;
    if (!isPlayableWav(path, &why)) {
        logLine("sound \"" + path + "\" not usable (" + why + "): it stays silent");
        return nullptr;
    }
    auto *s = new QSoundEffect;
    s->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    return s;
}

void playSystemSound(QSoundEffect *sound)
{
    // The outputs are asked for at each call, so a device plugged in later is noticed.
    if (!sound || QMediaDevices::audioOutputs().isEmpty())
        return;
    sound->stop();
    sound->play();
}

// Taking the pointer by reference lets the caller's own variable become null, so a second call
// finds nothing to stop or delete.
void disposeSystemSound(QSoundEffect *&sound)
{
    if (sound)
        sound->stop();
    delete sound;
    sound = nullptr;
}
