/*
 * Turns figure files into jigsaw pieces of special shape. Loading checks the whole file and keeps
 * each figure as a metafile record stream in arFigures. For a candidate piece the figure step
 * copies one stream into rCurFigure, mirrors and then rotates the copy in place, draws it into
 * miFigureMap and merges it into the piece map if it disturbs nothing there. The transform and the
 * rotated size are shared globals, so rotateFigure must run before the points or sizes it sets are
 * used. The encoder at the end writes the format that the loader reads.
 */
#include "builder/figures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "builder/jig_options.h"
#include "foundations/file_names.h"
#include "foundations/log.h"
#include "foundations/random.h"
#include "foundations/utils.h"

// Filled by a successful load and left untouched by drawing: transforms work on the copy in
// rCurFigure.
std::vector<TFigure> arFigures;
// Kept equal to arFigures.size() by loading and freeing. placeFigurePieces draws its random index
// from this count, so the two must not drift apart.
int32_t iFigureNum = 0;
TFigure rCurFigure;
// Points into rCurFigure.recs and owns nothing. It is valid until that vector is replaced or
// resized, which is why selectFigureShape and freeCurFigure set both together.
uint8_t *pCurFigureRecs = nullptr;
// Size in figure units of the last mirrored or rotated figure. placeFigurePieces multiplies it by
// the scale to get the box on the picture.
int32_t iRotFigureW = 0, iRotFigureH = 0;
// Scratch map where placeFigurePieces draws one figure at a time before merging it into the piece
// map.
OMyImagePtr miFigureMap;

