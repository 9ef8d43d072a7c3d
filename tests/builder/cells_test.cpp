/*
 * Checks how a jigsaw is cut into cells: the Voronoi tessellation of seed points, the line
 * geometry under it, the rectangular grid layout, and the bounding and hole filling of a painted
 * piece. The code under test works on globals: the options in rCurJigOpt, the edge list arEdges
 * with its length iEdgeNum, the pieces in arJigs and the map miNewPieceMap. A test therefore sets
 * the area or options first, then calls the builder, then reads the tiles and globals. A later
 * build overwrites arEdges, so tests that compare two builds copy it in between. Small cases
 * compare exact numbers, while the larger ones check properties that hold for any Voronoi diagram.
 */
#include "builder/cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/random.h"
#include "foundations/interaction.h"
#include "tests/support/message_recorder.h"

namespace {

// The four values are border coordinates, not a size: an area from 0 to 99 is 99 units wide. The
// other options are reset, so nothing carries over from an earlier test.
void setJigArea(int32_t L, int32_t T, int32_t R, int32_t B) {
    rCurJigOpt = TJigOpt{};
    rCurJigOpt.JigsL = L;
    rCurJigOpt.JigsT = T;
    rCurJigOpt.JigsR = R;
    rCurJigOpt.JigsB = B;
}

// A tile's index equals its position, which lets the tests use an edge's neighbour number to look
// up the other tile.
std::vector<TTile> tilesFromSeeds(const std::vector<POINT> &seeds) {
    std::vector<TTile> tiles(seeds.size());
    for (size_t i = 0; i < seeds.size(); i++) {
        tiles[i].seed = seeds[i];
        tiles[i].index = int32_t(i);
    }
    return tiles;
}

// Seeds jittered inside the cells of a cols x rows grid over the jig area, as
// the shaped builder draws them, then moved by relaxation rounds.
std::vector<TTile> jitteredTiles(int32_t cols, int32_t rows, int32_t cellSize, uint32_t seed, int relaxRounds) {
    // A fixed seed makes the same points on each run, so a failing case can be repeated.
    seedRandom(seed);
    std::vector<POINT> seeds;
    for (int32_t r = 0; r < rows; r++)
        for (int32_t c = 0; c < cols; c++)
            seeds.push_back({c * cellSize + 1 + randomInt(cellSize - 2), r * cellSize + 1 + randomInt(cellSize - 2)});
    std::vector<TTile> tiles = tilesFromSeeds(seeds);
    // A round builds the cells and moves each seed to the centre of its own cell, which evens out
    // the cell sizes. Seeds have whole coordinates, so the centre is rounded.
    for (int round = 0; round < relaxRounds; round++) {
        // On failure the seeds stay where the last good round put them, and the caller's own build
        // then fails visibly.
        if (!buildVoronoiCells(tiles.data(), int32_t(tiles.size()))) break;
        for (TTile &t : tiles) t.seed = {roundHalfAway(t.centre.x), roundHalfAway(t.centre.y)};
    }
    // After a relaxation round the edges and triangles still belong to the seeds before their last
    // move, so callers have to build again before reading them.
    return tiles;
}

// The sites are compared in sorted order, so a, b and c must be given in ascending order.
bool hasTriangle(const TTile &t, int32_t a, int32_t b, int32_t c) {
    for (int32_t i = 0; i < t.tris.count; i++) {
        std::vector<int32_t> s(t.tris[i].sites, t.tris[i].sites + 3);
        std::sort(s.begin(), s.end());
        if (s == std::vector<int32_t>{a, b, c}) return true;
    }
    return false;
}

// Compares exactly and in stored order, so the ends must be passed as the builder orders them:
// smaller y first, then smaller x. A neighbour of -1 stands for a piece of the border.
bool hasEdge(const TTile &t, double x1, double y1, double x2, double y2, int32_t neighbour) {
    for (int32_t i = 0; i < t.edges.count; i++) {
        const TTileEdge &e = t.edges[i];
        if (e.x1 == x1 && e.y1 == y1 && e.x2 == x2 && e.y2 == y2 && e.neighbour == neighbour) return true;
    }
    return false;
}

double dist(double ax, double ay, POINT p) { return std::hypot(ax - p.x, ay - p.y); }

}  // namespace

