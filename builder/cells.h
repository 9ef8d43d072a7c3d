// The geometry under every puzzle: the layout of the grid of cells over the
// jig area, the Voronoi tessellation of the cells' seed points (grown from a
// Delaunay triangulation edge by edge), the small segment and line operations
// of the shaped builder and the figure code, and the bounds of a painted piece
// in the new piece map.
//
// All coordinates are picture pixels with y downwards; the jig area is
// JigsL..JigsR x JigsT..JigsB of rCurJigOpt, inclusive.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundations/types.h"

// A list with a fixed room: the items stay in place (callers sort them and
// read the slots past the count), and adding to a full list fails instead of
// writing past its end.
template <class T, int32_t N>
struct TBoundedList {
    std::array<T, N> item{};
    int32_t count = 0;

    static constexpr int32_t capacity() { return N; }
    // The new last item (value-initialised), or null when the list is full.
    T *add() {
        if (count >= N) return nullptr;
        item[count] = T{};
        return &item[count++];
    }
    void clear() { count = 0; }
    T &operator[](int32_t i) { return item[i]; }
    const T &operator[](int32_t i) const { return item[i]; }
};

struct TPointD {
    double x, y;
};

constexpr int32_t kTileEdgeRoom = 20;
constexpr int32_t kTileTriRoom = 20;
// Room of the tessellation's edge list, per tile.
constexpr int32_t kSiteEdgesPerTile = 3;

// One edge of a Voronoi cell.
struct TTileEdge {
    // End points; the tessellation stores exact values with the end of smaller
    // y (then smaller x) first, the shaped builder later rounds them.
    double x1, y1, x2, y2;
    // The line the edge lies on (x1', y1', x2', y2'): the exact end points,
    // extended to the chord of the jig area in figure puzzles.
    double lx1, ly1, lx2, ly2;
    int16_t neighbour;   // tile on the other side; -1 on the jig border
    double length;
    int16_t twin;        // index of the same edge in the neighbour's tile; -1 none
    uint8_t knobSide;
    uint8_t valid;
    uint8_t bTrimmed;
    int16_t iFigAt1, iFigAt2;
};

// A Delaunay triangle as seen from one of its three tiles. The sites are
// ascending when made; the tessellation then moves the tile's own site last.
struct TTileTri {
    int32_t sites[3];
    POINT seeds[3];
    TPointD circumcentre;
    int32_t links[2];    // triangles of the same tile sharing site 0 / site 1; -1 none
};

// One Voronoi cell, indexed like the cells of the layout grid (row-major).
struct TTile {
    POINT seed;                                 // set by the shaped builder
    TPointD centre;                             // mean of the edge ends
    TBoundedList<TTileEdge, kTileEdgeRoom> edges;
    TBoundedList<TTileTri, kTileTriRoom> tris;
    int32_t index;                              // the tile's own index
};

// An edge of the triangulation, from its lower-index site to its higher one.
struct TSiteEdge {
    int32_t x1, y1, x2, y2;  // seeds of the two sites, lower index first
    int32_t site1, site2;    // site indexes, site1 < site2
    int32_t side;            // -1, 0, 1: the side on which the next triangle is searched
};

// The edges of the triangulation of the last tessellation. buildVoronoiCells
// makes room for kSiteEdgesPerTile edges per tile.
extern std::vector<TSiteEdge> arEdges;
extern int32_t iEdgeNum;

// Reference switch for tests: when set, the third site of every triangle is
// searched among all sites in index order instead of through the bucket grid
// (both give the same site).
extern bool bVoronoiExhaustiveSearch;

// Orientation sign of k for the line from p to q: -1, 0 or 1.
int32_t orientSign(POINT p, POINT q, POINT k);

// Rounds half away from zero to a whole number.
int32_t roundHalfAway(double v);

// Cell and mask rectangles, codes, empty neighbour slots and figure-candidate
// flags of the TileNum cell records; nothing when TilePY < 1.
void layoutGridCells();

// The edges and centres of n tiles from their seeds. False after the message
// "Finding first edge failed!" when no first hull edge exists, and false with
// a message of its own when a degenerate seed set overflows a cell's room or
// leaves a cell without edges.
bool buildVoronoiCells(TTile *tiles, int32_t n);

// Appends a triangulation edge (lower site first); with bCheck refuses (false)
// a site pair already listed. False also when the list is full.
bool addVoronoiEdge(POINT p1, POINT p2, int32_t site1, int32_t site2, int32_t side, bool bCheck);

// Adds the triangle of sites a, b, c to the three tiles unless it repeats or
// overlaps a triangle already there; true when added.
bool addDelaunayTriangle(TTile *tiles, int32_t a, int32_t b, int32_t c);

// Adds one edge, clipped to the jig area, to the tile; false when the segment
// lies wholly outside on one side (or the tile has no room left).
bool clipBisector(TTile &tile, int32_t neighbour, double x1, double y1, double x2, double y2);

// Moves (x2, y2) along the ray from (x1, y1) to the jig border.
void extendToJigBorder(double x1, double y1, double &x2, double &y2);

// Swaps the ends so that y1 < y2, or y1 = y2 and x1 <= x2.
void orderPointPair(double &x1, double &y1, double &x2, double &y2);

// The angle at b between the directions to a and to c, in radians.
double angleAtVertex(POINT a, POINT b, POINT c);

// Whether the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) cross, and the
// crossing point. bStrict accepts crossings at the ends; otherwise the ends
// are excluded with a small margin.
bool intersectSegments(double &x, double &y, bool bStrict, double x1, double y1, double x2, double y2, double x3,
                       double y3, double x4, double y4);

// Replaces the segment by the chord of its line across the jig area.
void clipLineToJigArea(double &x1, double &y1, double &x2, double &y2);

// Signed distance of c from the line ab and the foot point.
void pointLineDistance(POINT a, POINT b, POINT c, double &distance, POINT &foot);

// Bounding box of the colour inside rect of miNewPieceMap; fills the white
// holes that touch the piece. out stays (10000, 10000, -10000, -10000) when
// no pixel of the colour is met.
void boundPieceInMap(TEdgeRect rect, int32_t colour, TEdgeRect &out);
