// Glow (6300), emboss (6301), shadow (6302), displacement (6312) and motion blur (6313) as the engine runs them: their
// init, row and free procedures over the calling thread's own work records, the blocks they read, and their options
// dialogs. The kernels are portable (effects/shape/kernels.h); this is their Windows glue.
#pragma once
#include "effects/effects.h"
#include "effects/shape/kernels.h"
#include "effects/shape/motion.h"
#include "effects/shape/displace.h"
#include "effects/shape/mosaic.h"

// The block the engine reads outside buffer mode (the calling thread's
// options), or null for another command.
void *ShapeEffectBlock(int command);
// Whether block places the effect under the image (the engine then composes
// the result underneath the image's pixels for the call).
bool ShapeEffectUnder(int command, const void *block);

int GlowInit(HWND window, void *params, int width, int pixelBytes);
int GlowRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void GlowFree();
int EmbossInit(HWND window, void *params, int width, int pixelBytes);
int EmbossRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void EmbossFree();
int ShadowInit(HWND window, void *params, int width, int pixelBytes);
int ShadowRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void ShadowFree();
// Displacement's init block: its parameters with the percents to use (a
// preview's scaled to its size), and whether the run is a preview, which
// reads its own buffers.
struct DisplaceCall {
  const DisplaceParams *block;
  int32_t percent[2];
  bool preview;
};
// Motion blur's init block: its parameters, and whether the run is a
// preview, which centres at the bounds' middle even when the parameters ask
// for the image's punch point.
struct MotionCall {
  const MotionParams *block;
  bool preview;
};
// Whether displacement cannot run on window's image, said in a message box:
// no window is linked to it (there is no map), or undo is off (rows already
// moved would be read again as the source).
bool DisplaceRefused(HWND window);
int DisplaceInit(HWND window, void *call, int width, int pixelBytes);
int DisplaceRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void DisplaceFree();
int MotionInit(HWND window, void *params, int width, int pixelBytes);
int MotionRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void MotionFree();
int MosaicInit(HWND window, void *params, int width, int pixelBytes);
int MosaicRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void MosaicFree();
// The Mosaic options dialog over p: 1 on OK (p written back), 2 on Cancel.
int EfxMosaicDialog(HWND pane, MosaicParams *p);

// The options dialogs over the image pane (glow, emboss, shadow, motion
// blur, displacement): 1 on OK (the block written back), else 2.
int ShapeEffectDialog(HWND pane, int command);
