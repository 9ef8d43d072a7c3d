#include "table/view_state.h"

uint8_t bAppStarted = 0;
int32_t iMouseX = 0;
int32_t iMouseY = 0;