TEST(Tessellation, FourSeedsOfASquareShareTheLowerDiagonal) {
    setJigArea(0, 0, 10, 10);
    MessageRecorder rec;
    std::vector<TTile> tiles = tilesFromSeeds({{0, 0}, {10, 0}, {0, 10}, {10, 10}});
    ASSERT_TRUE(buildVoronoiCells(tiles.data(), 4));
    EXPECT_TRUE(rec.messages.empty());
    ASSERT_GE(iEdgeNum, 1);
    // The first edge found joins the first two seeds.
    EXPECT_EQ(arEdges[0].site1, 0);
    EXPECT_EQ(arEdges[0].site2, 1);
    EXPECT_TRUE(hasTriangle(tiles[0], 0, 1, 2));
    EXPECT_TRUE(hasTriangle(tiles[3], 1, 2, 3));
    // The shared diagonal runs between sites 1 and 2, so those two belong to both triangles and
    // the other two corners to one each.
    EXPECT_EQ(tiles[0].tris.count, 1);
    EXPECT_EQ(tiles[1].tris.count, 2);
    EXPECT_EQ(tiles[2].tris.count, 2);
    EXPECT_EQ(tiles[3].tris.count, 1);
    // Both triangles have the square's centre as circumcentre, so every cell is
    // the quarter of the square at its corner.
    EXPECT_TRUE(hasEdge(tiles[0], 0, 5, 5, 5, 2));
    EXPECT_TRUE(hasEdge(tiles[0], 5, 0, 5, 5, 1));
    // The first cell spans 0 to 5 and the last 5 to 10, which puts their centres at 2.5 and 7.5.
    EXPECT_DOUBLE_EQ(tiles[0].centre.x, 2.5);
    EXPECT_DOUBLE_EQ(tiles[3].centre.y, 7.5);
}

TEST(Tessellation, ThreeSeedsGetHullRaysAndCornerEdges) {
    setJigArea(0, 0, 99, 99);
    std::vector<TTile> tiles = tilesFromSeeds({{20, 20}, {80, 30}, {40, 80}});
    ASSERT_TRUE(buildVoronoiCells(tiles.data(), 3));
    // Three seeds make a single triangle, so all three cells share this circumcentre as a corner.
    const TPointD cc = tiles[0].tris[0].circumcentre;
    for (const TTile &t : tiles) {
        ASSERT_EQ(t.tris.count, 1);
        int32_t rays = 0;
        for (int32_t i = 0; i < t.edges.count; i++) {
            const TTileEdge &e = t.edges[i];
            // Border pieces have no neighbour and are not rays.
            if (e.neighbour < 0) continue;
            rays++;
            // From the circumcentre to the border, the higher end first.
            const bool ccFirst = e.x1 == cc.x && e.y1 == cc.y;
            EXPECT_TRUE(ccFirst || (e.x2 == cc.x && e.y2 == cc.y));
            // Picks the end that is not the circumcentre; it has to lie on one of the four sides.
            const double bx = ccFirst ? e.x2 : e.x1, by = ccFirst ? e.y2 : e.y1;
            EXPECT_TRUE(bx == 0 || bx == 99 || by == 0 || by == 99);
            EXPECT_LE(e.y1, e.y2);
        }
        // Each site touches two sides of the triangle, and each side sends out one ray.
        EXPECT_EQ(rays, 2);
    }
    // The rays of the upper cells meet the top and a side; their cells are
    // closed round the corners (0, 0) and (99, 0).
    const double topX = 54.166666666666664;
    EXPECT_TRUE(hasEdge(tiles[0], 0, 0, topX, 0, -1));
    EXPECT_TRUE(hasEdge(tiles[0], 0, 0, 0, 60, -1));
    EXPECT_TRUE(hasEdge(tiles[1], topX, 0, 99, 0, -1));
    EXPECT_TRUE(hasEdge(tiles[1], 99, 0, 99, 86.2, -1));
    // The centre is the mean of all edge ends, not the centre of area. This cell has four edges,
    // thus eight ends, and a corner counts once for each edge that meets there.
    EXPECT_NEAR(tiles[0].centre.x, (topX + cc.x + cc.x + 0 + 0 + topX + 0 + 0) / 8, 1e-12);
}

