#include "builder/piece_images.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "builder/jig_options.h"
#include "builder/parallel_for.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/utils.h"

std::shared_ptr<OMyImage> miPicture;
uint8_t bEmbossStyle = 0;

namespace {

TPieceImageUploader gUploader = nullptr;
const TPieceImageStream *gStream = nullptr;

bool isFramePiece(int32_t i) {
    return rCurJigOpt.BorderStyle == 1 && i == rCurJigOpt.TotalTileNum - 1 && arJigs[i].codeA == kFrameCodeA;
}

bool rotatedImage(int32_t i) { return rCurJigOpt.Rotate != 0 && !isFramePiece(i); }

// Copies the pixels of piece i out of the picture into its image (all zero
// on entry), into every turn when rotation is on.
void cutPiece(int32_t i, const OMyImage &picture, const OMyImage &map, OMyImage &image) {
    const TJigBox m = arJigs[i].mask;
    const uint8_t code = arJigs[i].codeA;
    const bool rotated = rotatedImage(i);
    const int32_t w = m.w, h = m.h, s = std::max(w, h);
    const ptrdiff_t bpl = image.iBPL;
    uint8_t *const dst = image.pMem;
    auto put = [&](int32_t x, int32_t y, const uint8_t *rgba) { std::memcpy(dst + y * bpl + ptrdiff_t(x) * 4, rgba, 4); };
    for (int32_t r = 0; r < h; r++) {
        const uint8_t *mp = getPixelPtr(map, m.x, m.y + r);
        const uint8_t *pp = getPixelPtr(picture, m.x, m.y + r);
        for (int32_t c = 0; c < w; c++, mp += map.iBPP, pp += picture.iBPP) {
            if (mp[2] != code) continue;
            const uint8_t px[4] = {pp[0], pp[1], pp[2], 255};
            put(c, r, px);
            if (!rotated) continue;
            put(s + h - 1 - r, c, px);
            put(2 * s + w - 1 - c, h - 1 - r, px);
            put(3 * s + r, w - 1 - c, px);
        }
    }
}

// The emboss table: reach, run cap, and the weights left, up, right, down,
// then up-left, up-right, down-right, down-left.
struct TEmbossStyle {
    int32_t reach, cap;
    int32_t axis[4];
    int32_t diag[4];
};
constexpr TEmbossStyle kEmboss[4] = {
    {128, 2, {8, 8, -8, -8}, {12, 5, -12, -5}},
    {256, 3, {20, 20, -20, -20}, {40, 10, -40, -10}},
    {384, 4, {10, 10, -10, -10}, {20, 5, -20, -5}},
    {512, 5, {8, 8, -8, -8}, {12, 5, -12, -5}},
};

// Emboss with the style's table. A direction's run k (distance to the first
// transparent or outside pixel, at most the cap) adds (reach - d) * weight
// with d = 128 k on the axes and 181 k on the diagonals, while d <= reach.
// Only runs with d < reach add anything, so the axes need looking at up to
// k = reach / 128 - 1 and the diagonals up to reach / 181.
template <int32_t V>
void embossStyle(OMyImage &image) {
    constexpr TEmbossStyle st = kEmboss[V];
    constexpr int32_t axisRun = (st.reach - 1) / 128;
    constexpr int32_t diagRun = (st.reach - 1) / 181;
    constexpr int32_t edge = axisRun > diagRun ? axisRun : diagRun;  // pixels that need no bounds tests
    static_assert(axisRun < st.cap && diagRun < st.cap);
    constexpr int32_t dirs[8][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const int32_t W = image.W, H = image.H;
    const ptrdiff_t bpl = image.iBPL;
    uint8_t *const mem = image.pMem;
    ptrdiff_t step[8];
    for (int d = 0; d < 8; d++) step[d] = dirs[d][1] * bpl + dirs[d][0] * 4;
    auto opaque = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < W && y < H && mem[y * bpl + ptrdiff_t(x) * 4 + 3] != 0;
    };
    // The bevel of the opaque pixel (x, y) at p.
    auto bevel = [&](int32_t x, int32_t y, uint8_t *p) {
        int32_t sum = 0;
        if (y >= edge && y < H - edge && x >= edge && x < W - edge) {
            for (int d = 0; d < 4; d++)
                for (int32_t k = 1; k <= axisRun; k++)
                    if (p[step[d] * k + 3] == 0) {
                        sum += (st.reach - 128 * k) * st.axis[d];
                        break;
                    }
            for (int d = 0; d < 4; d++)
                for (int32_t k = 1; k <= diagRun; k++)
                    if (p[step[4 + d] * k + 3] == 0) {
                        sum += (st.reach - 181 * k) * st.diag[d];
                        break;
                    }
        } else {
            for (int d = 0; d < 8; d++) {
                const int32_t run = d < 4 ? axisRun : diagRun;
                for (int32_t k = 1; k <= run; k++)
                    if (!opaque(x + dirs[d][0] * k, y + dirs[d][1] * k)) {
                        sum += d < 4 ? (st.reach - 128 * k) * st.axis[d] : (st.reach - 181 * k) * st.diag[d - 4];
                        break;
                    }
            }
        }
        if (sum == 0) return;
        const int32_t delta = std::clamp(sum / 128, -127, 127);
        if (delta == 0) return;
        p[0] = uint8_t(clampByte(p[0] + delta));
        p[1] = uint8_t(clampByte(p[1] + delta));
        p[2] = uint8_t(clampByte(p[2] + delta));
    };
    // A run can only end at a transparent pixel (or the border) within `edge`
    // of its start in both axes; an opaque pixel with none that near keeps
    // its colour. Rows of bits (bit x in word x / 64) find the others: the
    // transparent pixels, with the columns past the last one and a spare
    // word set since outside counts as transparent; those spread `edge`
    // along the rows, left of column 0 counting as transparent too; then
    // `edge` up and down the columns, rows outside counting as all near.
    const int32_t words = W / 64 + 2;
    constexpr uint64_t kAll = ~uint64_t(0);
    std::vector<uint64_t> clear(size_t(words) * size_t(H)), across(size_t(words) * size_t(H));
    for (int32_t y = 0; y < H; y++) {
        uint64_t *const t = &clear[size_t(y) * size_t(words)];
        const uint8_t *a = mem + y * bpl + 3;
        for (int32_t x0 = 0; x0 < W; x0 += 64) {
            const int32_t n = std::min(64, W - x0);
            uint64_t bits = 0;
            for (int32_t b = 0; b < n; b++, a += 4) bits |= uint64_t(*a == 0) << b;
            t[x0 >> 6] = bits;
        }
        t[W >> 6] |= kAll << (W & 63);
        for (int32_t w = (W >> 6) + 1; w < words; w++) t[w] = kAll;
        uint64_t *const h = &across[size_t(y) * size_t(words)];
        for (int32_t w = 0; w < words; w++) {
            const uint64_t lower = w > 0 ? t[w - 1] : kAll, upper = w + 1 < words ? t[w + 1] : kAll;
            uint64_t v = t[w];
            for (int32_t j = 1; j <= edge; j++) v |= t[w] << j | lower >> (64 - j) | t[w] >> j | upper << (64 - j);
            h[w] = v;
        }
    }
    for (int32_t y = 0; y < H; y++) {
        const uint64_t *const t = &clear[size_t(y) * size_t(words)];
        uint8_t *const row = mem + y * bpl;
        for (int32_t w = 0; w < words; w++) {
            uint64_t near = 0;
            for (int32_t i = -edge; i <= edge; i++)
                near |= y + i < 0 || y + i >= H ? kAll : across[size_t(y + i) * size_t(words) + size_t(w)];
            for (uint64_t m = near & ~t[w]; m != 0; m &= m - 1) {
                const int32_t x = w * 64 + std::countr_zero(m);
                bevel(x, y, row + ptrdiff_t(x) * 4);
            }
        }
    }
}

// The most bytes of images that the other threads cut ahead of the calling
// thread's hand-over: an image handed over may let go of its pixels (the
// atlas holds them), so that the cut's memory stays about this much instead
// of every image at once, and reuses what the images before it freed.
constexpr int64_t kStreamBacklogBytes = int64_t(32) << 20;

// Cuts images 0 .. n - 1 (cut(k) cuts the k-th and names its piece; bytes(k)
// is its image's size) on all processors; the calling thread first prepares
// the stream (prepare(), run while the other threads already cut: making the
// atlas pages may take a while), then cuts too, and between its own images
// hands every finished one to the stream, so that the upload runs alongside
// the cutting. The other threads take a next image only while less than
// kStreamBacklogBytes wait to be handed over. Memory running out fails the
// cut (ok false); the rest is still cut and counted, but no longer handed
// over.
template <class F, class B, class P>
void cutStreaming(int32_t n, F &&cut, B &&bytes, P &&prepare, std::atomic<bool> &ok) {
    struct TCut {
        int32_t index;
        int64_t bytes;
    };
    std::atomic<int32_t> next{0};
    std::mutex guard;
    std::condition_variable finished, room;
    std::vector<TCut> queue, batch;
    int64_t backlog = 0;  // bytes taken by the other threads and not handed over yet
    auto cutSafe = [&](int32_t k) {
        try {
            return cut(k);
        } catch (const std::bad_alloc &) {
            ok = false;
            return int32_t(-1);
        }
    };
    auto work = [&] {
        for (;;) {
            int32_t k = 0;
            int64_t b = 0;
            {
                std::unique_lock<std::mutex> lock(guard);
                room.wait(lock, [&] { return backlog < kStreamBacklogBytes || next >= n; });
                k = next++;
                if (k >= n) return;
                b = bytes(k);
                backlog += b;
            }
            const int32_t i = cutSafe(k);
            {
                const std::lock_guard<std::mutex> lock(guard);
                queue.push_back(TCut{i, b});
            }
            finished.notify_one();
        }
    };
    std::vector<std::thread> pool;
    const int32_t workers = std::clamp(usableProcessors() - 1, 0, n - 1);
    try {
        pool.reserve(size_t(workers));
        for (int32_t t = 0; t < workers; t++) pool.emplace_back(work);
    } catch (...) {
        // No more threads to be had: those started and this one do it all.
    }
    try {
        prepare();
    } catch (...) {
        ok = false;  // the workers must still be joined
    }
    auto hand = [&](int32_t i) {
        if (i < 0 || !ok) return;
        try {
            gStream->ready(i, *arJigImages[size_t(i)]);
        } catch (...) {
            ok = false;  // the workers must still be joined
        }
    };
    for (int32_t handled = 0; handled < n;) {
        {
            std::unique_lock<std::mutex> lock(guard);
            if (queue.empty() && next >= n) finished.wait(lock, [&] { return !queue.empty(); });
            batch.swap(queue);
        }
        for (const TCut &c : batch) {
            hand(c.index);
            {
                const std::lock_guard<std::mutex> lock(guard);
                backlog -= c.bytes;
            }
            room.notify_one();
        }
        handled += int32_t(batch.size());
        batch.clear();
        if (const int32_t k = next++; k < n) {
            hand(cutSafe(k));
            handled++;
        }
    }
    // Every image is taken: threads still waiting for room are woken to see
    // it (this thread's own takes woke nobody).
    {
        const std::lock_guard<std::mutex> lock(guard);
        room.notify_all();
    }
    for (std::thread &t : pool) t.join();
}

bool fitsPicture(const TJigBox &m) {
    return m.w >= 1 && m.h >= 1 && m.x >= 0 && m.y >= 0 && int64_t(m.x) + m.w <= rCurJigOpt.ImageW &&
           int64_t(m.y) + m.h <= rCurJigOpt.ImageH;
}

}  // namespace

