#include "builder/piece_images.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/image.h"

namespace {

uint32_t pixelAt(const OMyImage &img, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, getPixelPtr(img, x, y), 4);
    return v;
}

// A picture of distinct colours and a piece map of cols x rows cells with
// wavy borders (codes by row and column, the red byte set like a shaped
// build's mark), with each piece's mask the bounding box of its pixels; with
// a frame, the 20-pixel ring is the last piece.
void makePuzzle(int32_t W, int32_t H, int32_t cols, int32_t rows, bool frame, bool rotate) {
    rCurJigOpt = TJigOpt{};
    rCurJigOpt.ImageW = W;
    rCurJigOpt.ImageH = H;
    rCurJigOpt.TilePX = cols;
    rCurJigOpt.TilePY = rows;
    rCurJigOpt.TileNum = cols * rows;
    rCurJigOpt.TotalTileNum = cols * rows + (frame ? 1 : 0);
    rCurJigOpt.BorderStyle = frame ? 1 : 0;
    rCurJigOpt.Rotate = rotate ? 1 : 0;
    const int32_t f = frame ? 20 : 0;
    allocJigs(cols * rows + 1);
    miPicture = newImage(W, H);
    miPieceMap = newImage(W, H);
    for (int32_t i = 0; i < rCurJigOpt.TotalTileNum; i++) arJigs[i].mask = {10000, 10000, -10000, -10000};
    for (int32_t y = 0; y < H; y++) {
        for (int32_t x = 0; x < W; x++) {
            uint8_t *p = getPixelPtr(*miPicture, x, y);
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 5 + x / 3);
            p[2] = uint8_t(x ^ y);
            p[3] = 255;
            int32_t i;
            uint8_t code;
            if (x < f || y < f || x >= W - f || y >= H - f) {
                i = cols * rows;
                code = kFrameCodeA;
            } else {
                const double cw = double(W - 2 * f) / cols, ch = double(H - 2 * f) / rows;
                const int32_t c = std::clamp(int32_t((x - f + 4 * std::sin(y / 5.0)) / cw), 0, cols - 1);
                const int32_t r = std::clamp(int32_t((y - f + 4 * std::sin(x / 6.0)) / ch), 0, rows - 1);
                i = r * cols + c;
                code = maskCodeA(r, c);
            }
            arJigs[i].codeA = code;
            TJigBox &m = arJigs[i].mask;  // x, y, r, b while painting
            m.x = std::min(m.x, x);
            m.y = std::min(m.y, y);
            m.w = std::max(m.w, x);
            m.h = std::max(m.h, y);
            uint8_t *q = getPixelPtr(*miPieceMap, x, y);
            q[0] = uint8_t(i % 2 ? 0x80 : 0);
            q[1] = 0;
            q[2] = code;
        }
    }
    for (int32_t i = 0; i < rCurJigOpt.TotalTileNum; i++) {
        TJigBox &m = arJigs[i].mask;
        m.w = m.w - m.x + 1;
        m.h = m.h - m.y + 1;
    }
    if (frame) arJigs[cols * rows].mask = {0, 0, W, H};
}

// Pixel (x, y) of a w x h image turned clockwise by k quarter turns, read
// from the unturned image at the strip's left.
uint32_t turnedPixel(const OMyImage &img, int32_t w, int32_t h, int32_t k, int32_t x, int32_t y) {
    int32_t sx = x, sy = y;
    for (int32_t t = k - 1; t >= 0; t--) {
        // A clockwise turn moves (c, r) of a box of height hh to (hh - 1 - r, c).
        const int32_t hh = (t % 2 == 0) ? h : w;  // height of turn t's box
        const int32_t c = sy, r = hh - 1 - sx;
        sx = c;
        sy = r;
    }
    return pixelAt(img, sx, sy);
}