TEST(Tessellation, NoFirstEdgeOnAnExactGridIsReported) {
    setJigArea(0, 0, 99, 99);
    MessageRecorder rec;
    // Nine seeds exactly 30 apart, at 10, 40 and 70 in both directions.
    std::vector<POINT> seeds;
    for (int32_t r = 0; r < 3; r++)
        for (int32_t c = 0; c < 3; c++) seeds.push_back({10 + 30 * c, 10 + 30 * r});
    std::vector<TTile> tiles = tilesFromSeeds(seeds);
    EXPECT_FALSE(buildVoronoiCells(tiles.data(), 9));
    EXPECT_EQ(rec.messages, std::vector<std::string>{"Finding first edge failed!"});
    // A failed build leaves no edges behind that a caller could take for a cell.
    for (const TTile &t : tiles) EXPECT_EQ(t.edges.count, 0);

    // The recorder keeps adding messages, so it is emptied before the second failure is checked.
    rec.messages.clear();
    // A single site has no partner for a first edge and fails with the same message.
    EXPECT_FALSE(buildVoronoiCells(tiles.data(), 1));
    EXPECT_EQ(rec.messages, std::vector<std::string>{"Finding first edge failed!"});
}

TEST(Tessellation, ACellBeyondItsRoomFailsCleanly) {
    // A site ringed by more neighbours than a cell has room for.
    setJigArea(0, 0, 1999, 1999);
    MessageRecorder rec;
    std::vector<POINT> seeds{{1000, 1000}};
    // Places 28 seeds on a circle of radius 600, about 12.9 degrees apart. They all lie between
    // 400 and 1600, well inside the area, and every one of them is a neighbour of the middle site.
    for (int k = 0; k < 28; k++) {
        const double a = k * 6.2831853 / 28;
        seeds.push_back({roundHalfAway(1000 + 600 * std::cos(a)), roundHalfAway(1000 + 600 * std::sin(a))});
    }
    std::vector<TTile> tiles = tilesFromSeeds(seeds);
    EXPECT_FALSE(buildVoronoiCells(tiles.data(), int32_t(tiles.size())));
    EXPECT_EQ(rec.messages, std::vector<std::string>{"Building the cells failed!"});
    for (const TTile &t : tiles) {
        // Even in the failed build the counts may not pass the fixed room, because the arrays have
        // no space after it.
        EXPECT_LE(t.edges.count, kTileEdgeRoom);
        EXPECT_LE(t.tris.count, kTileTriRoom);
    }
}

