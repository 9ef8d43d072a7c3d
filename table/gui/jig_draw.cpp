#include "table/gui/jig_draw.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/gui/gl_textures.h"

namespace {

// A rectangle of a piece image and its place in the atlas.
struct TAtlasPart {
    int32_t sx, sy, w, h; // in the image
    int32_t page, ax, ay; // in the atlas
};

// The parts of one piece's image: the whole image, for the frame piece its
// four bands (its interior is transparent and never drawn), for a turned
// piece the box of each turn (the rest of each turn's square is
// transparent). w, h: the image's size.
struct TAtlasEntry {
    std::weak_ptr<OMyImage> owner;
    int32_t first = 0, count = 0;
    int32_t w = 0, h = 0;
};

struct TAtlas {
    std::deque<TEX_ATLAS_PAGE> pages;  // grown at the end only: the GL layer tracks each page by its address
    std::vector<TAtlasEntry> entries;  // by piece index
    std::vector<TAtlasPart> parts;
    std::vector<uint8_t> made;         // by page: made (a page made and now at 0 went with its context)
    int32_t pageLimit = 0;
};

TAtlas &atlas()
{
    static TAtlas a;
    return a;
}

// The quads gathered for one page.
struct TJigBatch {
    bool on = false;
    uint32_t texture = 0;
    std::vector<int32_t> xy, txy;
};

TJigBatch &batch()
{
    static TJigBatch b;
    return b;
}

void flushBatch()
{
    TJigBatch &b = batch();
    if (!b.xy.empty())
        drawTexQuads(b.texture, b.xy.data(), b.txy.data(), int32_t(b.xy.size() / 8));
    b.xy.clear();
    b.txy.clear();
}

// The corners in drawTexRect's order: top left, bottom left, bottom right,
// top right.
void pushQuad(std::vector<int32_t> &v, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const int32_t q[8] = {x, y, x, y + h, x + w, y + h, x + w, y};
    v.insert(v.end(), q, q + 8);
}

void drawQuad(uint32_t texture, bool selected, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t tx, int32_t ty)
{
    TJigBatch &b = batch();
    if (selected) {
        flushBatch();
        drawTexNameRectTwoPass(texture, dx, dy, w, h, tx, ty, w, h);
        return;
    }
    if (!b.on) {
        const int32_t xy[8] = {dx, dy, dx, dy + h, dx + w, dy + h, dx + w, dy};
        const int32_t txy[8] = {tx, ty, tx, ty + h, tx + w, ty + h, tx + w, ty};
        drawTexQuads(texture, xy, txy, 1);
        return;
    }
    if (b.texture != texture)
        flushBatch();
    b.texture = texture;
    pushQuad(b.xy, dx, dy, w, h);
    pushQuad(b.txy, tx, ty, w, h);
}

bool isFrameImage(int32_t i, int32_t n, int32_t w, int32_t h)
{
    return rCurJigOpt.BorderStyle == 1 && i == n - 1 && w == rCurJigOpt.ImageW && h == rCurJigOpt.ImageH && w > 40 &&
           h > 40;
}

// For a turned piece's image (four squares of side h side by side), the box
// that its unturned pixels fill in the first square: the mask's size. False
// for any other image.
bool turnBox(int32_t i, int32_t w, int32_t h, int32_t &boxW, int32_t &boxH)
{
    if (rCurJigOpt.Rotate == 0 || size_t(i) >= arJigs.size() || w != 4 * h)
        return false;
    boxW = arJigs[size_t(i)].mask.w;
    boxH = arJigs[size_t(i)].mask.h;
    return boxW >= 1 && boxH >= 1 && std::max(boxW, boxH) == h;
}

// A rectangle to be placed: part k of the parts list.
struct TPackItem {
    int32_t part, w, h;
};

// Shelves in rows of at most pageW, the tallest items first. The height used,
// or -1 when it exceeds maxH.
int32_t packShelves(std::vector<TPackItem> &items, std::vector<TAtlasPart> &parts, int32_t page, int32_t pageW,
                    int32_t maxH)
{
    std::stable_sort(items.begin(), items.end(), [](const TPackItem &a, const TPackItem &b) { return a.h > b.h; });
    int32_t x = 0, y = 0, shelfH = 0;
    for (const TPackItem &it : items) {
        if (x + it.w > pageW) {
            y += shelfH;
            x = 0;
            shelfH = 0;
        }
        if (y + it.h > maxH)
            return -1;
        TAtlasPart &p = parts[size_t(it.part)];
        p.page = page;
        p.ax = x;
        p.ay = y;
        x += it.w;
        shelfH = std::max(shelfH, it.h);
    }
    return y + shelfH;
}

const TAtlasEntry *entryFor(int32_t jig, const OMyImage *image)
{
    TAtlas &a = atlas();
    if (!image || jig < 0 || size_t(jig) >= a.entries.size() || size_t(jig) >= arJigImages.size())
        return nullptr;
    const TAtlasEntry &e = a.entries[size_t(jig)];
    const OMyImagePtr &cur = arJigImages[size_t(jig)];
    // The same image object as when the atlas was built (owner equality holds
    // even where a new image took a freed one's address).
    if (e.count == 0 || cur.get() != image || e.owner.owner_before(cur) || cur.owner_before(e.owner))
        return nullptr;
    return &e;
}

} // namespace

