// The own drivers through the driver table: each format written row by row
// and read back sequentially and by span, rows written in place and read
// after a close and a reopen, the file information, and the DIB routines that
// load bitmap files into memory for the program's own use.
#include "core/memory/imagerec.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "formats/files/dib.h"
#include "formats/files/drivers.h"
#include "formats/files/fileio.h"
#include "tests/support/tgafiles.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tgafiles::Folder;

struct Format {
  const char *name, *ext;
  int id, bits;
  uint32_t flags;  // of the image saved
  int pixelBytes;  // in memory
  int keeps;       // bytes of a pixel the file keeps (the rest read back as 0)
  bool inPlace;    // rows can be written back into the file
};
const Format kFormats[] = {
    {"Targa", "tga", FMT_TARGA, 24, 0, 4, 3, true},
    {"Targa mask", "msk", FMT_MASK, 8, IF_GREY, 4, 0, true},
    {"TIFF", "tif", FMT_TIFF, 24, 0, 4, 3, true},
    {"TIFF LZW", "tif", FMT_TIFF, 24, IF_COMPRESSED, 4, 3, false},
    {"TIFF CMYK", "tif", FMT_TIFF, 32, IF_CMYK, 5, 4, true},
    {"BMP", "bmp", FMT_BMP, 24, 0, 4, 3, true},
    {"BMP grey", "bmp", FMT_BMP, 8, IF_GREY, 4, 0, false},  // a palette file
    {"IFF", "iff", FMT_IFF, 24, 0, 4, 3, false},
    {"DRAS", "dra", FMT_DRAS, 32, 0, 4, 4, true},
    {"Scitex CT", "sct", FMT_SCITEX, 32, IF_CMYK, 5, 4, true},
};

struct Record {
  ImageRecord *r = NewImageRecord();
  ~Record() {
    if (r) {
      GetFormatDriver(r->FormatId).close(r);
      FreeDriverState(r);
      MemFree(r);
    }
  }
};

// Pixels of `pb` bytes, row 0 the bottom row.
std::vector<uint8_t> MakePixels(int w, int h, int pb, uint32_t seed) {
  std::vector<uint8_t> px((size_t)w * h * pb);
  uint32_t s = seed * 2654435761u + 3;
  for (auto &v : px) v = (uint8_t)((s = s * 1664525u + 1013904223u) >> 24);
  return px;
}

// What reading gives back of a pixel: the kept bytes, grey for 8-bit files, zeros after.
void Expect(const Format &f, const uint8_t *src, uint8_t *out) {
  memset(out, 0, (size_t)f.pixelBytes);
  if (f.keeps == 0) {
    uint8_t g = (uint8_t)((src[0] + src[1] + src[2] + 2) / 3);
    out[0] = out[1] = out[2] = g;
  } else {
    memcpy(out, src, (size_t)f.keeps);
  }
}

int WriteThroughDriver(const Format &f, const std::string &path, int w, int h, const std::vector<uint8_t> &px) {
  Record rec;
  ImageRecord *r = rec.r;
  r->FormatId = f.id;
  r->Width = w, r->Height = h, r->BitsPerPixel = f.bits, r->ImageFlags = f.flags;
  r->Resolution[0] = r->Resolution[1] = 300;
  r->AspectX = r->AspectY = 100;
  r->PixelBytes = f.pixelBytes;
  const FormatDriver &d = GetFormatDriver(f.id);
  int rc = d.createWrite(path.c_str(), r, f.pixelBytes, nullptr);
  if (rc) return rc;
  uint8_t *row = nullptr;
  if ((rc = d.beginWrite(r, &row)) != ZE_OK) return rc;
  const bool top = r->ImageFlags & IF_TOPFIRST;
  const size_t rowBytes = (size_t)w * f.pixelBytes;
  for (int i = 0; i < h && rc == ZE_OK; i++) {
    memcpy(row, px.data() + (size_t)(top ? h - 1 - i : i) * rowBytes, rowBytes);
    rc = d.writeNextRow(r, &row);
  }
  int finished = d.finishWrite(r);
  return rc ? rc : finished;
}

}  // namespace

