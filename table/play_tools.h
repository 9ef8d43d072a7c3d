// The play table's tools as the main form makes and frees them: the sparkle
// and the weight, the glass, and the hooks through which the window set and
// the mouse machine reach them and the pockets.
#pragma once

// pStar and pWeight (their pictures from the resource folder), and the hooks
// of the window set (current window, command titles, pocket captions, the
// background picture) and of the mouse machine (lens, zoom, weight, pockets).
// Before the play windows are made, so that the pockets get their captions.
void createPlayTools();
// pGlass, after the play windows.
void createGlass();
// Frees the three tools, the background picture and the selection image, and
// empties the hooks that reach them.
void freePlayTools();
