#include "builder/edge_trim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "builder/jig_options.h"
#include "builder/figures.h"
#include "builder/pieces.h"
#include "foundations/image.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// A 100 x 100 picture, the jig area all of it, n pieces of which the listed
// ones are figures; the figure block of piece f is painted into the map.
class EdgeTrimTest : public ::testing::Test {
protected:
    void setUp(int32_t n, std::initializer_list<int32_t> figures) {
        rCurJigOpt = TJigOpt{};
        rCurJigOpt.TilePX = n;
        rCurJigOpt.TilePY = 1;
        rCurJigOpt.TileNum = n;
        rCurJigOpt.ImageW = rCurJigOpt.ImageH = 100;
        rCurJigOpt.JigsR = rCurJigOpt.JigsB = 99;
        bMapMark = 0x80;
        allocJigs(n + 1);
        for (int32_t i = 0; i < n; i++) arJigs[size_t(i)].codeA = uint8_t(10 + i);
        for (int32_t f : figures) arJigs[size_t(f)].figure = 1;
        tiles.assign(size_t(n), TTile{});
        miNewPieceMap = newImageAlpha(100, 100, true);
        fillRectRGB(*miNewPieceMap, 0, 0, 100, 100, kWhite);
    }
    void TearDown() override {
        freeJigs();
        miNewPieceMap.reset();
        rCurJigOpt = TJigOpt{};
        bMapMark = 0;
    }
    // Paints piece f's block and gives it that block as mask and its middle as centre.
    void paintFigure(int32_t f, int32_t x, int32_t y, int32_t w, int32_t h) {
        fillRectRGB(*miNewPieceMap, x, y, w, h, jigMapColour(arJigs[size_t(f)]));
        arJigs[size_t(f)].mask = TJigBox{x, y, w, h};
        arJigs[size_t(f)].centre = POINT{x + w / 2, y + h / 2};
    }
    // Adds an edge between tiles a and b (b = -1: the border), twins linked,
    // its line the chord of its ends; returns its slot in tile a.
    int32_t addEdge(int32_t a, int32_t b, double x1, double y1, double x2, double y2, int16_t fig1 = -1,
                    int16_t fig2 = -1, uint8_t trimmed = 0) {
        TTileEdge e{};
        e.x1 = x1;
        e.y1 = y1;
        e.x2 = x2;
        e.y2 = y2;
        e.lx1 = x1;
        e.ly1 = y1;
        e.lx2 = x2;
        e.ly2 = y2;
        clipLineToJigArea(e.lx1, e.ly1, e.lx2, e.ly2);
        e.valid = 1;
        e.bTrimmed = trimmed;
        e.iFigAt1 = fig1;
        e.iFigAt2 = fig2;
        e.length = std::hypot(x2 - x1, y2 - y1);
        e.neighbour = int16_t(b);
        e.twin = -1;
        TTileEdge *ea = tiles[size_t(a)].edges.add();
        *ea = e;
        if (b >= 0 && !arJigs[size_t(b)].figure) {
            TTileEdge *eb = tiles[size_t(b)].edges.add();
            *eb = e;
            eb->neighbour = int16_t(a);
            eb->twin = int16_t(tiles[size_t(a)].edges.count - 1);
            ea->twin = int16_t(tiles[size_t(b)].edges.count - 1);
        }
        return tiles[size_t(a)].edges.count - 1;
    }
    const TTileEdge &twin(int32_t a, int32_t slot) {
        const TTileEdge &e = tiles[size_t(a)].edges[slot];
        return tiles[size_t(e.neighbour)].edges[e.twin];
    }
    bool nextToPiece(POINT p, int32_t n) {
        for (int32_t dy = -1; dy <= 1; dy++)
            for (int32_t dx = -1; dx <= 1; dx++)
                if ((dx || dy) && getPixelRGB(*miNewPieceMap, p.x + dx, p.y + dy) == jigMapColour(arJigs[size_t(n)]))
                    return true;
        return false;
    }
    std::vector<TTile> tiles;
};