// Written row by row, read back row by row and by span, rows written in place
// surviving a close and a reopen (or refused where the file cannot take them),
// and the file information.
TEST(OwnDrivers, WriteReadAndWriteInPlace) {
  Folder folder("owndrivers");
  const int w = 13, h = 7;
  for (const Format &f : kFormats) {
    SCOPED_TRACE(f.name);
    const std::string path = folder.path(std::string("x.") + f.ext);
    const std::vector<uint8_t> px = MakePixels(w, h, f.pixelBytes, (uint32_t)f.id + f.flags);
    ASSERT_EQ(WriteThroughDriver(f, path, w, h, px), ZE_OK) << CodecErrorText();

    Record rec;
    ImageRecord *r = rec.r;
    CopyText(r->FilePath, sizeof r->FilePath, path.c_str());
    r->FormatId = f.id;
    const FormatDriver &d = GetFormatDriver(f.id);
    ASSERT_EQ(d.openRead(path.c_str(), r, f.pixelBytes, OPEN_BUFFERED), ZE_OK) << CodecErrorText();
    EXPECT_EQ(r->Width, w);
    EXPECT_EQ(r->Height, h);
    EXPECT_EQ(r->PixelBytes, f.pixelBytes);
    EXPECT_EQ(r->ImageFlags & IF_CMYK, f.flags & IF_CMYK);
    EXPECT_EQ((r->ImageFlags & IF_COMPRESSED) != 0, (f.flags & IF_COMPRESSED) != 0);
    const size_t rowBytes = (size_t)w * f.pixelBytes;
    std::vector<uint8_t> want(px.size());
    for (size_t i = 0; i < (size_t)w * h; i++) Expect(f, &px[i * f.pixelBytes], &want[i * f.pixelBytes]);
    auto wantRow = [&](int y) { return want.data() + (size_t)y * rowBytes; };

    ASSERT_EQ(d.beginRead(r), ZE_OK);
    const bool top = r->ImageFlags & IF_TOPFIRST;
    for (int i = 0; i < h; i++) {
      uint8_t *row = nullptr;
      ASSERT_EQ(d.readNextRow(r, &row), ZE_OK) << "row " << i;
      const int y = top ? h - 1 - i : i;
      EXPECT_EQ(memcmp(row, wantRow(y), rowBytes), 0) << "sequential row " << y;
    }
    std::vector<uint8_t> span(rowBytes);
    for (int y : {0, 3, h - 1}) {
      ASSERT_EQ(d.readRows(r, span.data(), 2, 9, y), ZE_OK);
      EXPECT_EQ(memcmp(span.data(), wantRow(y) + 2 * f.pixelBytes, 8 * (size_t)f.pixelBytes), 0) << "span of row " << y;
    }

    // Columns 4..6 of row 2 written in place, then the file closed and reopened.
    std::vector<uint8_t> patch = MakePixels(3, 1, f.pixelBytes, 99);
    int wrote = d.writeRows(r, patch.data(), 4, 6, 2);
    if (f.inPlace) {
      ASSERT_EQ(wrote, ZE_OK) << CodecErrorText();
      ASSERT_EQ(d.writeRows(r, nullptr, 0, 0, 0), ZE_OK);
      for (int x = 0; x < 3; x++) Expect(f, &patch[x * f.pixelBytes], wantRow(2) + (4 + x) * f.pixelBytes);
    } else {
      EXPECT_NE(wrote, ZE_OK) << "a file that cannot take rows in place must not claim it did";
    }
    ASSERT_EQ(d.close(r), ZE_OK);
    EXPECT_EQ(r->FileHandle, INVALID_HANDLE_VALUE);
    EXPECT_NE(d.readRows(r, span.data(), 0, w - 1, 2), ZE_OK) << "a closed file reads nothing";
    ASSERT_EQ(d.reopen(r), ZE_OK);
    for (int y = 0; y < h; y++) {
      ASSERT_EQ(d.readRows(r, span.data(), 0, w - 1, y), ZE_OK);
      EXPECT_EQ(memcmp(span.data(), wantRow(y), rowBytes), 0) << "row " << y << " after the reopen";
    }

    ASSERT_EQ(d.close(r), ZE_OK);  // the image holds its file to itself
    ImageFileInfo info{};
    ASSERT_EQ(d.fileInfo(path.c_str(), &info), 0);
    EXPECT_EQ(info.Width, w);
    EXPECT_EQ(info.Height, h);
    EXPECT_EQ(info.BitsPerPixel, r->BitsPerPixel);
    EXPECT_EQ(info.FileSize, (int64_t)tgafiles::ReadFile(path).size());
    EXPECT_NE(info.FileTime[0], 0);
    EXPECT_EQ(info.Flags & IF_CMYK, f.flags & IF_CMYK);
  }
}