// Jittered seeds of several grids: the cells are the Voronoi cells of the
// seeds (every edge between two cells is equidistant from both seeds and
// appears in both), each cell is a closed polygon, and together they cover
// the jig area exactly; no seed lies inside another triangle's circumcircle.
// The bucketed search gives exactly the tiles of the exhaustive one.
TEST(Tessellation, JitteredSeedsGiveTheVoronoiCells) {
    struct Case {
        int32_t cols, rows, cell, border;
        uint32_t seed;
        int relax;
    };
    const Case cases[] = {{4, 4, 50, 0, 1, 0}, {10, 7, 46, 0, 7, 2}, {21, 15, 30, 20, 99, 2},
                          {3, 9, 40, 0, 5, 1}, {60, 45, 22, 0, 12345, 2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.cols << "x" << k.rows << " seed " << k.seed);
        // The border lies at w - 1 and h - 1: four columns of 50 give an area from 0 to 199.
        const int32_t w = k.cols * k.cell, h = k.rows * k.cell;
        setJigArea(0, 0, w - 1, h - 1);
        std::vector<TTile> tiles = jitteredTiles(k.cols, k.rows, k.cell, k.seed, k.relax);
        // Copied before the build, so both searches start from identical tiles.
        std::vector<TTile> exhaustive = tiles;
        ASSERT_TRUE(buildVoronoiCells(tiles.data(), int32_t(tiles.size())));
        // The next build overwrites arEdges. Only its first iEdgeNum entries belong to this
        // result.
        const std::vector<TSiteEdge> edges(arEdges.begin(), arEdges.begin() + iEdgeNum);

        bVoronoiExhaustiveSearch = true;
        const bool ok = buildVoronoiCells(exhaustive.data(), int32_t(exhaustive.size()));
        // Cleared before the check below, because a failing ASSERT leaves the test at once and the
        // flag would stay on for later tests.
        bVoronoiExhaustiveSearch = false;
        ASSERT_TRUE(ok);
        ASSERT_EQ(iEdgeNum, int32_t(edges.size()));
        // Compares bytes in order, so the two searches must find the same edges in the same
        // sequence, not just the same set.
        EXPECT_EQ(0, std::memcmp(edges.data(), arEdges.data(), edges.size() * sizeof(TSiteEdge)));
        for (size_t i = 0; i < tiles.size(); i++) {
            ASSERT_EQ(tiles[i].edges.count, exhaustive[i].edges.count);
            for (int32_t e = 0; e < tiles[i].edges.count; e++)
                EXPECT_EQ(0, std::memcmp(&tiles[i].edges[e], &exhaustive[i].edges[e], sizeof(TTileEdge)));
            EXPECT_EQ(tiles[i].centre.x, exhaustive[i].centre.x);
            EXPECT_EQ(tiles[i].centre.y, exhaustive[i].centre.y);
        }

        double area = 0;
        for (size_t u = 0; u < tiles.size(); u++) {
            const TTile &t = tiles[u];
            for (int32_t i = 0; i < t.edges.count; i++) {
                const TTileEdge &e = t.edges[i];
                // Adds the triangle between the seed and this edge, half the size of the cross
                // product. The seed lies inside its convex cell, so these triangles fill the cell
                // without overlapping.
                area += std::fabs((e.x1 - t.seed.x) * (e.y2 - t.seed.y) - (e.x2 - t.seed.x) * (e.y1 - t.seed.y)) / 2;
                // Each end meets another edge of the cell.
                for (int end = 0; end < 2; end++) {
                    const double x = end ? e.x2 : e.x1, y = end ? e.y2 : e.y1;
                    bool met = false;
                    for (int32_t j = 0; j < t.edges.count && !met; j++) {
                        // Without this an edge would match its own end and the test could never
                        // fail.
                        if (j == i) continue;
                        const TTileEdge &f = t.edges[j];
                        met = std::hypot(f.x1 - x, f.y1 - y) < 1e-6 || std::hypot(f.x2 - x, f.y2 - y) < 1e-6;
                    }
                    EXPECT_TRUE(met) << "cell " << u << " edge " << i << " end " << end;
                }
                if (e.neighbour < 0) continue;
                const POINT other = tiles[e.neighbour].seed;
                // The middle of a shared edge must be equally far from both seeds.
                const double mx = (e.x1 + e.x2) / 2, my = (e.y1 + e.y2) / 2;
                EXPECT_NEAR(dist(mx, my, t.seed), dist(mx, my, other), 1e-6);
                bool mirrored = false;
                // The neighbour has to list the same edge with its ends in the same order, which
                // works because the order depends on the coordinates and not on the cell.
                const TTile &n = tiles[e.neighbour];
                for (int32_t j = 0; j < n.edges.count; j++)
                    mirrored |= n.edges[j].neighbour == int32_t(u) && std::fabs(n.edges[j].x1 - e.x1) < 1e-6 &&
                                std::fabs(n.edges[j].y1 - e.y1) < 1e-6 && std::fabs(n.edges[j].x2 - e.x2) < 1e-6 &&
                                std::fabs(n.edges[j].y2 - e.y2) < 1e-6;
                EXPECT_TRUE(mirrored) << "cell " << u << " edge " << i;
            }
            // Each triangle is tested against every seed, so the cost grows with the square of the
            // tile count. The 60 x 45 case has 2700 tiles and is left out, while 21 x 15 with 315
            // is still checked.
            for (int32_t i = 0; i < t.tris.count && tiles.size() <= 400; i++) {
                const TTileTri &tri = t.tris[i];
                // The circle goes through all three seeds of the triangle, so one of them gives
                // the radius. No seed may be nearer to the centre than that.
                const double r = dist(tri.circumcentre.x, tri.circumcentre.y, tri.seeds[0]);
                for (const TTile &o : tiles)
                    EXPECT_GE(dist(tri.circumcentre.x, tri.circumcentre.y, o.seed), r - 1e-6);
            }
        }
        // Overlaps make the sum too large and gaps make it too small. For the first case it must
        // be 199 * 199 = 39601, with a tolerance of 0.04.
        EXPECT_NEAR(area, double(w - 1) * (h - 1), 1e-6 * w * h);
    }
}