void setPieceImageUploader(TPieceImageUploader uploader) { gUploader = uploader; }
void setPieceImageStream(const TPieceImageStream *stream) { gStream = stream; }

void reservePieceImageStream(int64_t texels) {
    if (gStream && gStream->reserve && texels > 0) gStream->reserve(texels);
}

void pieceImageSize(int32_t i, int32_t &w, int32_t &h) {
    const TJigBox m = arJigs[i].mask;
    if (rotatedImage(i)) {
        h = std::max(m.w, m.h);
        w = 4 * h;
    } else {
        w = m.w;
        h = m.h;
    }
}

bool pieceImageOpaque(int32_t i, int32_t x, int32_t y) {
    const OMyImage *map = miPieceMap.get();
    if (i < 0 || int64_t(i) >= int64_t(arJigs.size()) || !map || !map->pMem || map->iBPP < 3) return false;
    const TJigBox m = arJigs[size_t(i)].mask;
    const int32_t w = m.w, h = m.h;
    // The unturned pixel (c, r) that cutPiece put at (x, y).
    int32_t c = x, r = y;
    if (rotatedImage(i)) {
        const int32_t s = std::max(w, h);
        if (x < 0 || y < 0 || x >= 4 * s || y >= s) return false;
        const int32_t turn = x / s, X = x - turn * s, Y = y;
        switch (turn) {
            case 1: c = Y, r = h - 1 - X; break;
            case 2: c = w - 1 - X, r = h - 1 - Y; break;
            case 3: c = w - 1 - Y, r = X; break;
            default: c = X, r = Y; break;
        }
    }
    if (c < 0 || r < 0 || c >= w || r >= h) return false;
    const int64_t mx = int64_t(m.x) + c, my = int64_t(m.y) + r;
    if (mx < 0 || my < 0 || mx >= map->W || my >= map->H) return false;
    return getPixelPtr(*map, int32_t(mx), int32_t(my))[2] == arJigs[size_t(i)].codeA;
}

