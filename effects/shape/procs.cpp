// Glow, emboss, shadow, displacement, motion blur and mosaic's init, row and free procedures: the colours in the
// image's pixel order, the work records in the calling thread's storage, the
// rows through the engine's neighbourhood reader.
#include "effects/shape/procs.h"
#include "effects/filters/procs.h"
#include "core/memory/undo.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/pixel.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A swatch in the image's pixel order: the CMYK bytes of a CMYK image, else
// blue, green, red and alpha; as many bytes as a pixel has.
ShapeColour PixelColour(HWND window, const ColorSwatch &c, int pb) {
  const ImageRecord *r = WindowRecord(window);
  ShapeColour out{};
  uint8_t bytes[5] = {c.blue, c.green, c.red, c.alpha, c.alpha};
  if (r && r->ColorModel == COLORMODEL_CMYK) {
    const uint8_t cmyk[5] = {c.yellow, c.magenta, c.cyan, c.black, c.alpha3};
    memcpy(bytes, cmyk, sizeof bytes);
  }
  memcpy(out.bytes, bytes, (size_t)std::min(pb, 5));
  return out;
}

struct FetchContext {
  HWND window;
  const RowAccessProcs *access;
  unsigned flags;
};

int FetchSpan(void *context, uint8_t *dest, int x0, int x1, int y, int reach) {
  const FetchContext &f = *(const FetchContext *)context;
  return GetFilterRowsReach(f.window, f.access, dest, x0, x1, y, f.flags, reach);
}

// The calling thread's work record of one kind: a heap record behind a
// plain pointer, so that no thread-local object has a destructor to run
// when its thread ends.
template <class Work>
Work *&Current() {
  static thread_local Work *work = nullptr;
  return work;
}

template <class Work>
void FreeWork() {
  delete Current<Work>();
  Current<Work>() = nullptr;
}

// A new record for the thread, set up by setup; the caption's message when
// it cannot be had.
template <class Work, class Setup>
int NewWork(const char *caption, Setup setup) {
  FreeWork<Work>();
  Current<Work>() = new (std::nothrow) Work;
  if (!Current<Work>() || setup(*Current<Work>()) != ZE_OK) {
    FreeWork<Work>();
    ReportTooLarge(caption);
    return ZE_REPORTED;
  }
  return ZE_OK;
}

template <class Work>
using ComputeProc = int (*)(Work &, int, int, int, uint8_t *, ShapeFetchProc, void *);

template <class Work, ComputeProc<Work> compute>
int RunRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  Work *w = Current<Work>();
  if (!w) return ZE_REPORTED;
  if (access->flags & AccessFirstRow) w->first = true;
  FetchContext f = {window, access, flags};
  return compute(*w, y, x0, x1, out, FetchSpan, &f);
}

}  // namespace

void *ShapeEffectBlock(int command) {
  OptionBlock &o = ThreadOptions();
  switch (command) {
    case CMD_EfxGlow: return &o.glow;
    case CMD_EfxEmboss: return &o.emboss;
    case CMD_EfxShadow: return &o.dropShadow;
    case CMD_EfxMotion: return &o.motion;
    case CMD_EfxMosaic: return &o.mosaic;
    default: return nullptr;
  }
}

bool ShapeEffectUnder(int command, const void *block) {
  if (!block) return false;
  if (command == CMD_EfxGlow) return ((const GlowParams *)block)->placement == GLOW_UNDER;
  if (command == CMD_EfxEmboss) return ((const EmbossParams *)block)->placement == EMBOSS_UNDER;
  if (command == CMD_EfxShadow) return ((const ShadowParams *)block)->placement == SHADOW_UNDER;
  return false;
}

// ---- Glow

int GlowInit(HWND window, void *params, int width, int pixelBytes) {
  const GlowParams *p = (const GlowParams *)params;
  if (!p) return ZE_REPORTED;
  return NewWork<GlowWork>("Glow Softness or Thickness is Too Large", [&](GlowWork &w) {
    return GlowWorkSetup(w, p->softness, p->thickness, p->filter == GLOW_ROUND, p->placement == GLOW_UNDER,
                         PixelColour(window, p->color, pixelBytes), width, pixelBytes);
  });
}

int GlowRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  return RunRow<GlowWork, GlowComputeRow>(window, access, out, x0, x1, y, flags);
}

void GlowFree() { FreeWork<GlowWork>(); }

// ---- Emboss

