/*
 * Holds the last mouse position, which starts at the view's origin.
 */
#include "table/view_state.h"

int32_t iMouseX = 0;
int32_t iMouseY = 0;
