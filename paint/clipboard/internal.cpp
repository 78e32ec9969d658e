// The internal clipboard: its record and phantom window, filling it by cut
// and copy (and clearing the image by cut and clear) inside the lasso or a
// rectangle, reading it back row by row, and cropping to a new image. Fill
// and crop run in the lasso apply task on the image's task thread; the
// clipboard's own mutex guards its rows against every other task.
#include "paint/clipboard/system.h"
#include "paint/rowkernels.h"
#include "effects/effects.h"
#include "core/app/app.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/pixels.h"
#include "core/windows/delivered.h"
#include "core/windows/imagewin.h"
#include "geometry/geometry.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstring>
#include <new>
#include <vector>

// Moves pixels between images and one shared clipboard record, a row at a time.
// BeginClipboardImage takes the record's mutex, drops the old picture and sizes a new row store;
// on success the caller still holds the mutex, fills the rows and must release it.
// CutCopyToClipboard does this for an image, turning mask and lasso coverage into the stored
// alpha, and for cut and clear it blends the canvas colour back into the source. A system copy
// writes into a DIB instead and leaves the record alone. CropToNewImage uses the same row helpers
// but delivers a new image and never touches the clipboard.
HWND g_clipboardWindow;
// BeginClipboardImage points store at this record's own rows and FreeStore nulls it, so a null
// store means there are no rows to read.
ClipboardRecord g_clipboard;

namespace {

const char kNoClipboardMemory[] = "Unable to Allocate Memory for Clipboard";

// Bands go back only if a store was set, then the row store is reset to its default state, so a
// second call finds nothing to free. All of it happens under the image memory lock.
void FreeStore(ClipboardRecord *clip) {
  Locked<CritSec> lock(g_imageMemoryLock);
  if (clip->store) FreeRowStoreBands(clip->store);
  InitRowStore(&clip->rows, SIZE{0, 0}, 0);
  clip->rows = RowStore();
  clip->store = nullptr;
}

}  // namespace

// Serves both start-up and shutdown: whatever exists is torn down first, and create 0 stops there.
// The rows are freed before the record is reset, since the reset forgets the store pointer. The
// window handed back is null after a shutdown or a failed creation.
void InitClipboard(HWND *window, int create) {
  ClipboardRecord *clip = &g_clipboard;
  if (clip->window) {
    FreeStore(clip);
    if (IsWindow(clip->window)) DestroyWindow(clip->window);
  }
  *clip = ClipboardRecord();
  if (create) {
    clip->window = CreatePhantomWindow(HWND_MESSAGE);
    // The mutex and the image fields live in the phantom window's image record, so a window
    // without one counts as a failure.
    clip->image = clip->window ? WindowRecord(clip->window) : nullptr;
    if (!clip->image) {
      clip->window = nullptr;
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", kNoClipboardMemory);
    }
  }
  if (window) *window = clip->window;
}

// Takes no lock of its own: the fill paths call it with the clipboard mutex held. The window, its
// record and the other flags survive, so the clipboard can be filled again.
void ClipboardClear(ClipboardRecord *clip) {
  FreeStore(clip);
  clip->flags &= ~(uint32_t)(CLIP_HOLDS | CLIP_FROMFILE | CLIP_CMYK);
}

// With keep set, 1 means the caller now owns the mutex and must release it on the same thread, and
// 0 means there is no mutex to own. Without keep it only waits until the current holder is done,
// and returns 1 even where there is no mutex.
int WaitClipboardMutex(ClipboardRecord *clip, int keep) {
  if (!clip->image || !clip->image->Mutex) return keep ? 0 : 1;
  WaitForSingleObject(clip->image->Mutex, INFINITE);
  if (!keep) ReleaseMutex(clip->image->Mutex);
  return 1;
}

void ReleaseClipboardMutex(ClipboardRecord *clip) {
  if (clip->image && clip->image->Mutex) ReleaseMutex(clip->image->Mutex);
}