int EmbossInit(HWND window, void *params, int width, int pixelBytes) {
  const EmbossParams *p = (const EmbossParams *)params;
  if (!p) return ZE_REPORTED;
  return NewWork<EmbossWork>("Emboss Size is Too Large", [&](EmbossWork &w) {
    return EmbossWorkSetup(w, p->size, p->angle, p->placement == EMBOSS_UNDER,
                           PixelColour(window, p->highlight, pixelBytes), PixelColour(window, p->shadow, pixelBytes),
                           width, pixelBytes);
  });
}

int EmbossRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  return RunRow<EmbossWork, EmbossComputeRow>(window, access, out, x0, x1, y, flags);
}

void EmbossFree() { FreeWork<EmbossWork>(); }

// ---- Shadow

int ShadowInit(HWND window, void *params, int width, int pixelBytes) {
  const ShadowParams *p = (const ShadowParams *)params;
  if (!p) return ZE_REPORTED;
  // The bounds' columns are the row procedure's to set: the engine hands them to it.
  return NewWork<ShadowWork>("Shadow Softness or Vertical Drop is Too Large", [&](ShadowWork &w) {
    return ShadowWorkSetup(w, p->softness, p->dropX, p->dropY, p->placement == SHADOW_UNDER,
                           PixelColour(window, p->color, pixelBytes), 0, -1, width, pixelBytes);
  });
}

int ShadowRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  ShadowWork *w = Current<ShadowWork>();
  if (w && (access->flags & AccessFirstRow)) w->left = access->bounds->left, w->right = access->bounds->right;
  return RunRow<ShadowWork, ShadowComputeRow>(window, access, out, x0, x1, y, flags);
}

void ShadowFree() { FreeWork<ShadowWork>(); }

// ---- Motion blur

int MotionInit(HWND window, void *params, int width, int pixelBytes) {
  const MotionCall *call = (const MotionCall *)params;
  if (!call || !call->block) return ZE_REPORTED;
  const MotionParams *p = call->block;
  const ImageRecord *r = WindowRecord(window);
  return NewWork<MotionWork>("Motion", [&](MotionWork &w) {
    const int rc =
        MotionWorkSetup(w, p->distance, p->angle, p->type, p->accel, p->intensity,
                        (p->flags & MOTION_DOUBLEEXPOSE) != 0, (p->flags & MOTION_MASKED) != 0, width, pixelBytes);
    // A preview shows a part of the picture: the punch point means nothing there.
    if (rc == ZE_OK && (p->flags & MOTION_PUNCHCENTRE) && !call->preview && r)
      w.centreGiven = true, w.givenX = r->Punch[0], w.givenY = r->Punch[1];
    return rc;
  });
}

int MotionRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  MotionWork *w = Current<MotionWork>();
  if (w && (access->flags & AccessFirstRow)) w->bounds = *access->bounds;
  return RunRow<MotionWork, MotionComputeRow>(window, access, out, x0, x1, y, flags);
}

void MotionFree() { FreeWork<MotionWork>(); }

// ---- Displacement

namespace {

// The thread's displacement: the kernel's work and the map rows y and y + 1
// as the link lays them (the anti-alias reads the row above as well).
struct DisplaceState {
  DisplaceWork work;
  std::vector<uint8_t> map, next;
  int32_t mapY = INT32_MIN, nextY = INT32_MIN;
};

// The image's row as it stood before the apply: the undo step's copy, or the
// image's own row where the step never saved it (not changed yet).
int ReadUnmoved(void *context, uint8_t *dest, int x0, int x1, int y, int) {
  const FetchContext &f = *(const FetchContext *)context;
  const int rc = f.access->readNeighbourRow(f.window, dest, x0, x1, y, f.flags);
  return rc == ZE_UNDOROW ? f.access->readImageRow(f.window, dest, x0, x1, y, f.flags) : rc;
}

// Map row y: the linked source laid over the image's row as it stood.
int ReadMap(const FetchContext &f, uint8_t *row, int x0, int x1, int y) {
  int rc = ReadUnmoved((void *)&f, row, x0, x1, y, 0);
  if (rc == ZE_OK) rc = f.access->readLinkedSource(f.window, row, x0, x1, y, f.flags | NeighbourRows);
  return rc;
}

}  // namespace

bool DisplaceRefused(HWND window) {
  const ImageRecord *r = WindowRecord(window);
  if (!r) return true;
  const char *why = !r->Link            ? "Displacement Needs a Window Linked to the Image as Its Map"
                    : !UndoCapturing(r) ? "Undo Must be Enabled for Displacement"
                                        : nullptr;
  if (!why) return false;
  ErrorBox(nullptr, "Displace", MB_OK | MB_ICONSTOP, "%s", why);
  return true;
}