void expectSameEdge(const TTileEdge &a, const TTileEdge &b) {
    EXPECT_EQ(a.x1, b.x1);
    EXPECT_EQ(a.y1, b.y1);
    EXPECT_EQ(a.x2, b.x2);
    EXPECT_EQ(a.y2, b.y2);
    EXPECT_EQ(a.lx1, b.lx1);
    EXPECT_EQ(a.ly2, b.ly2);
    EXPECT_EQ(a.iFigAt1, b.iFigAt1);
    EXPECT_EQ(a.iFigAt2, b.iFigAt2);
    EXPECT_EQ(a.bTrimmed, b.bTrimmed);
}

}  // namespace

TEST(EdgeTrimSide, SignOfTheCrossProduct) {
    EXPECT_EQ(pointSide({5, 5}, {0, 0}, {10, 0}), 1);  // below a line to the right (y down)
    EXPECT_EQ(pointSide({5, -5}, {0, 0}, {10, 0}), -1);
    EXPECT_EQ(pointSide({20, 0}, {0, 0}, {10, 0}), 0);
}

TEST_F(EdgeTrimTest, WalkToPieceStopsNextToItsColourInsideTheBox) {
    setUp(2, {1});
    paintFigure(1, 60, 40, 21, 21);
    const TEdgeRect Z{59, 39, 81, 61};
    POINT out;
    // Along y = 50 the first point with a figure neighbour is (59, 50).
    ASSERT_TRUE(walkLineToPiece(1, {0, 50}, {99, 50}, Z, out));
    EXPECT_EQ(out.x, 59);
    EXPECT_EQ(out.y, 50);
    // A diagonal walk ends next to the figure as well.
    ASSERT_TRUE(walkLineToPiece(1, {0, 0}, {99, 99}, Z, out));
    EXPECT_TRUE(nextToPiece(out, 1));
    EXPECT_EQ(out.x, out.y);
    // Points outside the box are not tested: a box that ends before the figure gives no hit.
    EXPECT_FALSE(walkLineToPiece(1, {0, 50}, {99, 50}, TEdgeRect{0, 0, 58, 99}, out));
    EXPECT_FALSE(walkLineToPiece(1, {0, 30}, {99, 30}, Z, out));
    // With p1 = p2 the pixel itself is tested, not its neighbours.
    EXPECT_FALSE(walkLineToPiece(1, {59, 50}, {59, 50}, Z, out));
    EXPECT_TRUE(walkLineToPiece(1, {60, 50}, {60, 50}, Z, out));
    EXPECT_FALSE(walkLineToPiece(1, {60, 50}, {60, 50}, TEdgeRect{0, 0, 10, 10}, out));
}

TEST_F(EdgeTrimTest, WalkToPieceLooksOnlyAtNeighboursInsideTheJigArea) {
    setUp(2, {1});
    paintFigure(1, 0, 40, 11, 20);
    rCurJigOpt.JigsL = 11;
    POINT out;
    // (11, 50) has the figure pixel (10, 50) to its left, outside the jig area.
    EXPECT_FALSE(walkLineToPiece(1, {11, 50}, {11, 55}, TEdgeRect{0, 0, 99, 99}, out));
    rCurJigOpt.JigsL = 10;
    EXPECT_TRUE(walkLineToPiece(1, {11, 50}, {11, 55}, TEdgeRect{0, 0, 99, 99}, out));
}

