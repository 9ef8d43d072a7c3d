// Writes the figure data file of shape style 3 from the outlines in a text
// file (tools/figures/figures.txt). Regenerate the shipped file with
//
//   build/tools/figures/make_figures tools/figures/figures.txt resources/pic_tolva.dat
//
// and look at the figures with --preview sheet.png (every figure drawn by the
// game's own figure drawing, upright and at its natural size).
//
// The text file: "#" starts a comment; each figure is
//   figure NAME W H [lr] [tb] [wide]
//   ...path commands...
//   end
// with its design box W x H (the natural size in pixels is twice that), "lr"
// and "tb" when it may be mirrored left to right or top to bottom, and "wide"
// for 32-bit point records. Path commands, in design units (decimals allowed):
//   M x y               move to
//   L x y               line to
//   C x1 y1 x2 y2 x y   cubic curve to (x, y) with control points 1 and 2
//   Z                   close the subpath
//   O cx cy r           a whole circle as its own subpath
//   E cx cy rx ry       a whole ellipse as its own subpath
// The subpaths of a figure are filled together by the non-zero rule; the tool
// turns them all the same way round so that overlapping parts join instead of
// cutting holes into each other.
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/figures.h"
#include "foundations/image.h"
#include "foundations/image_codecs.h"
#include "tools/tool_kit.h"