// Seeds scattered at random, with near neighbours, points on a line and a
// tight cluster: the bucketed search makes the same tessellation as the
// search of all sites.
TEST(Tessellation, BucketedSearchMatchesTheExhaustiveOne) {
    MessageRecorder rec;
    setJigArea(0, 0, 799, 599);
    for (uint32_t seed = 1; seed <= 6; seed++) {
        seedRandom(seed);
        std::vector<POINT> seeds;
        // The first 300 seeds are spread at random; up to 56 more follow in patterns that give
        // very uneven distances. The cluster packs 16 seeds into 6 by 9 units, so a few search
        // buckets become crowded while others stay nearly empty.
        for (int i = 0; i < 300; i++) seeds.push_back({1 + randomInt(797), 1 + randomInt(597)});
        for (int i = 0; i < 20; i++) seeds.push_back({seeds[size_t(i)].x + 1, seeds[size_t(i)].y});  // close pairs
        for (int i = 0; i < 20; i++) seeds.push_back({45 + 30 * i, 301});                              // a line
        for (int i = 0; i < 16; i++) seeds.push_back({400 + 2 * (i % 4), 101 + 3 * (i / 4)});          // a cluster
        // Keep every seed once.
        std::sort(seeds.begin() + 300, seeds.end(), [](POINT a, POINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        // The first of several equal seeds is kept, so the order, and with it the numbering of the
        // sites, stays fixed.
        std::vector<POINT> distinct;
        for (POINT p : seeds) {
            bool seen = false;
            for (POINT q : distinct) seen |= p.x == q.x && p.y == q.y;
            if (!seen) distinct.push_back(p);
        }
        seeds = distinct;
        std::vector<TTile> fast = tilesFromSeeds(seeds), all = fast;
        const bool okFast = buildVoronoiCells(fast.data(), int32_t(fast.size()));
        const std::vector<TSiteEdge> edges(arEdges.begin(), arEdges.begin() + iEdgeNum);
        bVoronoiExhaustiveSearch = true;
        const bool okAll = buildVoronoiCells(all.data(), int32_t(all.size()));
        // Both results are held in locals so that the flag is off again before any ASSERT can
        // leave the test.
        bVoronoiExhaustiveSearch = false;
        ASSERT_TRUE(okFast) << "seed " << seed;
        ASSERT_TRUE(okAll) << "seed " << seed;
        // The lengths must agree before the bytes are compared, since the comparison reads
        // edges.size() entries of the global list.
        ASSERT_EQ(int32_t(edges.size()), iEdgeNum) << "seed " << seed;
        EXPECT_EQ(0, std::memcmp(edges.data(), arEdges.data(), edges.size() * sizeof(TSiteEdge))) << "seed " << seed;
        for (size_t i = 0; i < fast.size(); i++) {
            ASSERT_EQ(fast[i].tris.count, all[i].tris.count);
            for (int32_t t = 0; t < fast[i].tris.count; t++)
                EXPECT_EQ(0, std::memcmp(fast[i].tris[t].sites, all[i].tris[t].sites, sizeof(int32_t) * 3));
        }
    }
}

TEST(Geometry, ClipBisectorKeepsTheJigArea) {
    setJigArea(10, 10, 90, 90);
    TTile tile{};
    // Lies wholly to the left of x = 10. A line that misses the area returns false and adds no
    // edge.
    EXPECT_FALSE(clipBisector(tile, 3, 0, 20, 5, 80));
    // Lies wholly below y = 90.
    EXPECT_FALSE(clipBisector(tile, 3, 20, 95, 80, 99));
    EXPECT_EQ(tile.edges.count, 0);

    // The left end is cut back from 0 to 10. Both ends have the same y, so they are stored with
    // the smaller x first, the reverse of how they were passed.
    ASSERT_TRUE(clipBisector(tile, 3, 50, 50, 0, 50));
    ASSERT_EQ(tile.edges.count, 1);
    EXPECT_EQ(tile.edges[0].x1, 10);
    EXPECT_EQ(tile.edges[0].y1, 50);
    EXPECT_EQ(tile.edges[0].x2, 50);
    EXPECT_EQ(tile.edges[0].neighbour, 3);

    // A slanted edge clipped at the top gets its end exactly on the side.
    ASSERT_TRUE(clipBisector(tile, -1, 31, 3, 77, 52));
    EXPECT_EQ(tile.edges[1].y1, 10);
    // Going from y = 3 to the border at y = 10 is 7 of the line's 49 units, so x moves by 46 * 7 /
    // 49 to about 37.57. The edge is added after the first one.
    EXPECT_NEAR(tile.edges[1].x1, 31 + 46.0 * 7 / 49, 1e-9);
    EXPECT_EQ(tile.edges[1].x2, 77);
    EXPECT_EQ(tile.edges[1].y2, 52);
}

// The third argument decides whether a meeting at the very end of a segment counts. The same
// touching pair is a hit with true and a miss with false, whereas a crossing in the middle is a
// hit even with false.
TEST(Geometry, SegmentCrossingEnds) {
    double x = 0, y = 0;
    // The segments meet exactly at the first one's end.
    EXPECT_TRUE(intersectSegments(x, y, true, 0, 0, 10, 0, 10, -5, 10, 5));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(intersectSegments(x, y, false, 0, 0, 10, 0, 10, -5, 10, 5));
    EXPECT_TRUE(intersectSegments(x, y, false, 0, 0, 10, 0, 4, -5, 4, 5));
    EXPECT_EQ(x, 4);
    EXPECT_FALSE(intersectSegments(x, y, true, 0, 0, 10, 0, 0, 1, 10, 1));  // parallel
}

TEST(Geometry, ExtendOrderAndChord) {
    setJigArea(0, 0, 100, 50);
    double x = 10, y = 20;
    // Moves the second point away from the fixed first one until it reaches the border. A vertical
    // line has no slope to work with: x stays and y goes to the bottom at 50.
    extendToJigBorder(10, 10, x, y);  // vertical, downwards
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 50);
    x = 20, y = 15;
    // From (10, 10) through (20, 15) the slope is 0.5, so at x = 100 y is 10 + 90 * 0.5 = 55, past
    // the bottom at 50.
    extendToJigBorder(10, 10, x, y);  // flat: to the right side
    EXPECT_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 55);          // may end outside; the clip cuts it
    x = 200, y = 60;
    extendToJigBorder(10, 10, x, y);  // already beyond the right side: unchanged
    EXPECT_EQ(x, 200);

    double x1 = 5, y1 = 9, x2 = 3, y2 = 2;
    // The point with the smaller y comes first, and both coordinates are swapped together.
    orderPointPair(x1, y1, x2, y2);
    EXPECT_EQ(y1, 2);
    EXPECT_EQ(x1, 3);
    x1 = 7, y1 = 4, x2 = 1, y2 = 4;
    // With equal y the smaller x decides.
    orderPointPair(x1, y1, x2, y2);
    EXPECT_EQ(x1, 1);

    x1 = 40, y1 = 20, x2 = 60, y2 = 30;  // flat line of slope 1/2 through the area
    // Treats the two points as a full line and moves both ends outwards: with slope 1/2 through
    // (40, 20), x = 0 gives y = 0 and x = 100 gives y = 50.
    clipLineToJigArea(x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(x1, 0);
    EXPECT_DOUBLE_EQ(y1, 0);
    EXPECT_DOUBLE_EQ(x2, 100);
    EXPECT_DOUBLE_EQ(y2, 50);
    x1 = 30, y1 = 5, x2 = 30, y2 = 9;
    // A vertical line is stretched from the top to the bottom of the area instead.
    clipLineToJigArea(x1, y1, x2, y2);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 50);
}

