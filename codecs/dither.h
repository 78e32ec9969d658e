// The colour cube and its dithers for the image-file writers that store a
// palette. One implementation serves the writers and the display: it lives
// with the display palettes in core/util/dither.h.
#pragma once
#include "core/util/dither.h"