namespace {

constexpr double kPi = 3.1415927;
// Background of both maps: a pixel below this value counts as taken when a figure is merged.
constexpr int32_t kWhite = 0xFFFFFF;
// A figure file larger than this is not a figure file.
constexpr int64_t kMaxFigureFileSize = 64 << 20;

// Copying the bytes allows reads at unaligned addresses. The value is taken in the machine's byte
// order, so it agrees with the low-byte-first order of putU32 on a little-endian machine.
uint32_t rdU32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t rdI32(const uint8_t *p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
int16_t rdI16(const uint8_t *p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void wrI32(uint8_t *p, int32_t v) { std::memcpy(p, &v, 4); }
void wrI16(uint8_t *p, int16_t v) { std::memcpy(p, &v, 2); }

// The header's bounds (offsets 8..20) and frame (24..36) rectangles.
TEdgeRect headerRect(const uint8_t *hdr, int32_t at) {
    return TEdgeRect{rdI32(hdr + at), rdI32(hdr + at + 4), rdI32(hdr + at + 8), rdI32(hdr + at + 12)};
}

// The points of one record: where they start, how many, and whether they are
// 16-bit pairs. Records without points give a count of 0. The count is cut to
// what the record holds.
struct TRecPoints {
    // Points into the caller's record and owns nothing, so changes made through it land in the
    // stream itself.
    uint8_t *p = nullptr;
    int32_t count = 0;
    bool b16 = false;
};

// Relies on the metafile numbering, where Bezier, polygon, polyline and Bezier-to follow each
// other without gaps. The 16-bit types form a second such run.
bool isPolyRecord(uint32_t type) { return type >= EMR_POLYBEZIER && type <= EMR_POLYBEZIERTO; }
bool isPoly16Record(uint32_t type) { return type >= EMR_POLYBEZIER16 && type <= EMR_POLYBEZIERTO16; }

// A move or line holds its one point at byte 8. A poly record has type, size and a 16-byte bounds
// rectangle, then the count at byte 24 and the points from byte 28. For a size of 44 there is room
// for 16 / 4 = 4 short points or 16 / 8 = 2 long ones, and a larger stored count is cut to that.
TRecPoints recordPoints(uint32_t type, uint8_t *rec, int32_t size) {
    TRecPoints rp;
    if (type == EMR_MOVETOEX || type == EMR_LINETO) {
        if (size >= 16) rp = {rec + 8, 1, false};
    } else if (isPolyRecord(type) || isPoly16Record(type)) {
        if (size >= 28) {
            const bool b16 = isPoly16Record(type);
            const uint32_t room = uint32_t(size - 28) / (b16 ? 4 : 8);
            rp = {rec + 28, int32_t(std::min(rdU32(rec + 24), room)), b16};
        }
    }
    return rp;
}

// Calls fn(type, record, size, index) for the records of a stream, the header
// first (index 0), stopping after the header's nRecords records or at the
// end of the stream, and at a record that does not fit in what is left.
template <class F>
void walkRecords(uint8_t *s, int32_t size, F fn) {
    if (!s || size < kFigureHeaderMinSize) return;
    const uint32_t nRecords = rdU32(s + 52);
    // Held in 64 bits so that pos + 8 cannot overflow near the largest stream size.
    int64_t pos = 0;
    for (uint32_t n = 0; n < nRecords && pos + 8 <= size; n++) {
        const uint32_t rs = rdU32(s + pos + 4);
        // The minimum of 8 covers the type and size fields and also guarantees progress: a size of
        // 0 would leave pos where it is.
        if (rs < 8 || rs > uint64_t(size - pos)) break;
        fn(rdU32(s + pos), s + pos, int32_t(rs), n);
        pos += rs;
    }
}

// Calls fn32(POINT&) or fn16(int16 x, int16 y) on every point after the
// header and writes the points back.
template <class F32, class F16>
void forEachFigurePoint(TFigure &fig, F32 fn32, F16 fn16) {
    walkRecords(fig.recs.data(), int32_t(fig.recs.size()), [&](uint32_t type, uint8_t *rec, int32_t rs, uint32_t n) {
        // The header also holds coordinates, but these are its bounds and frame. rotateFigure
        // rewrites them itself.
        if (n == 0) return;
        const TRecPoints rp = recordPoints(type, rec, rs);
        for (int32_t k = 0; k < rp.count; k++) {
            if (rp.b16) {
                uint8_t *q = rp.p + 4 * k;
                int16_t x = rdI16(q), y = rdI16(q + 2);
                fn16(x, y);
                wrI16(q, x);
                wrI16(q + 2, y);
            } else {
                uint8_t *q = rp.p + 8 * k;
                POINT pt{rdI32(q), rdI32(q + 4)};
                fn32(pt);
                wrI32(q, pt.x);
                wrI32(q + 4, pt.y);
            }
        }
    });
}

// The transform of the current figure, set by mirrorFigure and rotateFigure.
struct TFigureTransform {
    // These sizes are those before rotation; the rotated ones go to iRotFigureW and iRotFigureH.
    int32_t W = 0, H = 0;     // source size
    int32_t cx = 0, cy = 0;   // centre, W / 2 and H / 2
    double s = 0, c = 1;      // sine and cosine of the angle
    // Shift that brings the rotated figure back to start near (0, 0). It stays 0 while
    // rotateFigure measures the rotated corners and is set afterwards.
    int32_t offX = 0, offY = 0;
};
TFigureTransform rFigTransform;

// A double as an int32, cut to the int32 range (and 0 for NaN), truncated.
int32_t truncToInt32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t roundToInt32(double v) { return truncToInt32(std::round(v)); }

// ---------------------------------------------------------------------------
// The figure rasteriser: a path of subpaths (moves, lines, cubic curves,
// closes) stroked one pixel wide and filled by the non-zero winding rule, in
// one colour without antialiasing, cut to a clip rectangle. A pixel (x, y) is
// inside the fill when its centre (x + 0.5, y + 0.5) is; a stroke sets the
// pixels of the line between the rounded points of each segment.
class TFigurePath {
public:
    // Starts a new subpath even when the last one has a single point. Such lone points stay in the
    // list, and stroke and fill pass over them.
    void moveTo(TPointD p) {
        subs_.push_back({{p}, false});
        cur_ = p;
        hasCurrent_ = true;
    }
    void lineTo(TPointD p) {
        // Without a current point there is nothing to draw from, so the end point just becomes the
        // start of a subpath. curveTo does the same and drops its control points.
        if (!openSub()) {
            moveTo(p);
            return;
        }
        subs_.back().pts.push_back(p);
        cur_ = p;
    }
    void curveTo(TPointD c1, TPointD c2, TPointD p) {
        if (!openSub()) {
            moveTo(p);
            return;
        }
        // Copied before cur_ changes, as each chord point is computed from the curve's start.
        const TPointD p0 = cur_;
        const double len = std::hypot(c1.x - p0.x, c1.y - p0.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                           std::hypot(p.x - c2.x, p.y - c2.y);
        // Chords of about two pixels.
        const int32_t steps = std::clamp(int32_t(std::ceil(len / 2.0)), 1, 256);
        // Taken after openSub, which may append to subs_ and move its elements.
        std::vector<TPointD> &pts = subs_.back().pts;
        // Starts at 1 because the start point is already in the list, and stops before steps
        // because the end point is added exactly below, free of rounding error.
        for (int32_t k = 1; k < steps; k++) {
            const double t = double(k) / steps, u = 1.0 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            pts.push_back({a * p0.x + b * c1.x + c * c2.x + d * p.x, a * p0.y + b * c1.y + c * c2.y + d * p.y});
        }
        pts.push_back(p);
        cur_ = p;
    }
    void close() {
        if (subs_.empty() || subs_.back().closed) return;
        subs_.back().closed = true;
        // The current point returns to the start of the subpath, which is where openSub begins the
        // next one if a line or curve follows without a move.
        cur_ = subs_.back().pts.front();
    }

    // Joins successive points, and adds the segment from the last point back to the first only if
    // the subpath was closed. fill differs: it treats an open subpath as closed.
    void stroke(OMyImage &img, const TEdgeRect &clip, int32_t colour) const {
        for (const TSub &s : subs_) {
            const size_t n = s.pts.size();
            if (n < 2) continue;
            for (size_t k = 0; k + 1 < n; k++) strokeLine(img, clip, s.pts[k], s.pts[k + 1], colour);
            if (s.closed) strokeLine(img, clip, s.pts[n - 1], s.pts[0], colour);
        }
    }

    // Scanline fill over all subpaths together, so nested outlines interact: an inner outline
    // running the opposite way to the outer one leaves a hole, while one running the same way is
    // filled over.
    void fill(OMyImage &img, const TEdgeRect &clip, int32_t colour) const {
        struct TEdge {
            double x0, y0, x1, y1;
            int32_t dir;
        };
        std::vector<TEdge> edges;
        double ymin = 1e300, ymax = -1e300;
        for (const TSub &s : subs_) {
            const size_t n = s.pts.size();
            if (n < 3) continue;
            for (size_t k = 0; k < n; k++) {
                const TPointD a = s.pts[k], b = s.pts[(k + 1) % n];
                // A horizontal edge crosses no row centre, and keeping it would divide by zero
                // when the crossing is computed.
                if (a.y == b.y) continue;
                // Edges are stored top first, with dir remembering the way they ran: 1 for down
                // the image, -1 for up. The winding sum depends on this sign.
                if (a.y < b.y)
                    edges.push_back({a.x, a.y, b.x, b.y, 1});
                else
                    edges.push_back({b.x, b.y, a.x, a.y, -1});
                ymin = std::min(ymin, std::min(a.y, b.y));
                ymax = std::max(ymax, std::max(a.y, b.y));
            }
        }
        if (edges.empty()) return;
        // The rounding outwards may add a row without crossings at either end, which simply draws
        // nothing.
        const int32_t rowFirst = std::max(clip.t, truncToInt32(std::floor(ymin)));
        const int32_t rowLast = std::min(clip.b, truncToInt32(std::ceil(ymax)));
        // Rows go down, so the edges a row crosses are kept in an active list:
        // those that begin above it join in order of their top, those that
        // end above it leave.
        std::sort(edges.begin(), edges.end(), [](const TEdge &a, const TEdge &b) { return a.y0 < b.y0; });
        size_t next = 0;
        std::vector<const TEdge *> active;
        std::vector<std::pair<double, int32_t>> xs;
        // Low byte first, the order in which the colour's bytes are written to a pixel. Just three
        // bytes are copied, so a fourth byte in a wider pixel keeps its value.
        const uint8_t rgb[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
        for (int32_t py = rowFirst; py <= rowLast; py++) {
            const double ys = py + 0.5;
            // An edge covers rows from its top up to but not including its bottom. A vertex shared
            // by two edges that run on in the same direction is therefore counted once, not twice.
            std::erase_if(active, [ys](const TEdge *e) { return !(ys < e->y1); });
            // An edge that begins and ends between two row centres is passed over here without
            // ever becoming active.
            for (; next < edges.size() && edges[next].y0 <= ys; next++)
                if (ys < edges[next].y1) active.push_back(&edges[next]);
            xs.clear();
            for (const TEdge *e : active)
                xs.push_back({e->x0 + (ys - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
            std::sort(xs.begin(), xs.end());
            int32_t winding = 0;
            // Each subpath is a closed loop, so the directions on a row add up to 0 and nothing is
            // open after the last crossing. Crossings at the same x give an empty span, which the
            // a > b test drops.
            for (size_t k = 0; k + 1 < xs.size(); k++) {
                winding += xs[k].second;
                if (winding == 0) continue;
                // Pixels whose centre lies in [xs[k], xs[k + 1]); the clip lies
                // inside the image.
                const int32_t a = std::max(clip.l, truncToInt32(std::ceil(xs[k].first - 0.5)));
                const int32_t b = std::min(clip.r, truncToInt32(std::ceil(xs[k + 1].first - 0.5)) - 1);
                if (a > b) continue;
                uint8_t *p = getPixelPtr(img, a, py);
                for (int32_t px = a; px <= b; px++, p += img.iBPP) std::memcpy(p, rgb, 3);
            }
        }
    }

private:
    struct TSub {
        // Holds at least one point from the moment the subpath is made, so close may take front()
        // without a test.
        std::vector<TPointD> pts;
        bool closed;
    };

    // A line or curve continues the open subpath; after a close it starts a
    // new one at the closed subpath's first point. False without a current
    // point.
    bool openSub() {
        if (!hasCurrent_) return false;
        // Once a current point exists subs_ is not empty, since moveTo sets both. The new subpath
        // gets the closed one's first point as its start.
        if (subs_.back().closed) subs_.push_back({{cur_}, false});
        return true;
    }

    // Bresenham's line in all directions, with dy kept negative so that one error term serves both
    // axes. From (0, 0) to (4, 2) it sets (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2). Both ends are
    // drawn, and equal ends give one pixel.
    static void strokeLine(OMyImage &img, const TEdgeRect &clip, TPointD a, TPointD b, int32_t colour) {
        int32_t x = roundToInt32(a.x), y = roundToInt32(a.y);
        const int32_t x2 = roundToInt32(b.x), y2 = roundToInt32(b.y);
        // The difference of two int32 values can need 33 bits, hence the 64-bit arithmetic here
        // and in err.
        const int64_t dx = std::abs(int64_t(x2) - x), dy = -std::abs(int64_t(y2) - y);
        const int32_t sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
        int64_t err = dx + dy;
        for (;;) {
            // Clipping is done pixel by pixel and the walk goes on outside the rectangle, so the
            // visible part has the same pixels as the unclipped line.
            if (clip.l <= x && x <= clip.r && clip.t <= y && y <= clip.b) setPixelRGB(img, x, y, colour);
            if (x == x2 && y == y2) break;
            const int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    std::vector<TSub> subs_;
    TPointD cur_{0, 0};
    bool hasCurrent_ = false;
};

// Whether a record of a figure stream draws something: a line, or a poly
// record with at least two points.
bool isDrawingRecord(uint32_t type, uint8_t *rec, int32_t rs) {
    if (type == EMR_LINETO) return rs >= 16;
    if (isPolyRecord(type) || isPoly16Record(type)) return recordPoints(type, rec, rs).count >= 2;
    return false;
}

// Checks one figure stream; "" when it is sound, else what is wrong.
std::string checkFigureStream(const uint8_t *data, int32_t size) {
    if (size < kFigureHeaderMinSize) return "stream shorter than its header";
    if (rdU32(data) != EMR_HEADER) return "stream does not start with a header record";
    const uint32_t hs = rdU32(data + 4);
    if (hs < uint32_t(kFigureHeaderMinSize) || hs > uint32_t(size)) return "header record size out of range";
    const TEdgeRect bounds = headerRect(data, 8), frame = headerRect(data, 24);
    // Drawing scales the points without subtracting the left and top of the bounds, so the figure
    // has to start at the origin.
    if (bounds.l != 0 || bounds.t != 0) return "bounds do not start at (0, 0)";
    if (bounds.r < 1 || bounds.r > kMaxFigureSide || bounds.b < 1 || bounds.b > kMaxFigureSide)
        return "bounds size out of range";
    for (int32_t v : {frame.l, frame.t, frame.r, frame.b})
        if (v < -kMaxFigureFrame || v > kMaxFigureFrame) return "frame out of range";
    const uint32_t nRecords = rdU32(data + 52);
    // Every record lies inside the stream, the last one ending at its end.
    int64_t pos = 0;
    uint32_t n = 0;
    bool drawing = false;
    uint8_t *const base = const_cast<uint8_t *>(data);  // only read
    while (pos < size) {
        if (size - pos < 8) return "stream ends inside a record";
        const uint32_t rs = rdU32(data + pos + 4);
        // Unlike walkRecords, which just stops at a bad record, the check refuses the stream.
        if (rs < 8 || rs % 4 != 0) return "record size not a multiple of 4 of at least 8";
        if (rs > uint64_t(size - pos)) return "record runs past the end of its stream";
        const uint32_t type = rdU32(data + pos);
        uint8_t *const rec = base + pos;
        if (type == EMR_MOVETOEX || type == EMR_LINETO) {
            if (rs < 16) return "point record too short";
        } else if (isPolyRecord(type) || isPoly16Record(type)) {
            if (rs < 28) return "poly record too short";
            // Widened to 64 bits so that a huge count times 8 cannot wrap round and pass the test.
            const uint64_t count = rdU32(data + pos + 24);
            if (28 + count * (isPoly16Record(type) ? 4 : 8) > rs) return "point count runs past its record";
        }
        if (n > 0) {
            const TRecPoints rp = recordPoints(type, rec, int32_t(rs));
            // A 16-bit coordinate is bounded by its type, so only the long ones are compared with
            // the limit. Each point is two values, hence 2 * count.
            if (!rp.b16)
                for (int32_t k = 0; k < 2 * rp.count; k++) {
                    const int32_t v = rdI32(rp.p + 4 * k);
                    if (v < -kMaxFigureSide || v > kMaxFigureSide) return "point out of range";
                }
            // Records past the header's count are still checked for shape, but walkRecords will
            // not reach them, so they do not count as drawing.
            if (n < nRecords && isDrawingRecord(type, rec, int32_t(rs))) drawing = true;
        }
        pos += rs;
        n++;
    }
    if (!drawing) return "figure draws nothing";
    return "";
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading.

bool parseFigureShapes(const uint8_t *data, size_t size, std::vector<TFigure> &out, std::string *error) {
    out.clear();
    auto fail = [&](const std::string &why) {
        out.clear();
        if (error) *error = why;
        return false;
    };
    if (!data || size < size_t(kFigureFileHeadSize)) return fail("file shorter than its header");
    if (size > size_t(kMaxFigureFileSize)) return fail("file too large");
    if (std::memcmp(data, kFigureFileMark, sizeof kFigureFileMark) != 0)
        return fail("not a figure data file: it does not begin with TLVFIG01");
    const int32_t n = rdI32(data + 8);
    if (n <= 0) return true;
    // Computed in 64 bits, so a large count cannot wrap. It also keeps the reserve below in
    // proportion to the real file size.
    if (uint64_t(kFigureFileHeadSize) + uint64_t(n) * kFigureRecordSize > size)
        return fail("figure count " + std::to_string(n) + " runs past the end of the file");
    out.reserve(size_t(n));
    for (int32_t k = 0; k < n; k++) {
        const uint8_t *r = data + kFigureFileHeadSize + size_t(k) * kFigureRecordSize;
        TFigure f;
        // A table entry holds offset, size, width and height as four 32-bit values, then 16 bytes
        // that are not read here, then the two flip flags at 32 and 33. The offset counts from the
        // start of the file.
        f.offset = rdI32(r);
        f.size = rdI32(r + 4);
        f.width = rdI32(r + 8);
        f.height = rdI32(r + 12);
        f.bFlipTB = r[32] & 1;
        f.bFlipLR = r[33] & 1;
        const std::string which = "figure " + std::to_string(k) + ": ";
        if (f.offset < 0 || f.size < 0 || uint64_t(f.offset) + uint64_t(f.size) > size)
            return fail(which + "stream lies outside the file");
        if (f.width < 1 || f.width > kMaxFigureSide || f.height < 1 || f.height > kMaxFigureSide)
            return fail(which + "natural size out of range");
        const std::string why = checkFigureStream(data + f.offset, f.size);
        if (!why.empty()) return fail(which + why);
        f.recs.assign(data + f.offset, data + f.offset + f.size);
        out.push_back(std::move(f));
    }
    return true;
}

bool loadFigureShapesFromFile(const std::string &path) {
    // Done before reading, so a failed load leaves no figures rather than the previous set.
    freeFigureShapes();
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readRegularFile(path, bytes, uint64_t(kMaxFigureFileSize), &why)) {
        logLine("Figure data file unreadable (" + why + "): " + path);
        return false;
    }
    std::string error;
    if (!parseFigureShapes(bytes.data(), bytes.size(), arFigures, &error)) {
        logLine("Figure data file refused (" + error + "): " + path);
        return false;
    }
    // Set only after parsing has succeeded; on failure it stays at the 0 that freeFigureShapes
    // gave it.
    iFigureNum = int32_t(arFigures.size());
    return true;
}

bool loadFigureShapes() {
    return loadFigureShapesFromFile(pFileNames ? pFileNames->sDataPic : resourceFolderPath() + "/pic_tolva.dat");
}

void freeFigureShapes() {
    arFigures.clear();
    arFigures.shrink_to_fit();
    iFigureNum = 0;
    // The current figure is a copy with its own records, so it has to be dropped separately.
    freeCurFigure();
}

void selectFigureShape(int32_t i) {
    // An index out of range therefore leaves no current figure instead of the last one.
    freeCurFigure();
    if (i < 0 || i >= iFigureNum || size_t(i) >= arFigures.size()) return;
    // A full copy, records included: mirroring and rotating change the points in place, and the
    // stored figure must stay as loaded for its next use.
    rCurFigure = arFigures[size_t(i)];
    pCurFigureRecs = rCurFigure.recs.empty() ? nullptr : rCurFigure.recs.data();
}

void freeCurFigure() {
    rCurFigure = TFigure{};
    pCurFigureRecs = nullptr;
}

// ---------------------------------------------------------------------------
// Mirroring and rotation.

void mirrorFigure(TFigure &fig, bool bFlipX, bool bFlipY) {
    if (fig.recs.size() < size_t(kFigureHeaderMinSize)) return;
    const TEdgeRect b = headerRect(fig.recs.data(), 8);
    const int32_t W = b.r - b.l, H = b.b - b.t;
    // Recorded even when no flip is asked for, so the size is valid also for a figure that is not
    // rotated afterwards.
    iRotFigureW = W;
    iRotFigureH = H;
    rFigTransform.W = W;
    rFigTransform.H = H;
    rFigTransform.cx = W / 2;
    rFigTransform.cy = H / 2;
    if (!bFlipX && !bFlipY) return;
    forEachFigurePoint(
        fig,
        [&](POINT &p) {
            if (bFlipX) p.x = W - p.x;
            if (bFlipY) p.y = H - p.y;
        },
        [&](int16_t &x, int16_t &y) {
            if (bFlipX) x = int16_t(int16_t(W) - x);
            if (bFlipY) y = int16_t(int16_t(H) - y);
        });
}

// Turns the centre of pixel p about the figure's centre, using doubled coordinates so that the
// half pixel becomes the + 1. At angle 0 this gives p back, moved by the offset. For 90 degrees
// with W = 100, H = 50 and offsets -25 and 25, (0, 0) goes to (49, 0).
void rotateFigurePoint(POINT &p) {
    const TFigureTransform &t = rFigTransform;
    const double u = 2.0 * (double(p.x) - t.cx) + 1.0, v = 2.0 * (double(p.y) - t.cy) + 1.0;
    p.x = roundToInt32(t.offX + t.cx + (t.c * u - t.s * v - 1.0) / 2.0);
    p.y = roundToInt32(t.offY + t.cy + (t.s * u + t.c * v - 1.0) / 2.0);
}

// Widened to a POINT so that both record widths share the same rotation and rounding.
void rotateFigurePoint16(int16_t &x, int16_t &y) {
    POINT p{x, y};
    rotateFigurePoint(p);
    x = int16_t(p.x);
    y = int16_t(p.y);
}

// Replaces r by the upright box around its four turned corners. The start values are reversed, so
// the first corner within 100000 of the origin replaces all four.
void rotatedRectBounds(TEdgeRect &r) {
    TEdgeRect out{100000, 100000, -100000, -100000};
    for (POINT p : {POINT{r.l, r.t}, POINT{r.r, r.t}, POINT{r.l, r.b}, POINT{r.r, r.b}}) {
        rotateFigurePoint(p);
        out.l = std::min(out.l, p.x);
        out.t = std::min(out.t, p.y);
        out.r = std::max(out.r, p.x);
        out.b = std::max(out.b, p.y);
    }
    r = out;
}

// Rotates the points and rewrites the header to the size of the turned box. At 90 degrees a 100 x
// 50 figure has corners from (24, -25) to (74, 75), so the new size is 50 x 100, and the offsets
// become (50 - 100) / 2 = -25 and (100 - 50) / 2 = 25.
void rotateFigure(TFigure &fig, double angle) {
    if (fig.recs.size() < size_t(kFigureHeaderMinSize)) return;
    uint8_t *hdr = fig.recs.data();
    const TEdgeRect b = headerRect(hdr, 8), fr = headerRect(hdr, 24);
    const int32_t W = b.r - b.l, H = b.b - b.t, FW = fr.r - fr.l, FH = fr.b - fr.t;
    TFigureTransform &t = rFigTransform;
    t.W = W;
    t.H = H;
    t.cx = W / 2;
    t.cy = H / 2;
    t.s = std::sin(angle * kPi / 180);
    t.c = std::cos(angle * kPi / 180);
    // Clears the shift left by the previous figure, so the corners are measured by rotation alone.
    t.offX = t.offY = 0;
    TEdgeRect rb{0, 0, W, H};
    rotatedRectBounds(rb);
    iRotFigureW = rb.r - rb.l;
    iRotFigureH = rb.b - rb.t;
    // The frame is turned about the pixel centre too. That does not matter, as only the width and
    // height of the result are used.
    TEdgeRect rf{0, 0, FW, FH};
    rotatedRectBounds(rf);
    // Must be set before the points are rotated below, as rotateFigurePoint adds it to each of
    // them.
    t.offX = (iRotFigureW - W) / 2;
    t.offY = (iRotFigureH - H) / 2;
    // drawFigure takes its scale from these fields, so the points and the header have to change
    // together.
    wrI32(hdr + 16, iRotFigureW);
    wrI32(hdr + 20, iRotFigureH);
    wrI32(hdr + 32, rf.r - rf.l);
    wrI32(hdr + 36, rf.b - rf.t);
    forEachFigurePoint(fig, [](POINT &p) { rotateFigurePoint(p); },
                       [](int16_t &x, int16_t &y) { rotateFigurePoint16(x, y); });
}

// ---------------------------------------------------------------------------
// Drawing and merging.

void drawFigure(OMyImage &img, const TFigure &fig, POINT p1, POINT p2, int32_t colour) {
    // Must come first: the tests and the clip rectangle below rely on the image's memory and size.
    updateImageMem(img);
    if (!img.pMem || img.W < 1 || img.H < 1 || fig.recs.size() < size_t(kFigureHeaderMinSize)) return;
    // walkRecords wants a writable pointer, but nothing here writes to the records.
    uint8_t *s = const_cast<uint8_t *>(fig.recs.data());
    // With fewer than two records there is just the header and nothing to draw.
    if (rdU32(s + 52) < 2) return;
    const TEdgeRect b = headerRect(s, 8);
    const int64_t W = int64_t(b.r) - b.l, H = int64_t(b.b) - b.t;
    if (W <= 0 || H <= 0) return;
    // Maps the figure's origin to p1 and its far corner to p2. With W = 200 and a box from 10 to
    // 110 the factor is 0.5, and x = 50 lands on 35. If p2 lies before p1 the factor is negative
    // and the figure comes out mirrored.
    const double sx = double(int64_t(p2.x) - p1.x) / double(W), sy = double(int64_t(p2.y) - p1.y) / double(H);
    // Only the box and the pixel around it are drawn into.
    const TEdgeRect clip{std::max(std::min(p1.x, p2.x) - 1, 0), std::max(std::min(p1.y, p2.y) - 1, 0),
                         std::min(std::max(p1.x, p2.x) + 1, img.W - 1), std::min(std::max(p1.y, p2.y) + 1, img.H - 1)};
    // The box lies wholly outside the image.
    if (clip.l > clip.r || clip.t > clip.b) return;

    auto devicePoint = [&](const TRecPoints &rp, int32_t k) {
        double x, y;
        if (rp.b16) {
            x = rdI16(rp.p + 4 * k);
            y = rdI16(rp.p + 4 * k + 2);
        } else {
            x = rdI32(rp.p + 8 * k);
            y = rdI32(rp.p + 8 * k + 4);
        }
        return TPointD{double(truncToInt32(x * sx + p1.x)), double(truncToInt32(y * sy + p1.y))};
    };

    TFigurePath path;
    walkRecords(s, int32_t(fig.recs.size()), [&](uint32_t type, uint8_t *rec, int32_t rs, uint32_t n) {
        if (n == 0) return;
        if (type == EMR_CLOSEFIGURE) {
            path.close();
            return;
        }
        const TRecPoints rp = recordPoints(type, rec, rs);
        // Records without points, such as those that begin or end a path, are passed over here.
        // The whole path is drawn once after the walk.
        if (rp.count < 1) return;
        switch (type) {
        case EMR_MOVETOEX:
            path.moveTo(devicePoint(rp, 0));
            break;
        case EMR_LINETO:
            path.lineTo(devicePoint(rp, 0));
            break;
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16:
            path.moveTo(devicePoint(rp, 0));
            // A curve is drawn only when its end point is in the record.
            for (int32_t j = 1; j + 2 < rp.count; j += 3)
                path.curveTo(devicePoint(rp, j), devicePoint(rp, j + 1), devicePoint(rp, j + 2));
            break;
        // A polygon is treated like an open polyline: its closing line is stroked only if a close
        // record follows, as encodeFigureStream writes it.
        case EMR_POLYGON:
        case EMR_POLYGON16:
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
            path.moveTo(devicePoint(rp, 0));
            for (int32_t j = 1; j < rp.count; j++) path.lineTo(devicePoint(rp, j));
            break;
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16:
            // Starts at 0, unlike the plain Bezier, because the curve goes on from the current
            // point.
            for (int32_t j = 0; j + 2 < rp.count; j += 3)
                path.curveTo(devicePoint(rp, j), devicePoint(rp, j + 1), devicePoint(rp, j + 2));
            break;
        default:
            break;
        }
    });
    // The stroke adds the outline, so parts too thin to contain a pixel centre still show up
    // beside the fill.
    path.stroke(img, clip, colour);
    path.fill(img, clip, colour);
}

// Copies the pixels of the given colour within r, edges included, into the piece map. False means
// that one of them is already taken there. An r outside the maps returns true with a copied count
// of 0, so a caller that needs a visible piece must look at the count as well.
bool mergeFigureIntoMap(OMyImage &pieceMap, OMyImage &figureMap, int32_t colour, const TMyRect &r,
                        int32_t *pCopied) {
    updateImageMem(pieceMap);
    updateImageMem(figureMap);
    if (pCopied) *pCopied = 0;
    const int32_t l = std::max(r.L, 0), t = std::max(r.T, 0);
    const int32_t rr = std::min({r.R, pieceMap.W - 1, figureMap.W - 1});
    const int32_t bb = std::min({r.B, pieceMap.H - 1, figureMap.H - 1});
    if (t > bb || l > rr || !pieceMap.pMem || !figureMap.pMem) return true;
    // The whole area is tested before anything is written, so a refused figure leaves the piece
    // map unchanged.
    for (int32_t y = t; y <= bb; y++)
        for (int32_t x = l; x <= rr; x++)
            if (getPixelRGB(figureMap, x, y) == colour && getPixelRGB(pieceMap, x, y) < kWhite) return false;
    int32_t copied = 0;
    for (int32_t y = t; y <= bb; y++)
        for (int32_t x = l; x <= rr; x++)
            if (getPixelRGB(figureMap, x, y) == colour) {
                setPixelRGB(pieceMap, x, y, colour);
                copied++;
            }
    if (pCopied) *pCopied = copied;
    return true;
}

// ---------------------------------------------------------------------------
// The figure step.

void thinFigureCandidates(const TTile *tiles, int32_t threshold) {
    const int32_t PX = rCurJigOpt.TilePX, PY = rCurJigOpt.TilePY, num = rCurJigOpt.TileNum;
    if (PX < 3 || PY < 3 || !tiles) return;
    auto flag = [&](int32_t k) { return arJigs[size_t(k)].figure != 0; };
    for (int32_t r = 1; r <= PY - 2; r++)
        for (int32_t c = 1; c <= PX - 2; c++) {
            const int32_t i = r * PX + c;
            if (!flag(i)) continue;
            int32_t count = 0;
            bool border = false;
            const TTile &ti = tiles[i];
            for (int32_t e = 0; e < ti.edges.count; e++) {
                const int32_t n = ti.edges[e].neighbour;
                if (n < 0 || n >= num)
                    border = true;
                else
                    count += flag(n) ? 1 : 0;
            }
            if (count <= threshold && !border) continue;
            // Cleared before the search, so that this cell no longer counts as a candidate
            // neighbour of the cells tried below.
            arJigs[size_t(i)].figure = 0;
            bool found = false;
            for (int32_t dy = -2; dy <= 2 && !found; dy++)
                for (int32_t dx = -2; dx <= 2 && !found; dx++) {
                    const int32_t rr = r + dy, cc = c + dx;
                    // Keeps the flag off the outermost rows and columns, which the loops here and
                    // in placeFigurePieces do not visit.
                    if (rr <= 0 || rr >= PY - 1 || cc <= 0 || cc >= PX - 1) continue;
                    const int32_t k = rr * PX + cc;
                    if (k == i || flag(k)) continue;
                    const TTile &tk = tiles[k];
                    // A cell without edges has no outline to hold a figure.
                    bool free = tk.edges.count > 0;
                    for (int32_t e = 0; e < tk.edges.count && free; e++) {
                        const int32_t n = tk.edges[e].neighbour;
                        // The new cell must have all its neighbours inside the grid and none of
                        // them a candidate, which is stricter than the threshold test above.
                        free = n >= 0 && n < num && !flag(n);
                    }
                    if (free) {
                        arJigs[size_t(k)].figure = 1;
                        found = true;
                    }
                }
        }
}

// Shrinks fw x fh to fit W x H with its proportions kept, but does not enlarge a smaller figure to
// fill it, then adds a fifth. For 400 x 200 in 100 x 100 the fitted size is first 200 x 100, then
// 100 x 50. With the fifth it is 120 x 60, and the scale is 120 / 400 = 0.3.
double figureScale(int32_t fw, int32_t fh, int32_t W, int32_t H) {
    int32_t nw, nh;
    if (fw <= W && fh <= H) {
        nw = fw;
        nh = fh;
    } else {
        // The height is fitted first and the width corrected only if it is still too large. The
        // product is formed in 64 bits to avoid overflow.
        nw = truncToInt32(double(int64_t(H) * fw) / fh);
        nh = H;
        if (nw > W) {
            nw = W;
            nh = truncToInt32(double(int64_t(W) * fh) / fw);
        }
    }
    const int32_t A = roundToInt32(1.2 * nw), B = roundToInt32(1.2 * nh);
    // Uses the longer side, where rounding to whole pixels causes the smaller relative error.
    return A > B ? double(A) / fw : double(B) / fh;
}

// Gives each inner candidate a random figure, turned and scaled around its cell centre. A
// candidate whose figure is rejected loses its flag. Cells are handled in row order, so an earlier
// figure that was merged keeps its pixels and a later one that would overlap it is rejected.
void placeFigurePieces(const TTile *tiles) {
    const int32_t PX = rCurJigOpt.TilePX, PY = rCurJigOpt.TilePY;
    const int32_t imgW = rCurJigOpt.ImageW, imgH = rCurJigOpt.ImageH;
    if (PX < 3 || PY < 3 || !tiles) return;
    if (iFigureNum <= 0 || !miFigureMap || !miNewPieceMap || miFigureMap->W < 1 || miNewPieceMap->W < 1) {
        // No figure to choose: every candidate is cut as an ordinary piece.
        for (int32_t i = 0; i < rCurJigOpt.TileNum; i++) arJigs[size_t(i)].figure = 0;
        return;
    }
    OMyImage &figMap = *miFigureMap;
    for (int32_t r = 1; r <= PY - 2; r++)
        for (int32_t c = 1; c <= PX - 2; c++) {
            const int32_t i = r * PX + c;
            TJig &jig = arJigs[size_t(i)];
            if (!jig.figure) continue;
            const int32_t f = randomInt(iFigureNum);
            const int32_t fw = arFigures[size_t(f)].width, fh = arFigures[size_t(f)].height;
            selectFigureShape(f);
            // Here jig.mask still holds the size the figure should fit. It is replaced below by
            // the box actually drawn, so the scale must be taken first.
            const double scale = figureScale(fw, fh, jig.mask.w, jig.mask.h);
            const int32_t angle = randomInt(60) - 30;
            const int32_t fx = rCurFigure.bFlipLR ? randomInt(2) : 0;
            const int32_t fy = rCurFigure.bFlipTB ? randomInt(2) : 0;
            mirrorFigure(rCurFigure, fx != 0, fy != 0);
            rotateFigure(rCurFigure, angle);
            // The scale comes from the upright size but is applied to the rotated box, so turning
            // does not shrink the figure. A rotated size of 120 x 80 at scale 0.5 gives 60 x 40,
            // and around the centre (200, 100) the box starts at (170, 80).
            const int32_t dw = roundToInt32(scale * iRotFigureW), dh = roundToInt32(scale * iRotFigureH);
            const int32_t cx = roundToInt32(tiles[i].centre.x), cy = roundToInt32(tiles[i].centre.y);
            const int32_t x0 = cx - dw / 2, y0 = cy - dh / 2;
            jig.mask = TJigBox{x0, y0, dw, dh};
            const int32_t colour = jigMapColour(jig);
            // The box with one pixel around it, the same area that drawFigure may touch. Clearing
            // it removes remains of earlier figures, and the merge then looks at exactly this
            // area.
            const TMyRect R = myRectLTRB(std::max(x0 - 1, 0), std::max(y0 - 1, 0), std::min(x0 + dw + 1, imgW - 1),
                                         std::min(y0 + dh + 1, imgH - 1));
            fillRectRGB(figMap, R.L, R.T, R.W, R.H, kWhite);
            drawFigure(figMap, rCurFigure, POINT{x0, y0}, POINT{x0 + dw, y0 + dh}, colour);
            bool reject = false;
            for (int32_t dy = -2; dy <= 2 && !reject; dy++)
                for (int32_t dx = -2; dx <= 2 && !reject; dx++) {
                    const int32_t rr = r + dy, cc = c + dx;
                    if (rr < 0 || rr >= PY || cc < 0 || cc >= PX) continue;
                    const int32_t k = rr * PX + cc;
                    // Looks for ordinary pieces within two cells whose centre the figure would
                    // cover. Other candidates are left out: an overlap with a figure already
                    // merged is found by mergeFigureIntoMap.
                    if (k == i || arJigs[size_t(k)].figure) continue;
                    const POINT p = arJigs[size_t(k)].centre;
                    if (isPtInMyRect(p.x, p.y, R) && getPixelRGB(figMap, p.x, p.y) == colour) reject = true;
                }
            // A figure that leaves no pixel in the map would be a piece without area.
            int32_t copied = 0;
            // The merge comes last because it changes the piece map, which may happen only once
            // the figure has passed the centre test.
            if (!reject && (!mergeFigureIntoMap(*miNewPieceMap, figMap, colour, R, &copied) || copied == 0))
                reject = true;
            if (reject) jig.figure = 0;
            freeCurFigure();
        }
}

// ---------------------------------------------------------------------------
// Writing figure files.

namespace {

// Writes the low byte first whatever the machine's own order is: 0x01020304 becomes 04 03 02 01.
void putU32(std::vector<uint8_t> &out, uint32_t v) {
    for (int k = 0; k < 4; k++) out.push_back(uint8_t(v >> (8 * k)));
}
void putI16(std::vector<uint8_t> &out, int16_t v) {
    out.push_back(uint8_t(uint16_t(v)));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}
// Overwrites four bytes that must already exist, for values known only after later data has been
// written.
void setU32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) out[at + k] = uint8_t(v >> (8 * k));
}

class TStreamWriter {
public:
    void record(uint32_t type, std::initializer_list<int32_t> fields) {
        putU32(out, type);
        // The size counts the type and size fields themselves, so a record without fields is 8
        // bytes long.
        putU32(out, uint32_t(8 + 4 * fields.size()));
        for (int32_t v : fields) putU32(out, uint32_t(v));
        nRecords++;
    }
    // Writes one poly record in the layout that recordPoints reads: four short points take 28 + 16
    // = 44 bytes. pts must not be empty, as the bounds start from pts[0], and with bWide false the
    // coordinates must fit in 16 bits.
    void points(uint32_t type32, uint32_t type16, bool bWide, const std::vector<POINT> &pts) {
        TEdgeRect b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
        for (const POINT &p : pts) {
            b.l = std::min(b.l, p.x);
            b.t = std::min(b.t, p.y);
            b.r = std::max(b.r, p.x);
            b.b = std::max(b.b, p.y);
        }
        const size_t n = pts.size();
        const size_t size = 28 + (bWide ? 8 : 4) * n;
        putU32(out, bWide ? type32 : type16);
        putU32(out, uint32_t(size));
        for (int32_t v : {b.l, b.t, b.r, b.b}) putU32(out, uint32_t(v));
        putU32(out, uint32_t(n));
        for (const POINT &p : pts) {
            if (bWide) {
                putU32(out, uint32_t(p.x));
                putU32(out, uint32_t(p.y));
            } else {
                putI16(out, int16_t(p.x));
                putI16(out, int16_t(p.y));
            }
        }
        nRecords++;
    }
    std::vector<uint8_t> out;
    // Counts the header too, as the header's own record count does.
    uint32_t nRecords = 0;
};

}  // namespace

// Splits the commands into subpaths, each from an M up to the next. M L L L Z becomes one
// four-point polygon and a close; M L C C becomes a move, a line and one Bezier-to record with six
// points. Commands before the first M, and those between a Z and the next M, are not written.
std::vector<uint8_t> encodeFigureStream(const TFigureSource &src) {
    TStreamWriter w;
    const int32_t W = src.width, H = src.height;
    // Header: bounds in pixels, frame in 0.01 mm at 96 pixels an inch, the
    // metafile signature and version, sizes and record count filled last,
    // one handle, no description or palette, a reference device of 1920 x
    // 1080 pixels on 508 x 286 mm.
    w.record(EMR_HEADER, {0, 0, W, H, 0, 0, int32_t(std::lround(W * 26.4583)), int32_t(std::lround(H * 26.4583)),
                          0x464D4520, 0x10000, 0, 0, 1, 0, 0, 0, 1920, 1080, 508, 286});
    w.record(EMR_BEGINPATH, {});
    const std::vector<TFigurePathCmd> &cmds = src.cmds;
    for (size_t k = 0; k < cmds.size();) {
        if (cmds[k].op != 'M') {
            k++;
            continue;
        }
        size_t end = k + 1;
        while (end < cmds.size() && cmds[end].op != 'M') end++;
        bool allL = true, allC = true, closed = false;
        size_t last = end;  // the close, or the end of the subpath
        for (size_t j = k + 1; j < end; j++) {
            if (cmds[j].op == 'Z') {
                closed = true;
                last = j;
                break;
            }
            allL = allL && cmds[j].op == 'L';
            allC = allC && cmds[j].op == 'C';
        }
        // A subpath of one kind of segment fits in a single poly record, its start point included.
        // A mixed one, or an M with nothing after it, is written piece by piece.
        if (last > k + 1 && (allL || allC)) {
            std::vector<POINT> pts{cmds[k].p[0]};
            for (size_t j = k + 1; j < last; j++) {
                if (allC) {
                    pts.push_back(cmds[j].p[0]);
                    pts.push_back(cmds[j].p[1]);
                    pts.push_back(cmds[j].p[2]);
                } else {
                    pts.push_back(cmds[j].p[0]);
                }
            }
            if (allC)
                w.points(EMR_POLYBEZIER, EMR_POLYBEZIER16, src.bWide, pts);
            else
                w.points(src.bWide ? EMR_POLYLINE : EMR_POLYGON, EMR_POLYGON16, src.bWide, pts);
        } else {
            w.record(EMR_MOVETOEX, {cmds[k].p[0].x, cmds[k].p[0].y});
            for (size_t j = k + 1; j < last;) {
                if (cmds[j].op == 'L') {
                    w.record(EMR_LINETO, {cmds[j].p[0].x, cmds[j].p[0].y});
                    j++;
                    continue;
                }
                std::vector<POINT> pts;
                // Gathers a run of curves in one record, three points each, because a Bezier-to
                // record carries on from the current point.
                for (; j < last && cmds[j].op == 'C'; j++) pts.insert(pts.end(), cmds[j].p, cmds[j].p + 3);
                if (pts.empty()) {
                    // Steps over a command that is neither L nor C; without this the loop would
                    // not advance.
                    j++;
                    continue;
                }
                w.points(EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, src.bWide, pts);
            }
        }
        if (closed) w.record(EMR_CLOSEFIGURE, {});
        k = end;
    }
    w.record(EMR_ENDPATH, {});
    w.record(EMR_STROKEANDFILLPATH, {0, 0, W, H});
    w.record(EMR_EOF, {0, 16, 20});
    // The total size and the record count at bytes 48 and 52 are known only now that the last
    // record is written. walkRecords depends on the count to reach the records.
    setU32(w.out, 48, uint32_t(w.out.size()));
    setU32(w.out, 52, w.nRecords);
    return w.out;
}

// Layout: the mark, the count, a table with one entry per figure, then the streams one after
// another in the same order.
std::vector<uint8_t> encodeFigureFile(const std::vector<TFigureSource> &figures) {
    std::vector<uint8_t> out;
    out.assign(kFigureFileMark, kFigureFileMark + sizeof kFigureFileMark);
    putU32(out, uint32_t(figures.size()));
    // The table is reserved as zeros before the first stream, so the streams start behind it and
    // unused entry bytes stay 0.
    out.resize(out.size() + figures.size() * kFigureRecordSize, 0);
    for (size_t k = 0; k < figures.size(); k++) {
        const TFigureSource &f = figures[k];
        const std::vector<uint8_t> stream = encodeFigureStream(f);
        const size_t at = kFigureFileHeadSize + k * kFigureRecordSize;
        // The stream is appended at the end of this pass, so the present size of out is its offset
        // from the start of the file.
        setU32(out, at, uint32_t(out.size()));
        setU32(out, at + 4, uint32_t(stream.size()));
        setU32(out, at + 8, uint32_t(f.width));
        setU32(out, at + 12, uint32_t(f.height));
        // A longer name is cut to 16 bytes, and a shorter one is followed by the zeros already
        // there.
        std::memcpy(out.data() + at + 16, f.name.data(), std::min<size_t>(f.name.size(), 16));
        out[at + 32] = f.bFlipTB ? 1 : 0;
        out[at + 33] = f.bFlipLR ? 1 : 0;
        // May move the buffer, which is why table entries are addressed by index and not through a
        // kept pointer.
        out.insert(out.end(), stream.begin(), stream.end());
    }
    return out;
}