TEST(Geometry, AngleAndPointLineDistance) {
    // The middle argument is the corner. The results are in radians: a right angle here, and half
    // of one below.
    EXPECT_NEAR(angleAtVertex({10, 0}, {0, 0}, {0, 10}), 1.5707963267948966, 1e-12);
    EXPECT_NEAR(angleAtVertex({10, 0}, {0, 0}, {10, 10}), 0.7853981633974483, 1e-12);

    struct Case {
        POINT a, b, c;
        double distance;
        POINT foot;
    };
    // The distance is signed. For (5, 5) the cross product of b - a and c - a is 50, divided by
    // the length 10 it is 5, and the function gives it negated. When the foot falls exactly on a
    // or b the result is the plain positive distance to that point, so (10, 4) gives 4 and not -4.
    // The foot may lie beyond the segment, as for (13, 4).
    const Case cases[] = {
        {{0, 0}, {10, 0}, {5, 5}, -5, {5, 0}},     // keeps the sign of the cross product
        {{0, 0}, {10, 0}, {5, -5}, 5, {5, 0}},
        {{0, 0}, {10, 0}, {13, 4}, -4, {13, 0}},
        {{0, 0}, {10, 0}, {10, 4}, 4, {10, 0}},    // the right angle at B: the distance to B
        {{0, 0}, {10, 0}, {0, -4}, 4, {0, 0}},     // the right angle at A
        {{2, 0}, {2, 10}, {2, 7}, 0, {2, 7}},      // on a vertical line
        {{0, 3}, {10, 3}, {6, 3}, 0, {6, 3}},      // on a horizontal line
    };
    for (const Case &k : cases) {
        double d = 0;
        POINT f{};
        pointLineDistance(k.a, k.b, k.c, d, f);
        EXPECT_DOUBLE_EQ(d, k.distance) << k.c.x << "," << k.c.y;
        EXPECT_EQ(f.x, k.foot.x);
        EXPECT_EQ(f.y, k.foot.y);
    }
}