TEST_F(EdgeTrimTest, WalkToWhite) {
    setUp(2, {1});
    paintFigure(1, 10, 10, 20, 20);  // painted 10..29
    struct Case {
        POINT p1, p2;
        int32_t result;
        POINT out;
    };
    const Case cases[] = {
        {{5, 5}, {20, 20}, 0, {5, 5}},        // p1 itself is white
        {{20, 20}, {20, 20}, -1, {20, 20}},
        {{20, 20}, {35, 20}, 1, {30, 20}},    // horizontal: the first white point
        {{20, 20}, {30, 20}, -1, {20, 20}},   // horizontal: p2 is never looked at
        {{20, 20}, {20, 29}, -1, {20, 20}},   // vertical, all painted
        {{20, 20}, {30, 25}, 1, {30, 25}},    // slanted: stops on p2
        {{20, 20}, {25, 30}, 1, {25, 30}},
        {{20, 20}, {28, 29}, -1, {20, 20}},   // slanted, all painted
        {{20, 15}, {40, 25}, 1, {30, 20}},
    };
    for (const Case &c : cases) {
        POINT out{-1, -1};
        EXPECT_EQ(walkToWhite(c.p1, c.p2, out), c.result) << c.p2.x << "," << c.p2.y;
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
    }
}

TEST_F(EdgeTrimTest, EdgeRunningIntoAFigureEndsOnItsOutline) {
    // Tile 0 (centre (20, 70)) borders the figure 1 along x = 50 and tile 2
    // (centre (20, 30)) along y = 50, whose line runs straight into the
    // figure: the end away from the figure stays, the other moves to the
    // first point next to the figure, (59, 50), and names it.
    setUp(3, {1});
    paintFigure(1, 60, 40, 21, 21);
    arJigs[0].centre = {20, 70};
    arJigs[2].centre = {20, 30};
    addEdge(0, 1, 50, 50, 50, 90);
    const int32_t e2 = addEdge(0, 2, 0, 50, 50, 50);
    trimEdgesAtFigures(tiles.data());
    const TTileEdge &e = tiles[0].edges[e2];
    EXPECT_EQ(e.x1, 0);
    EXPECT_EQ(e.y1, 50);
    EXPECT_EQ(e.x2, 59);
    EXPECT_EQ(e.y2, 50);
    EXPECT_EQ(e.iFigAt1, -1);
    EXPECT_EQ(e.iFigAt2, 1);
    EXPECT_EQ(e.bTrimmed, 1);
    EXPECT_EQ(e.lx1, 0);  // the direct case keeps the line
    EXPECT_EQ(e.lx2, 99);
    expectSameEdge(e, twin(0, e2));
}

TEST_F(EdgeTrimTest, EdgeMissingAFigureIsTurnedTowardIt) {
    // The edge to tile 2 runs along y = 30, above the figure: no straight hit,
    // so it is turned toward the figure's centre while both pieces' centres
    // keep their sides, and its line becomes the turned one.
    setUp(3, {1});
    paintFigure(1, 60, 40, 21, 21);
    arJigs[0].centre = {20, 50};
    arJigs[2].centre = {20, 10};
    addEdge(0, 1, 50, 30, 50, 70);
    const int32_t e2 = addEdge(0, 2, 0, 30, 50, 30);
    trimEdgesAtFigures(tiles.data());
    const TTileEdge &e = tiles[0].edges[e2];
    const POINT E{int32_t(e.x2), int32_t(e.y2)};
    EXPECT_EQ(e.x1, 0);
    EXPECT_EQ(e.y1, 30);
    EXPECT_TRUE(nextToPiece(E, 1)) << E.x << "," << E.y;
    EXPECT_GT(E.y, 30);
    EXPECT_EQ(e.iFigAt2, 1);
    EXPECT_EQ(e.bTrimmed, 1);
    // The line now runs through both ends, across the jig area.
    const double cross = (e.lx2 - e.lx1) * (E.y - e.ly1) - (e.ly2 - e.ly1) * (E.x - e.lx1);
    EXPECT_LT(std::fabs(cross) / std::hypot(e.lx2 - e.lx1, e.ly2 - e.ly1), 1.0);
    EXPECT_EQ(pointSide(arJigs[0].centre, {0, 30}, E), 1);
    EXPECT_EQ(pointSide(arJigs[2].centre, {0, 30}, E), -1);
    expectSameEdge(e, twin(0, e2));
}

