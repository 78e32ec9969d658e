// The format registry and the driver table: look-ups by extension, id and
// description, the refusals of CheckFileFormat and FormatSupports, the file
// dialogs' filter text, plug-in formats entering free slots, the default
// cells of formats without a driver, and the routes of ProbeImageFile.
#include "core/memory/vimem.h"
#include "formats/files/drivers.h"
#include "formats/files/imagefile.h"
#include "formats/files/registry.h"
#include "formats/drivers/tgadriver.h"
#include "tests/support/boxcatcher.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The NUL-separated strings of a filter text, up to its final empty string.
std::vector<std::string> Split(const char *text) {
  std::vector<std::string> parts;
  for (const char *p = text; *p; p += strlen(p) + 1) parts.push_back(p);
  return parts;
}

int Extensions(const std::string &pattern) {
  int n = 0;
  for (size_t at = pattern.find("*."); at != std::string::npos; at = pattern.find("*.", at + 2)) n++;
  return n;
}

// A plug-in's format information with extensions of four characters.
struct Plugin {
  std::string name;
  std::vector<uint8_t> list;
  PluginFormatInfo info{};
  Plugin(const std::string &n, int command, std::vector<std::string> extensions, int types = 1) : name(n) {
    list.assign((size_t)types * 8, 'T');
    for (const std::string &e : extensions) {
      std::string x = e;
      x.resize(4, ' ');
      list.insert(list.end(), x.begin(), x.end());
    }
    info.name = name.c_str();
    info.command = command;
    info.typeCount = types;
    info.extensionCount = (int)extensions.size();
    info.canRead = info.canWrite = info.canWriteIfRead = 1;
    info.channels[3] = 3;
    info.modes = 1u << 3;
    info.list = list.data();
  }
};

class PluginFormats : public ::testing::Test {
 protected:
  void TearDown() override { ClearPluginFormats(); }
};

}  // namespace

TEST(FormatRegistry, LooksUpExtensionsIdsAndDescriptions) {
  struct Case {
    const char *path;
    int id;
  } cases[] = {
      {"PICTURE.TIFF", FMT_TIFF},
      {"photo.jpeg", FMT_JPEG},
      {"x.PIX", FMT_TARGA},
      {"c:\\a\\b.bpx", FMT_TARGA},
      {"scene.vst", FMT_TARGA},
      {"alpha.MSK", FMT_MASK},
      {"drawing.emf", FMT_METAFILE},
      {"d:\\dir.tga\\noext", -1},
      {"name.", -1},
      {"file.xyz", -1},
      {"", -1},
      {"a.t", -1},
      {"c:\\pics\\x.Sct", FMT_SCITEX},
      {"over.bmp", FMT_BMP},
      {"x.dra", FMT_DRAS},
  };
  for (const Case &c : cases) EXPECT_EQ(GetFileFormatId(c.path), c.id) << c.path;
  EXPECT_EQ(FindFormatByExtension("..tga"), FindFormatById(FMT_TARGA));  // leading dots skipped
  EXPECT_EQ(g_formatRegistry[FindFormatById(FMT_TARGA)].Flags, 0xE0u);
  EXPECT_STREQ(g_formatRegistry[FindFormatById(FMT_JPEG)].Extensions, "JPG;*.JPEG");
  EXPECT_EQ(g_formatRegistry[FindFormatById(FMT_JPEG)].Quality, 50);
  EXPECT_EQ(FindFormatByName("targa (*.tga)"), FindFormatById(FMT_TARGA));
  EXPECT_EQ(FindFormatByName("Targa"), -1);
  EXPECT_EQ(FindFormatById(27), -1);
  // 32 built-in records in ascending order of extension, then the free slots.
  EXPECT_EQ(g_formatCount, FORMAT_BUILTINS);
  for (int i = 1; i < FORMAT_BUILTINS; i++)
    EXPECT_LT(strcmp(g_formatRegistry[i - 1].Extensions, g_formatRegistry[i].Extensions), 0) << i;
  EXPECT_EQ(g_formatRegistry[FORMAT_BUILTINS].FormatId, FMT_PLUGINSLOT);
  EXPECT_EQ(g_formatRegistry[FORMAT_RECORDS - 1].Extensions, nullptr);
}