TEST(CellLayout, FigureCandidatesAndRectangles) {
    rCurJigOpt = TJigOpt{};
    rCurJigOpt.ImageW = 1000;
    rCurJigOpt.ImageH = 700;
    rCurJigOpt.TileS = 46;
    rCurJigOpt.TileMargin = 9;
    rCurJigOpt.TilePX = 21;
    rCurJigOpt.TilePY = 15;
    rCurJigOpt.TileNum = 315;
    allocJigs(316);
    layoutGridCells();
    // 1000 pixels over 21 columns are 47 each with 13 left over, so the first 13 columns are 48
    // wide and column 13 is the first with 47.
    EXPECT_EQ(arJigs[0].cell.w, 48);
    EXPECT_EQ(arJigs[13].cell.w, 47);
    // The last column and the last row must end exactly at the image's edge, with no pixels lost
    // to rounding.
    EXPECT_EQ(arJigs[20].cell.x + arJigs[20].cell.w, 1000);
    EXPECT_EQ(arJigs[314].cell.y + arJigs[314].cell.h, 700);
    // A mask reaches into the neighbouring cells by the margin of 9. Piece 0 is in the corner and
    // widens on one side only, while piece 22, in row 1 and column 1, widens on both, by 18.
    EXPECT_EQ(arJigs[0].mask.w, 48 + 9);
    EXPECT_EQ(arJigs[22].mask.x, arJigs[22].cell.x - 9);
    EXPECT_EQ(arJigs[22].mask.w, arJigs[22].cell.w + 18);
    EXPECT_EQ(arJigs[4 * 21 + 7].codeA, 125);
    EXPECT_EQ(arJigs[4 * 21 + 7].codeB, 2);
    // The layout does not link the pieces: every neighbour is still -1 afterwards.
    for (int16_t n : arJigs[22].neighbours) EXPECT_EQ(n, -1);

    rCurJigOpt.ShapeStyle = 3;
    rCurJigOpt.ImageW = rCurJigOpt.ImageH = 250;
    rCurJigOpt.TileS = 50;
    rCurJigOpt.TilePX = rCurJigOpt.TilePY = 5;
    rCurJigOpt.TileNum = 25;
    // The piece count has changed, so the array is allocated again before the new layout is
    // written to it.
    allocJigs(26);
    layoutGridCells();
    std::vector<int32_t> flagged;
    for (int32_t i = 0; i < 25; i++)
        if (arJigs[i].figure) flagged.push_back(i);
    // With this shape style, figure candidates sit in alternate rows and are shifted from one row
    // to the next: columns 1 and 3 in row 1, column 2 in row 3. None is on the outer ring.
    EXPECT_EQ(flagged, (std::vector<int32_t>{1 * 5 + 1, 1 * 5 + 3, 3 * 5 + 2}));
    freeJigs();
}

