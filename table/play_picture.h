// The play picture: the jigsaw's picture at the size the game is played at.
#pragma once

#include "builder/piece_images.h"
#include "foundations/image.h"

// The picture as read from the jigsaw file while a new game is built.
extern OMyImagePtr miSrcPicture;
// The picture at play size is miPicture (builder/piece_images.h).

// bBuild false: the pending options' fitted size (FitW, FitH := ImageW, ImageH
// shrunk into the largest play view). bBuild true (a new game, after the
// pending options became the current ones and miSrcPicture was read):
// miPicture := miSrcPicture resampled to FitW x FitH when the game fits the
// picture to the screen and that size differs, else a copy of it (or, when
// it is RGBA with unpadded rows, it itself with its alpha made 255); the current
// ImageW, ImageH := the play picture's size. Returns false (and leaves the
// options alone) when there is no source picture or no image could be made.
bool fitJigPicture(bool bBuild);