TEST(FormatRegistry, RefusesFilesForOperationsTheirFormatCannotDo) {
  {
    BoxCatcher boxes;
    EXPECT_EQ(CheckFileFormat("c:\\x.msk", -1, FF_ALPHAMASK), FMT_MASK);
    EXPECT_EQ(CheckFileFormat("ignored.xyz", FindFormatById(FMT_BMP), FF_OWNDRIVER), FMT_BMP);
    EXPECT_EQ(FormatSupports(FMT_TARGA, FF_OWNDRIVER), 1);
    EXPECT_EQ(FormatSupports(-1, FF_OWNDRIVER), 0);
    EXPECT_EQ(FormatSupports(27, FF_OWNDRIVER), 0);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  BoxCatcher boxes;
  EXPECT_EQ(CheckFileFormat("c:\\pics\\x.xyz", -1, FF_OPENABLE), -1);
  EXPECT_EQ(CheckFileFormat("c:\\pics\\x.cal", -1, FF_ALPHAMASK), -1);
  EXPECT_EQ(FormatSupports(FMT_JPEG, FF_OWNDRIVER), 0);
  ASSERT_EQ(boxes.boxes().size(), 3u);
  EXPECT_EQ(boxes.boxes()[0].caption, "c:\\pics\\x.xyz");
  EXPECT_EQ(boxes.boxes()[0].text, "Image Type Is Not Supported or Is Unknown");
  EXPECT_EQ(boxes.boxes()[1].text, "This File Type:\nDLA Cals (*.CAL)\nIs Not Supported For This Operation.");
  EXPECT_EQ(boxes.boxes()[2].text, "This File Type:\nJPEG (*.JPG,JPEG)\nIs Not Supported For This Operation.");
}

TEST(FormatRegistry, FilterTextListsFormatsThenAllImagesAndAllFiles) {
  int count = g_formatCount;
  std::vector<int> indexes((size_t)count, -1);
  char *text = BuildFormatFilter(g_formatRegistry, &count, indexes.data(), FF_NOOPEN, FF_OPENABLE);
  ASSERT_NE(text, nullptr);
  std::vector<std::string> parts = Split(text);
  // Every built-in format is read by the library, a driver or the metafile importer.
  int listed = 0;
  for (int i = 0; i < FORMAT_BUILTINS; i++) listed += (g_formatRegistry[i].Flags & FF_OPENABLE) != 0;
  ASSERT_EQ(count, listed);
  ASSERT_EQ(parts.size(), (size_t)(2 * count + 4));
  EXPECT_EQ(parts[0], "Windows Bitmap (*.BMP)");
  EXPECT_EQ(parts[1], "*.BMP");
  int targa = FindFormatById(FMT_TARGA);
  bool found = false;
  for (int i = 0; i < count; i++) {
    EXPECT_EQ(parts[2 * i], g_formatRegistry[indexes[i]].Description);
    if (indexes[i] == targa) {
      found = true;
      EXPECT_EQ(parts[2 * i + 1], "*.TGA;*.BPX;*.PIX;*.VST");
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(parts[2 * count], "All Images");
  EXPECT_EQ(parts[2 * count + 1].substr(0, 12), "*.BMP;*.CAL;");
  EXPECT_LE(Extensions(parts[2 * count + 1]), 39);
  EXPECT_EQ(parts[2 * count + 2], "All Files (*.*)");
  EXPECT_EQ(parts[2 * count + 3], "*.*");
  MemFree(text);

  // Saving excludes what cannot be saved; the clipboard asks for own drivers only.
  count = g_formatCount;
  text = BuildFormatFilter(g_formatRegistry, &count, nullptr, FF_NOSAVE, FF_OWNDRIVER);
  ASSERT_NE(text, nullptr);
  parts = Split(text);
  std::vector<std::string> want = {"Windows Bitmap (*.BMP)",
                                   "*.BMP",
                                   "Dicomed DRAS (*.DRA)",
                                   "*.DRA",
                                   "Amiga (*.IFF)",
                                   "*.IFF",
                                   "Mask (*.MSK)",
                                   "*.MSK",
                                   "Scitex CT (*.SCT)",
                                   "*.SCT",
                                   "Targa (*.TGA)",
                                   "*.TGA;*.BPX;*.PIX;*.VST",
                                   "Tiff (*.TIF)",
                                   "*.TIF",
                                   "All Images",
                                   "*.BMP;*.DRA;*.IFF;*.MSK;*.SCT;*.TGA;*.BPX;*.PIX;*.VST;*.TIF",
                                   "All Files (*.*)",
                                   "*.*"};
  EXPECT_EQ(parts, want);
  EXPECT_EQ(count, 7);
  MemFree(text);
}

TEST_F(PluginFormats, EnterFreeSlotsWithIdsFromOneHundredAndOne) {
  Plugin a("Alpha Reader", 6903, {"ABC"}), b("Beta", 6907, {"QRST", "UVWX"});
  a.info.canWrite = 0;
  b.info.canWriteIfRead = 0;
  b.info.channels[9] = 5;  // five channels in some mode: 32 bits
  ASSERT_EQ(RegisterPluginFormat(a.info), 1);
  ASSERT_EQ(RegisterPluginFormat(b.info), 1);
  EXPECT_EQ(g_formatCount, FORMAT_BUILTINS + 2);
  int ia = FindFormatByExtension("abc"), ib = FindFormatByExtension("UVWX");
  ASSERT_GE(ia, FORMAT_BUILTINS);
  ASSERT_GE(ib, FORMAT_BUILTINS);
  const FileFormatRecord &ra = g_formatRegistry[ia], &rb = g_formatRegistry[ib];
  EXPECT_EQ(ra.FormatId, 101);
  EXPECT_EQ(rb.FormatId, 102);
  EXPECT_STREQ(ra.Description, "Alpha Reader (*.ABC) Plugin");
  EXPECT_STREQ(rb.Description, "Beta (*.QRS) Plugin");  // the first extension's first three characters
  EXPECT_STREQ(rb.Extensions, "QRS;*.UVWX");
  EXPECT_EQ(ra.Flags, FF_PLUGIN | FF_NOSAVE);
  EXPECT_EQ(rb.Flags, FF_PLUGIN | FF_NOSAVE);
  EXPECT_EQ(ra.MaxBits, 24);
  EXPECT_EQ(rb.MaxBits, 32);
  EXPECT_EQ(ra.Color, 1);
  EXPECT_EQ(GetPluginFormatId(6907), 102);
  EXPECT_EQ(GetPluginFormatId(6904), -1);
  EXPECT_EQ(GetFileFormatId("c:\\scan.uvwx"), 102);
}

// Four-character extensions take seven characters each in the list (";*."
// and four); a list sized at six bytes per extension ran over its block from
// the fourth one. The whole list is there, for any number of extensions.
TEST_F(PluginFormats, LongExtensionListsAreWhole) {
  Plugin p("Many", 6901, {"ABCD", "EFGH", "IJKL", "MNOP", "QRST", "UVWX", "YZAB"});
  ASSERT_EQ(RegisterPluginFormat(p.info), 1);
  int at = FindFormatByExtension("YZAB");
  ASSERT_GE(at, 0);
  EXPECT_STREQ(g_formatRegistry[at].Extensions, "ABC;*.EFGH;*.IJKL;*.MNOP;*.QRST;*.UVWX;*.YZAB");
  // Blank padding is no part of an extension, the first one's included.
  Plugin blanks("Short", 6902, {"AB", "CD", "E"});
  ASSERT_EQ(RegisterPluginFormat(blanks.info), 1);
  EXPECT_STREQ(g_formatRegistry[FindFormatByExtension("CD")].Extensions, "AB;*.CD;*.E");
  EXPECT_EQ(GetFileFormatId("c:\\scan.ab"), 102);
  EXPECT_STREQ(g_formatRegistry[FindFormatByExtension("AB")].Description, "Short (*.AB) Plugin");
}

TEST_F(PluginFormats, RefusalsAndTheTwentySlots) {
  Plugin none("None", 6901, {});
  EXPECT_EQ(RegisterPluginFormat(none.info), 0);
  Plugin big("Big", 6902, {"A", "B", "C", "D", "E", "F", "G", "H"}, 13);  // 104 + 32 > 128 bytes
  EXPECT_EQ(RegisterPluginFormat(big.info), 0);
  Plugin fits("Fits", 6902, {"A", "B", "C", "D", "E", "F"}, 13);  // 104 + 24 = 128
  EXPECT_EQ(RegisterPluginFormat(fits.info), 1);
  std::vector<Plugin> more;
  more.reserve(19);  // the infos point into their plug-ins
  for (int i = 0; i < 19; i++)
    more.emplace_back("P" + std::to_string(i), 6910 + i, std::vector<std::string>{std::string("R") + (char)('A' + i)});
  for (Plugin &p : more) EXPECT_EQ(RegisterPluginFormat(p.info), 1);
  EXPECT_EQ(FindFreeFormatSlot(), -1);
  Plugin late("Late", 6950, {"LATE"});
  EXPECT_EQ(RegisterPluginFormat(late.info), 0) << "a 21st format has no slot";
  EXPECT_EQ(g_formatCount, FORMAT_BUILTINS + 20);
  EXPECT_EQ(g_formatRegistry[FindFormatByExtension("RS")].FormatId, 120);
}

TEST_F(PluginFormats, AllImagesPatternStopsAtThirtyNineExtensions) {
  std::vector<Plugin> plugins;
  plugins.reserve(6);
  for (int i = 0; i < 6; i++)
    plugins.emplace_back("P" + std::to_string(i), 6901 + i,
                         std::vector<std::string>{"X" + std::to_string(i) + "A", "X" + std::to_string(i) + "B"});
  for (Plugin &p : plugins) ASSERT_EQ(RegisterPluginFormat(p.info), 1);
  int count = g_formatCount;
  char *text = BuildFormatFilter(g_formatRegistry, &count, nullptr, FF_NOOPEN, (uint32_t)FF_OPENABLE | FF_PLUGIN);
  ASSERT_NE(text, nullptr);
  std::vector<std::string> parts = Split(text);
  ASSERT_EQ(parts.size(), (size_t)(2 * count + 4));
  // Every format has its own entry, the plug-ins' too ...
  EXPECT_EQ(parts[2 * count - 2], "P5 (*.X5A) Plugin");
  EXPECT_EQ(parts[2 * count - 1], "*.X5A;*.X5B");
  // ... while "All Images" ends before the format that would pass 39 extensions.
  std::string all = parts[2 * count + 1];
  EXPECT_LE(Extensions(all), 39);
  EXPECT_GT(Extensions(all), 39 - 2);
  EXPECT_EQ(all.find("*.X5A"), std::string::npos);
  MemFree(text);
}

TEST(FormatDriverTable, TargaColumnsAndTheDefaultCells) {
  EXPECT_EQ(&GetFormatDriver(FMT_TARGA), &g_tgaDriver);
  EXPECT_EQ(&GetFormatDriver(FMT_MASK), &g_tgaDriver);
  // Formats read through the outside library, the plug-in ids and ids out of the table.
  for (int id : {(int)FMT_PCX, (int)FMT_JPEG, (int)FMT_GIF, (int)FMT_PLUGINSLOT, 101, 5000, -1}) {
    const FormatDriver &d = GetFormatDriver(id);
    EXPECT_EQ(&d, &DefaultFormatDriver()) << id;
  }
  const FormatDriver &d = DefaultFormatDriver();
  ImageRecord r = {};
  r.FileHandle = INVALID_HANDLE_VALUE;
  uint8_t row[16] = {}, *p = nullptr;
  ImageFileInfo info = {};
  EXPECT_EQ(d.openRead("x.pcx", &r, 4, OPEN_BUFFERED), ZE_UNSUPPORTED);
  EXPECT_EQ(d.createWrite("x.pcx", &r, 4, nullptr), ZE_UNSUPPORTED);
  EXPECT_EQ(d.fileInfo("x.pcx", &info), ZE_NODRIVER);
  EXPECT_EQ(d.reopen(&r), 0);
  EXPECT_EQ(d.close(&r), 0);
  EXPECT_EQ(d.beginRead(&r), 0);
  EXPECT_EQ(d.finishWrite(&r), 0);
  // Cells that hand out or take pixels say so instead of pretending.
  EXPECT_EQ(d.readRows(&r, row, 0, 3, 0), ZE_UNSUPPORTED);
  EXPECT_EQ(d.writeRows(&r, row, 0, 3, 0), ZE_UNSUPPORTED);
  EXPECT_EQ(d.readNextRow(&r, &p), ZE_UNSUPPORTED);
  EXPECT_EQ(d.readNextRowRaw(&r, &p), ZE_UNSUPPORTED);
  EXPECT_EQ(p, nullptr);
  // The row store's calls for an image whose format has no driver.
  r.FormatId = FMT_JPEG;
  EXPECT_EQ(DriverReadRows(&r, row, 0, 3, 0), ZE_UNSUPPORTED);
}

TEST(ProbeImageFile, RoutesByTheRegistryRecord) {
  char path[MAX_PATH];
  GetTempPathA(sizeof path, path);
  std::string tga = std::string(path) + "probe_test.tga";
  // A 3 x 2 grey Targa file written by hand: type 3, origin 5, 7.
  std::vector<uint8_t> bytes = {0, 0, 3, 0, 0, 0, 0, 0, 5, 0, 7, 0, 3, 0, 2, 0, 8, 0, 1, 2, 3, 4, 5, 6};
  HANDLE h = OpenFileHandle(tga.c_str(), ZF_WRONLY | ZF_CREAT, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_EQ(WriteFileBytes(h, bytes.data(), (DWORD)bytes.size()), bytes.size());
  CloseFileHandle(h);

  ImageFileInfo info = {};
  ASSERT_EQ(ProbeImageFile(tga.c_str(), -1, &info), 0);
  EXPECT_EQ(info.FormatId, FMT_TARGA);
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(info.Height, 2);
  EXPECT_EQ(info.Origin[0], 5);
  EXPECT_EQ(info.Origin[1], 7);
  EXPECT_EQ(info.BitsPerPixel, 8);
  EXPECT_EQ(info.Flags, (uint32_t)IF_GREY);
  EXPECT_EQ(info.FileSize, (int64_t)bytes.size());
  EXPECT_EQ(info.Resolution[0], 300);
  // The same file asked for as a mask file goes to the same driver.
  ImageFileInfo mask = {};
  EXPECT_EQ(ProbeImageFile(tga.c_str(), FMT_MASK, &mask), 0);
  EXPECT_EQ(mask.FormatId, FMT_MASK);
  // Library formats and unknown names: nothing reads them yet.
  ImageFileInfo other = {};
  EXPECT_EQ(ProbeImageFile("c:\\nowhere\\x.jpg", -1, &other), ZE_NODRIVER);
  EXPECT_EQ(other.FormatId, FMT_JPEG);
  // Metafiles go to the metafile importer: a missing one cannot be read, an
  // enhanced metafile made by GDI has its frame's size in screen pixels.
  EXPECT_EQ(ProbeImageFile("c:\\nowhere\\x.wmf", -1, &other), ZE_UNSUPPORTED);
  EXPECT_EQ(other.FormatId, FMT_METAFILE);
  {
    const std::string emf = tga + ".emf";
    HDC screen = GetDC(nullptr);
    const double px = GetDeviceCaps(screen, HORZRES) / (GetDeviceCaps(screen, HORZSIZE) * 100.0);
    const double py = GetDeviceCaps(screen, VERTRES) / (GetDeviceCaps(screen, VERTSIZE) * 100.0);
    ReleaseDC(nullptr, screen);
    RECT frame = {0, 0, 4000, 3000};
    HDC dc = CreateEnhMetaFileA(nullptr, emf.c_str(), &frame, nullptr);
    Rectangle(dc, 1, 1, 50, 40);
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    ImageFileInfo m = {};
    EXPECT_EQ(ProbeImageFile(emf.c_str(), -1, &m), 0);
    EXPECT_EQ(m.FormatId, FMT_METAFILE);
    EXPECT_EQ(m.Width, (int)(4000 * px));
    EXPECT_EQ(m.Height, (int)(3000 * py));
    EXPECT_GT(m.FileSize, 0);
    DeleteFileA(emf.c_str());
  }
  EXPECT_EQ(ProbeImageFile("c:\\nowhere\\x.xyz", -1, &other), ZE_UNSUPPORTED);
  EXPECT_EQ(ProbeImageFile(tga.c_str(), 27, &other), ZE_UNSUPPORTED);
  DeleteFileA(tga.c_str());
}