int32_t jigAtlasPageCount()
{
    return int32_t(atlas().pages.size());
}

TEX_ATLAS_PAGE jigAtlasPage(int32_t p)
{
    const TAtlas &a = atlas();
    return p >= 0 && size_t(p) < a.pages.size() ? a.pages[size_t(p)] : TEX_ATLAS_PAGE{0, 0, 0};
}

void setJigAtlasPageLimit(int32_t side)
{
    atlas().pageLimit = std::max(0, side);
}

namespace {

// The page side for this much area: about square, with the room to spare
// given for the shelves' gaps.
int32_t pageSideFor(int64_t area, double spare)
{
    const int32_t side = int32_t(std::ceil(std::sqrt(double(area) * spare)));
    return (side + 63) / 64 * 64;
}

int32_t pageSideLimit()
{
    const int32_t limit = maxRectTextureSize();
    return atlas().pageLimit > 0 ? std::min(limit, atlas().pageLimit) : limit;
}

} // namespace

void reserveJigAtlas(int64_t texels)
{
    if (!atlas().pages.empty() || texels <= 0 || texels > int64_t(1) << 40)
        return;
    // The bound leaves room of its own: a piece's mask is its cell and the
    // margin on the sides its knobs point to only.
    const int32_t side = pageSideFor(texels, 1.0);
    if (side <= pageSideLimit())
        startAtlasPage(side, side);
}

void freeJigAtlas()
{
    TAtlas &a = atlas();
    TEX_ATLAS_PAGE started{0, 0, 0};
    if (takeStartedAtlasPage(started))
        freeAtlasPage(started);
    for (TEX_ATLAS_PAGE &p : a.pages)
        freeAtlasPage(p);
    a.pages.clear();
    a.entries.clear();
    a.parts.clear();
    a.made.clear();
}

