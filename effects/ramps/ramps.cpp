// The ramp apply (command 2111) and the shading of ramp rows for objects:
// the portable facets and rows of effects/ramps/kernels.cpp, with the image's
// rows, the CMYK conversion and the thread's options.
#include "effects/ramps/ramps.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "effects/filters/procs.h"
#include "geometry/geometry.h"
#include "objects/fills/ramp.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One thread's ramp apply: the attribute block the settings became, its
// facets over the coverage they were built for, and the ramp's row.
struct RampRun {
  ObjAttributes attributes{};
  RampFacets *facets = nullptr;
  PixelRect built{};
  std::vector<uint8_t> row;
  ~RampRun() { Clear(); }
  void Clear() {
    free(facets);
    facets = nullptr;
    attributes.fillCache = nullptr;
    ObjFreeAttributeData(&attributes);
  }
};
thread_local RampRun *t_ramp;
thread_local std::vector<uint8_t> t_cmyk;

bool SameRect(const PixelRect &a, const PixelRect &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Grey pixels take the ramp's lightness, blended by its alpha.
void ComposeGrey(const uint8_t *ramp, uint8_t *out, int n) {
  for (int i = 0; i < n; i++, ramp += 4) {
    const int grey = (ramp[2] * 77 + ramp[1] * 151 + ramp[0] * 28 + 128) >> 8, w = ramp[3];
    out[i] = (uint8_t)((grey * w + out[i] * (255 - w) + 127) / 255);
  }
}

}  // namespace

int RampsInit(HWND window, void *params, int width, int pixelBytes) {
  RampsFree();
  const OptionBlock &o = ThreadOptions();
  const RampSettings &ramp = params ? *(const RampSettings *)params : o.ramp;
  const ImageRecord *r = WindowRecord(window);
  RampRun *run = new (std::nothrow) RampRun;
  bool ok = run != nullptr;
  if (ok) {
    ObjDefaultAttributes(&run->attributes);
    ok = ObjSetRampFill(&run->attributes, ramp, RampPalette(ramp, o.rampTable, o.palettePtr ? o.palettePtr : o.palette),
                        255) != 0;
  }
  if (ok) {
    try {
      run->row.resize(((size_t)std::max(width, 1) + 2) * (size_t)std::max(pixelBytes, 4));
    } catch (const std::bad_alloc &) {
      ok = false;
    }
  }
  if (!ok) {
    delete run;
    ReportError(ZE_NOMEM, r && r->FileName[0] ? r->FileName : nullptr);
    return ZE_REPORTED;
  }
  t_ramp = run;
  return ZE_OK;
}

int RampsRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  int rc = GetFilterRowsReach(window, access, out, x0, x1, y, flags, 0);
  if (rc != ZE_OK) return rc;
  RampRun *run = t_ramp;
  if (!run) return ZE_NOMEM;
  // A ramp of no known type draws nothing: the rows stay as they are.
  if (!FillKindIsRamp(run->attributes.fillKind)) return ZE_OK;
  // The ramp spans the coverage: the lasso's box, or the rectangle applied to.
  if (!run->facets || !SameRect(run->built, access->coverage)) {
    free(run->facets);
    run->facets = BuildRampFacets(access->coverage, run->attributes, 0);
    run->attributes.fillCache = run->facets;
    run->built = access->coverage;
    if (!run->facets) return ZE_NOMEM;
  }
  const ImageRecord *r = WindowRecord(window);
  const int pb = r && r->PixelBytes > 0 ? r->PixelBytes : 4;
  const int n = x1 - x0 + 1;
  const int rampBytes = pb == 5 ? 5 : 4;
  if (run->row.size() < (size_t)n * rampBytes) return ZE_NOMEM;
  uint8_t *ramp = run->row.data();
  memset(ramp, 0, (size_t)n * rampBytes);
  const PixelRect span{x0, y, x1, y};
  if (!RenderShadedPolygon(y, &run->attributes, ramp, &span, rampBytes, 0)) return ZE_NOMEM;
  if (pb == 1)
    ComposeGrey(ramp, out, n);
  else
    CompositeRowAlpha(ramp, out, n, pb, 1);
  return ZE_OK;
}

void RampsFree() {
  delete t_ramp;
  t_ramp = nullptr;
}

int RenderShadedPolygon(int y, const ObjAttributes *attributes, uint8_t *row, const PixelRect *rect, int pixelBytes,
                        int convert) {
  const RampFacets *facets = attributes ? (const RampFacets *)attributes->fillCache : nullptr;
  if (!facets || !rect || rect->right < rect->left) return 0;
  if (pixelBytes != 5 || !convert)
    return RampRenderRow(*facets, *attributes, y, row, rect->left, rect->right, pixelBytes);
  // CMYK inks shown as RGB: built in a scratch row, converted, copied out.
  const int n = rect->right - rect->left + 1;
  try {
    if (t_cmyk.size() < ((size_t)n + 1) * 5) t_cmyk.resize(((size_t)n + 1) * 5);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  memset(t_cmyk.data(), 0, (size_t)n * 5);
  if (!RampRenderRow(*facets, *attributes, y, t_cmyk.data(), rect->left, rect->right, 5)) return 0;
  ConvertCMYKBuffer(nullptr, t_cmyk.data(), n, 5, 1);
  memcpy(row, t_cmyk.data(), (size_t)n * 4);
  return 1;
}