// Files of another format: OpenRead fails leaving no state and no open file,
// FileInfo answers the reader's failure.
TEST(OwnDrivers, OtherFilesAreRefused) {
  Folder folder("ownrefused");
  const std::string junk = folder.path("junk.bin");
  std::vector<uint8_t> bytes(3000, 'Z');
  ASSERT_TRUE(tgafiles::WriteFile(junk, bytes));
  for (int id : {FMT_TARGA, FMT_TIFF, FMT_BMP, FMT_IFF, FMT_DRAS, FMT_SCITEX}) {
    SCOPED_TRACE(id);
    const FormatDriver &d = GetFormatDriver(id);
    ImageFileInfo info{};
    const int refused = d.fileInfo(junk.c_str(), &info);
    EXPECT_TRUE(refused == ZE_UNSUPPORTED || refused == ZE_EOF) << refused;
    Record rec;
    rec.r->FormatId = id;
    CopyText(rec.r->FilePath, sizeof rec.r->FilePath, junk.c_str());
    SetMessageSink([](const char *, UINT, const char *) { return IDOK; });
    int rc = d.openRead(junk.c_str(), rec.r, 4, OPEN_BUFFERED);
    SetMessageSink(nullptr);
    EXPECT_TRUE(rc == ZE_REPORTED || rc == ZE_UNSUPPORTED || rc == ZE_EOF) << rc;
    EXPECT_EQ(rec.r->DriverState, nullptr);
    EXPECT_EQ(rec.r->FileHandle, INVALID_HANDLE_VALUE);
  }
}

// A create the format cannot take fails with its reason shown, frees the
// state and leaves no file, and a file already of that name as it was: an
// RGB image as Scitex CT (CMYK only), an image too wide for DRAS, a depth
// Targa files are not written in, CMYK rows into a bitmap.
TEST(OwnDrivers, ACreateThatFailsSaysWhyAndLeavesNoFileOrTheOlderOne) {
  Folder folder("ownnocreate");
  struct Case {
    const char *name;
    int id, width, bits, callerBytes;
    uint32_t flags;
    const char *says;
  } cases[] = {
      {"rgb.sct", FMT_SCITEX, 10, 32, 4, 0, "Scitex CT files hold CMYK images only."},
      {"wide.dra", FMT_DRAS, 40000, 24, 4, 0, "A DRAS image of 40000x3 pixels cannot be written."},
      {"deep.tga", FMT_TARGA, 10, 12, 4, 0, "Targa: 12-bit files are not written"},
      {"cmyk.bmp", FMT_BMP, 10, 32, 5, IF_CMYK, "Rows of 5 bytes per pixel cannot be written to a bitmap."},
  };
  static std::string shown;
  const std::vector<uint8_t> older = {'o', 'l', 'd', 'e', 'r'};
  for (bool exists : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (exists ? " over an older file" : ""));
      Record rec;
      ImageRecord *r = rec.r;
      r->FormatId = c.id;
      r->Width = c.width, r->Height = 3, r->BitsPerPixel = c.bits, r->ImageFlags = c.flags;
      r->PixelBytes = c.callerBytes;
      const std::string path = folder.path(c.name);
      DeleteFileA(path.c_str());
      if (exists) {
        ASSERT_TRUE(tgafiles::WriteFile(path, older));
      }
      shown.clear();
      SetMessageSink([](const char *, UINT, const char *text) {
        shown += text;
        return IDOK;
      });
      EXPECT_EQ(GetFormatDriver(c.id).createWrite(path.c_str(), r, c.callerBytes, nullptr), ZE_REPORTED);
      SetMessageSink(nullptr);
      EXPECT_EQ(shown, path + "\n" + c.says);
      EXPECT_EQ(r->DriverState, nullptr);
      EXPECT_EQ(r->FileHandle, INVALID_HANDLE_VALUE);
      if (exists) {
        EXPECT_EQ(tgafiles::ReadFile(path), older);
      } else {
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
      }
    }
}