namespace {
// Paints '#' of the rows in colour on a white map.
void paintMap(const std::vector<const char *> &rows, int32_t colour) {
    // The width comes from the first row, so all rows must be equally long.
    const int32_t w = int32_t(std::strlen(rows[0])), h = int32_t(rows.size());
    // Replaces the global map that boundPieceInMap() works on, so each call starts with a fresh
    // picture.
    miNewPieceMap = newImage(w, h);
    fillRectRGB(*miNewPieceMap, 0, 0, w, h, 0xFFFFFF);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            if (rows[y][x] == '#') setPixelRGB(*miNewPieceMap, x, y, colour);
}
}  // namespace

TEST(PieceBounds, HolesTouchingThePieceAreFilled) {
    const int32_t colour = (125 << 16) | 0x80;
    paintMap({"..........",
              ".######...",
              ".#.####...",
              ".###..#...",
              ".######...",
              ".##.###...",
              ".........."},
             colour);
    TEdgeRect out{};
    // The rectangle says where to look and both its ends are included; out receives the extent of
    // the pixels in the piece's colour.
    boundPieceInMap(TEdgeRect{1, 1, 6, 5}, colour, out);
    EXPECT_EQ(out.l, 1);
    EXPECT_EQ(out.t, 1);
    EXPECT_EQ(out.r, 6);
    EXPECT_EQ(out.b, 5);
    EXPECT_EQ(getPixelRGB(*miNewPieceMap, 2, 2), colour);    // one pixel, enclosed on four sides
    EXPECT_EQ(getPixelRGB(*miNewPieceMap, 4, 3), colour);    // a larger hole: flooded
    EXPECT_EQ(getPixelRGB(*miNewPieceMap, 5, 3), colour);
    EXPECT_EQ(getPixelRGB(*miNewPieceMap, 3, 5), 0xFFFFFF);  // on the rectangle's outer row
    EXPECT_EQ(getPixelRGB(*miNewPieceMap, 0, 0), 0xFFFFFF);

    // A white region open to the outside is flooded too, beyond the rectangle.
    paintMap({"..........",
              ".#####....",
              ".#........",
              ".#####....",
              ".........."},
             colour);
    // The gap on the right joins the inner space to the outside, so the flood runs out through it
    // and fills even the map's corner.
    boundPieceInMap(TEdgeRect{1, 1, 5, 3}, colour, out);
    EXPECT_EQ(getPixelRGB(*miNewPieceMap, 3, 2), colour);
    EXPECT_EQ(getPixelRGB(*miNewPieceMap, 0, 0), colour);
    // The bounds still describe the piece and do not grow with the area that was flooded around
    // it.
    EXPECT_EQ(out.r, 5);

    boundPieceInMap(TEdgeRect{0, 0, 9, 4}, 0x123456, out);
    // No pixel has this colour, so the limits keep their starting values. Left being greater than
    // right is how an empty result can be told from a real one.
    EXPECT_EQ(out.l, 10000);
    EXPECT_EQ(out.t, 10000);
    EXPECT_EQ(out.r, -10000);
    EXPECT_EQ(out.b, -10000);
    // The map is global, so it is released here and doesn't stay behind for later tests.
    miNewPieceMap.reset();
}