namespace {

constexpr double kScale = 2.0;      // design units to pixels
constexpr double kCircleK = 0.5522847498;

struct TSeg {
    char op;        // 'L' or 'C'
    TPointD c1, c2; // control points of a curve
    TPointD p;      // end point
};

struct TSubpath {
    TPointD start;
    std::vector<TSeg> segs;
    bool closed = false;
};

// Signed area of the subpath's outline (curves sampled), positive when it
// runs clockwise on the screen (y downwards).
double signedArea(const TSubpath &s) {
    std::vector<TPointD> pts{s.start};
    TPointD cur = s.start;
    for (const TSeg &g : s.segs) {
        if (g.op == 'C') {
            for (int k = 1; k <= 16; k++) {
                const double t = k / 16.0, u = 1 - t;
                pts.push_back({u * u * u * cur.x + 3 * u * u * t * g.c1.x + 3 * u * t * t * g.c2.x + t * t * t * g.p.x,
                               u * u * u * cur.y + 3 * u * u * t * g.c1.y + 3 * u * t * t * g.c2.y + t * t * t * g.p.y});
            }
        } else {
            pts.push_back(g.p);
        }
        cur = g.p;
    }
    double a = 0;
    for (size_t k = 0; k < pts.size(); k++) {
        const TPointD &p = pts[k], &q = pts[(k + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// The same outline run the other way round.
TSubpath reversed(const TSubpath &s) {
    TSubpath r;
    r.closed = s.closed;
    r.start = s.segs.empty() ? s.start : s.segs.back().p;
    for (size_t k = s.segs.size(); k-- > 0;) {
        const TSeg &g = s.segs[k];
        const TPointD from = k == 0 ? s.start : s.segs[k - 1].p;
        r.segs.push_back(g.op == 'C' ? TSeg{'C', g.c2, g.c1, from} : TSeg{'L', {}, {}, from});
    }
    return r;
}

TSubpath ellipse(double cx, double cy, double rx, double ry) {
    const double kx = rx * kCircleK, ky = ry * kCircleK;
    TSubpath s;
    s.start = {cx + rx, cy};
    s.segs = {{'C', {cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry}},
              {'C', {cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy}},
              {'C', {cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry}},
              {'C', {cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}}};
    s.closed = true;
    return s;
}

POINT px(TPointD p) { return POINT{int32_t(std::lround(p.x * kScale)), int32_t(std::lround(p.y * kScale))}; }

bool fail(int line, const std::string &why) {
    std::cerr << "make_figures: line " << line << " of the outlines: " << why << "\n";
    return false;
}

bool readFigures(std::istream &in, std::vector<TFigureSource> &out) {
    std::string text;
    int lineNo = 0;
    TFigureSource cur;
    std::vector<TSubpath> subs;
    bool inFigure = false;
    while (std::getline(in, text)) {
        lineNo++;
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream ls(text);
        std::string op;
        if (!(ls >> op)) continue;
        std::vector<double> v;
        auto args = [&](size_t n) {
            v.assign(n, 0);
            for (double &d : v)
                if (!(ls >> d)) return false;
            std::string extra;
            return !(ls >> extra);
        };
        if (op == "figure") {
            if (inFigure) return fail(lineNo, "figure inside a figure");
            cur = TFigureSource{};
            double w, h;
            if (!(ls >> cur.name >> w >> h)) return fail(lineNo, "figure NAME W H expected");
            cur.width = int32_t(std::lround(w * kScale));
            cur.height = int32_t(std::lround(h * kScale));
            for (std::string flag; ls >> flag;) {
                if (flag == "lr")
                    cur.bFlipLR = true;
                else if (flag == "tb")
                    cur.bFlipTB = true;
                else if (flag == "wide")
                    cur.bWide = true;
                else
                    return fail(lineNo, "unknown flag " + flag);
            }
            subs.clear();
            inFigure = true;
        } else if (!inFigure) {
            return fail(lineNo, "command outside a figure");
        } else if (op == "end") {
            if (subs.empty()) return fail(lineNo, "figure without outline");
            for (TSubpath &s : subs) {
                if (signedArea(s) < 0) s = reversed(s);
                cur.cmds.push_back({'M', {px(s.start)}});
                for (const TSeg &g : s.segs) {
                    if (g.op == 'C')
                        cur.cmds.push_back({'C', {px(g.c1), px(g.c2), px(g.p)}});
                    else
                        cur.cmds.push_back({'L', {px(g.p)}});
                }
                if (s.closed) cur.cmds.push_back({'Z', {}});
            }
            for (const TFigurePathCmd &c : cur.cmds)
                for (int k = 0; k < (c.op == 'C' ? 3 : c.op == 'Z' ? 0 : 1); k++)
                    if (c.p[k].x < 0 || c.p[k].y < 0 || c.p[k].x > cur.width || c.p[k].y > cur.height)
                        return fail(lineNo, cur.name + ": outline leaves the design box");
            out.push_back(cur);
            inFigure = false;
        } else if (op == "M") {
            if (!args(2)) return fail(lineNo, "M x y expected");
            subs.push_back(TSubpath{{v[0], v[1]}, {}, false});
        } else if (op == "L" || op == "C") {
            if (subs.empty() || subs.back().closed) return fail(lineNo, op + " without a current point");
            if (op == "L") {
                if (!args(2)) return fail(lineNo, "L x y expected");
                subs.back().segs.push_back({'L', {}, {}, {v[0], v[1]}});
            } else {
                if (!args(6)) return fail(lineNo, "C x1 y1 x2 y2 x y expected");
                subs.back().segs.push_back({'C', {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}});
            }
        } else if (op == "Z") {
            if (subs.empty() || subs.back().closed) return fail(lineNo, "Z without an open subpath");
            subs.back().closed = true;
        } else if (op == "O") {
            if (!args(3)) return fail(lineNo, "O cx cy r expected");
            subs.push_back(ellipse(v[0], v[1], v[2], v[2]));
        } else if (op == "E") {
            if (!args(4)) return fail(lineNo, "E cx cy rx ry expected");
            subs.push_back(ellipse(v[0], v[1], v[2], v[3]));
        } else {
            return fail(lineNo, "unknown command " + op);
        }
    }
    if (inFigure) return fail(lineNo, "figure without end");
    return true;
}

// Every figure of the table drawn upright at its natural size, in rows.
bool writePreview(const std::string &path) {
    const int32_t cols = 8, cell = 220;
    const int32_t rows = (iFigureNum + cols - 1) / cols;
    OMyImagePtr sheet = newImageAlpha(cols * cell, std::max(rows, 1) * cell, true);
    fillRectRGB(*sheet, 0, 0, sheet->W, sheet->H, 0xFFFFFF);
    for (int32_t k = 0; k < sheet->W * sheet->H; k++) sheet->pMem[4 * k + 3] = 255;
    for (int32_t i = 0; i < iFigureNum; i++) {
        selectFigureShape(i);
        const int32_t x = (i % cols) * cell + 10, y = (i / cols) * cell + 10;
        drawFigure(*sheet, rCurFigure, POINT{x, y}, POINT{x + rCurFigure.width, y + rCurFigure.height},
                   0x00602010 + (i % 4) * 0x300000);
        freeCurFigure();
    }
    std::vector<uint8_t> png;
    std::string error;
    if (!encodePicture(*sheet, TImageFileType::PNG, png, &error)) {
        std::cerr << "preview: " << error << "\n";
        return false;
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(png.data()), std::streamsize(png.size()));
    return bool(f);
}

}  // namespace

static const char *const kToolName = "make_figures";
static const char *const kToolUsage =
    "usage: make_figures [--preview sheet.png] figures.txt pic_tolva.dat\n  Writes the figure data file from the outlines in the text file; --preview\n  also draws every figure into a contact sheet.\n";

static int toolMain(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string preview;
    for (size_t k = 0; k + 1 < args.size(); k++)
        if (args[k] == "--preview") {
            preview = args[k + 1];
            args.erase(args.begin() + long(k), args.begin() + long(k) + 2);
            break;
        }
    if (args.size() != 2)
        return toolkit::usageError(kToolName, kToolUsage, "an outline file and an output file are needed");
    std::vector<uint8_t> text;
    if (!toolkit::readInput(kToolName, args[0], text, 64u << 20)) return 1;
    std::istringstream in(std::string(text.begin(), text.end()));
    std::vector<TFigureSource> figures;
    if (!readFigures(in, figures)) return 1;
    if (figures.empty()) {
        std::cerr << "make_figures: " << args[0] << ": holds no figure\n";
        return 1;
    }
    const std::vector<uint8_t> file = encodeFigureFile(figures);
    // The file must read back whole before it replaces the old one.
    std::vector<TFigure> check;
    std::string error;
    if (!parseFigureShapes(file.data(), file.size(), check, &error) || check.size() != figures.size()) {
        std::cerr << "make_figures: the written table does not read back: " << error << "\n";
        return 1;
    }
    if (!toolkit::writeOutput("make_figures", args[1], file)) return 1;
    std::cout << figures.size() << " figures, " << file.size() << " bytes -> " << args[1] << "\n";
    if (!preview.empty()) {
        if (!loadFigureShapesFromFile(args[1]) || !writePreview(preview)) return 1;
    }
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
