// Metafile import: loading a metafile file of any of the three kinds as an
// enhanced metafile, its natural size in display pixels, rendering it into a
// per-thread DIB section, and the file information of a metafile.
#include "formats/metafiles/metafile.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "resources/resource.h"
#include <cstring>
#include <vector>

namespace {

// The calling thread's rendering surface: a memory DC with a DIB section.
struct RenderSurface {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  // The bitmap the DC came with. It goes back before the release, since GDI does not delete a
  // bitmap that is still selected into a DC.
  HGDIOBJ old = nullptr;
  // Points into the DIB section's memory and is void once dib is deleted.
  void *bits = nullptr;
};
thread_local RenderSurface t_surface;

void LoadError(HWND owner, int id, const char *path = nullptr) {
  ErrorBox(owner, GetResString(IDS_WMF_ERROR), MB_OK | MB_ICONSTOP, GetResString(id), path ? path : "");
}

// The extents are in hundredths of a millimetre and become the enhanced metafile's frame, so they
// decide its natural size.
HENHMETAFILE FromWindowsBits(const uint8_t *bits, UINT size, int xExt, int yExt) {
  METAFILEPICT mp = {MM_ANISOTROPIC, xExt, yExt, nullptr};
  WindowDC screen(nullptr);
  return SetWinMetaFileBits(size, bits, screen, &mp);
}

// Looks at four bytes only, so the answer says how the file begins and not that its header is
// whole. A file that cannot be opened or is shorter than that counts as not placeable.
bool StartsPlaceable(const char *path) {
  UniqueHandle f(
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  uint8_t head[4];
  DWORD got = 0;
  PlaceableHeader h;
  return f && ReadFile(f.get(), head, sizeof head, &got, nullptr) && got == sizeof head &&
         ParsePlaceableHeader(head, sizeof head, &h) != 0;
}

}  // namespace

// Tries the enhanced form, then the plain Windows form, then the placeable one. The header is
// cleared first, so 0 units per inch tells the caller that the file brought no size of its own.
// The caller frees the handle returned.
HENHMETAFILE LoadMetafile(const char *path, HWND owner, PlaceableHeader *placeable) {
  if (placeable) *placeable = PlaceableHeader{};
  if (HENHMETAFILE e = GetEnhMetaFileA(path)) return e;
  // A placeable file is read as one below, with its size: some systems'
  // GetMetaFileA would take it and drop the size.
  if (HMETAFILE w = StartsPlaceable(path) ? nullptr : GetMetaFileA(path)) {
    // Without a buffer the call returns the size needed.
    const UINT n = GetMetaFileBitsEx(w, 0, nullptr);
    std::vector<uint8_t> bits;
    int fail = 0;
    if (!n)
      fail = IDS_WMF_BITSSIZE;
    else {
      try {
        bits.resize(n);
      } catch (...) {
        fail = IDS_WMF_BITSMEMORY;
      }
    }
    if (!fail && GetMetaFileBitsEx(w, n, bits.data()) != n) fail = IDS_WMF_GETBITS;
    // The bits are copied by now or the read has failed; either way the handle is finished with.
    DeleteMetaFile(w);
    // Records that cannot be played would leave a picture of nothing.
    if (!fail && !WindowsMetafilePlayable(bits.data(), n)) {
      LoadError(owner, IDS_WMF_INVALID, path);
      return nullptr;
    }
    // A plain Windows metafile names no size, so it gets a square of 10 mm.
    HENHMETAFILE e = fail ? nullptr : FromWindowsBits(bits.data(), n, 1000, 1000);
    if (!e) LoadError(owner, fail ? fail : IDS_WMF_FROMBITS);
    return e;
  }
  UniqueHandle f(
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) {
    ReportError(SaveLastError(ZE_SYSTEM), path);
    return nullptr;
  }
  LARGE_INTEGER size;
  std::vector<uint8_t> data;
  // The limit is 64 MB, which also keeps the size within the DWORD that ReadFile takes.
  if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > (64 << 20)) {
    LoadError(owner, IDS_WMF_INVALID, path);
    return nullptr;
  }
  try {
    data.resize((size_t)size.QuadPart);
  } catch (...) {
    ReportError(ZE_NOMEM, path);
    return nullptr;
  }
  DWORD got = 0;
  // An empty file skips the read and is left to the header check.
  if (!data.empty() && (!ReadFile(f.get(), data.data(), (DWORD)data.size(), &got, nullptr) || got != data.size())) {
    ReportError(SaveLastError(ZE_SYSTEM), path);
    return nullptr;
  }
  // Shorter than its header, or 0 units per inch: not a metafile we can size.
  // Records that cannot be played: no metafile either.
  PlaceableHeader h;
  // The header test must come first: the second test subtracts the header's size, which would wrap
  // round for shorter data.
  if (ParsePlaceableHeader(data.data(), data.size(), &h) != 1 ||
      !WindowsMetafilePlayable(data.data() + kPlaceableHeaderSize, data.size() - kPlaceableHeaderSize)) {
    LoadError(owner, IDS_WMF_INVALID, path);
    return nullptr;
  }
  const int w = h.right - h.left, ht = h.bottom - h.top;
  if (placeable) *placeable = h;
  // An inch is 2540 hundredths of a millimetre, so a box 720 units wide at 1440 units per inch
  // becomes 1270.
  HENHMETAFILE e = FromWindowsBits(data.data() + kPlaceableHeaderSize, (UINT)(data.size() - kPlaceableHeaderSize),
                                   w * 2540 / h.unitsPerInch, ht * 2540 / h.unitsPerInch);
  if (!e) LoadError(owner, IDS_WMF_FROMBITS);
  return e;
}

