// The picture the colour apply benchmarks work on: a w x h image of 4-byte
// pixels in a pattern, wholly in memory, on a window of its own, without
// undo; the primary colour laid with Multiply at 50 % transparency. Header
// only.
#pragma once
#include "core/memory/imagemem.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "effects/effects.h"
#include "tests/support/spillfolder.h"
#include <cstdio>
#include <cstring>
#include <vector>

// The image's pane, or null after a message on stderr beginning with name.
inline HWND ColourApplyImage(const char *name, const char *windowClass, int w, int h) {
  const std::string spill = spillfolder::Here((std::string(name) + "_spill").c_str());
  g_SpillFileRemove = 1;
  g_UndoEnabled = 0;
  const char *failed = nullptr;
  if (spillfolder::OpenSpillFolder(spill, 262144, 2147483647, spillfolder::kImage) != 0) failed = "no spill file";
  SetVIMemoryBudget((int64_t)1536 << 20);  // the whole image stays in memory
  if (!failed && InitThreadOptions(1) != 1) failed = "no options";
  if (failed) {
    fprintf(stderr, "%s: %s\n", name, failed);
    return nullptr;
  }
  OptionBlock &o = ThreadOptions();
  o.primary.blue = 48, o.primary.green = 160, o.primary.red = 224;
  o.words[OB_TRANSPARENCY] = 128;
  o.words[OB_CALCMODE] = CalculateMultiply;

  HWND pane = spillfolder::NewRecordWindow(windowClass, WS_POPUP, 100, 100);
  ImageRecord *r = NewImageRecord();
  r->Width = w, r->Height = h, r->PixelBytes = 4, r->Pane = pane;
  r->AspectX = r->AspectY = 100;
  if (CreateImageMemory(r, 1) != 0) {
    fprintf(stderr, "%s: no image memory\n", name);
    return nullptr;
  }
  memset(r->Store.RowFlags, RF_BLANK, (size_t)h);
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  std::vector<uint8_t> row((size_t)w * 4);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w * 4; x++) row[(size_t)x] = (uint8_t)(x * 7 + y * 3);
    if (const int rc = PutImageRows(pane, row.data(), 0, w - 1, y, PR_NOSCREEN)) {
      fprintf(stderr, "%s: row %d: %d, cannot fill the image\n", name, y, rc);
      return nullptr;
    }
  }
  return pane;
}