// Readers and writers over a driver's file buffer as many bytes as the
// FileIOBufferSize setting says (which the settings keep within 32767 and
// 16 MB); memory files keep the codecs' own size.
TEST(OwnDrivers, FileBuffersTakeTheFileIOBufferSizeSetting) {
  Folder folder("ownbuffer");
  const std::string path = folder.path("buffer.bin");
  ASSERT_TRUE(tgafiles::WriteFile(path, std::vector<uint8_t>(100, 7)));
  UniqueHandle h(OpenFileHandle(path.c_str(), ZF_RDWR, 0));
  ASSERT_TRUE(h);
  const int32_t saved = g_FileIOBufferSize;
  for (int32_t setting : {32767, 65520, 1 << 20, 16777216}) {
    SCOPED_TRACE(setting);
    g_FileIOBufferSize = setting;
    FileIO f{h.get()};
    CodecReader in;
    in.init(f.io());
    EXPECT_EQ(in.buf.size(), (size_t)setting);
    CodecWriter out;
    out.init(f.io());
    EXPECT_EQ(out.buf.size(), (size_t)setting);
  }
  g_FileIOBufferSize = saved;
  MemoryFile m;
  CodecReader in;
  in.init(m.io());
  EXPECT_EQ(in.buf.size(), kCodecBufferMax);
}