// A literal bevel, as described: the eight runs up to the cap.
void referenceEmboss(OMyImage &img, int32_t style) {
    static const int32_t reach[4] = {128, 256, 384, 512};
    static const int32_t axisW[4][4] = {{8, 8, -8, -8}, {20, 20, -20, -20}, {10, 10, -10, -10}, {8, 8, -8, -8}};
    static const int32_t diagW[4][4] = {{12, 5, -12, -5}, {40, 10, -40, -10}, {20, 5, -20, -5}, {12, 5, -12, -5}};
    const int32_t dirs[8][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const int32_t B = reach[style], cap = style + 2;
    for (int32_t y = 0; y < img.H; y++) {
        for (int32_t x = 0; x < img.W; x++) {
            uint8_t *p = getPixelPtr(img, x, y);
            if (p[3] == 0) continue;
            int32_t sum = 0;
            for (int d = 0; d < 8; d++) {
                int32_t k = 1;
                while (k < cap) {
                    const int32_t nx = x + dirs[d][0] * k, ny = y + dirs[d][1] * k;
                    if (nx < 0 || ny < 0 || nx >= img.W || ny >= img.H || getPixelPtr(img, nx, ny)[3] == 0) break;
                    k++;
                }
                const int32_t dist = (d < 4 ? 128 : 181) * k;
                if (dist <= B) sum += (B - dist) * (d < 4 ? axisW[style][d] : diagW[style][d - 4]);
            }
            int32_t delta = sum / 128;
            delta = delta < -127 ? -127 : delta > 127 ? 127 : delta;
            if (delta == 0) continue;
            for (int c = 0; c < 3; c++) p[c] = uint8_t(std::clamp(p[c] + delta, 0, 255));
        }
    }
}

OMyImagePtr opaqueBlock(int32_t w, int32_t h, uint8_t grey) {
    OMyImagePtr img = newImage(w, h);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            uint8_t *p = getPixelPtr(*img, x, y);
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    return img;
}

class PieceImages : public testing::Test {
protected:
    void SetUp() override { bEmbossStyle = 0; }
    void TearDown() override {
        freeJigs();
        miPicture.reset();
        miPieceMap.reset();
        bEmbossStyle = 0;
        setPieceImageUploader(nullptr);
        setPieceImageStream(nullptr);
    }
};

}  // namespace

TEST_F(PieceImages, TurnsOfARotatedPieceLandWhereTheyShould) {
    makePuzzle(100, 80, 1, 1, false, true);
    arJigs[0].mask = {10, 20, 60, 40};
    ASSERT_TRUE(buildPieceImages(true));
    const OMyImage &img = *arJigImages[0];
    EXPECT_EQ(img.W, 240);
    EXPECT_EQ(img.H, 60);
    const uint32_t src = pixelAt(*miPicture, 10, 20);
    EXPECT_EQ(pixelAt(img, 0, 0), src);
    EXPECT_EQ(pixelAt(img, 99, 0), src);
    EXPECT_EQ(pixelAt(img, 179, 39), src);
    EXPECT_EQ(pixelAt(img, 180, 59), src);
    EXPECT_EQ(pixelAt(img, 30, 45), 0u);  // below turn 0's box
    EXPECT_EQ(pixelAt(img, 60, 0), pixelAt(*miPicture, 10, 59));
}

// Over puzzles with and without frame and rotation: the unturned images put
// back at their masks give the picture, every pixel from exactly one piece;
// every turn is the exact quarter turn of the one before; the frame keeps a
// single unturned image holding only its ring.
TEST_F(PieceImages, ImagesReassembleThePictureAndTurnExactly) {
    struct Case {
        int32_t W, H, cols, rows;
        bool frame, rotate;
    };
    const Case cases[] = {{120, 90, 4, 3, false, true}, {150, 110, 3, 2, true, true},
                          {97, 131, 5, 7, true, false}, {64, 64, 1, 1, false, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.W << "x" << k.H << " frame " << k.frame << " rotate " << k.rotate);
        makePuzzle(k.W, k.H, k.cols, k.rows, k.frame, k.rotate);
        ASSERT_TRUE(buildPieceImages(true));
        ASSERT_EQ(int32_t(arJigImages.size()), rCurJigOpt.TotalTileNum);
        std::vector<int32_t> owners(size_t(k.W) * k.H, 0);
        for (int32_t i = 0; i < rCurJigOpt.TotalTileNum; i++) {
            const TJigBox m = arJigs[i].mask;
            const OMyImage &img = *arJigImages[i];
            const bool frame = k.frame && i == rCurJigOpt.TotalTileNum - 1;
            const int32_t s = std::max(m.w, m.h);
            if (k.rotate && !frame) {
                ASSERT_EQ(img.W, 4 * s);
                ASSERT_EQ(img.H, s);
                for (int32_t t = 1; t < 4; t++) {
                    const int32_t bw = t % 2 ? m.h : m.w, bh = t % 2 ? m.w : m.h;
                    for (int32_t y = 0; y < s; y++)
                        for (int32_t x = 0; x < s; x++) {
                            const uint32_t want = x < bw && y < bh ? turnedPixel(img, m.w, m.h, t, x, y) : 0u;
                            ASSERT_EQ(pixelAt(img, t * s + x, y), want) << "piece " << i << " turn " << t;
                        }
                }
            } else {
                ASSERT_EQ(img.W, m.w);
                ASSERT_EQ(img.H, m.h);
            }
            for (int32_t y = 0; y < m.h; y++)
                for (int32_t x = 0; x < m.w; x++) {
                    const uint32_t v = pixelAt(img, x, y);
                    if ((v >> 24) == 0) continue;
                    ASSERT_EQ(v, pixelAt(*miPicture, m.x + x, m.y + y));
                    owners[size_t(m.y + y) * k.W + m.x + x]++;
                }
            EXPECT_EQ(arJigs[i].texX, s * arJigs[i].rot);
            EXPECT_EQ(arJigs[i].shownW, m.w);
        }
        for (size_t p = 0; p < owners.size(); p++) ASSERT_EQ(owners[p], 1) << "pixel " << p % k.W << "," << p / k.W;
    }
}

