#include "builder/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/random.h"
#include "foundations/utils.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

}  // namespace

bool operator==(const POINT &a, const POINT &b) { return a.x == b.x && a.y == b.y; }

namespace {

TFigureSource polygonFigure(const std::string &name, int32_t w, int32_t h, std::vector<POINT> pts, bool lr, bool tb,
                            bool wide = false) {
    TFigureSource f;
    f.name = name;
    f.width = w;
    f.height = h;
    f.bFlipLR = lr;
    f.bFlipTB = tb;
    f.bWide = wide;
    f.cmds.push_back({'M', {pts[0]}});
    for (size_t k = 1; k < pts.size(); k++) f.cmds.push_back({'L', {pts[k]}});
    f.cmds.push_back({'Z', {}});
    return f;
}

TFigureSource boxFigure(int32_t w, int32_t h, bool lr = false, bool tb = false, bool wide = false) {
    return polygonFigure("box", w, h, {{0, 0}, {w, 0}, {w, h}, {0, h}}, lr, tb, wide);
}

void useFigures(const std::vector<TFigureSource> &figures) {
    const std::vector<uint8_t> file = encodeFigureFile(figures);
    ASSERT_TRUE(parseFigureShapes(file.data(), file.size(), arFigures));
    iFigureNum = int32_t(arFigures.size());
}

OMyImagePtr whiteMap(int32_t w, int32_t h) {
    OMyImagePtr img = newImageAlpha(w, h, true);
    fillRectRGB(*img, 0, 0, w, h, kWhite);
    return img;
}

int32_t countColour(const OMyImage &img, int32_t colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < img.H; y++)
        for (int32_t x = 0; x < img.W; x++) n += getPixelRGB(img, x, y) == colour;
    return n;
}

// The size of the largest 8-connected region of the colour.
int32_t largestRegion(const OMyImage &img, int32_t colour) {
    std::vector<uint8_t> seen(size_t(img.W) * size_t(img.H), 0);
    int32_t best = 0;
    for (int32_t y0 = 0; y0 < img.H; y0++)
        for (int32_t x0 = 0; x0 < img.W; x0++) {
            if (seen[size_t(y0) * size_t(img.W) + size_t(x0)] || getPixelRGB(img, x0, y0) != colour) continue;
            std::vector<POINT> stack{{x0, y0}};
            seen[size_t(y0) * size_t(img.W) + size_t(x0)] = 1;
            int32_t n = 0;
            while (!stack.empty()) {
                const POINT p = stack.back();
                stack.pop_back();
                n++;
                for (int32_t dy = -1; dy <= 1; dy++)
                    for (int32_t dx = -1; dx <= 1; dx++) {
                        const int32_t x = p.x + dx, y = p.y + dy;
                        if (getPixelRGB(img, x, y) != colour || seen[size_t(y) * size_t(img.W) + size_t(x)]) continue;
                        seen[size_t(y) * size_t(img.W) + size_t(x)] = 1;
                        stack.push_back({x, y});
                    }
            }
            best = std::max(best, n);
        }
    return best;
}

// Points of a figure's stream after the header, in order (16- and 32-bit).
std::vector<POINT> streamPoints(const TFigure &f) {
    std::vector<POINT> out;
    const uint8_t *s = f.recs.data();
    uint32_t n = 0, nRecords;
    std::memcpy(&nRecords, s + 52, 4);
    for (size_t pos = 0; pos + 8 <= f.recs.size() && n < nRecords; n++) {
        uint32_t type, size, count;
        std::memcpy(&type, s + pos, 4);
        std::memcpy(&size, s + pos + 4, 4);
        if (n > 0 && (type == EMR_MOVETOEX || type == EMR_LINETO)) {
            int32_t xy[2];
            std::memcpy(xy, s + pos + 8, 8);
            out.push_back({xy[0], xy[1]});
        } else if (n > 0 && ((type >= 2 && type <= 5) || (type >= 85 && type <= 88))) {
            std::memcpy(&count, s + pos + 24, 4);
            for (uint32_t k = 0; k < count; k++) {
                if (type <= 5) {
                    int32_t xy[2];
                    std::memcpy(xy, s + pos + 28 + 8 * k, 8);
                    out.push_back({xy[0], xy[1]});
                } else {
                    int16_t xy[2];
                    std::memcpy(xy, s + pos + 28 + 4 * k, 4);
                    out.push_back({xy[0], xy[1]});
                }
            }
        }
        pos += size;
    }
    return out;
}

