// Former name of foundations/interaction.h, kept for core files. GUI files
// include interaction.h: the build's form-file scanner takes every included
// "ui_*.h" for a generated form header.
#pragma once

#include "foundations/interaction.h"