// A Targa save keeps the author and comments of the Targa file the image was
// read from, an edited block from the save options wins, and an image without
// a Targa file starts from the settings' template. The stamp carries the
// program's file version (1.0.0.0: 100).
TEST(OwnDrivers, TargaSavesCarryTheReadFilesBlockUnlessTheOptionsBringOne) {
  Folder folder("owntgablock");
  const std::string source = folder.path("source.tga");
  tgafiles::Kind withExtension;
  withExtension.extension = true;  // author "Ann"
  ASSERT_TRUE(tgafiles::WriteFile(source, tgafiles::Encode(tgafiles::MakePicture(5, 4, 3), withExtension)));
  const FormatDriver &d = GetFormatDriver(FMT_TARGA);
  Record read;
  read.r->FormatId = FMT_TARGA;
  CopyText(read.r->FilePath, sizeof read.r->FilePath, source.c_str());
  ASSERT_EQ(d.openRead(source.c_str(), read.r, 4, OPEN_BUFFERED), ZE_OK);
  ASSERT_EQ(d.close(read.r), ZE_OK);

  char keepAuthor[sizeof g_TGAextInfoAuthor];
  CopyText(keepAuthor, sizeof keepAuthor, g_TGAextInfoAuthor);
  const int32_t keepFlag = g_TGAextInfoFlag;
  CopyText(g_TGAextInfoAuthor, sizeof g_TGAextInfoAuthor, "Cid");
  g_TGAextInfoFlag = 1;
  struct Case {
    const char *name;
    bool fromRead, edited;
    const char *author;
  } cases[] = {{"kept.tga", true, false, "Ann"}, {"edited.tga", true, true, "Bea"}, {"new.tga", false, false, "Cid"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Record saved;
    *saved.r = *read.r;
    saved.r->DriverState = c.fromRead ? CopyDriverState(read.r) : nullptr;
    saved.r->FileHandle = INVALID_HANDLE_VALUE;
    FileFormatRecord options = g_formatRegistry[FindFormatById(FMT_TARGA)];
    if (c.edited) {
      TgaHeaderBlock *edited = new TgaHeaderBlock();
      CopyText(edited->author, sizeof edited->author, "Bea");
      edited->extFlag = 1;
      options.Extra = edited;
    }
    const std::string path = folder.path(c.name);
    ASSERT_EQ(d.createWrite(path.c_str(), saved.r, 4, &options), ZE_OK) << CodecErrorText();
    EXPECT_EQ(options.Extra, nullptr) << "the writer takes the edited block over";
    uint8_t *row = nullptr;
    ASSERT_EQ(d.beginWrite(saved.r, &row), ZE_OK);
    for (int y = 0; y < 4; y++) {
      memset(row, 40 * y, 5 * 4);
      ASSERT_EQ(d.writeNextRow(saved.r, &row), ZE_OK);
    }
    ASSERT_EQ(d.finishWrite(saved.r), ZE_OK);

    MemoryFile file;
    file.bytes = tgafiles::ReadFile(path);
    CodecReader in;
    in.init(file.io());
    TgaHeaderBlock written{};
    ASSERT_EQ(TgaReadFooter(in, &written), ZE_OK);
    EXPECT_NE(written.extOffset, 0u);
    EXPECT_STREQ(written.author, c.author);
    EXPECT_EQ(written.versionNumber, 100);
  }
  CopyText(g_TGAextInfoAuthor, sizeof g_TGAextInfoAuthor, keepAuthor);
  g_TGAextInfoFlag = keepFlag;
}

namespace {

// A bitmap of 3 x 2 pixels: 8 bits with three colours, or 24 bits; with the
// file header or without it; with a 40-byte or a 12-byte core header.
std::vector<uint8_t> SmallBitmap(int bits, bool fileHeader, bool core) {
  auto put = [](std::vector<uint8_t> &v, uint32_t x, int n) {
    for (int i = 0; i < n; i++) v.push_back((uint8_t)(x >> (8 * i)));
  };
  // A core header has no colour count: its table holds every colour of the depth.
  const int colors = bits == 8 ? (core ? 256 : 3) : 0, entry = core ? 3 : 4;
  const uint32_t rowBytes = (3 * bits + 31) / 32 * 4, head = core ? 12 : 40;
  std::vector<uint8_t> b;
  if (fileHeader) {
    b = {'B', 'M'};
    put(b, 14 + head + colors * entry + rowBytes * 2, 4);
    put(b, 0, 4);
    put(b, 14 + head + colors * entry, 4);
  }
  if (core) {
    put(b, 12, 4), put(b, 3, 2), put(b, 2, 2), put(b, 1, 2), put(b, (uint32_t)bits, 2);
  } else {
    put(b, 40, 4), put(b, 3, 4), put(b, 2, 4), put(b, 1, 2), put(b, (uint32_t)bits, 2);
    put(b, 0, 4), put(b, 0, 4), put(b, 2835, 4), put(b, 2835, 4), put(b, (uint32_t)colors, 4), put(b, 0, 4);
  }
  const uint8_t table[3][3] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 7}};  // blue, green, red
  for (int i = 0; i < colors; i++) {
    const uint8_t none[3] = {0, 0, 0};
    b.insert(b.end(), i < 3 ? table[i] : none, (i < 3 ? table[i] : none) + 3);
    if (!core) b.push_back(0);
  }
  for (int y = 0; y < 2; y++) {
    size_t at = b.size();
    for (int x = 0; x < 3; x++) {
      if (bits == 8)
        b.push_back((uint8_t)((x + y) % 3));
      else
        b.insert(b.end(), table[(x + y) % 3], table[(x + y) % 3] + 3);
    }
    while (b.size() - at < rowBytes) b.push_back(0);
  }
  return b;
}

}  // namespace