class FigureTest : public ::testing::Test {
protected:
    void TearDown() override {
        freeFigureShapes();
        freeJigs();
        miFigureMap.reset();
        miNewPieceMap.reset();
        rCurJigOpt = TJigOpt{};
        bMapMark = 0;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The figure file.

TEST_F(FigureTest, ShippedFileReadsBackAndEveryFigureIsOneSolidShape) {
    ASSERT_TRUE(loadFigureShapesFromFile(std::string(TOLVA_SOURCE_RESOURCES) + "/pic_tolva.dat"));
    ASSERT_GE(iFigureNum, 20);
    for (int32_t i = 0; i < iFigureNum; i++) {
        SCOPED_TRACE("figure " + std::to_string(i));
        const TFigure &f = arFigures[size_t(i)];
        EXPECT_GE(f.width, 60);
        EXPECT_GE(f.height, 60);
        OMyImagePtr img = whiteMap(f.width + 20, f.height + 20);
        selectFigureShape(i);
        drawFigure(*img, rCurFigure, {10, 10}, {10 + f.width, 10 + f.height}, 0x000080);
        const int32_t drawn = countColour(*img, 0x000080);
        EXPECT_GT(drawn, f.width * f.height / 5) << "a figure is a solid shape";
        // Nothing outside the box and the pixel around it.
        for (int32_t y = 0; y < img->H; y++)
            for (int32_t x = 0; x < img->W; x++)
                if (x < 9 || y < 9 || x > 11 + f.width || y > 11 + f.height) {
                    ASSERT_EQ(getPixelRGB(*img, x, y), kWhite) << x << "," << y;
                }
        // One region (8-connected, as the outline is drawn).
        EXPECT_EQ(largestRegion(*img, 0x000080), drawn);
    }
    freeCurFigure();
}

TEST_F(FigureTest, WrittenTableReadsBackFieldByField) {
    std::vector<TFigureSource> src{boxFigure(40, 30, true, false), boxFigure(20, 50, false, true, true)};
    src[1].name = "a name longer than sixteen bytes";
    const std::vector<uint8_t> file = encodeFigureFile(src);
    std::vector<TFigure> figs;
    std::string error;
    ASSERT_TRUE(parseFigureShapes(file.data(), file.size(), figs, &error)) << error;
    ASSERT_EQ(figs.size(), 2u);
    for (size_t k = 0; k < 2; k++) {
        EXPECT_EQ(figs[k].width, src[k].width);
        EXPECT_EQ(figs[k].height, src[k].height);
        EXPECT_EQ(figs[k].bFlipLR, src[k].bFlipLR ? 1 : 0);
        EXPECT_EQ(figs[k].bFlipTB, src[k].bFlipTB ? 1 : 0);
        ASSERT_EQ(size_t(figs[k].size), figs[k].recs.size());
        EXPECT_EQ(std::memcmp(figs[k].recs.data(), file.data() + figs[k].offset, size_t(figs[k].size)), 0);
        const std::vector<POINT> pts = streamPoints(figs[k]);
        ASSERT_EQ(pts.size(), 4u);
        EXPECT_EQ(pts[2].x, src[k].width);
        EXPECT_EQ(pts[2].y, src[k].height);
    }
    // Only bit 0 of the flag bytes counts.
    std::vector<uint8_t> bits = file;
    bits[12 + 32] = 0xFE;
    bits[12 + 33] = 0xFF;
    ASSERT_TRUE(parseFigureShapes(bits.data(), bits.size(), figs));
    EXPECT_EQ(figs[0].bFlipTB, 0);
    EXPECT_EQ(figs[0].bFlipLR, 1);
}

TEST_F(FigureTest, MalformedFilesAreRefusedWhole) {
    // Figure 0 is a 16-bit polygon, figure 1 a 32-bit one; each stream is the
    // header (88 bytes), a begin-path record (8), the polygon record, a close,
    // end-path, stroke-and-fill and end-of-file records.
    const std::vector<uint8_t> good = encodeFigureFile({boxFigure(40, 30), boxFigure(20, 50, false, false, true)});
    auto i32 = [](std::vector<uint8_t> &d, size_t at) -> int32_t * { return reinterpret_cast<int32_t *>(&d[at]); };
    auto stream = [&](std::vector<uint8_t> &d, int k) { return size_t(*i32(d, 12 + 40 * size_t(k))); };
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> mutate;
    };
    const std::vector<Case> cases = {
        {"empty file", [](auto &d) { d.clear(); }},
        {"shorter than its head", [](auto &d) { d.resize(11); }},
        {"another mark", [](auto &d) { d[7] = '2'; }},
        // Bytes that are no figure file, with a count that would mean no figures.
        {"random bytes", [](auto &d) {
             uint32_t x = 88172645u;
             for (uint8_t &c : d) c = uint8_t((x ^= x << 13, x ^= x >> 17, x ^= x << 5));
             d[11] |= 0x80;
         }},
        {"count past the end", [&](auto &d) { *i32(d, 8) = 1000000; }},
        {"largest count", [&](auto &d) { *i32(d, 8) = 0x7FFFFFFF; }},
        {"records cut off", [&](auto &d) { d.resize(12 + 40 + 20); }},
        {"negative stream offset", [&](auto &d) { *i32(d, 12) = -4; }},
        {"stream offset past the end", [&](auto &d) { *i32(d, 12) = int32_t(d.size()); }},
        {"stream size past the end", [&](auto &d) { *i32(d, 16) = int32_t(d.size()); }},
        {"negative stream size", [&](auto &d) { *i32(d, 16) = -1; }},
        {"offset plus size overflow", [&](auto &d) { *i32(d, 12) = 0x7FFFFFF0; *i32(d, 16) = 0x7FFFFFF0; }},
        {"stream shorter than a header", [&](auto &d) { *i32(d, 16) = 40; }},
        {"stream ends inside a record", [&](auto &d) { *i32(d, 16) += 4; }},
        {"natural width 0", [&](auto &d) { *i32(d, 20) = 0; }},
        {"natural height too large", [&](auto &d) { *i32(d, 24) = 40000; }},
        {"no header record first", [&](auto &d) { *i32(d, stream(d, 0)) = EMR_POLYGON; }},
        {"header size below its fields", [&](auto &d) { *i32(d, stream(d, 0) + 4) = 48; }},
        {"header size past the stream", [&](auto &d) { *i32(d, stream(d, 0) + 4) = 100000; }},
        {"bounds not at the origin", [&](auto &d) { *i32(d, stream(d, 0) + 8) = 5; }},
        {"bounds of width 0", [&](auto &d) { *i32(d, stream(d, 0) + 16) = 0; }},
        {"bounds too high", [&](auto &d) { *i32(d, stream(d, 0) + 20) = 70000; }},
        {"frame out of range", [&](auto &d) { *i32(d, stream(d, 0) + 32) = 2000000000; }},
        {"record size 0", [&](auto &d) { *i32(d, stream(d, 0) + 92) = 0; }},
        {"record size not a multiple of 4", [&](auto &d) { *i32(d, stream(d, 0) + 92) = 10; }},
        {"record past its stream", [&](auto &d) { *i32(d, stream(d, 0) + 92) = 4000; }},
        {"point count past its record", [&](auto &d) { *i32(d, stream(d, 0) + 96 + 24) = 1000; }},
        {"largest point count", [&](auto &d) { *i32(d, stream(d, 1) + 96 + 24) = -1; }},
        {"point out of range", [&](auto &d) { *i32(d, stream(d, 1) + 96 + 28) = 1000000; }},
        {"poly record too short", [&](auto &d) {
             // The close record becomes a polygon of 8 bytes.
             *i32(d, stream(d, 0) + 96 + 44) = EMR_POLYGON16;
         }},
        {"nothing drawn within the record count", [&](auto &d) { *i32(d, stream(d, 1) + 52) = 2; }},
    };
    {
        std::vector<TFigure> figs;
        ASSERT_TRUE(parseFigureShapes(good.data(), good.size(), figs));
        ASSERT_EQ(figs.size(), 2u);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        c.mutate(bad);
        // An exact-size copy, so that a read past the data is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bad.size() + 1]);
        if (!bad.empty()) std::memcpy(exact.get(), bad.data(), bad.size());
        std::vector<TFigure> figs{TFigure{}};
        std::string error;
        EXPECT_FALSE(parseFigureShapes(bad.empty() ? nullptr : exact.get(), bad.size(), figs, &error));
        EXPECT_TRUE(figs.empty());
        EXPECT_FALSE(error.empty());
    }
    // A count of 0 or below is a table without figures, not an error.
    for (int32_t n : {0, -3}) {
        std::vector<uint8_t> none = good;
        *i32(none, 8) = n;
        std::vector<TFigure> figs;
        EXPECT_TRUE(parseFigureShapes(none.data(), none.size(), figs));
        EXPECT_TRUE(figs.empty());
    }
}

TEST_F(FigureTest, MissingOrBrokenFileLeavesAnEmptyTable) {
    useFigures({boxFigure(10, 10)});
    EXPECT_FALSE(loadFigureShapesFromFile(std::string(TOLVA_BINARY_DIR) + "/no-such-figures.dat"));
    EXPECT_EQ(iFigureNum, 0);
    EXPECT_TRUE(arFigures.empty());
    const std::string path = std::string(TOLVA_BINARY_DIR) + "/broken-figures.dat";
    std::vector<uint8_t> file = encodeFigureFile({boxFigure(10, 10)});
    file.resize(file.size() - 1);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    EXPECT_FALSE(loadFigureShapesFromFile(path));
    EXPECT_EQ(iFigureNum, 0);
}

// ---------------------------------------------------------------------------
// Mirroring, rotation, drawing.

TEST_F(FigureTest, MirroringFlipsPointsWithinTheBounds) {
    useFigures({polygonFigure("t", 40, 20, {{0, 0}, {30, 5}, {10, 20}}, true, true),
                polygonFigure("t", 40, 20, {{0, 0}, {30, 5}, {10, 20}}, true, true, true)});
    for (int32_t i = 0; i < 2; i++) {
        selectFigureShape(i);
        mirrorFigure(rCurFigure, true, false);
        EXPECT_EQ(streamPoints(rCurFigure), (std::vector<POINT>{{40, 0}, {10, 5}, {30, 20}}));
        mirrorFigure(rCurFigure, true, true);
        EXPECT_EQ(streamPoints(rCurFigure), (std::vector<POINT>{{0, 20}, {30, 15}, {10, 0}}));
        EXPECT_EQ(iRotFigureW, 40);
        EXPECT_EQ(iRotFigureH, 20);
        // The table's own stream is untouched.
        EXPECT_EQ(streamPoints(arFigures[size_t(i)]), (std::vector<POINT>{{0, 0}, {30, 5}, {10, 20}}));
    }
    freeCurFigure();
    EXPECT_EQ(pCurFigureRecs, nullptr);
}

TEST_F(FigureTest, RotationTurnsAboutPixelCentres) {
    useFigures({polygonFigure("t", 40, 20, {{0, 0}, {40, 0}, {40, 20}, {3, 17}}, false, false)});
    struct Case {
        double angle;
        int32_t W, H;
        std::vector<POINT> pts;
    };
    const Case cases[] = {
        // 0 degrees leaves every point where it was and keeps W x H.
        {0, 40, 20, {{0, 0}, {40, 0}, {40, 20}, {3, 17}}},
        // A quarter turn clockwise swaps the size; the top-left pixel goes to
        // the top-right pixel of the turned box. Points are pixels: the
        // corner (40, 20) beyond the last pixel lands one beyond it too.
        {90, 20, 40, {{19, 0}, {19, 40}, {-1, 40}, {2, 3}}},
        {180, 40, 20, {{39, 19}, {-1, 19}, {-1, -1}, {36, 2}}},
        {30, 45, 37, {{9, 0}, {44, 20}, {34, 37}, {3, 16}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        selectFigureShape(0);
        mirrorFigure(rCurFigure, false, false);
        rotateFigure(rCurFigure, c.angle);
        EXPECT_EQ(iRotFigureW, c.W);
        EXPECT_EQ(iRotFigureH, c.H);
        EXPECT_EQ(streamPoints(rCurFigure), c.pts);
        int32_t bounds[4];
        std::memcpy(bounds, rCurFigure.recs.data() + 8, 16);
        EXPECT_EQ(bounds[2], c.W);
        EXPECT_EQ(bounds[3], c.H);
    }
    // The corners of the last rotation, with its offsets.
    TEdgeRect r{0, 0, 40, 20};
    rotatedRectBounds(r);
    EXPECT_EQ(r.r - r.l, 45);
    EXPECT_EQ(r.b - r.t, 37);
    freeCurFigure();
}

TEST_F(FigureTest, DrawingFillsByTheNonZeroRuleInOneColour) {
    // A square, and a five-pointed star drawn as one self-crossing polygon:
    // its centre has winding 2 and is filled by the non-zero rule.
    useFigures({boxFigure(20, 20),
                polygonFigure("star", 100, 100, {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}, false, false)});
    OMyImagePtr img = whiteMap(60, 60);
    img->pMem[3] = 7;  // alpha is left alone
    selectFigureShape(0);
    drawFigure(*img, rCurFigure, {10, 10}, {30, 30}, 0x123456);
    for (int32_t y = 0; y < 60; y++)
        for (int32_t x = 0; x < 60; x++) {
            const bool inside = x >= 10 && x <= 30 && y >= 10 && y <= 30;
            ASSERT_EQ(getPixelRGB(*img, x, y), inside ? 0x123456 : kWhite) << x << "," << y;
        }
    EXPECT_EQ(img->pMem[3], 7);

    OMyImagePtr star = whiteMap(110, 110);
    selectFigureShape(1);
    drawFigure(*star, rCurFigure, {5, 5}, {105, 105}, 0x000001);
    EXPECT_EQ(getPixelRGB(*star, 55, 55), 0x000001);  // the centre pentagon
    EXPECT_EQ(getPixelRGB(*star, 55, 20), 0x000001);  // a point
    EXPECT_EQ(getPixelRGB(*star, 20, 20), kWhite);    // between two points
    freeCurFigure();
}

TEST_F(FigureTest, DrawingScalesIntoTheBoxAndStaysInIt) {
    // A 10 x 10 figure drawn into a 40 x 20 box, and into a box that hangs
    // over the image's edge.
    useFigures({boxFigure(10, 10)});
    selectFigureShape(0);
    OMyImagePtr img = whiteMap(50, 30);
    drawFigure(*img, rCurFigure, {5, 5}, {45, 25}, 0x0000FF);
    EXPECT_EQ(countColour(*img, 0x0000FF), 41 * 21);
    EXPECT_EQ(getPixelRGB(*img, 45, 25), 0x0000FF);
    EXPECT_EQ(getPixelRGB(*img, 46, 25), kWhite);
    OMyImagePtr edge = whiteMap(20, 20);
    drawFigure(*edge, rCurFigure, {10, -10}, {30, 10}, 0x0000FF);
    EXPECT_EQ(countColour(*edge, 0x0000FF), 10 * 11);
    freeCurFigure();
}

TEST_F(FigureTest, OnePointPolylineOnlyMovesAndShortCurvesAreNotDrawn) {
    // Hand-made stream: header, POLYLINE16 with one point (20, 0), LINETO
    // (20, 20), then a POLYBEZIER16 of two points and a POLYBEZIERTO16 of two
    // points, neither with an end point for its curve.
    std::vector<uint8_t> s(88, 0);
    auto put = [&](std::initializer_list<int32_t> v) {
        for (int32_t x : v)
            for (int k = 0; k < 4; k++) s.push_back(uint8_t(uint32_t(x) >> (8 * k)));
    };
    auto put16 = [&](int16_t x, int16_t y) {
        for (int16_t v : {x, y}) {
            s.push_back(uint8_t(uint16_t(v)));
            s.push_back(uint8_t(uint16_t(v) >> 8));
        }
    };
    put({int32_t(EMR_POLYLINE16), 32, 0, 0, 0, 0, 1});
    put16(20, 0);
    put({int32_t(EMR_LINETO), 16, 20, 20});
    put({int32_t(EMR_POLYBEZIER16), 36, 0, 0, 0, 0, 2});
    put16(0, 0);
    put16(40, 40);
    put({int32_t(EMR_POLYBEZIERTO16), 36, 0, 0, 0, 0, 2});
    put16(0, 40);
    put16(40, 0);
    const int32_t hdr[] = {int32_t(EMR_HEADER), 88, 0, 0, 40, 40, 0, 0, 1000, 1000, 0, 0, 0, 5};
    std::memcpy(s.data(), hdr, sizeof hdr);
    std::vector<uint8_t> file(12 + 40, 0);
    const int32_t count = 1;
    std::memcpy(file.data(), kFigureFileMark, 8);
    std::memcpy(file.data() + 8, &count, 4);
    const int32_t rec[] = {52, int32_t(s.size()), 40, 40};
    std::memcpy(file.data() + 12, rec, 16);
    file.insert(file.end(), s.begin(), s.end());
    std::string error;
    ASSERT_TRUE(parseFigureShapes(file.data(), file.size(), arFigures, &error)) << error;
    iFigureNum = 1;
    selectFigureShape(0);
    OMyImagePtr img = whiteMap(41, 41);
    drawFigure(*img, rCurFigure, {0, 0}, {40, 40}, 0x000002);
    // Only the line from (20, 0) to (20, 20).
    EXPECT_EQ(countColour(*img, 0x000002), 21);
    for (int32_t y = 0; y <= 20; y++) EXPECT_EQ(getPixelRGB(*img, 20, y), 0x000002);
    freeCurFigure();
}

// ---------------------------------------------------------------------------
// Merging.

TEST_F(FigureTest, MergeCopiesTheColourOnlyWhereThePieceMapIsFree) {
    OMyImagePtr piece = whiteMap(10, 10), fig = whiteMap(10, 10);
    fillRectRGB(*fig, 2, 2, 3, 3, 0x000080);
    setPixelRGB(*fig, 6, 6, 0x000081);  // another colour: not copied
    int32_t copied = -1;
    EXPECT_TRUE(mergeFigureIntoMap(*piece, *fig, 0x000080, myRectLTRB(0, 0, 9, 9), &copied));
    EXPECT_EQ(copied, 9);
    EXPECT_EQ(countColour(*piece, 0x000080), 9);
    EXPECT_EQ(getPixelRGB(*piece, 6, 6), kWhite);
    // A second figure overlapping the first is refused and copies nothing.
    OMyImagePtr fig2 = whiteMap(10, 10);
    fillRectRGB(*fig2, 4, 4, 3, 3, 0x000040);
    EXPECT_FALSE(mergeFigureIntoMap(*piece, *fig2, 0x000040, myRectLTRB(0, 0, 9, 9), &copied));
    EXPECT_EQ(countColour(*piece, 0x000040), 0);
    // Only the rectangle is looked at; an empty one gives true.
    EXPECT_TRUE(mergeFigureIntoMap(*piece, *fig2, 0x000040, myRectLTRB(5, 5, 9, 9), &copied));
    EXPECT_EQ(copied, 4);
    EXPECT_TRUE(mergeFigureIntoMap(*piece, *fig2, 0x000040, myRectLTRB(5, 5, 9, 4), &copied));
    EXPECT_EQ(copied, 0);
}

// ---------------------------------------------------------------------------
// The figure step.

TEST(FigureScale, FitsTheCellBoxThenEnlargesByOneFifth) {
    struct Case {
        int32_t fw, fh, W, H;
        double scale;
    };
    const Case cases[] = {
        {40, 20, 50, 50, 1.2},          // fits: A = 48, B = 24
        {100, 50, 60, 60, 0.72},        // (120, 60) is too wide: (60, 30), A = 72, B = 36
        {50, 100, 60, 60, 0.72},        // too high: (30, 60), B = 72 over the height
        {100, 99, 40, 40, 48.0 / 99},   // A = B = 48: the height gives the scale
        {10, 10, 50, 50, 1.2},
    };
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(figureScale(c.fw, c.fh, c.W, c.H), c.scale) << c.fw << "x" << c.fh;
}

namespace {

// A 3 x 3 (or wider) grid of 30-pixel cells with 4-neighbour tiles: every
// tile's edges name its left, upper, right and lower neighbours, -1 beyond
// the grid. Cell centres at the cell middles; piece codes as the layout gives
// them.
struct TGrid {
    int32_t cols, rows, cell;
    std::vector<TTile> tiles;

    TGrid(int32_t c, int32_t r, int32_t size = 30) : cols(c), rows(r), cell(size), tiles(size_t(c * r)) {
        rCurJigOpt = TJigOpt{};
        rCurJigOpt.TilePX = c;
        rCurJigOpt.TilePY = r;
        rCurJigOpt.TileNum = c * r;
        rCurJigOpt.ImageW = c * size;
        rCurJigOpt.ImageH = r * size;
        rCurJigOpt.JigsR = c * size - 1;
        rCurJigOpt.JigsB = r * size - 1;
        bMapMark = 0x80;
        allocJigs(c * r + 1);
        for (int32_t y = 0; y < r; y++)
            for (int32_t x = 0; x < c; x++) {
                const int32_t i = y * c + x;
                TTile &t = tiles[size_t(i)];
                t.index = i;
                t.centre = {x * size + size / 2.0, y * size + size / 2.0};
                t.seed = {x * size + size / 2, y * size + size / 2};
                const int32_t nb[4] = {x > 0 ? i - 1 : -1, y > 0 ? i - c : -1, x < c - 1 ? i + 1 : -1,
                                       y < r - 1 ? i + c : -1};
                for (int32_t n : nb) t.edges.add()->neighbour = int16_t(n);
                TJig &j = arJigs[size_t(i)];
                j.centre = t.seed;
                j.mask = TJigBox{x * size, y * size, size, size};
                j.codeA = maskCodeA(y, x);
            }
        miNewPieceMap = whiteMap(c * size, r * size);
        miFigureMap = whiteMap(c * size, r * size);
    }
    void flag(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
        for (auto [x, y] : cells) arJigs[size_t(y * cols + x)].figure = 1;
    }
    std::vector<int32_t> flagged() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < cols * rows; i++)
            if (arJigs[size_t(i)].figure) out.push_back(i);
        return out;
    }
};

// How many draws the call made: the next value is compared with a private
// copy of the source.
int32_t drawsMadeBy(uint32_t seed, const std::function<void()> &call) {
    seedRandom(seed);
    call();
    const int32_t next = randomInt(kRandMax);
    TRandomSource ref(seed);
    for (int32_t k = 0; k < 64; k++)
        if (scaleRandom(ref.next(), kRandMax) == next) return k;
    return -1;
}

}  // namespace

TEST_F(FigureTest, ThinningMovesACrowdedCandidateToAFreeCell) {
    TGrid g(5, 5);
    g.flag({{1, 1}, {2, 1}});
    thinFigureCandidates(g.tiles.data(), 1);
    EXPECT_EQ(g.flagged(), (std::vector<int32_t>{6, 7}));  // one candidate neighbour each: kept
    thinFigureCandidates(g.tiles.data(), 0);
    // (1, 1) has a candidate neighbour: cleared, and its flag goes to the first
    // cell of its window, row by row, with no candidate or border neighbour:
    // (3, 1) touches (2, 1), so (1, 2) gets it. (2, 1) then has none left.
    EXPECT_EQ(g.flagged(), (std::vector<int32_t>{7, 11}));
}

TEST_F(FigureTest, ThinningClearsCandidatesAtTheBorderAndNeedsThreeRowsAndColumns) {
    // In a 3 x 3 grid the middle cell has no border edge; with a border edge
    // (a tile whose edge list says so) it is cleared and no cell is free.
    TGrid g(3, 3);
    g.flag({{1, 1}});
    thinFigureCandidates(g.tiles.data(), 0);
    EXPECT_EQ(g.flagged(), (std::vector<int32_t>{4}));
    g.tiles[4].edges[0].neighbour = -1;
    thinFigureCandidates(g.tiles.data(), 0);
    EXPECT_TRUE(g.flagged().empty());

    TGrid narrow(2, 4);
    narrow.flag({{1, 1}});
    useFigures({boxFigure(10, 10)});
    EXPECT_EQ(drawsMadeBy(5, [&] {
                  thinFigureCandidates(narrow.tiles.data(), 0);
                  placeFigurePieces(narrow.tiles.data());
              }),
              0);
    EXPECT_EQ(narrow.flagged(), (std::vector<int32_t>{3}));  // not examined
}

TEST_F(FigureTest, PlacementDrawsFigureAngleAndAllowedMirrors) {
    struct Case {
        bool lr, tb;
        int32_t draws;
    };
    const Case cases[] = {{false, false, 2}, {true, false, 3}, {false, true, 3}, {true, true, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.lr) + std::to_string(c.tb));
        TGrid g(3, 3);
        g.flag({{1, 1}});
        useFigures({boxFigure(20, 20, c.lr, c.tb)});
        EXPECT_EQ(drawsMadeBy(11, [&] { placeFigurePieces(g.tiles.data()); }), c.draws);
        // A rejected candidate has consumed its draws as well.
        g.flag({{1, 1}});
        fillRectRGB(*miNewPieceMap, 0, 0, 90, 90, 0);
        EXPECT_EQ(drawsMadeBy(11, [&] { placeFigurePieces(g.tiles.data()); }), c.draws);
        EXPECT_TRUE(g.flagged().empty());
        freeFigureShapes();
    }
}