HPALETTE CreateMetafilePalette(HENHMETAFILE e) {
  const UINT n = GetEnhMetaFilePaletteEntries(e, 0, nullptr);
  if (n == 0 || n == GDI_ERROR || n > 256) return nullptr;
  // LOGPALETTE already holds one entry, so the block has one to spare.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = (LOGPALETTE *)block.data();
  // The version number Windows requires in a LOGPALETTE.
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)n;
  GetEnhMetaFilePaletteEntries(e, n, lp->palPalEntry);
  return CreatePalette(lp);
}

// Takes the size from the placeable header when there is one, else from the enhanced metafile's
// frame. The metafile is returned still open, for the caller to render and free.
HENHMETAFILE GetMetafileSize(const char *path, MetafileOptions *o) {
  PlaceableHeader placeable;
  HENHMETAFILE e = LoadMetafile(path, g_frame, &placeable);
  if (!e) return nullptr;
  ENHMETAHEADER h;
  if (GetEnhMetaFileHeader(e, sizeof h, &h) < sizeof h) {
    DeleteEnhMetaFile(e);
    return nullptr;
  }
  WindowDC screen(nullptr);
  if (placeable.unitsPerInch > 0) {
    // The header's box in inches at the screen's resolution: the frame that
    // went through hundredths of millimetres would lose a pixel to rounding.
    PlaceablePixels(placeable, GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY), &o->naturalWidth,
                    &o->naturalHeight);
    o->frame[0] = o->frame[1] = 0;
    o->frame[2] = o->naturalWidth, o->frame[3] = o->naturalHeight;
    return e;
  }
  const double hres = GetDeviceCaps(screen, HORZRES), vres = GetDeviceCaps(screen, VERTRES);
  // Millimetres times 100, to match the units of rclFrame. On a screen of 1920 pixels over 480 mm,
  // a frame edge at 2540 gives 2540 / 48000 x 1920 = 101.6, cut to 101.
  const double hsize = GetDeviceCaps(screen, HORZSIZE) * 100.0, vsize = GetDeviceCaps(screen, VERTSIZE) * 100.0;
  o->frame[0] = (int32_t)(h.rclFrame.left / hsize * hres);
  o->frame[1] = (int32_t)(h.rclFrame.top / vsize * vres);
  o->frame[2] = (int32_t)(h.rclFrame.right / hsize * hres);
  o->frame[3] = (int32_t)(h.rclFrame.bottom / vsize * vres);
  // The frame need not start at 0, so the size is the difference of its edges. An empty frame
  // gives 0, which OpenMetafileFile turns away.
  o->naturalWidth = o->frame[2] - o->frame[0], o->naturalHeight = o->frame[3] - o->frame[1];
  return e;
}