// Returns ZE_OK with the mutex held, or ZE_REPORTED with it released and the user already told.
// The old picture is gone in either case, unless the window record was missing.
int BeginClipboardImage(ClipboardRecord *clip, int width, int height, int pixelBytes) {
  // The phantom window is made at start-up on the user-interface thread: one
  // made here would go with the task thread that made it.
  if (!clip->image) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", kNoClipboardMemory);
    return ZE_REPORTED;
  }
  WaitClipboardMutex(clip, 1);
  ClipboardClear(clip);
  // Set after ClipboardClear, which replaces rows with a fresh RowStore and would wipe both
  // fields.
  clip->rows.PixelBytes = pixelBytes;
  clip->rows.Kind = RS_CLIPBOARD;
  // A refused geometry is shown by the store itself.
  const int rc = InitRowStore(&clip->rows, SIZE{width, height}, 1);
  if (rc != ZE_OK) {
    // store is still null here from ClipboardClear, so a failed start leaves an empty clipboard
    // and not a half-made one.
    clip->rows = RowStore();
    ReleaseClipboardMutex(clip);
    if (rc != ZE_REPORTED) ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", kNoClipboardMemory);
    return ZE_REPORTED;
  }
  clip->store = &clip->rows;
  clip->pixelBytes = pixelBytes;
  ImageRecord *p = clip->image;
  p->Width = width, p->Height = height, p->PixelBytes = pixelBytes;
  p->Punch[0] = p->Punch[1] = 0;
  return ZE_OK;
}

// row counts from 0 within the clipboard picture, not from the place it was cut from. The mutex is
// left to the caller.
int GetClipboardImageRows(ClipboardRecord *clip, uint8_t *dest, int first, int last, int row, unsigned flags) {
  if (!clip->store) return ZE_UNSUPPORTED;
  return GetRowStoreRows(clip->window, clip->store, dest, first, last, row, flags);
}

// A playing queue must not skip a command because the clipboard is in use, so it waits for the
// holder and then reports idle. Otherwise the mutex is only polled.
int IsClipboardTaskBusy() {
  ClipboardRecord *clip = &g_clipboard;
  if (!clip->image || !clip->image->Mutex) return 0;
  if (QueuePlaying()) {
    WaitClipboardMutex(clip, 0);
    return 0;
  }
  return IsMutexBusy(clip->image->Mutex);
}
// Both tests are needed: the store exists as soon as BeginClipboardImage succeeds, while
// CLIP_HOLDS is set by whoever fills it.
int ClipboardHoldsImage() { return g_clipboard.store && (g_clipboard.flags & CLIP_HOLDS) ? 1 : 0; }
int ClipboardIsEmpty() { return ClipboardHoldsImage() ? 0 : 1; }

void UpdateClipboardCommands(HWND window) { UpdateToolbarStates(window ? WindowRecord(window) : nullptr); }

namespace {

// The canvas colour as one pixel of pb bytes (CMYK inks for CMYK images),
// its last byte 255.
void CanvasPixel(const ImageRecord *r, int pb, uint8_t *pixel) {
  const ColorSwatch &c = ThreadOptions().canvas;
  // pixel must have room for 8 bytes whatever pb is: the colour is written in the 4-byte layout
  // first and narrowed in place afterwards.
  memset(pixel, 255, 8);
  if (pb == 5 || r->ColorModel == COLORMODEL_CMYK) {
    pixel[0] = c.yellow, pixel[1] = c.magenta, pixel[2] = c.cyan, pixel[3] = c.black;
  } else {
    pixel[0] = c.blue, pixel[1] = c.green, pixel[2] = c.red;
    if (pb < 4) ConvertPixelRow(pixel, 1, 4, pb);
  }
  pixel[pb - 1] = 255;
}

// Swaps selected and unselected: 255 becomes 0 and 64 becomes 191. A second call restores the row.
void InvertAlpha(uint8_t *row, int count, int pb) {
  for (int i = 0; i < count; i++) row[(size_t)i * pb + pb - 1] = (uint8_t)(255 - row[(size_t)i * pb + pb - 1]);
}

// The next row of a cut, copy or crop: ZE_CANCELLED once Esc was pressed.
int ReadSourceRow(EscapePoll &escape, HWND window, uint8_t *row, int x0, int x1, int y, unsigned flags) {
  return escape() ? ZE_CANCELLED : GetImageRows(window, row, x0, x1, y, flags);
}

const char *Verb(int command) {
  switch (command) {
    case CMD_EditCut: return "Cutting to Clipboard,";
    case CMD_EditClear: return "Clearing Image,";
    case CMD_EditCopySystem: return "Copying To System Clipboard";
    default: return "Copying to Clipboard,";
  }
}

}  // namespace

