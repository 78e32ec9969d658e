// The colour-mapping effects as the engine runs them (image control 6304,
// remap 6305, hi-con 6306, posterize 6307, monochrome 6308, pixellate 6309,
// pointillize 6310),
// their LUT files and their options dialogs. The kernels are portable
// (effects/colour/maps.h); this is their Windows glue. Working state lives in
// the calling thread's own storage, so band threads run side by side.
#pragma once
#include "effects/effects.h"
#include "effects/colour/maps.h"

// The block of command's parameters the engine reads outside buffer mode:
// the calling thread's options (image-control tables made the identity the
// first time). Null for other commands. Posterize takes the palette of the
// thread that runs it unless its block names one.
void *ColourEffectBlock(int command, HWND window);

int ImageControlRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
int RemapInit(HWND window, void *params, int width, int pixelBytes);
int RemapRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void RemapFree();
int HiConRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
int PosterizeInit(HWND window, void *params, int width, int pixelBytes);
int PosterizeRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void PosterizeFree();
int MonochromeRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
int PixellateInit(HWND window, void *params, int width, int pixelBytes);
int PixellateRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void PixellateFree();
int PointillizeInit(HWND window, void *params, int width, int pixelBytes);
int PointillizeRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void PointillizeFree();

// The LUT file at path and its curve file (same folder and name, ".CTL", or
// ".CKL" for the CMYK model): mode 0 reads them into *p, mode 1 writes them.
// A save goes through new files that replace the old ones only when
// complete, and removes a curve file it does not write. 0, or ZE_REPORTED
// after the failure was shown (a read that fails changes nothing).
int LoadSaveImageControlLut(const char *path, int mode, ImageControlParams *p);
// The two files of LoadSaveImageControlLut, their paths given: ReadLutFile
// changes *p only when the LUT file reads; WriteLutFile writes the curve file
// only for the curve type (and removes an old one otherwise).
int ReadLutFile(const char *lutPath, const char *curvePath, ImageControlParams *p);
int WriteLutFile(const char *lutPath, const char *curvePath, const ImageControlParams &p);

// The options dialogs over the image pane: 1 on OK (the block written back), else 2.
int ColourEffectDialog(HWND pane, int command);
// The Image Control (30700) and Hi-Con (30400) dialogs' launchers.
int EfxImageControlDialog(HWND pane);
int EfxHiConDialog(HWND pane);