TEST_F(FigureTest, PlacedFigureIsCentredScaledAndMergedInItsColour) {
    // A 20 x 10 figure in a 30 x 30 cell: it fits, so its scale is 1.2; at the
    // drawn angle its turned box times the scale is the mask, centred on the
    // tile's centre.
    TGrid g(3, 3);
    g.flag({{1, 1}});
    useFigures({boxFigure(20, 10)});
    seedRandom(3);
    TRandomSource ref(3);
    ref.next();
    const int32_t angle = scaleRandom(ref.next(), 60) - 30;
    placeFigurePieces(g.tiles.data());
    ASSERT_EQ(g.flagged(), (std::vector<int32_t>{4}));
    selectFigureShape(0);
    rotateFigure(rCurFigure, angle);
    const int32_t dw = int32_t(std::round(1.2 * iRotFigureW)), dh = int32_t(std::round(1.2 * iRotFigureH));
    const TJigBox m = arJigs[4].mask;
    EXPECT_EQ(m.w, dw);
    EXPECT_EQ(m.h, dh);
    EXPECT_EQ(m.x, 45 - dw / 2);
    EXPECT_EQ(m.y, 45 - dh / 2);
    const int32_t colour = jigMapColour(arJigs[4]);
    EXPECT_EQ(colour & 0xFF, 0x80);
    EXPECT_EQ(getPixelRGB(*miNewPieceMap, 45, 45), colour);
    // Every piece-map pixel of the figure lies in the mask and the pixel around it.
    int32_t n = 0;
    for (int32_t y = 0; y < 90; y++)
        for (int32_t x = 0; x < 90; x++)
            if (getPixelRGB(*miNewPieceMap, x, y) == colour) {
                n++;
                EXPECT_TRUE(x >= m.x - 1 && x <= m.x + m.w + 1 && y >= m.y - 1 && y <= m.y + m.h + 1);
            }
    EXPECT_GT(n, 20 * 10);
    freeCurFigure();
}