TEST_F(PieceImages, RecutWithANewStyleEqualsAFreshCut) {
    makePuzzle(120, 90, 4, 3, true, true);
    bEmbossStyle = 1;
    ASSERT_TRUE(buildPieceImages(true));
    const OMyImage *first = arJigImages[5].get();
    bEmbossStyle = 3;
    ASSERT_TRUE(buildPieceImages(false));
    EXPECT_EQ(arJigImages[5].get(), first);  // the same images, cut again
    std::vector<std::vector<uint8_t>> recut;
    for (const auto &img : arJigImages) recut.push_back(img->Bitmap);
    ASSERT_TRUE(buildPieceImages(true));
    for (size_t i = 0; i < arJigImages.size(); i++) EXPECT_EQ(arJigImages[i]->Bitmap, recut[i]) << i;
}

// Images replaced by a recut go away on the calling thread: their textures
// are deleted through the GL layer, which only that thread may call.
TEST_F(PieceImages, ARecutReleasesReplacedImagesOnTheCallingThread) {
    static std::mutex guard;
    static std::vector<std::thread::id> deletedOn;
    deletedOn.clear();
    makePuzzle(200, 150, 8, 6, false, true);
    setPieceImageUploader([](int32_t i, OMyImage &img) { img.Texture = uint32_t(i + 1); });
    const TImageTextureDeleter before = imageTextureDeleter();
    setImageTextureDeleter([](uint32_t) {
        const std::lock_guard<std::mutex> lock(guard);
        deletedOn.push_back(std::this_thread::get_id());
    });
    ASSERT_TRUE(buildPieceImages(true));
    rCurJigOpt.Rotate = 0;  // every image changes its size
    const bool ok = buildPieceImages(false);
    setImageTextureDeleter(before);
    ASSERT_TRUE(ok);
    EXPECT_EQ(deletedOn.size(), size_t(rCurJigOpt.TotalTileNum));
    for (const std::thread::id &id : deletedOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(PieceImages, OneThreadCutsTheSameBytes) {
    makePuzzle(200, 150, 8, 6, true, true);
    bEmbossStyle = 2;
    ASSERT_TRUE(buildPieceImages(true));
    std::vector<std::vector<uint8_t>> spread;
    for (const auto &img : arJigImages) spread.push_back(img->Bitmap);

    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; c++)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const bool ok = buildPieceImages(true);
    sched_setaffinity(0, sizeof(all), &all);
    ASSERT_TRUE(ok);
    for (size_t i = 0; i < arJigImages.size(); i++) EXPECT_EQ(arJigImages[i]->Bitmap, spread[i]) << i;
}

TEST_F(PieceImages, UploaderSeesEveryImageInOrder) {
    static std::vector<int32_t> seen;
    seen.clear();
    makePuzzle(60, 60, 3, 2, false, false);
    setPieceImageUploader([](int32_t i, OMyImage &img) {
        EXPECT_EQ(&img, arJigImages[i].get());
        seen.push_back(i);
    });
    ASSERT_TRUE(buildPieceImages(true));
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

// The stream gets the sizes before any image is cut, then every image once,
// already cut and embossed, on the calling thread; the images are the bytes
// of a cut without a stream.
struct TStreamLog {
    std::vector<int32_t> widths, heights, order;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<int> done;
    bool otherThread = false;
    std::thread::id caller;
};
TStreamLog gStreamLog;

TEST_F(PieceImages, TheStreamSeesEveryImageOnceCutOnTheCallingThread) {
    makePuzzle(200, 150, 8, 6, true, true);
    bEmbossStyle = 2;
    ASSERT_TRUE(buildPieceImages(true));
    std::vector<std::vector<uint8_t>> plain;
    for (const auto &img : arJigImages) plain.push_back(img->Bitmap);

    gStreamLog = TStreamLog{};
    gStreamLog.caller = std::this_thread::get_id();
    static const TPieceImageStream stream{
        [](int32_t n, const int32_t *w, const int32_t *h) {
            EXPECT_TRUE(gStreamLog.order.empty());
            gStreamLog.widths.assign(w, w + n);
            gStreamLog.heights.assign(h, h + n);
            gStreamLog.bytes.resize(size_t(n));
        },
        [](int32_t i, OMyImage &img) {
            gStreamLog.otherThread |= std::this_thread::get_id() != gStreamLog.caller;
            EXPECT_EQ(&img, arJigImages[size_t(i)].get());
            gStreamLog.order.push_back(i);
            gStreamLog.bytes[size_t(i)] = img.Bitmap;
        },
        [](bool ok) { gStreamLog.done.push_back(ok); },
    };
    setPieceImageStream(&stream);
    ASSERT_TRUE(buildPieceImages(true));
    const int32_t n = rCurJigOpt.TotalTileNum;
    EXPECT_FALSE(gStreamLog.otherThread);
    EXPECT_EQ(gStreamLog.done, std::vector<int>{1});
    std::vector<int32_t> sorted = gStreamLog.order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(int32_t(sorted.size()), n);
    for (int32_t i = 0; i < n; i++) {
        EXPECT_EQ(sorted[size_t(i)], i);
        EXPECT_EQ(gStreamLog.widths[size_t(i)], arJigImages[size_t(i)]->W);
        EXPECT_EQ(gStreamLog.heights[size_t(i)], arJigImages[size_t(i)]->H);
        EXPECT_EQ(gStreamLog.bytes[size_t(i)], plain[size_t(i)]) << "piece " << i << " handed over unfinished";
        EXPECT_EQ(arJigImages[size_t(i)]->Bitmap, plain[size_t(i)]) << i;
    }

    // A cut that fails tells the stream so.
    gStreamLog.done.clear();
    miPieceMap = newImage(200, 149);
    EXPECT_FALSE(buildPieceImages(true));
    EXPECT_TRUE(gStreamLog.done.empty()) << "refused before any image was laid out";
}

// An image whose pixels went to the GPU lets them go: the hit test reads its
// opaque pixels from the piece map, and a restore cuts the same bytes again
// into the same image object; without the map nothing can be restored.
TEST_F(PieceImages, ImagesThatLetGoOfTheirPixelsAreAnsweredByTheMapAndCutAgain) {
    for (const bool frame : {false, true})
        for (const bool rotate : {false, true}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " rotate " << rotate);
            makePuzzle(150, 110, 4, 3, frame, rotate);
            bEmbossStyle = 2;
            ASSERT_TRUE(buildPieceImages(true));
            ASSERT_TRUE(pieceImagesRestorable());
            std::vector<std::vector<uint8_t>> before;
            std::vector<const OMyImage *> objects;
            for (int32_t i = 0; i < rCurJigOpt.TotalTileNum; i++) {
                const OMyImage &img = *arJigImages[size_t(i)];
                int64_t wrong = 0;
                for (int32_t y = -1; y <= img.H; y++)
                    for (int32_t x = -1; x <= img.W; x++) {
                        const bool inside = x >= 0 && y >= 0 && x < img.W && y < img.H;
                        wrong += pieceImageOpaque(i, x, y) != (inside && getPixelPtr(img, x, y)[3] != 0);
                    }
                EXPECT_EQ(wrong, 0) << "piece " << i;
                before.push_back(img.Bitmap);
                objects.push_back(&img);
            }
            for (const OMyImagePtr &img : arJigImages) img->dropBitmap();
            ASSERT_TRUE(restorePieceImages());
            for (int32_t i = 0; i < rCurJigOpt.TotalTileNum; i++) {
                EXPECT_EQ(arJigImages[size_t(i)].get(), objects[size_t(i)]) << "piece " << i;
                EXPECT_TRUE(arJigImages[size_t(i)]->Bitmap == before[size_t(i)]) << "piece " << i;
            }
            arJigImages[0]->dropBitmap();
            miPieceMap.reset();
            EXPECT_FALSE(pieceImagesRestorable());
            EXPECT_FALSE(restorePieceImages());
            EXPECT_FALSE(pieceImageOpaque(0, 0, 0));
        }
}

TEST_F(PieceImages, MasksOutsideThePictureAreRefused) {
    const TJigBox bad[] = {{-1, 0, 10, 10}, {0, 0, 61, 10}, {50, 55, 10, 6}, {0, 0, 0, 5}};
    for (const TJigBox &m : bad) {
        makePuzzle(60, 60, 2, 2, false, true);
        ASSERT_TRUE(buildPieceImages(true));
        arJigs[2].mask = m;
        EXPECT_FALSE(buildPieceImages(false));
        EXPECT_TRUE(arJigImages.empty());
    }
    makePuzzle(60, 60, 2, 2, false, true);
    miPieceMap = newImage(60, 59);
    EXPECT_FALSE(buildPieceImages(true));
}

TEST(Emboss, KnownEdges) {
    struct Case {
        std::vector<POINT> transparent;  // in a 9 x 9 opaque block of grey 100
        int32_t style, x, y, want;
    };
    const Case cases[] = {
        {{{3, 4}}, 1, 4, 4, 120},                 // left neighbour clear: (256 - 128) * 20 / 128 = 20
        {{{3, 4}, {3, 3}}, 1, 4, 4, 143},         // and up-left: (2560 + 75 * 40) / 128 = 43
        {{}, 1, 0, 4, 137},                       // outside counts as clear: left, up-left and
                                                  // down-left, (2560 + 3000 - 750) / 128 = 37
        {{{5, 4}}, 1, 4, 4, 80},                  // right neighbour clear: shaded
        {{{3, 4}}, 0, 4, 4, 100},                 // style 0 changes nothing
        {{{2, 4}}, 1, 4, 4, 100},                 // a run of 2 reaches d = 256: no term
        {{{2, 4}}, 2, 4, 4, 110},                 // (384 - 256) * 10 / 128 = 10
        {{{4, 2}}, 3, 4, 4, 116},                 // (512 - 256) * 8 / 128 = 16
    };
    for (const Case &k : cases) {
        OMyImagePtr img = opaqueBlock(9, 9, 100);
        for (POINT p : k.transparent) getPixelPtr(*img, p.x, p.y)[3] = 0;
        embossPieceImage(*img, k.style);
        EXPECT_EQ(getPixelPtr(*img, k.x, k.y)[0], k.want) << "style " << k.style << " at " << k.x << "," << k.y;
        EXPECT_EQ(getPixelPtr(*img, k.x, k.y)[3], 255);
    }
}

// Random shapes, turned strips included: the bevel equals the literal one.
// Speckled ones put a transparent pixel near nearly every pixel; blobs (a
// disc with a few holes, widths round multiples of 64) have wide opaque
// insides that no run leaves.
TEST(Emboss, MatchesTheLiteralRunsOnRandomShapes) {
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
    for (int32_t style = 0; style < 4; style++) {
        for (int round = 0; round < 12; round++) {
            const bool blob = round >= 6;
            const int32_t w = blob ? 60 + int32_t(next() % 140) : 5 + int32_t(next() % 40);
            const int32_t h = blob ? 20 + int32_t(next() % 60) : 3 + int32_t(next() % 30);
            const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.45;
            OMyImagePtr a = newImage(w, h);
            for (int32_t y = 0; y < h; y++)
                for (int32_t x = 0; x < w; x++) {
                    uint8_t *p = getPixelPtr(*a, x, y);
                    p[0] = uint8_t(next());
                    p[1] = uint8_t(next() % 8);  // near black: clamping at 0
                    p[2] = uint8_t(250 + next() % 6);  // near white: clamping at 255
                    const bool inDisc = std::hypot((x - cx) * std::min(w, h) / w, y - cy) < r;
                    p[3] = blob ? (inDisc && next() % 97 ? 255 : 0) : (next() % 5 ? 255 : 0);
                }
            OMyImagePtr b = newImage(w, h);
            b->Bitmap = a->Bitmap;
            b->updateMem();
            embossPieceImage(*a, style);
            referenceEmboss(*b, style);
            EXPECT_EQ(a->Bitmap, b->Bitmap) << "style " << style << " " << w << "x" << h;
        }
    }
}