// ReadDibHeader takes every header form to the 40-byte one with its table and
// leaves the file at the pixels; GetDibInfo fills what the file left 0;
// CreateDibPalette gives the table, or the spread for 24 bits.
TEST(DibRoutines, HeadersTablesAndPalettes) {
  Folder folder("dibs");
  struct Case {
    const char *what;
    int bits;
    bool fileHeader, core;
  } cases[] = {{"8 bits", 8, true, false},
               {"headerless", 8, false, false},
               {"core header", 8, true, true},
               {"24 bits", 24, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = SmallBitmap(c.bits, c.fileHeader, c.core);
    std::string path = folder.path(std::string(c.what) + ".bmp");
    ASSERT_TRUE(tgafiles::WriteFile(path, bytes));
    HANDLE h = OpenFileHandle(path.c_str(), 0, ZS_DENYNONE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HGLOBAL dib = ReadDibHeader(h);
    LARGE_INTEGER zero{}, at{};
    SetFilePointerEx(h, zero, &at, FILE_CURRENT);
    CloseFileHandle(h);
    ASSERT_NE(dib, nullptr);
    const int colors = c.bits == 8 ? (c.core ? 256 : 3) : 0;
    const size_t rowBytes = (3 * c.bits + 31) / 32 * 4;
    EXPECT_EQ((size_t)at.QuadPart, bytes.size() - 2 * rowBytes) << "the file is left at the first pixel";
    BITMAPINFOHEADER bi{};
    ASSERT_EQ(GetDibInfo(dib, &bi), 1);
    EXPECT_EQ(bi.biSize, 40u);
    EXPECT_EQ(bi.biWidth, 3);
    EXPECT_EQ(bi.biHeight, 2);
    EXPECT_EQ(bi.biBitCount, c.bits);
    EXPECT_EQ(bi.biSizeImage, 2 * rowBytes);
    EXPECT_EQ(bi.biClrUsed, (DWORD)colors);
    HPALETTE pal = CreateDibPalette(dib);
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY e[256];
    UINT n = GetPaletteEntries(pal, 0, 256, e);
    if (c.bits == 8) {
      ASSERT_EQ(n, (UINT)colors);
      EXPECT_EQ(e[1].peRed, 50);
      EXPECT_EQ(e[1].peGreen, 100);
      EXPECT_EQ(e[1].peBlue, 200);
    } else {
      ASSERT_EQ(n, 256u);  // red fastest in steps of 32, then green by 32, then blue by 64
      EXPECT_EQ(e[1].peRed, 32);
      EXPECT_EQ(e[8].peGreen, 32);
      EXPECT_EQ(e[64].peBlue, 64);
      EXPECT_EQ(e[255].peRed, 224);
    }
    DeleteObject(pal);
    GlobalFree(dib);
  }
  HANDLE h = OpenFileHandle(folder.path("8 bits.bmp").c_str(), 0, ZS_DENYNONE_READ);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(tgafiles::WriteFile(folder.path("junk.bmp"), std::vector<uint8_t>(100, 'x')));
  HANDLE j = OpenFileHandle(folder.path("junk.bmp").c_str(), 0, ZS_DENYNONE_READ);
  EXPECT_EQ(ReadDibHeader(j), nullptr);
  CloseFileHandle(j);
  CloseFileHandle(h);
}

// LoadBmpFile gives a screen bitmap of the file's size and colours with its
// palette, and nothing for a missing or broken file.
TEST(DibRoutines, LoadBmpFileMakesTheBitmap) {
  Folder folder("loadbmp");
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    std::string path = folder.path("b" + std::to_string(bits) + ".bmp");
    ASSERT_TRUE(tgafiles::WriteFile(path, SmallBitmap(bits, true, false)));
    HPALETTE pal = nullptr;
    HBITMAP bm = LoadBmpFile(path.c_str(), &pal);
    ASSERT_NE(bm, nullptr);
    EXPECT_NE(pal, nullptr);
    BITMAP info{};
    ASSERT_TRUE(GetObjectA(bm, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    // The bottom-left pixel is colour 0, the one right of it colour 1.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 3, bi.bmiHeader.biHeight = 2, bi.bmiHeader.biPlanes = 1, bi.bmiHeader.biBitCount = 32;
    uint32_t px[6] = {};
    HDC dc = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(dc, bm, 0, 2, px, &bi, DIB_RGB_COLORS), 2);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x1E140Au);  // red 30, green 20, blue 10
    EXPECT_EQ(px[1] & 0xFFFFFF, 0x3264C8u);
    DeleteObject(bm);
    DeleteObject(pal);
  }
  HPALETTE pal = (HPALETTE)1;
  EXPECT_EQ(LoadBmpFile(folder.path("none.bmp").c_str(), &pal), nullptr);
  EXPECT_EQ(pal, nullptr);
  std::vector<uint8_t> cut = SmallBitmap(24, true, false);
  cut.resize(cut.size() - 5);
  ASSERT_TRUE(tgafiles::WriteFile(folder.path("cut.bmp"), cut));
  EXPECT_EQ(LoadBmpFile(folder.path("cut.bmp").c_str(), nullptr), nullptr);
}