void FreeMetafile(HENHMETAFILE e) {
  if (e) DeleteEnhMetaFile(e);
}

// With release true the other arguments are ignored and the surface is freed. Otherwise a new
// surface is made, and the pointer returned holds only until the next call on this thread.
void *RenderMetafile(HENHMETAFILE e, int width, int height, int bits, const RECT *play, uint32_t fill, bool release) {
  RenderSurface &s = t_surface;
  if (release) {
    if (s.dc && s.old) SelectObject(s.dc, s.old);
    if (s.dc) DeleteDC(s.dc);
    if (s.dib) DeleteObject(s.dib);
    s = RenderSurface{};
    return nullptr;
  }
  // Frees what an earlier call left, so a thread holds one surface at a time.
  if (s.dc) RenderMetafile(nullptr, 0, 0, 0, nullptr, 0, true);
  // Always true colour: a palette-indexed surface would hold indexes, which
  // neither the image nor the 4 x 4 mean can use.
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // A positive height makes the DIB bottom-up: the first row in memory is the picture's lowest.
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = (WORD)(bits > 24 ? 32 : 24);
  bi.bmiHeader.biCompression = BI_RGB;
  WindowDC frameDc(g_frame);
  s.dib = CreateDIBSection(frameDc, &bi, DIB_RGB_COLORS, &s.bits, nullptr, 0);
  s.dc = s.dib ? CreateCompatibleDC(frameDc) : nullptr;
  if (!s.dib || !s.dc || !s.bits) {
    // The release path tests each handle, so it also clears a surface that was only partly made.
    RenderMetafile(nullptr, 0, 0, 0, nullptr, 0, true);
    ErrorBox(nullptr, GetResString(IDS_WMF_ERROR), MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_WMF_CREATEDIB));
    return nullptr;
  }
  s.old = SelectObject(s.dc, s.dib);
  // Red is in bits 16 to 23 of fill but in the low byte of a GDI colour, so the bytes are swapped:
  // 0xFF8000 becomes RGB(255, 128, 0).
  GdiObject<HBRUSH> brush(CreateSolidBrush(RGB((fill >> 16) & 255, (fill >> 8) & 255, fill & 255)));
  RECT all = {0, 0, width, height};
  FillRect(s.dc, &all, brush.get());
  GdiObject<HPALETTE> palette(CreateMetafilePalette(e));
  HPALETTE oldPalette = palette ? SelectPalette(s.dc, palette.get(), FALSE) : nullptr;
  if (palette) RealizePalette(s.dc);
  PlayEnhMetaFile(s.dc, e, play);
  // The palette has to leave the DC before its holder deletes it at the end of the function.
  if (oldPalette) SelectPalette(s.dc, oldPalette, FALSE);
  // GDI may still be holding drawing calls in its batch; they must reach the DIB before its memory
  // is read directly.
  GdiFlush();
  return s.bits;
}

int MetafileFileInfo(const char *path, ImageFileInfo *info) {
  // Turns a missing file away here, because LoadMetafile would put a message on the screen.
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return ZE_UNSUPPORTED;
  MetafileOptions o{};
  HENHMETAFILE e = GetMetafileSize(path, &o);
  if (!e) return ZE_UNSUPPORTED;
  DeleteEnhMetaFile(e);
  info->Width = o.naturalWidth;
  info->Height = o.naturalHeight;
  info->BitsPerPixel = 24;
  info->Origin[0] = info->Origin[1] = 0;
  info->Resolution[0] = g_ResolutionDefaultX;
  info->Resolution[1] = g_ResolutionDefaultY;
  info->Flags = IF_READONLY | IF_NOBACKING | IF_NOINPLACE;
  UniqueHandle f(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size;
  // If the file cannot be opened again, its size and time stay as the caller set them and the
  // result is still ZE_OK.
  if (f && GetFileSizeEx(f.get(), &size)) {
    info->FileSize = size.QuadPart;
    FormatFileTime(f.get(), info->FileTime, sizeof info->FileTime);
  }
  return ZE_OK;
}