TEST_F(EdgeTrimTest, EdgesInsideFiguresAreShortenedOrDropped) {
    setUp(3, {});
    fillRectRGB(*miNewPieceMap, 40, 0, 30, 100, 0x0A0080);  // painted 40..69
    const int32_t inside = addEdge(0, 1, 45, 20, 65, 20);  // wholly painted
    const int32_t across = addEdge(0, 2, 20, 50, 60, 50);  // second end painted
    shortenEdgesInFigures(tiles.data());
    EXPECT_EQ(tiles[0].edges[inside].valid, 0);
    EXPECT_EQ(twin(0, inside).valid, 0);
    const TTileEdge &e = tiles[0].edges[across];
    EXPECT_EQ(e.valid, 1);
    EXPECT_EQ(e.x1, 20);
    EXPECT_EQ(e.x2, 39);  // pulled back to the first white pixel
    EXPECT_EQ(twin(0, across).x2, 39);
}

TEST_F(EdgeTrimTest, CrossingTrimmedEdgesAreCutAndJoinedToTheirFigure) {
    // Tile 0 (seed (10, 50)) has two trimmed edges ending at figure 3 that
    // cross: the one to tile 1 runs down, the one to tile 2 up. Both keep the
    // part on the seed's side of the crossing X, and tiles 1 and 2 get a new
    // shared edge from the figure to X. Tile 2's first slot is free (an
    // invalid edge below its count): the new edge goes there.
    setUp(4, {3});
    paintFigure(3, 60, 40, 21, 21);
    tiles[0].seed = {10, 50};
    tiles[2].edges.add()->valid = 0;
    const int32_t a = addEdge(0, 1, 20, 20, 58, 52, -1, 3, 1);
    const int32_t b = addEdge(0, 2, 58, 40, 20, 80, 3, -1, 1);
    untangleEdges(tiles.data());
    const TTileEdge &ea = tiles[0].edges[a], &eb = tiles[0].edges[b];
    const POINT X{int32_t(ea.x2), int32_t(ea.y2)};
    EXPECT_EQ(ea.x1, 20);
    EXPECT_EQ(ea.y1, 20);
    EXPECT_EQ(eb.x1, X.x);
    EXPECT_EQ(eb.y1, X.y);
    EXPECT_EQ(eb.x2, 20);
    EXPECT_EQ(eb.y2, 80);
    EXPECT_EQ(X.x, 52);  // the crossing (51.67, 46.67) of the two segments
    EXPECT_EQ(X.y, 47);
    EXPECT_EQ(ea.iFigAt2, -1);
    EXPECT_EQ(eb.iFigAt1, -1);
    expectSameEdge(ea, twin(0, a));
    expectSameEdge(eb, twin(0, b));

    ASSERT_EQ(tiles[1].edges.count, 2);
    ASSERT_EQ(tiles[2].edges.count, 2);
    const TTileEdge &n1 = tiles[1].edges[1], &n2 = tiles[2].edges[0];
    EXPECT_EQ(n1.neighbour, 2);
    EXPECT_EQ(n1.twin, 0);
    EXPECT_EQ(n2.neighbour, 1);
    EXPECT_EQ(n2.twin, 1);
    EXPECT_EQ(n1.valid, 1);
    EXPECT_EQ(n1.bTrimmed, 1);
    expectSameEdge(n1, n2);
    // It runs from X to a point next to the figure, that end naming it.
    const bool hFirst = n1.iFigAt1 == 3;
    const POINT H{int32_t(hFirst ? n1.x1 : n1.x2), int32_t(hFirst ? n1.y1 : n1.y2)};
    const POINT Xn{int32_t(hFirst ? n1.x2 : n1.x1), int32_t(hFirst ? n1.y2 : n1.y1)};
    EXPECT_EQ(hFirst ? n1.iFigAt2 : n1.iFigAt1, -1);
    EXPECT_EQ(Xn.x, X.x);
    EXPECT_EQ(Xn.y, X.y);
    EXPECT_TRUE(nextToPiece(H, 3));
}