int DisplaceInit(HWND window, void *params, int width, int pixelBytes) {
  const DisplaceCall *call = (const DisplaceCall *)params;
  if (!call || !call->block) return ZE_REPORTED;
  if (!call->preview && DisplaceRefused(window)) return ZE_REPORTED;
  const DisplaceParams &p = *call->block;
  const ImageRecord *r = WindowRecord(window);
  const bool cmyk = r && r->ColorModel == COLORMODEL_CMYK;
  const ShapeColour canvas = PixelColour(window, g_CanvasColor, pixelBytes);
  return NewWork<DisplaceState>("Displace", [&](DisplaceState &s) {
    const int rc = DisplaceWorkSetup(s.work, call->percent, p.offset, p.method, p.edges,
                                     (p.flags & DISPLACE_INVERTX) != 0, (p.flags & DISPLACE_INVERTY) != 0,
                                     (p.flags & DISPLACE_ANTIALIAS) != 0, cmyk, canvas.bytes, width, pixelBytes);
    if (rc != ZE_OK) return rc;
    try {
      s.map.resize((size_t)width * (size_t)pixelBytes);
      if (s.work.antiAlias) s.next.resize(s.map.size());
    } catch (const std::bad_alloc &) {
      return (int)ZE_NOMEM;
    }
    return (int)ZE_OK;
  });
}

int DisplaceRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  DisplaceState *s = Current<DisplaceState>();
  if (!s) return ZE_REPORTED;
  DisplaceWork &w = s->work;
  if (access->flags & AccessFirstRow) {
    w.bounds = *access->bounds;
    w.first = true;
    s->mapY = s->nextY = INT32_MIN;
  }
  FetchContext f = {window, access, flags};
  int rc;
  // The row above read for the row before is this row's map.
  if (s->nextY == y) s->map.swap(s->next), s->mapY = y, s->nextY = INT32_MIN;
  if (s->mapY != y) {
    s->mapY = INT32_MIN;
    if ((rc = ReadMap(f, s->map.data(), x0, x1, y)) != ZE_OK) return rc;
    s->mapY = y;
  }
  const uint8_t *next = nullptr;
  if (w.antiAlias && y < w.bounds.bottom) {
    if ((rc = ReadMap(f, s->next.data(), x0, x1, y + 1)) != ZE_OK) return rc;
    s->nextY = y + 1;
    next = s->next.data();
  }
  return DisplaceComputeRow(w, y, x0, x1, s->map.data(), next, out, ReadUnmoved, &f);
}

void DisplaceFree() { FreeWork<DisplaceState>(); }

// ---- Mosaic

namespace {

// The thread's mosaic: the kernel's work, the screen row of the picture's top
// and the readers' context of the current call.
struct MosaicState {
  MosaicWork work;
  int32_t top = 0;
  PixelRect bounds{};
  FetchContext fetch{};
};

// Screen row s of the picture as it stood, rows and columns beyond the
// bounds taken from the nearest inside.
int FetchScreenRow(void *context, uint8_t *dest, int x0, int x1, int s) {
  const MosaicState &m = *(const MosaicState *)context;
  const int y = std::clamp(m.top - s, m.bounds.top, m.bounds.bottom);
  return ReadUnmoved((void *)&m.fetch, dest, x0, x1, y, 0);
}

int TileRandomNumber(void *context, int *position, int n, int sign) {
  const MosaicState &m = *(const MosaicState *)context;
  return GetRandom((m.work.p.flags & MZ_RANDTABLE) != 0, position, n, sign);
}

}  // namespace

int MosaicInit(HWND window, void *params, int width, int pixelBytes) {
  const MosaicParams *p = (const MosaicParams *)params;
  if (!p) return ZE_REPORTED;
  const ShapeColour canvas = PixelColour(window, g_CanvasColor, pixelBytes);
  return NewWork<MosaicState>("Mosaic", [&](MosaicState &s) {
    return MosaicSetup(s.work, *p, width, pixelBytes, canvas.bytes, TileRandomNumber, &s);
  });
}

int MosaicRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  MosaicState *s = Current<MosaicState>();
  if (!s) return ZE_REPORTED;
  s->fetch = {window, access, flags};
  if (access->flags & AccessFirstRow) {
    s->bounds = *access->bounds;
    s->top = s->bounds.bottom;
    s->work.first = true;
    // Align counts from the whole apply area's top, whichever band this is.
    MosaicAlignTo(s->work, s->top - access->coverage.bottom, s->top - access->coverage.top);
    if (!(s->work.p.flags & MZ_RANDTABLE)) LfsrRandom(0, 0, GetTickCount() | 1);
  }
  return MosaicComputeRow(s->work, s->top - y, x0, x1, s->bounds.left, s->bounds.right, out, FetchScreenRow, s);
}

void MosaicFree() { FreeWork<MosaicState>(); }