// Each row is read, given the selection as its alpha, stored, and for cut and clear read again and
// blended with the canvas. An empty or null rectangle is a successful no-op; any failure comes
// back as ZE_REPORTED, already shown. In coverageMode 1 the selection is the lasso's coverage,
// otherwise the whole rectangle, and a mask narrows either.
int CutCopyToClipboard(HWND window, ClipboardRecord *clip, const PixelRect *rect, int command, int coverageMode,
                       ImageRecord *lasso) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !rect || rect->right < rect->left || rect->bottom < rect->top) return ZE_OK;
  const bool cut = command == CMD_EditCut, clear = command == CMD_EditClear;
  const bool system = command == CMD_EditCopySystem;
  const bool changes = cut || clear;
  const int x0 = rect->left, y0 = rect->top, x1 = rect->right, y1 = rect->bottom;
  // The rectangle's edges are inclusive: left 10 and right 19 make 10 columns.
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  const bool masked = r->MaskMode && r->MaskMode != MASK_OFF;
  const bool maskUse = r->MaskMode == MASK_USE, outside = r->MaskPlace == MASK_OUTSIDE;
  // A copy to the Windows clipboard works on 4-byte pixels: the narrower
  // layouts are widened as they are read.
  const int rb = system && pb < 4 ? 4 : pb;
  // Sized by the widened pixel, because WidenRowForSystem expands the row in place. Cut and clear
  // are never system copies, so for them rb equals pb and rows go back to the image in its own
  // layout.
  const size_t rowBytes = (size_t)w * (size_t)rb;

  std::vector<uint8_t> a, over, fill, coverage;
  try {
    // Allocated before either clipboard is opened, so running out of memory here leaves their
    // contents alone.
    a.resize(rowBytes), over.resize(rowBytes), fill.resize(rowBytes);
    coverage.assign((size_t)w, coverageMode == 0 && !masked ? 255 : 0);
  } catch (const std::bad_alloc &) {
    return ReportError(ZE_NOMEM, r->FileName), ZE_REPORTED;
  }
  uint8_t canvas[8];
  CanvasPixel(r, rb, canvas);
  // The fill row starts with alpha 255; for a plain rectangle it stays so, and the blend then
  // covers the full width.
  for (int x = 0; x < w; x++) memcpy(&fill[(size_t)x * rb], canvas, (size_t)rb);

  // The Windows clipboard takes RGB pixels of SystemClipboardDepth bytes.
  const int depth = g_SystemClipboardDepth == 4 ? 4 : 3;
  HGLOBAL dib = nullptr;
  size_t stride = 0;
  uint8_t *bits = nullptr;
  if (system) {
    // On success the Windows clipboard is open and emptied and the block locked, so from here each
    // exit must pass FinishSystemClipboardDIB. That is why the row loop breaks and never returns.
    if (!(bits = CreateSystemClipboardDIB(w, h, depth, &dib, &stride))) return ZE_REPORTED;
  } else if (!clear) {
    if (BeginClipboardImage(clip, w, h, pb) != ZE_OK) return ZE_REPORTED;
    clip->originX = x0, clip->originY = y0;
    // CLIP_HOLDS goes on before any row is stored; the mutex is held until the rows are complete
    // or the clipboard has been cleared again.
    clip->flags = (clip->flags & ~(uint32_t)(CLIP_FROMFILE | CLIP_CMYK)) | CLIP_HOLDS;
    if (r->ImageFlags & IF_CMYK) clip->flags |= CLIP_CMYK;
    clip->aspect[0] = r->AspectX, clip->aspect[1] = r->AspectY;
    clip->image->ImageFlags = (clip->image->ImageFlags & ~(uint32_t)IF_CMYK) | (r->ImageFlags & IF_CMYK);
    // The punch point goes along when it lies on the rectangle, edges included.
    const int32_t px = r->Punch[0], py = r->Punch[1];
    // With columns 10 to 19, a punch point at column 19 is kept as 9; one at column 20 leaves the
    // 0, 0 set by BeginClipboardImage.
    if (px >= x0 && px <= x1 && py >= y0 && py <= y1) clip->image->Punch[0] = px - x0, clip->image->Punch[1] = py - y0;
  }
  unsigned readFlags, writeFlags;
  ApplyIoFlags(&readFlags, &writeFlags);
  if (changes)
    UndoBeginEdit(window);
  else
    readFlags |= GR_NOUNDO;
  // One lock bit per pixel byte, alpha highest. For 4-byte pixels alphaBit is 8 and alphaBit - 1
  // is 7: MASK_USE shields the mask while colour changes, and MASK_BUILD shields the three colours
  // while the mask changes.
  const uint32_t alphaBit = 1u << (pb - 1);
  uint32_t blend = ImagePlaneLocks(r) | BLEND_ERASE | ((uint32_t)(r->MaskLevel & 255) << 16);
  if (r->MaskMode == MASK_USE) blend |= alphaBit;
  if (r->MaskMode == MASK_BUILD) blend |= alphaBit - 1;

  StatusPrintf(window, "%s %s", Verb(command), kEscText);
  StatusProgress(window, h);
  if (changes) UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
  int rc = ZE_OK;
  EscapePoll escape;
  for (int y = y0; y <= y1 && rc == ZE_OK; y++) {
    if ((rc = ReadSourceRow(escape, window, a.data(), x0, x1, y, readFlags)) != ZE_OK) break;
    if (rb != pb) WidenRowForSystem(a.data(), w, pb);
    if (coverageMode == 1) {
      // The lasso hands out its coverage in sequence, so it must be asked exactly once per image
      // row, in ascending order.
      if (!NextLassoCoverageRow(coverage.data(), w, lasso)) {
        rc = ZE_REPORTED;
        break;
      }
      if (!masked) {
        if (!clear) TransferRowAlpha(a.data(), coverage.data(), w, 1, rb);
        if (changes) TransferRowAlpha(fill.data(), coverage.data(), w, 1, rb);
      } else {
        // With the selection outside the mask, alpha is inverted before scaling: mask 64 becomes
        // 191, and lasso coverage 128 then gives (191 * 128 + 255) >> 8 = 96.
        if (outside) InvertAlpha(a.data(), w, rb);
        ScaleAlphaByCoverage(a.data(), coverage.data(), w, SCALE_ALPHAONLY, rb);
        // With MASK_USE the erasure follows mask times coverage, as the stored row does; in other
        // mask modes it follows the lasso alone.
        if (changes) {
          if (maskUse)
            CopyPixelAlpha(a.data(), fill.data(), w, 0, rb);
          else
            TransferRowAlpha(fill.data(), coverage.data(), w, 1, rb);
        }
      }
    } else if (masked) {
      if (outside) InvertAlpha(a.data(), w, rb);
      if (changes && maskUse) CopyPixelAlpha(a.data(), fill.data(), w, 0, rb);
    } else if (!clear && (!system || depth == 3)) {
      // A plain rectangle is stored opaque. A 4-byte system copy skips this and keeps the image's
      // own alpha; a 3-byte one needs the 255 so that the compositing below leaves its pixels
      // unchanged.
      SetRowAlpha(a.data(), w, 255, rb);
    }
    if (!clear) {
      uint8_t *out = a.data();
      // A 3-byte DIB has no room for alpha, so soft edges must be mixed into the colour here:
      // value 200 at alpha 128 over canvas 0 becomes 100.
      if (g_CopyOverCanvasColor || (system && depth == 3)) {
        memcpy(over.data(), a.data(), rowBytes);
        CompositeOverColor(over.data(), canvas, w, rb);
        out = over.data();
      }
      if (system) {
        // Bitmap row i is image row i: the DIB holds the bottom row first.
        if (rb == 5)
          ConvertCMYKBuffer(nullptr, out, w, 5, 1), ConvertPixelRow(out, w, 4, depth);
        else
          ConvertPixelRow(out, w, rb, depth);
        // stride includes the padding to 4 bytes: 5 pixels of 3 bytes fill 15 of 16.
        memcpy(bits + (size_t)(y - y0) * stride, out, (size_t)w * depth);
      } else if ((rc = PutRowStoreSpan(clip->window, clip->store, out, 0, w - 1, y - y0)) != ZE_OK) {
        break;
      }
    }
    if (changes) {
      // The row is read afresh because its alpha was overwritten above. Storing comes before this
      // step, so a row that could not be put on the clipboard is not erased. GR_NOUNDO is added
      // since the first read of this row already went without it.
      if ((rc = GetImageRows(window, a.data(), x0, x1, y, readFlags | GR_NOUNDO)) != ZE_OK) break;
      BlendRowByAlpha(fill.data(), a.data(), w, blend, nullptr, rb);
      if ((rc = PutImageRows(window, a.data(), x0, x1, y, writeFlags)) != ZE_OK) break;
    }
    StatusProgress(window, -1);
  }
  // Reached on every way out of the loop, so the SCU_BEGIN above always gets its SCU_END.
  if (changes) UpdateScreenCache(r, SCU_END, nullptr, 0);
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  if (system) {
    // A block that is not handed over must be freed here; the null handle then makes the finish
    // call merely close the Windows clipboard. Its former contents are already gone.
    if (rc != ZE_OK) GlobalUnlock(dib), GlobalFree(dib), dib = nullptr;
    FinishSystemClipboardDIB(dib);
  } else if (!clear) {
    // Cleared before the mutex is released, so no task that waits for it finds a partly filled
    // picture marked as held.
    if (rc != ZE_OK) ClipboardClear(clip);
    ReleaseClipboardMutex(clip);
  }
  if (rc == ZE_OK) return ZE_OK;
  if (rc != ZE_REPORTED) ReportError(rc, rc == ZE_CANCELLED ? nullptr : r->FileName);
  return ZE_REPORTED;
}