TEST_F(EdgeTrimTest, CrossingEdgesToOneNeighbourAreCutWithoutANewEdgeAndTheTileGoesOn) {
    // Tile 0's edges a and b both lead to tile 1 and cross left of figure 3;
    // c (to tile 2) and d (to tile 4) cross right of it. The first pair is
    // cut at its crossing and gets no edge of tile 1 with itself; the work on
    // tile 0 goes on, so the second pair gets its new edge.
    setUp(5, {3});
    paintFigure(3, 60, 40, 21, 21);
    tiles[0].seed = {10, 50};
    const int32_t a = addEdge(0, 1, 20, 20, 58, 52, -1, 3, 1);
    const int32_t b = addEdge(0, 1, 58, 40, 20, 80, 3, -1, 1);
    addEdge(0, 2, 98, 20, 83, 52, -1, 3, 1);
    addEdge(0, 4, 83, 40, 98, 80, 3, -1, 1);
    EXPECT_EQ(untangleTileEdges(tiles.data(), 0, a, b, {52, 47}, {10, 50}), 0);
    EXPECT_EQ(tiles[1].edges.count, 2);
    const TTileEdge &ea = tiles[0].edges[a], &eb = tiles[0].edges[b];
    EXPECT_EQ(ea.x2, 52);
    EXPECT_EQ(ea.y2, 47);
    EXPECT_EQ(eb.x1, 52);
    EXPECT_EQ(eb.y1, 47);
    expectSameEdge(ea, twin(0, a));

    untangleEdges(tiles.data());
    EXPECT_EQ(tiles[1].edges.count, 2);
    ASSERT_EQ(tiles[2].edges.count, 2);
    ASSERT_EQ(tiles[4].edges.count, 2);
    EXPECT_EQ(tiles[2].edges[1].neighbour, 4);
    EXPECT_EQ(tiles[4].edges[1].neighbour, 2);
    expectSameEdge(tiles[2].edges[1], tiles[4].edges[1]);
}

TEST_F(EdgeTrimTest, UntanglingNeedsACommonFigureAndAFreeSlot) {
    setUp(5, {3, 4});
    paintFigure(3, 60, 40, 21, 21);
    const int32_t a = addEdge(0, 1, 20, 20, 58, 52, -1, 3, 1);
    const int32_t b = addEdge(0, 2, 58, 40, 20, 80, 4, -1, 1);
    const TTileEdge before = tiles[0].edges[a];
    EXPECT_EQ(untangleTileEdges(tiles.data(), 0, a, b, {50, 46}, {10, 50}), 100);
    expectSameEdge(tiles[0].edges[a], before);

    tiles[0].edges[b].iFigAt1 = 3;
    for (int32_t k = tiles[2].edges.count; k < kTileEdgeRoom; k++) tiles[2].edges.add()->valid = 1;
    EXPECT_EQ(untangleTileEdges(tiles.data(), 0, a, b, {50, 46}, {10, 50}), 100);
    EXPECT_EQ(tiles[1].edges.count, 1);
    EXPECT_EQ(tiles[2].edges.count, kTileEdgeRoom);
}

TEST_F(EdgeTrimTest, TinyStrayEdgesInFreeSpaceAreDropped) {
    setUp(3, {});
    const int32_t lone = addEdge(0, 1, 10, 10, 11, 11);
    addEdge(1, 2, 12, 12, 30, 30);  // keeps the twin in tile 1 by its end
    const int32_t nearEnd = addEdge(0, 2, 50, 50, 51, 50);
    addEdge(0, 2, 52, 52, 70, 70);  // an end within a squared distance of 8
    const int32_t painted = addEdge(1, 2, 80, 80, 80, 81);
    setPixelRGB(*miNewPieceMap, 81, 82, 0x000080);
    dropStrayEdges(tiles.data());
    EXPECT_EQ(tiles[0].edges[lone].valid, 0);
    EXPECT_EQ(twin(0, lone).valid, 1);  // the twin keeps its flag
    EXPECT_EQ(tiles[0].edges[nearEnd].valid, 1);
    EXPECT_EQ(tiles[1].edges[painted].valid, 1);
}