TEST_F(FigureTest, FigureCoveringANeighboursCentreOrAnotherFigureIsRejected) {
    // A box figure that fills a cell box of 60 x 30 is drawn 72 x 36 at any
    // angle from -30 to 29 degrees: it covers the centres of the ordinary
    // cells left and right of it, though the piece map is free there.
    TGrid g(3, 3);
    g.flag({{1, 1}});
    arJigs[4].mask = TJigBox{15, 30, 60, 30};
    useFigures({boxFigure(60, 30)});
    seedRandom(1);
    placeFigurePieces(g.tiles.data());
    EXPECT_TRUE(g.flagged().empty());
    EXPECT_EQ(countColour(*miNewPieceMap, kWhite), 90 * 90) << "nothing merged";

    // A figure that overlaps one already in the piece map fails the merge.
    TGrid h(3, 3);
    h.flag({{1, 1}});
    useFigures({boxFigure(20, 20)});
    fillRectRGB(*miNewPieceMap, 40, 40, 10, 10, 0x050080);
    seedRandom(1);
    placeFigurePieces(h.tiles.data());
    EXPECT_TRUE(h.flagged().empty());
    EXPECT_EQ(countColour(*miNewPieceMap, jigMapColour(arJigs[4])), 0);
}

TEST_F(FigureTest, EmptyTableClearsEveryCandidateWithoutDrawing) {
    TGrid g(3, 3);
    g.flag({{1, 1}});
    freeFigureShapes();
    EXPECT_EQ(drawsMadeBy(2, [&] { placeFigurePieces(g.tiles.data()); }), 0);
    EXPECT_TRUE(g.flagged().empty());
}