// The source is only read. A null lasso means the whole rectangle, for which coverage stays 255.
// Colours outside the selection fade into the canvas, and the alpha is scaled by the lasso
// coverage.
int CropToNewImage(HWND window, const PixelRect *rect, ImageRecord *lasso) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !rect || rect->right < rect->left || rect->bottom < rect->top) return ZE_OK;
  const int x0 = rect->left, y0 = rect->top, x1 = rect->right, y1 = rect->bottom;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  const bool masked = r->MaskMode && r->MaskMode != MASK_OFF;
  const bool outside = r->MaskPlace == MASK_OUTSIDE;
  const size_t rowBytes = (size_t)w * (size_t)pb;
  std::vector<uint8_t> a, canvasRow, coverage;
  try {
    a.resize(rowBytes), canvasRow.resize(rowBytes), coverage.assign((size_t)w, 255);
  } catch (const std::bad_alloc &) {
    return ReportError(ZE_NOMEM, r->FileName), ZE_REPORTED;
  }
  uint8_t canvas[8];
  CanvasPixel(r, pb, canvas);
  for (int x = 0; x < w; x++) memcpy(&canvasRow[(size_t)x * pb], canvas, (size_t)pb);

  NewImageRequest q{};
  q.Width = w, q.Height = h;
  q.Offset[0] = x0, q.Offset[1] = y0;
  q.FormatId = r->FormatId;
  q.BitsPerPixel = r->BitsPerPixel;
  q.AspectX = r->AspectX, q.AspectY = r->AspectY;
  q.Resolution[0] = r->Resolution[0], q.Resolution[1] = r->Resolution[1];
  q.PixelBytes = pb;
  q.ColorModel = r->ColorModel;
  q.Paper = ThreadOptions().canvas;
  DeliveredImage d;
  ImageRecord *crop = BeginDeliveredImage(&d, q, nullptr, nullptr, 0, DI_FILLCACHE, h);
  if (!crop) return ZE_REPORTED;
  unsigned readFlags, writeFlags;
  ApplyIoFlags(&readFlags, &writeFlags);
  // Nothing is written back to the source, so its reads need no undo.
  readFlags |= GR_NOUNDO;
  // The canvas row lies over the pixels outside the selection: its colour
  // only, the crop keeps the selection's alpha.
  const uint32_t alphaLock = 1u << (pb - 1);
  StatusPrintf(d.child, "%s %s", "Cropping Image...", kEscText);
  int rc = ZE_OK;
  EscapePoll escape;
  for (int y = y0; y <= y1 && rc == ZE_OK; y++) {
    if ((rc = ReadSourceRow(escape, window, a.data(), x0, x1, y, readFlags)) != ZE_OK) break;
    if (lasso && !NextLassoCoverageRow(coverage.data(), w, lasso)) {
      rc = ZE_REPORTED;
      break;
    }
    if (!masked) {
      // The canvas row's alpha is set anew for each row, because the inversion below changes it in
      // place.
      TransferRowAlpha(canvasRow.data(), coverage.data(), w, 1, pb);
    } else {
      // Must run before the crop row's alpha is scaled, or coverage would count twice: mask 128 at
      // coverage 128 gives 64 once, but 32 if scaled again.
      CopyPixelAlpha(a.data(), canvasRow.data(), w, outside ? 1 : 0, pb);
      ScaleAlphaByCoverage(canvasRow.data(), coverage.data(), w, SCALE_ALPHAONLY, pb);
    }
    ScaleAlphaByCoverage(a.data(), coverage.data(), w, SCALE_ALPHAONLY, pb);
    // Up to here the canvas row carries the selection; inverted, it covers what is not selected.
    // Coverage 64 lays the canvas on with alpha 191, and coverage 255 leaves the pixel's colour
    // alone.
    InvertAlpha(canvasRow.data(), w, pb);
    BlendRowByAlpha(canvasRow.data(), a.data(), w, alphaLock, nullptr, pb);
    rc = PutImageRows(d.child, a.data(), 0, w - 1, y - y0, writeFlags);
    StatusProgress(d.child, -1);
  }
  crop->ImageState |= IS_CHANGED;
  if (rc != ZE_OK && rc != ZE_REPORTED) ReportError(rc, rc == ZE_CANCELLED ? nullptr : r->FileName);
  // Called after success and failure alike, to close what BeginDeliveredImage opened; the flag
  // says whether all rows arrived.
  EndDeliveredImage(&d, rc == ZE_OK, nullptr);
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}