bool layoutJigAtlas(int32_t n, const int32_t *widths, const int32_t *heights)
{
    TAtlas &a = atlas();
    // The pages stay for now: a new game of the same picture and level needs
    // pages of the same size, and textures filled anew cost far less than
    // fresh memory.
    a.entries.clear();
    a.parts.clear();
    // A page made beside the cut joins them as one from before.
    if (a.pages.empty()) {
        a.pages.push_back(TEX_ATLAS_PAGE{0, 0, 0});
        a.made.push_back(takeStartedAtlasPage(a.pages.back()) ? 1 : 0);
        if (!a.made.back()) {
            a.pages.pop_back();
            a.made.pop_back();
        }
    }
    const int32_t limit = pageSideLimit();
    if (limit <= 0 || n <= 0) {
        freeJigAtlas();
        return n <= 0;
    }
    a.entries.assign(size_t(n), TAtlasEntry{});

    // The parts of every image, in piece order; the widest sets the page's
    // least width.
    bool all = true;
    int64_t area = 0;
    int32_t widest = 1;
    for (int32_t i = 0; i < n; i++) {
        const int32_t w = widths[i], h = heights[i];
        if (w <= 0 || h <= 0)
            continue;
        TAtlasEntry &e = a.entries[size_t(i)];
        e.first = int32_t(a.parts.size());
        e.w = w;
        e.h = h;
        int32_t boxW = 0, boxH = 0;
        if (isFrameImage(i, n, w, h)) {
            for (const TAtlasPart &p : {TAtlasPart{0, 0, w, 20, 0, 0, 0}, TAtlasPart{0, h - 20, w, 20, 0, 0, 0},
                                        TAtlasPart{0, 20, 20, h - 40, 0, 0, 0}, TAtlasPart{w - 20, 20, 20, h - 40, 0, 0, 0}})
                a.parts.push_back(p);
        } else if (turnBox(i, w, h, boxW, boxH)) {
            for (int32_t t = 0; t < 4; t++)
                a.parts.push_back(t % 2 ? TAtlasPart{t * h, 0, boxH, boxW, 0, 0, 0} : TAtlasPart{t * h, 0, boxW, boxH, 0, 0, 0});
        } else {
            a.parts.push_back(TAtlasPart{0, 0, w, h, 0, 0, 0});
        }
        e.count = int32_t(a.parts.size()) - e.first;
        bool fits = true;
        for (int32_t k = e.first; k < e.first + e.count; k++)
            fits = fits && a.parts[size_t(k)].w <= limit && a.parts[size_t(k)].h <= limit;
        if (!fits) {
            a.parts.resize(size_t(e.first));
            e = TAtlasEntry{};
            all = false;
            continue;
        }
        for (int32_t k = e.first; k < e.first + e.count; k++) {
            area += int64_t(a.parts[size_t(k)].w) * a.parts[size_t(k)].h;
            widest = std::max(widest, a.parts[size_t(k)].w);
        }
    }
    if (a.parts.empty()) {
        freeJigAtlas();
        return all;
    }

    // The pages from before are kept and filled first: a new page costs far
    // more than filling one anew (a renderer in system memory clears all of
    // its memory when it makes it), so a new game, of this picture or of
    // another style, only adds a page for what they cannot hold. Pages
    // beyond the limit, of a lost context, or far more than this game needs
    // go.
    int64_t kept = 0;
    bool keep = !a.pages.empty();
    for (size_t p = 0; p < a.pages.size() && keep; p++) {
        keep = a.made[p] && a.pages[p].texture != 0 && a.pages[p].W <= limit && a.pages[p].H <= limit;
        kept += int64_t(a.pages[p].W) * a.pages[p].H;
    }
    if (!keep || kept > 2 * area) {
        for (TEX_ATLAS_PAGE &p : a.pages)
            freeAtlasPage(p);
        a.pages.clear();
        a.made.clear();
    }
    // The parts in piece order, page after page, so that pieces drawn one
    // after another mostly share a page: as many parts as a page's area
    // could hold, then fewer until they fit; the end of what it took, or
    // start when not even one fits.
    const size_t total = a.parts.size();
    auto fill = [&](size_t start, int32_t page, int32_t pageW, int32_t maxH, int32_t &usedH) {
        size_t end = start;
        int64_t used = 0;
        const int64_t budget = int64_t(pageW) * maxH;
        while (end < total && used + int64_t(a.parts[end].w) * a.parts[end].h <= budget) {
            used += int64_t(a.parts[end].w) * a.parts[end].h;
            end++;
        }
        end = std::max(end, start + 1);
        for (;;) {
            std::vector<TPackItem> items;
            for (size_t k = start; k < end; k++)
                items.push_back(TPackItem{int32_t(k), a.parts[k].w, a.parts[k].h});
            usedH = packShelves(items, a.parts, page, pageW, maxH);
            if (usedH >= 0)
                return end;
            if (end == start + 1)
                return start;
            end = start + std::max<size_t>(1, (end - start) * 7 / 8);
        }
    };
    size_t start = 0;
    for (size_t p = 0; p < a.pages.size(); p++) {
        int32_t usedH = 0;
        if (start < total)
            start = fill(start, int32_t(p), a.pages[p].W, a.pages[p].H, usedH);
        if (start >= total && p + 1 < a.pages.size()) {
            // The pages after this one hold nothing of this game.
            for (size_t q = p + 1; q < a.pages.size(); q++)
                freeAtlasPage(a.pages[q]);
            a.pages.resize(p + 1);
            a.made.resize(p + 1);
            break;
        }
    }

    // New pages for the rest, about square and as wide as its widest part
    // at least, with some rows to spare for the next cut of this picture,
    // whose pieces differ a little in size.
    if (start < total) {
        int64_t rest = 0;
        int32_t restWidest = 1;
        for (size_t k = start; k < total; k++) {
            rest += int64_t(a.parts[k].w) * a.parts[k].h;
            restWidest = std::max(restWidest, a.parts[k].w);
        }
        const int32_t pageW = std::clamp(pageSideFor(rest, 1.08), restWidest, limit);
        while (start < total) {
            const int32_t page = int32_t(a.pages.size());
            int32_t usedH = 0;
            start = std::max(fill(start, page, pageW, limit, usedH), start + 1);
            const int32_t h = std::max(usedH, 1);
            a.pages.push_back(TEX_ATLAS_PAGE{0, 0, 0});
            a.made.push_back(0);
            a.made.back() = createAtlasPage(a.pages.back(), pageW, std::min(limit, h + h / 16));
        }
    }
    for (int32_t i = 0; i < n; i++) {
        TAtlasEntry &e = a.entries[size_t(i)];
        bool ok = e.count > 0;
        for (int32_t k = e.first; k < e.first + e.count; k++)
            ok = ok && a.made[size_t(a.parts[size_t(k)].page)];
        if (e.count > 0 && !ok) {
            e = TAtlasEntry{};
            all = false;
        }
    }
    return all;
}

