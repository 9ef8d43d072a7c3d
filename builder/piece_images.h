// Piece images: the pixels of the play picture that the piece map gives to
// each piece, transparent elsewhere, with the four quarter turns side by side
// when rotation is on, bevelled at the outline by the emboss style.
//
// The images are made here, in memory; the GL layer turns them into
// textures. It installs an uploader that buildPieceImages calls for every
// image once the images are cut (on the calling thread, in index order).
#pragma once

#include <cstdint>
#include <memory>

class OMyImage;

// The play picture at play size, RGBA (or RGB), ImageW x ImageH of the
// current options; its pixels stay in memory for the cutter and the hit test.
extern std::shared_ptr<OMyImage> miPicture;

// The emboss style of the piece images: 0 off, 1, 2, 3 (the setting
// "Visual_EmbossStyle").
extern uint8_t bEmbossStyle;

// Called with each piece index and its image after a cut or a recut.
using TPieceImageUploader = void (*)(int32_t index, OMyImage &image);
void setPieceImageUploader(TPieceImageUploader uploader);
// Hands the images to the GL layer while they are being cut, so that their
// upload overlaps the cutting: prepare once with the count and every image's
// size (widths and heights by index) before any is handed over (other
// threads already cut while it runs); ready for each image as soon as it is
// cut and embossed and the stream prepared, in any order, on the calling
// thread;
// done at the end, with false when the cut failed (the images are then let
// go). The uploader above, when set, still sees every image afterwards.
// reserve (may be null) is told before the cut, on the calling thread, the
// most texels the images will take, so that their storage can be made while
// the cut runs.
struct TPieceImageStream {
    void (*prepare)(int32_t count, const int32_t *widths, const int32_t *heights);
    void (*ready)(int32_t index, OMyImage &image);
    void (*done)(bool ok);
    void (*reserve)(int64_t texels) = nullptr;
};
// Not owned; null hands nothing over while cutting.
void setPieceImageStream(const TPieceImageStream *stream);
// Passes the bound on to the stream's reserve, when there is one.
void reservePieceImageStream(int64_t texels);

// The size of piece i's image: mask.w x mask.h, or 4s x s with s =
// max(mask.w, mask.h) when rotation is on (the frame piece, which never
// rotates, keeps one turn).
void pieceImageSize(int32_t i, int32_t &w, int32_t &h);

// For pieces 0 .. TotalTileNum - 1: sets the shown size (calcJigRotSize),
// makes (bCreate) or reuses the piece image in arJigImages, cuts it out of
// miPicture by miPieceMap, embosses it and hands it to the uploader. Nothing
// when TotalTileNum < 1. False, with arJigImages emptied, when the picture,
// the map or a piece's mask does not fit the current options, or an image
// cannot be had; a recut (bCreate false) remakes an image whose size changed.
bool buildPieceImages(bool bCreate);

// Whether pixel (x, y) of piece i's image is opaque as the cut made it,
// read from the piece map (miPieceMap) and the piece's mask: the answer for
// an image that let go of its pixels. False outside the image.
bool pieceImageOpaque(int32_t i, int32_t x, int32_t y);

// Whether the piece images can be cut again from miPicture and miPieceMap
// (both there with their pixels, of the current options' size), so that an
// image whose pixels are on the GPU may let them go.
bool pieceImagesRestorable();
// Cuts again, in place (the same image objects, the same pixels as the cut
// gave), every image of arJigImages that let go of its pixels. False when
// one cannot be restored (no picture or map, memory).
bool restorePieceImages();

// Bevels the opaque pixels of a 4-byte-per-pixel image (alpha in byte 3) in
// place: lit where the outline faces left and up, shaded where it faces right
// and down. Style 0 (and any other image or style) changes nothing.
void embossPieceImage(OMyImage &image, int32_t style);