bool pieceImagesRestorable() {
    const OMyImage *picture = miPicture.get(), *map = miPieceMap.get();
    return picture && map && picture->pMem && map->pMem && picture->W == rCurJigOpt.ImageW &&
           picture->H == rCurJigOpt.ImageH && map->W == picture->W && map->H == picture->H && picture->iBPP >= 3 &&
           map->iBPP >= 3 && int64_t(arJigs.size()) >= int64_t(arJigImages.size());
}

bool restorePieceImages() {
    std::vector<int32_t> lost;
    for (size_t i = 0; i < arJigImages.size(); i++) {
        const OMyImage *img = arJigImages[i].get();
        if (img && !img->pMem && img->W > 0 && img->H > 0) lost.push_back(int32_t(i));
    }
    if (lost.empty()) return true;
    if (!pieceImagesRestorable()) return false;
    for (const int32_t i : lost)
        if (!fitsPicture(arJigs[size_t(i)].mask)) return false;
    const OMyImage &picture = *miPicture, &map = *miPieceMap;
    const int32_t style = bEmbossStyle;
    std::atomic<bool> ok{true};
    try {
        parallelFor(int32_t(lost.size()), [&](int32_t k) {
            const int32_t i = lost[size_t(k)];
            OMyImage &img = *arJigImages[size_t(i)];
            int32_t w = 0, h = 0;
            pieceImageSize(i, w, h);
            const uint32_t texture = img.Texture;
            if (img.W != w || img.H != h || !img.createWithLayout(w, h, 4, w * 4)) {
                ok = false;
                return;
            }
            img.Texture = texture;
            cutPiece(i, picture, map, img);
            if (style != 0) embossPieceImage(img, style);
        });
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    return ok;
}

void embossPieceImage(OMyImage &image, int32_t style) {
    if (!image.pMem || image.iBPP != 4 || image.W < 1 || image.H < 1) return;
    switch (style) {
        case 1: embossStyle<1>(image); break;
        case 2: embossStyle<2>(image); break;
        case 3: embossStyle<3>(image); break;
        default: break;  // style 0 adds nothing anywhere
    }
}

bool buildPieceImages(bool bCreate) {
    const int32_t n = rCurJigOpt.TotalTileNum;
    if (n < 1) return true;
    const OMyImage *picture = miPicture.get(), *map = miPieceMap.get();
    auto fail = [] {
        arJigImages.clear();
        return false;
    };
    if (!picture || !map || !picture->pMem || !map->pMem) return fail();
    if (picture->W != rCurJigOpt.ImageW || picture->H != rCurJigOpt.ImageH || map->W != picture->W ||
        map->H != picture->H || picture->iBPP < 3 || map->iBPP < 3 || int64_t(arJigs.size()) < n)
        return fail();
    for (int32_t i = 0; i < n; i++)
        if (!fitsPicture(arJigs[i].mask)) return fail();
    if (bCreate || int32_t(arJigImages.size()) != n) arJigImages.assign(size_t(n), nullptr);
    // An image that a recut replaces is let go here, after the workers: its
    // destruction deletes its texture, which only this thread may do.
    const std::vector<OMyImagePtr> replaced = arJigImages;

    // The largest image first, so that the frame piece does not end the run alone.
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++) order[i] = i;
    if (rCurJigOpt.BorderStyle == 1) std::rotate(order.begin(), order.end() - 1, order.end());

    const int32_t style = bEmbossStyle;
    std::atomic<bool> ok{true};
    auto cutOne = [&](int32_t k) {
        const int32_t i = order[k];
        calcJigRotSize(i);
        int32_t w = 0, h = 0;
        pieceImageSize(i, w, h);
        std::shared_ptr<OMyImage> &img = arJigImages[i];
        if (img && img->W == w && img->H == h && img->iBPP == 4 && img->pMem) {
            for (int32_t y = 0; y < h; y++) std::memset(getPixelPtr(*img, 0, y), 0, size_t(w) * 4);
        } else {
            img = newImage(w, h);
        }
        if (img->W != w || !img->pMem) {
            ok = false;
            return;
        }
        cutPiece(i, *picture, *map, *img);
        if (style != 0) embossPieceImage(*img, style);
    };
    if (gStream) {
        std::vector<int32_t> widths(static_cast<size_t>(n)), heights(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; i++) pieceImageSize(i, widths[size_t(i)], heights[size_t(i)]);
        cutStreaming(
            n,
            [&](int32_t k) {
                cutOne(k);
                return order[k];
            },
            [&](int32_t k) { return int64_t(widths[size_t(order[k])]) * heights[size_t(order[k])] * 4; },
            [&] { gStream->prepare(n, widths.data(), heights.data()); }, ok);
        gStream->done(ok);
    } else {
        // Memory running out in a worker fails the cut like an image that
        // could not be had.
        try {
            parallelFor(n, cutOne);
        } catch (const std::bad_alloc &) {
            ok = false;
        }
    }
    if (!ok) return fail();
    if (gUploader)
        for (int32_t i = 0; i < n; i++) gUploader(i, *arJigImages[i]);
    return true;
}