bool uploadJigAtlasImage(int32_t i)
{
    TAtlas &a = atlas();
    if (i < 0 || size_t(i) >= a.entries.size() || size_t(i) >= arJigImages.size())
        return false;
    TAtlasEntry &e = a.entries[size_t(i)];
    const OMyImagePtr &img = arJigImages[size_t(i)];
    if (e.count == 0 || !img)
        return false;
    // The layout's size and an RGBA image, or the piece goes without.
    if (!img->pMem || img->iBPP != 4 || img->W != e.w || img->H != e.h) {
        e = TAtlasEntry{};
        return false;
    }
    // The parts page by page, in runs of parts on one page.
    TEX_ATLAS_COPY copies[4];
    bool uploaded = true;
    for (int32_t k = e.first; k < e.first + e.count;) {
        const int32_t page = a.parts[size_t(k)].page;
        int32_t m = 0;
        for (; k < e.first + e.count && m < 4 && a.parts[size_t(k)].page == page; k++, m++) {
            const TAtlasPart &p = a.parts[size_t(k)];
            copies[m] = TEX_ATLAS_COPY{p.ax, p.ay, p.sx, p.sy, p.w, p.h};
        }
        uploaded = uploadAtlasParts(a.pages[size_t(page)], *img, copies, m) && uploaded;
    }
    e.owner = img;
    // Nothing reads the pixels of a piece in the atlas again: the hit test
    // asks the piece map, and an atlas made again cuts them again first. A
    // piece whose parts did not all reach the page keeps them.
    if (uploaded && pieceImagesRestorable())
        img->dropBitmap();
    return true;
}

bool buildJigAtlas()
{
    // Images whose pixels went to the atlas before are cut again.
    restorePieceImages();
    const int32_t n = int32_t(arJigImages.size());
    std::vector<int32_t> widths(size_t(n), 0), heights(size_t(n), 0);
    for (int32_t i = 0; i < n; i++)
        if (const OMyImage *img = arJigImages[size_t(i)].get()) {
            widths[size_t(i)] = img->W;
            heights[size_t(i)] = img->H;
        }
    bool all = layoutJigAtlas(n, widths.data(), heights.data());
    if (jigAtlasPageCount() == 0 && n > 0)
        return false;
    for (int32_t i = 0; i < n; i++)
        if (arJigImages[size_t(i)] && arJigImages[size_t(i)]->W > 0 && arJigImages[size_t(i)]->H > 0)
            all = uploadJigAtlasImage(i) && all;
    return all;
}

bool jigAtlasHolds(int32_t i, const OMyImage *image)
{
    TAtlas &a = atlas();
    const TAtlasEntry *e = entryFor(i, image);
    if (!e)
        return false;
    bool lost = false;
    for (size_t p = 0; p < a.pages.size(); p++)
        lost = lost || (a.made[p] && a.pages[p].texture == 0);
    if (lost) {
        // The context went and took the pages: the images still have their
        // pixels, so the atlas is made again in the new one.
        flushBatch();
        buildJigAtlas();
        e = entryFor(i, image);
    }
    return e != nullptr;
}

void beginJigBatch()
{
    flushBatch();
    batch().on = true;
}

void endJigBatch()
{
    flushBatch();
    batch().on = false;
}

void drawJigTextureGL(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                      int32_t sy)
{
    if (!image || w <= 0 || h <= 0)
        return;
    const bool selected = jig >= 0 && size_t(jig) < arJigs.size() && arJigs[size_t(jig)].selected;
    if (!jigAtlasHolds(jig, image)) {
        if (!image->Texture)
            return;
        flushBatch();
        if (selected)
            drawTexRectTwoPass(*image, dx, dy, w, h, sx, sy, w, h);
        else
            drawTexRect(*image, dx, dy, w, h, sx, sy, w, h);
        return;
    }
    const TAtlas &a = atlas();
    const TAtlasEntry &e = a.entries[size_t(jig)];
    // Each part of the image that the rectangle covers, from its place in the
    // atlas; what lies outside every part is transparent and draws nothing.
    for (int32_t k = e.first; k < e.first + e.count; k++) {
        const TAtlasPart &p = a.parts[size_t(k)];
        const int32_t x0 = std::max(sx, p.sx), y0 = std::max(sy, p.sy);
        const int32_t x1 = std::min(sx + w, p.sx + p.w), y1 = std::min(sy + h, p.sy + p.h);
        if (x1 <= x0 || y1 <= y0)
            continue;
        drawQuad(a.pages[size_t(p.page)].texture, selected, dx + x0 - sx, dy + y0 - sy, x1 - x0, y1 - y0,
                 p.ax + x0 - p.sx, p.ay + y0 - p.sy);
    }
}

void OGLPlayHost::drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h,
                                 int32_t sx, int32_t sy)
{
    drawJigTextureGL(jig, image, dx, dy, w, h, sx, sy);
}
