// The floating paste's preview over the image window (the frame proxy): the
// picture being pasted, resampled into the frame at the pane's own pixels
// and composed over what the screen cache shows, drawn straight to the pane.
// The screen cache is never written: a repaint from it takes the proxy away.
// User-interface thread only.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "core/display/dispal.h"
#include "core/display/screenblit.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "geometry/geometry.h"
#include "panels/panels.h"
#include "paint/paint.h"
#include "paint/paste/proxybuild.h"
#include "paint/rowkernels.h"
#include "paint/clipboard/system.h"

namespace {

FrameProxy g_proxy;
bool g_proxyFailReported;  // the allocation failure was told: not again until the proxy is released
HWND g_proxyPane;          // the pane that shows the proxy
RECT g_proxyShown;         // the pane's rectangle it covers there (right, bottom exclusive); empty when hidden

constexpr char kApplyText[] = "Choose 'Apply Tool' to Paste, <Esc> to Quit";

// ---- Image pixels (from the top-left) and the pane's pixels

// The pane's position of the left (top) edge of image column (row) x (y),
// fractions allowed.
double PaneX(const ImageRecord *r, double x) { return r->OriginX + x * r->ZoomXNum / std::max(1, r->ZoomXDen); }
double PaneY(const ImageRecord *r, double y) {
  return r->VisY1 + 1 - r->OriginY - (r->Height - y) * r->ZoomYNum / std::max(1, r->ZoomYDen);
}
int Round(double v) { return (int)std::floor(v + 0.5); }

// The pane's pixels of image pixels left..right, top..bottom (inclusive).
QuadBox PaneBox(const ImageRecord *r, int left, int top, int right, int bottom) {
  return QuadBox{Round(PaneX(r, left)), Round(PaneY(r, top)), Round(PaneX(r, right + 1)) - 1,
                 Round(PaneY(r, bottom + 1)) - 1};
}

// What the pane shows of the image, within visible (image pixels, inclusive) when given.
QuadBox PaneVisible(const ImageRecord *r, const RECT *visible) {
  RECT client{0, 0, 0, 0};
  if (r->Pane) GetClientRect(r->Pane, &client);
  QuadBox v = PaneBox(r, 0, 0, r->Width - 1, r->Height - 1);
  if (visible) {
    const QuadBox w = PaneBox(r, visible->left, visible->top, visible->right, visible->bottom);
    v = QuadBox{std::max(v.left, w.left), std::max(v.top, w.top), std::min(v.right, w.right),
                std::min(v.bottom, w.bottom)};
  }
  return QuadBox{std::max<int32_t>(v.left, client.left), std::max<int32_t>(v.top, client.top),
                 std::min<int32_t>(v.right, client.right - 1), std::min<int32_t>(v.bottom, client.bottom - 1)};
}

// The frame as the pane shows it: an axis-aligned frame covers the blocks
// of its pixels exactly; a turned one is placed by its corner pixels' centres.
ProxyPlacement PanePlacement(const ImageRecord *r, const PasteFrame &f, const PasteOptions &p) {
  ProxyPlacement pl{};
  pl.turned = f.angle % 3600 != 0 || f.skew != 0;
  pl.mirror = f.scaleX < 0 || (f.scaleX == 0 && p.scaleX < 0);
  pl.invert = f.scaleY < 0 || (f.scaleY == 0 && p.scaleY < 0);
  pl.margin = std::max(0, f.margin[0]) + std::max(0, f.margin[1]);
  if (!pl.turned) {
    const QuadBox b = QuadBounds(f.corners), s = PaneBox(r, b.left, b.top, b.right, b.bottom);
    const int32_t c[4][2] = {{s.left, s.top}, {s.left, s.bottom}, {s.right, s.bottom}, {s.right, s.top}};
    memcpy(pl.corners, c, sizeof c);
    return pl;
  }
  for (int i = 0; i < 4; i++) {
    pl.corners[i][0] = Round(PaneX(r, f.corners[i][0] + 0.5) - 0.5);
    pl.corners[i][1] = Round(PaneY(r, f.corners[i][1] + 0.5) - 0.5);
  }
  return pl;
}

// ---- The picture's rows

struct ProxyRows {
  int kind;  // PASTE_FROM_*
  ClipboardRecord *clip;
  HWND window;
  int32_t bitmap;
  int32_t height;
  int32_t bytes, model;  // of the source's pixels
  int32_t masking;
  uint8_t key[16];
  std::vector<uint8_t> raw, row;
  EscapePoll escape{true};
};

int ReadProxyRow(void *context, int y, int first, int last, const uint8_t **out) {
  ProxyRows &s = *(ProxyRows *)context;
  const int n = last - first + 1, row = s.height - 1 - y;  // the sources count rows from the bottom
  uint8_t *d = s.raw.data();
  int rc;
  if (s.kind == PASTE_FROM_FILE)
    rc = GetBitmapRows(s.window, s.bitmap, d, first, last, row);
  else if (s.kind == PASTE_FROM_SYSTEM)
    rc = ReadSystemClipboardRow(d, first, last, row);
  else
    rc = GetClipboardImageRows(s.clip, d, first, last, row, 0);
  if (rc != ZE_OK) return rc;
  if (s.bytes != 4 || s.model != ROWMODEL_RGB) ConvertRowFormat(d, n, s.bytes, 4, s.model, ROWMODEL_RGB);
  ApplyPasteAlphaMode(d, n, s.masking, 4, s.key);
  memcpy(s.row.data() + (size_t)first * 4, d, (size_t)n * 4);
  *out = s.row.data();
  return ZE_OK;
}

bool ProxyCancelled(void *context) { return ((ProxyRows *)context)->escape(); }

// The source of the paste the frame floats, held for the build: its size,
// or 0 when it has no picture to show.
int OpenProxySource(ProxyRows &s, const PasteOptions &p, const PasteFrame &f, HWND window, int32_t *w, int32_t *h) {
  s.kind = p.sourceKind, s.window = window, s.clip = &g_clipboard, s.bitmap = f.bitmap;
  s.bytes = 4, s.model = ROWMODEL_RGB;
  if (s.kind == PASTE_FROM_FILE) {
    // The file's own picture, never the clipboard's: its rows as the paste reads them.
    const BitmapEntry *e = FindBitmapEntry(f.bitmap);
    if (!e || !e->rows.Bands) return 0;
    *w = e->rows.Width, *h = e->rows.Height;
  } else if (s.kind == PASTE_FROM_SYSTEM) {
    if (ReadSystemClipboardImage(s.clip, w, h) != ZE_OK) return 0;
  } else if (s.kind == PASTE_FROM_CLIPBOARD) {
    if (IsClipboardTaskBusy() || !WaitClipboardMutex(s.clip, 1)) return 0;
    if (!s.clip->store) {
      ReleaseClipboardMutex(s.clip);
      return 0;
    }
    *w = s.clip->rows.Width, *h = s.clip->rows.Height;
    s.bytes = s.clip->pixelBytes > 0 ? s.clip->pixelBytes : 4;
    s.model = (s.clip->flags & CLIP_CMYK) || s.bytes == 5 ? ROWMODEL_CMYK : ROWMODEL_RGB;
  } else {
    return 0;
  }
  s.height = *h;
  try {
    s.raw.resize((size_t)*w * (size_t)std::max(s.bytes, 4) + 8), s.row.resize((size_t)*w * 4 + 8);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  return 1;
}

void CloseProxySource(ProxyRows &s) {
  if (s.kind == PASTE_FROM_SYSTEM)
    ReleaseSystemClipboard(nullptr);
  else if (s.kind == PASTE_FROM_CLIPBOARD)
    ReleaseClipboardMutex(s.clip);
}

void ReportProxyFailure() {
  if (g_proxyFailReported) return;
  g_proxyFailReported = true;
  ReportError(ZE_NOMEM, "Unable To Display Frame Proxy Image");
}

// ---- Showing it

// The composed plane's part inside the pane, drawn.
void DrawComposed(ImageRecord *r, const QuadBox &v) {
  FrameProxy &p = g_proxy;
  const QuadBox s{std::max(p.rect.left, v.left), std::max(p.rect.top, v.top), std::min(p.rect.right, v.right),
                  std::min(p.rect.bottom, v.bottom)};
  if (s.left > s.right || s.top > s.bottom) return;
  const RECT src{s.left - p.rect.left, s.top - p.rect.top, s.right - p.rect.left + 1, s.bottom - p.rect.top + 1};
  const RECT dst{s.left, s.top, s.right + 1, s.bottom + 1};
  DrawProxyImage(r, p.screenRow(0), p.width, p.height, &src, &dst, 0);
  g_proxyPane = r->Pane, g_proxyShown = dst;
}

// Reads the screen under the visible part of the proxy, composes the proxy
// over it and draws the result, the grid and guides on top.
void ShowProxy(ImageRecord *r, const QuadBox &v, const PasteOptions &p) {
  FrameProxy &fp = g_proxy;
  const QuadBox s{std::max(fp.rect.left, v.left), std::max(fp.rect.top, v.top), std::min(fp.rect.right, v.right),
                  std::min(fp.rect.bottom, v.bottom)};
  if (s.left > s.right || s.top > s.bottom) return;
  const int n = s.right - s.left + 1;
  const bool transparent = (p.pasteFlags & PASTE_PROXYCLEAR) != 0;
  uint32_t flags = (uint32_t)PROXY_KEEPALPHA | (uint32_t)CF_STRAIGHT;
  if (p.masking == PASTEMASK_CLEAR || p.masking == PASTEMASK_ALPHA) flags &= ~(uint32_t)CF_STRAIGHT;
  CalcModeFlags(p.calcMode, &flags);
  const bool masked = r->MaskMode == MASK_USE || r->MaskMode == MASK_BUILD;
  const int mask = masked ? (r->MaskPlace == MASK_OUTSIDE ? 1 : 0) : -1;
  for (int y = s.top; y <= s.bottom; y++) {
    const size_t at = (size_t)(s.left - fp.rect.left) * 4;
    uint8_t *screen = fp.screenRow(y - fp.rect.top) + at;
    const uint8_t *proxy = fp.proxyRow(y - fp.rect.top) + at;
    if (!ReadScreenPixels(r, screen, s.left, s.right, r->VisY1 - y, 0)) memset(screen, 0, (size_t)n * 4);
    if (transparent)
      ComposeProxyRowTransparent(proxy, screen, n);
    else
      ComposeProxyRow(proxy, screen, n, p.opacity, flags, mask, fp.masked.data(), fp.saved.data());
  }
  DrawComposed(r, v);
  const RECT shown = g_proxyShown;
  DrawGridAndGuides(r, &shown);
}

// Paints the pane from its screen cache where the proxy was shown and the
// rectangle keep does not cover.
void UncoverOld(ImageRecord *r, const RECT *keep) {
  HWND pane = g_proxyPane;
  const RECT was = g_proxyShown;
  g_proxyPane = nullptr, g_proxyShown = RECT{0, 0, 0, 0};
  // The window may have gone since: then nothing shows the proxy any more.
  ImageRecord *old = pane && IsWindow(pane) ? WindowRecord(pane) : nullptr;
  if (!old || IsRectEmpty(&was)) return;
  RECT parts[4] = {was, was, was, was};
  int count = 1;
  RECT k;
  if (keep && old == r && IntersectRect(&k, &was, keep)) {
    // Above, below, left and right of what stays covered.
    parts[0].bottom = k.top, parts[1].top = k.bottom;
    parts[2].top = parts[3].top = k.top, parts[2].bottom = parts[3].bottom = k.bottom;
    parts[2].right = k.left, parts[3].left = k.right;
    count = 4;
  }
  PaneDrawDC dc(old, nullptr);
  for (int i = 0; i < count; i++)
    if (!IsRectEmpty(&parts[i])) PaintFromScreenCache(pane, old, dc, &parts[i]);
}

}  // namespace

int BuildFrameProxy(HWND window, const PasteFrame *frame, const RECT *visible, const PasteOptions *paste,
                    FrameProxy *proxy) {
  ImageRecord *r = WindowRecord(window);
  if (!proxy) return 0;
  if (!r || !frame || !paste) {
    ReleaseProxyPixels(proxy);
    g_proxyFailReported = false;
    return 0;
  }
  const ProxyPlacement place = PanePlacement(r, *frame, *paste);
  const QuadBox v = PaneVisible(r, visible);
  ProxyRows rows{};
  rows.masking = paste->masking;
  memcpy(rows.key, paste->fillColor, sizeof rows.key);
  int32_t sw = 0, sh = 0;
  const int opened = OpenProxySource(rows, *paste, *frame, window, &sw, &sh);
  if (opened <= 0) {
    ReleaseProxyPixels(proxy);
    if (opened < 0) ReportProxyFailure();
    return 0;
  }
  ProxySource source{sw, sh, ReadProxyRow, &rows, ProxyCancelled};
  int rc = BuildProxyPixels(proxy, source, place, v);
  CloseProxySource(rows);
  if (rc == ZE_NOMEM) ReportProxyFailure();
  if (rc != 1) return 0;
  if (place.margin > 0) {
    // The frame effect over the widened proxy, then the widening cut off.
    ApplyBufferEffect(window, proxy->proxyRow(0), QuadBox{0, 0, proxy->width - 1, proxy->height - 1}, nullptr, 0,
                      nullptr, std::max(0, frame->margin[0]), std::max(0, frame->margin[1]));
    TrimProxyMargin(proxy, place.margin);
    if (proxy->pixels.empty()) return 0;
  }
  // The screen's pixels are calibrated; so must the proxy's be.
  for (int y = 0; y < proxy->height; y++) CalibrateBuffer(proxy->proxyRow(y), proxy->width, 4, 0);
  return 1;
}

void StartProxyPaste(const PasteFrame *frame, const RECT *visible, ImageRecord *image) {
  if (!image || !frame || !image->Pane) return;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  PasteOptions paste = ThreadOptions().paste;
  static_assert(sizeof paste.fillColor == sizeof(ColorSwatch), "the fill colour is a colour swatch");
  memcpy(paste.fillColor, &ThreadOptions().canvas, sizeof paste.fillColor);  // Clear masking's key, as the paste's
  paste.masking = paste.sourceKind == PASTE_FROM_FILE ? paste.bitmapMasking : paste.pasteMasking;
  if (!paste.showFrame) {
    // The frame's outline alone shows where the paste goes.
    UncoverOld(nullptr, nullptr);
    ReleaseProxyPixels(&g_proxy);
    StatusPrintf(image->Pane, "%s", kApplyText);
    SetCursor(old);
    return;
  }
  const QuadBox v = PaneVisible(image, visible);
  const ProxyPlacement place = PanePlacement(image, *frame, paste);
  const bool shifted = frame->movedOnly && g_proxyPane == image->Pane && !place.turned && place.margin == 0 &&
                       ShiftProxy(&g_proxy, QuadBounds(place.corners), v);
  if (!shifted) {
    StatusPrintf(image->Pane, "%s %s", "Creating Frame Proxy Image,", kEscText);
    BuildFrameProxy(image->Pane, frame, visible, &paste, &g_proxy);
  }
  const QuadBox &p = g_proxy.rect;
  const bool meets =
      !g_proxy.pixels.empty() && p.left <= v.right && v.left <= p.right && p.top <= v.bottom && v.top <= p.bottom;
  RECT keep{0, 0, 0, 0};
  if (meets)
    keep = RECT{std::max(p.left, v.left), std::max(p.top, v.top), std::min(p.right, v.right) + 1,
                std::min(p.bottom, v.bottom) + 1};
  UncoverOld(image, &keep);
  if (meets) ShowProxy(image, v, paste);
  StatusPrintf(image->Pane, "%s", kApplyText);
  SetCursor(old);
  UpdateImageCursor(image, 0);
}

void RedrawProxyPaste(ImageRecord *image) {
  if (!image || !image->Pane || g_proxyPane != image->Pane || g_proxy.pixels.empty()) return;
  PasteOptions paste = ThreadOptions().paste;
  paste.masking = paste.sourceKind == PASTE_FROM_FILE ? paste.bitmapMasking : paste.pasteMasking;
  ShowProxy(image, PaneVisible(image, nullptr), paste);
}

void EraseProxyPaste() { UncoverOld(nullptr, nullptr); }

int ApplyProxyPaste() {
  g_proxyPane = nullptr, g_proxyShown = RECT{0, 0, 0, 0};
  return BuildFrameProxy(nullptr, nullptr, nullptr, nullptr, &g_proxy);
}

int DrawProxyImage(ImageRecord *r, const uint8_t *pixels, int width, int height, const RECT *src, const RECT *dst,
                   unsigned flags) {
  if (!r || !pixels || !src || !dst || width < 1 || height < 1) return 0;
  PaneDrawDC dc(r, nullptr);
  if (!dc) return 0;
  const int sw = src->right - src->left, sh = src->bottom - src->top;
  int dw = dst->right - dst->left, dh = dst->bottom - dst->top;
  if (sw < 1 || sh < 1) return 0;
  int x = dst->left, y = dst->top;
  if (flags & 1) y += dh - 1, dh = -dh;  // upside down
  if (flags & 2) x += dw - 1, dw = -dw;  // mirrored
  const bool palette = PaletteDisplay() && !(flags & 4);
  const int selected = SelectDisplayPalette(r, dc, 0);
  int drawn = 0;
  if (!palette) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width, info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1, info.bmiHeader.biBitCount = 32, info.bmiHeader.biCompression = BI_RGB;
    drawn = ZStretchDIBits(dc, x, y, dw, dh, src->left, src->top, sw, sh, pixels, &info, DIB_RGB_COLORS, SRCCOPY,
                           ZSD_NOCALIBRATE);
  } else {
    // Palette screens: the cube's indices, dithered where they are drawn,
    // through a table of all 256 of them.
    struct {
      BITMAPINFOHEADER h;
      uint16_t indices[256];
    } info{};
    for (int i = 0; i < 256; i++) info.indices[i] = (uint16_t)i;
    const int stride = (sw + 3) & ~3;
    std::vector<uint8_t> eight;
    try {
      eight.resize((size_t)stride * (size_t)sh);
    } catch (const std::bad_alloc &) {
      if (selected >= 0) SelectDisplayPalette(r, dc, 1);
      return 0;
    }
    for (int k = 0; k < sh; k++)
      DitherDisplayRows(pixels + ((size_t)(src->top + k) * (size_t)width + (size_t)src->left) * 4,
                        eight.data() + (size_t)k * (size_t)stride, 4, dst->left, sw, 1, dst->top + k);
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = stride, info.h.biHeight = -sh;
    info.h.biPlanes = 1, info.h.biBitCount = 8, info.h.biCompression = BI_RGB, info.h.biClrUsed = 256;
    drawn =
        StretchDIBits(dc, x, y, dw, dh, 0, 0, sw, sh, eight.data(), (const BITMAPINFO *)&info, DIB_PAL_COLORS, SRCCOPY);
  }
  if (selected >= 0) SelectDisplayPalette(r, dc, 1);
  return drawn;
}

