// Bitmap files read into memory as packed DIBs for the program's own use:
// the header block, its palette and a screen bitmap, on top of the portable
// bitmap codec.
#include "formats/files/dib.h"
#include "core/runtime/runtime.h"
#include "codecs/bmpcodec.h"
#include "formats/files/fileio.h"
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Copies the bytes into a new movable global block that the caller must free. Each failure returns
// null with nothing left allocated; an empty vector also ends as null, since a zero-byte movable
// block cannot be locked.
HGLOBAL BlockOf(const std::vector<uint8_t> &bytes) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!g) return nullptr;
  void *p = GlobalLock(g);
  if (!p) {
    GlobalFree(g);
    return nullptr;
  }
  memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(g);
  return g;
}

// The colour-table entries that follow a 40-byte header.
DWORD TableColors(const BITMAPINFOHEADER &h) {
  // Above 8 bits a table is optional, so only a stated count matters. At 8 bits or fewer a zero
  // count means a full table: 4 bits give 1 << 4 = 16 entries.
  if (h.biBitCount > 8) return h.biClrUsed;
  return h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount;
}

// Keeps the block locked for the object's lifetime. A null block or failed lock leaves h null,
// which holds(0) reports as false, so callers test that before touching h. Copying is barred
// because each copy would unlock again.
struct LockedDib {
  HGLOBAL g;
  BITMAPINFOHEADER *h;
  explicit LockedDib(HGLOBAL block) : g(block), h(block ? (BITMAPINFOHEADER *)GlobalLock(block) : nullptr) {}
  LockedDib(const LockedDib &) = delete;
  LockedDib &operator=(const LockedDib &) = delete;
  ~LockedDib() {
    if (h) GlobalUnlock(g);
  }
  // Room for the header and `colors` entries.
  bool holds(size_t colors) const { return h && GlobalSize(g) >= sizeof *h + colors * sizeof(RGBQUAD); }
};

}  // namespace

HGLOBAL ReadDibHeader(HANDLE file) {
  if (!file || file == INVALID_HANDLE_VALUE) return nullptr;
  FileIO f{file};
  // This allocation lies outside the try block, so it must report a shortage as null rather than
  // throw.
  std::unique_ptr<BmpInfo> info(new (std::nothrow) BmpInfo());
  if (!info) return nullptr;
  std::vector<uint8_t> block;
  try {
    CodecReader in;
    in.init(f.io(), 4096);
    // The block keeps the file's own pixels: bit-field layouts are not passed on.
    if (BmpReadHeader(in, info.get()) != ZE_OK || info->bitFields) return nullptr;
    BmpMakeDibHeader(*info, &block);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  // The codec read ahead; the caller reads the pixels from their first byte.
  LARGE_INTEGER at;
  at.QuadPart = info->dataOffset;
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return nullptr;
  return BlockOf(block);
}

int GetDibInfo(HGLOBAL dib, BITMAPINFOHEADER *header) {
  LockedDib l(dib);
  if (!l.holds(0) || !header) return 0;
  *header = *l.h;
  // Headers of another size are copied out unchanged.
  if (header->biSize == sizeof *header) {
    // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words,
    // 32 bytes a row. A negative height marks a top-down image, so its magnitude counts.
    if (header->biSizeImage == 0)
      header->biSizeImage = (DWORD)((header->biWidth * header->biBitCount + 31) / 32 * header->biPlanes * 4 *
                                    (header->biHeight < 0 ? -header->biHeight : header->biHeight));
    if (header->biClrUsed == 0 && header->biBitCount <= 8) header->biClrUsed = TableColors(*header);
  }
  return 1;
}

HPALETTE CreateDibPalette(HGLOBAL dib) {
  LockedDib l(dib);
  if (!l.holds(0) || l.h->biSize != sizeof(BITMAPINFOHEADER)) return nullptr;
  DWORD colors = TableColors(*l.h);
  uint8_t spread[256 * 4];
  const uint8_t *table = (const uint8_t *)(l.h + 1);
  if (colors == 0 && l.h->biBitCount == 24) {
    DibDefaultPalette(spread);
    table = spread;
    colors = 256;
  } else if (colors == 0 || colors > 256 || !l.holds(colors)) {
    // Refuses a missing table, one too long for the 256-entry spread, or one running past the end
    // of the block.
    return nullptr;
  }
  std::vector<uint8_t> mem(sizeof(LOGPALETTE) + colors * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = (LOGPALETTE *)mem.data();
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)colors;
  // Table entries are stored blue, green, red, while a palette entry starts with red, hence the
  // reversed indexes.
  for (DWORD i = 0; i < colors; i++)
    lp->palPalEntry[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
  return CreatePalette(lp);
}

HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette) {
  LockedDib l(dib);
  if (!l.holds(0)) return nullptr;
  const DWORD colors = l.h->biBitCount <= 8 ? TableColors(*l.h) : l.h->biClrUsed;
  if (!l.holds(colors)) return nullptr;
  WindowDC screen(nullptr);
  if (!screen) return nullptr;
  // The palette must be realised before the conversion for colours to map through it, and
  // deselected afterwards so that its owner can delete it.
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  if (palette) RealizePalette(screen);
  // Pixels follow the table directly, so a table above 8 bits must be skipped too.
  const uint8_t *bits = (const uint8_t *)(l.h + 1) + colors * sizeof(RGBQUAD);
  HBITMAP bm = CreateDIBitmap(screen, l.h, CBM_INIT, bits, (const BITMAPINFO *)l.h, DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, FALSE);
  return bm;
}

HBITMAP LoadBmpFile(const char *path, HPALETTE *palette) {
  if (palette) *palette = nullptr;
  UniqueHandle h(path ? OpenFileHandle(path, 0, ZS_DENYNONE_READ) : INVALID_HANDLE_VALUE);
  if (!h) return nullptr;
  FileIO f{h.get()};
  std::vector<uint8_t> packed;
  int rc;
  try {
    rc = BmpReadPackedDib(f.io(), &packed);
  } catch (const std::bad_alloc &) {
    rc = ZE_NOMEM;
  }
  h.reset();
  if (rc != ZE_OK) return nullptr;
  HGLOBAL block = BlockOf(packed);
  if (!block) return nullptr;
  // A null palette is no failure here: the bitmap is then made without one.
  GdiObject<HPALETTE> pal(CreateDibPalette(block));
  HBITMAP bm = DibToBitmap(block, pal.get());
  GlobalFree(block);
  // Ownership passes to the caller only along with a bitmap; otherwise pal deletes the palette on
  // return.
  if (palette && bm) *palette = pal.release();
  return bm;
}
