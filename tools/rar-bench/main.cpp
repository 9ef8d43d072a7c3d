// tolva-rar-bench: writes archives with one large compressed entry each (LZ data,
// LZ and multimedia blocks mixed, audio samples; made by the project's writer),
// then extracts each entry through the game's RAR reader and through libunarr,
// several times, and prints the best speed of each and their ratio (reader's
// speed over libunarr's).
//
//   tolva-rar-bench [MiB of LZ data] [MiB of audio] [runs]

#include "foundations/log.h"
#include "library/rar.h"
#include "tools/rar/rar_writer.h"
#include "tools/tool_kit.h"

#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unarr.h>
#include <vector>

namespace {

// Text lines and a noisy picture, the kind of bytes a jigsaw file holds.
std::vector<uint8_t> lzData(size_t size)
{
    static const char *words[] = {"jigsaw", "piece", "table", "corner", "edge", "the", "a", "blue", "sky",
                                  "pocket", "glass", "weight", "border", "knob", "of", "and", "picture"};
    std::mt19937 rng(1);
    std::vector<uint8_t> out;
    out.reserve(size);
    while (out.size() < size) {
        for (int line = 0; line < 40 && out.size() < size; ++line) {
            const int n = 4 + static_cast<int>(rng() % 9);
            for (int w = 0; w < n; ++w) {
                const char *s = words[rng() % 17];
                out.insert(out.end(), s, s + std::char_traits<char>::length(s));
                out.push_back(w + 1 < n ? ' ' : '\n');
            }
        }
        for (int y = 0; y < 64 && out.size() < size; ++y)
            for (int x = 0; x < 256 && out.size() < size; ++x) {
                out.push_back(static_cast<uint8_t>(x + y + rng() % 4));
                out.push_back(static_cast<uint8_t>(2 * y + (rng() % 2)));
                out.push_back(static_cast<uint8_t>(128 + x / 4));
            }
    }
    out.resize(size);
    return out;
}

// 8-bit stereo samples of a few tones with noise.
std::vector<uint8_t> audioData(size_t size)
{
    std::mt19937 rng(2);
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) {
        const double t = static_cast<double>(i / 2) / 22050.0;
        const double f = (i & 1) ? 330.0 : 440.0;
        const double v = 70 * std::sin(2 * M_PI * f * t) + 30 * std::sin(2 * M_PI * 3.3 * f * t) +
                         static_cast<double>(rng() % 9) - 4;
        out[i] = static_cast<uint8_t>(static_cast<int>(v) + 128);
    }
    return out;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

bool unarrExtract(const std::vector<uint8_t> &archive, const std::string &name, std::vector<uint8_t> &out)
{
    ar_stream *s = ar_open_memory(archive.data(), archive.size());
    ar_archive *ar = s ? ar_open_rar_archive(s) : nullptr;
    bool ok = ar && ar_parse_entry_for(ar, name.c_str());
    if (ok) {
        out.resize(ar_entry_get_size(ar));
        ok = ar_entry_uncompress(ar, out.data(), out.size());
    }
    if (ar)
        ar_close_archive(ar);
    if (s)
        ar_close(s);
    return ok;
}

} // namespace

static const char *const kToolName = "tolva-rar-bench";
static const char *const kToolUsage =
    "usage: tolva-rar-bench [MiB of LZ data] [MiB of audio] [runs]\n  Times the RAR reader against libunarr (defaults 8, 4 and 5).\n";

static int toolMain(int argc, char **argv)
{
    // Whole numbers from lo to hi, or the default when not given.
    long values[3] = {8, 4, 5};
    const long lo[3] = {1, 1, 1}, hi[3] = {4096, 4096, 1000};
    if (argc > 4) return toolkit::usageError(kToolName, kToolUsage, "too many arguments");
    for (int k = 1; k < argc; ++k) {
        char *end = nullptr;
        errno = 0;
        const long v = std::strtol(argv[k], &end, 10);
        if (errno || end == argv[k] || *end || v < lo[k - 1] || v > hi[k - 1])
            return toolkit::usageError(kToolName, kToolUsage,
                                       std::string("not a whole number from ") + std::to_string(lo[k - 1]) +
                                           " to " + std::to_string(hi[k - 1]) + ": " + argv[k]);
        values[k - 1] = v;
    }
    const size_t lzMiB = size_t(values[0]);
    const size_t audioMiB = size_t(values[1]);
    const int runs = int(values[2]);
    setLogSink([](const std::string &) {});

    // LZ blocks only; the same data with the block kinds left to the writer (it
    // takes multimedia blocks for parts of the picture); audio samples.
    RarWriterOptions lzOnly;
    lzOnly.audio = RarAudioMode::Never;
    const std::vector<uint8_t> lz = lzData(lzMiB << 20);
    const std::vector<RarWriterEntry> entries = {
        {"lz.bin", lz}, {"mixed.bin", lz}, {"audio.raw", audioData(audioMiB << 20)}};
    const RarWriterOptions options[] = {lzOnly, RarWriterOptions{}, RarWriterOptions{}};

    int status = 0;
    for (int i = 0; i < 3; ++i) {
        const RarWriterEntry &e = entries[i];
        auto t0 = std::chrono::steady_clock::now();
        const std::vector<uint8_t> archive = writeRar20Archive({e}, options[i]);
        auto t1 = std::chrono::steady_clock::now();
        std::printf("%-10s %zu bytes packed to %zu (written in %.2f s)\n", e.name.c_str(), e.data.size(),
                    archive.size(), seconds(t0, t1));
        double ours = 1e30, theirs = 1e30;
        for (int r = 0; r < runs; ++r) {
            auto a = std::chrono::steady_clock::now();
            auto got = extractRarFileInMemory(archive.data(), archive.size(), e.name);
            auto b = std::chrono::steady_clock::now();
            std::vector<uint8_t> other;
            const bool ok = unarrExtract(archive, e.name, other);
            auto c = std::chrono::steady_clock::now();
            if (!got || *got != e.data || !ok || other != e.data) {
                std::printf("%s: wrong output (reader %s, libunarr %s)\n", e.name.c_str(),
                            got && *got == e.data ? "right" : "wrong", ok && other == e.data ? "right" : "wrong");
                status = 1;
            }
            ours = std::min(ours, seconds(a, b));
            theirs = std::min(theirs, seconds(b, c));
        }
        const double mb = static_cast<double>(e.data.size()) / 1e6;
        std::printf("%-10s reader %7.1f MB/s   libunarr %7.1f MB/s   ratio %.2f\n", e.name.c_str(), mb / ours,
                    mb / theirs, theirs / ours);
    }
    return status;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