void FlipBitmapVertical(HBITMAP bitmap) {
  DIBSECTION section;
  if (!bitmap || GetObjectA(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits) return;
  GdiFlush();
  FlipRowsVertical((uint8_t *)section.dsBm.bmBits, (size_t)section.dsBm.bmWidthBytes, section.dsBm.bmHeight);
}

void CenterPasteFrame(HWND window, PasteOptions *paste, int force) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !paste) return;
  RECT client;
  if (!GetClientRect(window, &client)) return;
  POINT a{client.left, client.top}, b{client.right - 1, client.bottom - 1};
  WindowToImageInPlace(r, &a);
  WindowToImageInPlace(r, &b);
  // Image points count rows from the bottom; the paste's location from the top.
  const int left = std::max<int>(0, std::min(a.x, b.x));
  const int right = std::min<int>(r->Width - 1, std::max(a.x, b.x));
  const int top = std::max<int>(0, r->Height - 1 - std::max(a.y, b.y));
  const int bottom = std::min<int>(r->Height - 1, r->Height - 1 - std::min(a.y, b.y));
  const int seenW = right - left + 1, seenH = bottom - top + 1;
  const bool missesX = paste->locationX > right || paste->locationX + paste->width - 1 < left;
  const bool missesY = paste->locationY > bottom || paste->locationY + paste->height - 1 < top;
  if (!force && !missesX && !missesY) return;
  paste->locationX = paste->width <= seenW ? left + (seenW - paste->width) / 2 : left;
  paste->locationY = paste->height <= seenH ? top + (seenH - paste->height) / 2 : top;
}