TEST_F(EdgeTrimTest, BoundsAndLengthsFromTheValidEdges) {
    setUp(2, {1});
    arJigs[1].mask = TJigBox{1, 2, 3, 4};
    addEdge(0, -1, 10, 20, 40, 30);
    addEdge(0, -1, 5, 25, 12, 60);
    const int32_t dropped = addEdge(0, -1, 0, 0, 99, 99);
    tiles[0].edges[dropped].valid = 0;
    tiles[0].edges[0].length = 0;
    updateTileBounds(tiles.data());
    const TJigBox m = arJigs[0].mask;
    EXPECT_EQ(m.x, 5);
    EXPECT_EQ(m.y, 20);
    EXPECT_EQ(m.w, 36);
    EXPECT_EQ(m.h, 41);
    EXPECT_DOUBLE_EQ(tiles[0].edges[0].length, std::sqrt(30.0 * 30 + 10 * 10));
    EXPECT_EQ(arJigs[1].mask.w, 3);  // figure pieces keep theirs
}

TEST_F(EdgeTrimTest, WalkToPieceEndsEarlyWithTheSameResultAsAFullWalk) {
    // The walk stops once the line has passed the box; a walk over every
    // point of the line must find the same hits.
    setUp(2, {1});
    paintFigure(1, 40, 30, 15, 25);
    setPixelRGB(*miNewPieceMap, 70, 70, jigMapColour(arJigs[1]));
    auto fullWalk = [&](POINT p1, POINT p2, TEdgeRect box, POINT &out) {
        const int32_t c = jigMapColour(arJigs[1]);
        auto hit = [&](int32_t x, int32_t y) {
            if (x < box.l || x > box.r || y < box.t || y > box.b) return false;
            for (int32_t dy = -1; dy <= 1; dy++)
                for (int32_t dx = -1; dx <= 1; dx++)
                    if ((dx || dy) && x + dx >= 0 && x + dx <= 99 && y + dy >= 0 && y + dy <= 99 &&
                        getPixelRGB(*miNewPieceMap, x + dx, y + dy) == c)
                        return true;
            return false;
        };
        const int32_t dx = p2.x - p1.x, dy = p2.y - p1.y, n = std::max(std::abs(dx), std::abs(dy));
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        int32_t err = -n, x = p1.x, y = p1.y;
        for (int32_t k = 0; k <= n; k++) {
            err += 2 * (xMajor ? std::abs(dy) : std::abs(dx));
            if (hit(x, y)) {
                out = {x, y};
                return true;
            }
            while (err >= 0) {
                (xMajor ? y : x) += xMajor ? (dy > 0) - (dy < 0) : (dx > 0) - (dx < 0);
                err -= 2 * n;
            }
            (xMajor ? x : y) += xMajor ? (dx > 0) - (dx < 0) : (dy > 0) - (dy < 0);
        }
        return false;
    };
    uint32_t r = 12345;
    auto next = [&](int32_t n) {
        r = r * 1103515245u + 12345u;
        return int32_t((r >> 8) % uint32_t(n));
    };
    for (int32_t k = 0; k < 3000; k++) {
        const POINT p1{next(100), next(100)}, p2{next(100), next(100)};
        if (p1.x == p2.x && p1.y == p2.y) continue;
        const int32_t l = next(90), t = next(90);
        const TEdgeRect box{l, t, l + next(40), t + next(40)};
        POINT a{}, b{};
        const bool fast = walkLineToPiece(1, p1, p2, box, a), full = fullWalk(p1, p2, box, b);
        ASSERT_EQ(fast, full) << p1.x << "," << p1.y << " -> " << p2.x << "," << p2.y;
        if (fast) {
            ASSERT_EQ(a.x, b.x);
            ASSERT_EQ(a.y, b.y);
        }
    }
}
