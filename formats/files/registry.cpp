// The format registry: the built-in formats, the twenty plug-in slots, the
// look-ups by extension, id, description and plug-in, the file dialogs'
// filter text, and entering file-format plug-ins into free slots.
#include "formats/files/registry.h"
#include "core/memory/vimem.h"
#include "core/util/paths.h"
#include "resources/resource.h"
#include <cctype>
#include <cstring>
#include <string>

namespace {

// The blank extension list of a free slot, one buffer per slot.
char s_slotBlank[FORMAT_PLUGINSLOTS][4] = {"   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ",
                                           "   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ", "   "};
// What an entered plug-in format's list and description point at.
std::string s_slotList[FORMAT_PLUGINSLOTS];
char s_slotDescription[FORMAT_PLUGINSLOTS][128];
int s_pluginFormatsEntered;  // ids 101, 102, ... in the order formats were entered

// Gives a record without quality (unless passed), reserved values or plug-in command. Blank slots
// are built through it too, both in the table below and in ClearPluginFormats, so a cleared slot
// equals one that was never used.
constexpr FileFormatRecord Builtin(const char *ext, int32_t id, int32_t bits, int32_t color, uint32_t flags,
                                   const char *description, int32_t quality = 0) {
  return FileFormatRecord{ext, id, bits, color, quality, {0, 0}, 0, description, flags, nullptr};
}

// An entered plug-in format fails the first test already, because its id is above FMT_PLUGINSLOT.
// The text is compared, not the pointer.
bool IsBlankSlot(const FileFormatRecord &r) {
  return r.FormatId == FMT_PLUGINSLOT && r.Extensions && strcmp(r.Extensions, "   ") == 0;
}

// Works by pointer difference, so r must be an element of g_formatRegistry itself, never a copy.
// The record at FORMAT_BUILTINS + 3 gives slot 3; a built-in record gives -1.
int SlotOf(const FileFormatRecord &r) {
  int i = (int)(&r - g_formatRegistry) - FORMAT_BUILTINS;
  return i >= 0 && i < FORMAT_PLUGINSLOTS ? i : -1;
}

}  // namespace

// The order matters: look-ups return the first match, and the dialogs list formats in this
// sequence. The plug-in slots must follow the built-ins directly, as SlotOf and ClearPluginFormats
// count from FORMAT_BUILTINS. Further extensions are joined by ";*." so that a single "*." put in
// front makes a complete dialog pattern. The empty record at the end has null Extensions, which
// stops the walks.
FileFormatRecord g_formatRegistry[FORMAT_RECORDS] = {
    Builtin("BMP", FMT_BMP, 24, 1, FF_OWNDRIVER | FF_ALPHAMASK | FF_WRITESMAPPED, "Windows Bitmap (*.BMP)"),
    Builtin("CAL", FMT_CALS, 1, 0, FF_LIBRARY | FF_NOSAVE, "DLA Cals (*.CAL)"),
    Builtin("CLP", FMT_CLP, 24, 1, FF_LIBRARY, "ClipBoard (*.CLP)"),
    Builtin("CUT", FMT_CUT, 8, 1, FF_LIBRARY, "Halo (*.CUT)"),
    Builtin("DCX", FMT_DCX, 24, 1, FF_LIBRARY, "Multiple PCX (*.DCX)"),
    Builtin("DRA", FMT_DRAS, 32, 1, FF_OWNDRIVER, "Dicomed DRAS (*.DRA)"),
    Builtin("EPS", FMT_EPS, 24, 1, FF_LIBRARY, "PostScript (*.EPS)"),
    Builtin("GIF", FMT_GIF, 8, 1, FF_LIBRARY, "CompuServe (*.GIF)"),
    Builtin("GX2", FMT_GX2, 8, 1, FF_LIBRARY, "Story Board (*.GX2)"),
    Builtin("ICA", FMT_IOCA, 1, 0, FF_LIBRARY | FF_NOSAVE, "IBM Ioca (*.ICA)"),
    Builtin("ICO", FMT_ICO, 4, 1, FF_LIBRARY | FF_NOSAVE, "Windows Icon (*.ICO)"),
    Builtin("IFF", FMT_IFF, 24, 1, FF_OWNDRIVER | FF_WRITESMAPPED, "Amiga (*.IFF)"),
    Builtin("IMG", FMT_GEMIMG, 4, 1, FF_LIBRARY | FF_NOSAVE, "GEM (*.IMG)"),
    Builtin("JPG;*.JPEG", FMT_JPEG, 24, 1, FF_LIBRARY | FF_TARGAJPEG, "JPEG (*.JPG,JPEG)", 50),
    Builtin("KFX", FMT_KOFAX, 1, 0, FF_LIBRARY | FF_NOSAVE, "Kofax (*.KFX)"),
    Builtin("LV", FMT_LASERVIEW, 1, 0, FF_LIBRARY | FF_NOSAVE, "Laser View (*.LV)"),
    Builtin("MAC", FMT_MACPAINT, 1, 0, FF_LIBRARY | FF_NOSAVE, "Mac Paint (*.MAC)"),
    Builtin("MSK", FMT_MASK, 8, 0, FF_OWNDRIVER | FF_ALPHAMASK, "Mask (*.MSK)"),
    Builtin("MSP", FMT_MSP, 1, 0, FF_LIBRARY | FF_NOSAVE, "MS Paint (*.MSP)"),
    Builtin("PCD", FMT_PHOTOCD, 24, 1, FF_LIBRARY | FF_NOSAVE | FF_PHOTOCD, "PhotoCD (*.PCD)"),
    Builtin("PCT", FMT_PICT, 24, 1, FF_LIBRARY, "Mac PICT (*.PCT)"),
    Builtin("PCX", FMT_PCX, 24, 1, FF_LIBRARY, "ZSoft (*.PCX)"),
    Builtin("PSD", FMT_PSD, 24, 1, FF_LIBRARY, "PhotoShop (*.PSD)"),
    Builtin("RAS", FMT_SUNRASTER, 24, 1, FF_LIBRARY, "Sun Raster (*.RAS)"),
    Builtin("SCT", FMT_SCITEX, 32, 1, FF_OWNDRIVER | FF_CMYK, "Scitex CT (*.SCT)"),
    Builtin("TGA;*.BPX;*.PIX;*.VST", FMT_TARGA, 32, 1, FF_TARGAJPEG | FF_OWNDRIVER | FF_ALPHAMASK, "Targa (*.TGA)"),
    Builtin("TIF", FMT_TIFF, 24, 1, FF_OWNDRIVER | FF_ALPHAMASK | FF_CMYK, "Tiff (*.TIF)"),
    Builtin("WMF;*.EMF", FMT_METAFILE, 24, 1, FF_METAFILE, "Windows Metafile (*.WMF,EMF)"),
    Builtin("WPG", FMT_WPG, 8, 1, FF_LIBRARY, "WordPerfect (*.WPG)"),
    Builtin("XBM", FMT_XBM, 1, 0, FF_LIBRARY | FF_NOSAVE, "X Bitmap (*.XBM)"),
    Builtin("XPM", FMT_XPM, 1, 0, FF_LIBRARY | FF_NOSAVE, "X Pixmap (*.XPM)"),
    Builtin("XWD", FMT_XWD, 24, 1, FF_LIBRARY, "X Window Dump (*.XWD)"),
#define SLOT(i) Builtin(s_slotBlank[i], FMT_PLUGINSLOT, 0, 0, FF_PLUGIN, "")
    SLOT(0),
    SLOT(1),
    SLOT(2),
    SLOT(3),
    SLOT(4),
    SLOT(5),
    SLOT(6),
    SLOT(7),
    SLOT(8),
    SLOT(9),
    SLOT(10),
    SLOT(11),
    SLOT(12),
    SLOT(13),
    SLOT(14),
    SLOT(15),
    SLOT(16),
    SLOT(17),
    SLOT(18),
    SLOT(19),
#undef SLOT
    FileFormatRecord{},
};
// Built-ins plus entered plug-in formats. Slots are filled from the lowest up and emptied only all
// together, so the blank ones lie at and above this index.
int g_formatCount = FORMAT_BUILTINS;

// ---- Look-ups ----

int FindFormatByExtension(const char *extension) {
  if (!extension) return -1;
  while (*extension == '.') extension++;
  // Returns an index into the registry, not a format id. The walk runs on into the blank slots and
  // ends at the record without Extensions.
  for (int i = 0; i < FORMAT_RECORDS && g_formatRegistry[i].Extensions; i++) {
    const char *part = g_formatRegistry[i].Extensions;
    for (;;) {
      // For "TGA;*.BPX;*.PIX;*.VST" the first separator is at offset 3, so the part is "TGA"; part
      // then moves three characters past it, to "BPX".
      const char *end = strstr(part, ";*.");
      size_t n = end ? (size_t)(end - part) : strlen(part);
      // The given extension is cut to the length of the listed one, so "tiff" finds "TIF", while a
      // shorter one such as "TI" does not. An empty part must be skipped, or it would match every
      // extension; a plug-in's list gets one when a further extension starts with a blank.
      if (n && SameNoCase(std::string_view(extension).substr(0, n), std::string_view(part, n))) return i;
      if (!end) break;
      part = end + 3;
    }
  }
  return -1;
}

// Goes by the name alone; the file is not opened. The result is a format id, or -1 for a null
// path, no extension or an unlisted one.
int GetFileFormatId(const char *path) {
  if (!path) return -1;
  std::string ext = PathExtension(path);
  int i = ext.empty() ? -1 : FindFormatByExtension(ext.c_str());
  return i < 0 ? -1 : g_formatRegistry[i].FormatId;
}

// Gives the registry index. Blank slots share the id FMT_PLUGINSLOT, so asking for that id finds
// the first of them.
int FindFormatById(int id) {
  for (int i = 0; i < FORMAT_RECORDS && g_formatRegistry[i].Extensions; i++)
    if (g_formatRegistry[i].FormatId == id) return i;
  return -1;
}

int FindFormatByName(const char *description) {
  if (!description) return -1;
  for (int i = 0; i < FORMAT_RECORDS && g_formatRegistry[i].Extensions; i++)
    if (g_formatRegistry[i].Description && SameNoCase(g_formatRegistry[i].Description, description)) return i;
  return -1;
}

static void NotForThisOperation(const FileFormatRecord &r) {
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "This File Type:\n%s\nIs Not Supported For This Operation.",
           r.Description ? r.Description : "");
}

// An index of -1 takes the format from the path's extension; another index must lie below
// g_formatCount. Returns the format id, or -1 once the user has been told why.
int CheckFileFormat(const char *path, int index, uint32_t required) {
  int id = index == -1                             ? GetFileFormatId(path)
           : (index >= 0 && index < g_formatCount) ? g_formatRegistry[index].FormatId
                                                   : -1;
  if (id == -1) {
    ReportError(ZE_UNSUPPORTED, path);
    return -1;
  }
  int at = FindFormatById(id);
  // One common bit is enough: required = FF_LIBRARY | FF_OWNDRIVER accepts a format that has
  // either. With required 0 no listed format passes.
  if (at < 0 || (g_formatRegistry[at].Flags & required)) return id;
  NotForThisOperation(g_formatRegistry[at]);
  return -1;
}

// A negative or unknown id gives 0 without a message; only a known format that lacks the required
// flags brings up the box.
int FormatSupports(int id, uint32_t required) {
  if (id < 0) return 0;
  int at = FindFormatById(id);
  if (at < 0) return 0;
  if (g_formatRegistry[at].Flags & required) return 1;
  NotForThisOperation(g_formatRegistry[at]);
  return 0;
}

// ---- Filter text ----

namespace {

// Counts separators plus one: "TGA;*.BPX;*.PIX;*.VST" gives 4.
int ExtensionCount(const char *list) {
  int n = 1;
  for (const char *p = strstr(list, ";*."); p; p = strstr(p + 3, ";*.")) n++;
  return n;
}

// One bit of include is enough, one bit of exclude rules the format out even so, and an include of
// 0 lists nothing.
bool Listed(const FileFormatRecord &r, uint32_t exclude, uint32_t include) {
  return !(r.Flags & FF_HIDDEN) && !(r.Flags & exclude) && (r.Flags & include);
}

// The filter text into out (null: only measured); its length with every NUL.
size_t FormatFilter(const FileFormatRecord *reg, int scan, uint32_t exclude, uint32_t include, char *out, int *listed,
                    int *indexes) {
  // n advances alike whether or not out is given, so the measuring pass yields exactly the size
  // that the writing pass fills.
  size_t n = 0;
  auto put = [&](const char *s) {
    size_t len = strlen(s);
    if (out) memcpy(out + n, s, len);
    n += len;
  };
  auto end = [&] {
    if (out) out[n] = 0;
    n++;
  };
  int count = 0;
  for (int i = 0; i < scan && reg[i].Extensions; i++) {
    if (!Listed(reg[i], exclude, include)) continue;
    put(reg[i].Description ? reg[i].Description : "");
    end();
    put("*.");
    put(reg[i].Extensions);
    end();
    // Maps the position in the dialog's list back to the registry index; the caller's array needs
    // room for every listed format.
    if (indexes) indexes[count] = i;
    count++;
  }
  // "All Images": formats go in while the pattern stays within 39 extensions
  // and 260 characters; the first that would not fit ends it.
  put(GetResString(IDS_FILTER_ALLIMAGES));
  end();
  int extensions = 0;
  size_t length = 0;
  bool first = true;
  for (int i = 0; i < scan && reg[i].Extensions; i++) {
    if (!Listed(reg[i], exclude, include)) continue;
    // Both sums include the format before the test, so the one that breaks a limit is left out and
    // no later, shorter one is tried. The Targa list adds 4 extensions and 2 + 21 = 23 characters.
    extensions += ExtensionCount(reg[i].Extensions);
    length += 2 + strlen(reg[i].Extensions);
    if (extensions > 39 || length > 260) break;
    if (!first) put(";");
    put("*.");
    put(reg[i].Extensions);
    first = false;
  }
  end();
  put(GetResString(IDS_FILTER_ALLFILES));
  end();
  put("*.*");
  end();
  // A file dialog's filter ends with an empty string, hence a second NUL after the one closing
  // "*.*".
  end();
  if (listed) *listed = count;
  return n;
}

}  // namespace

// On entry *count is the number of records to scan, on return the number listed, without the two
// "All" entries. A null registry means the program's own. The text comes from MemAlloc and passes
// to the caller; when that fails, null is returned and *count and indexes stay untouched.
char *BuildFormatFilter(const FileFormatRecord *registry, int *count, int *indexes, uint32_t exclude,
                        uint32_t include) {
  if (!registry) registry = g_formatRegistry;
  int scan = count ? *count : g_formatCount;
  if (scan < 0 || scan > FORMAT_RECORDS) scan = FORMAT_RECORDS;
  size_t size = FormatFilter(registry, scan, exclude, include, nullptr, nullptr, nullptr);
  char *text = (char *)MemAlloc(size);
  if (!text) return nullptr;
  int listed = 0;
  FormatFilter(registry, scan, exclude, include, text, &listed, indexes);
  if (count) *count = listed;
  return text;
}

// ---- Plug-in formats ----

int FindFreeFormatSlot() {
  for (int i = 0; i < FORMAT_RECORDS && g_formatRegistry[i].Extensions; i++)
    if (IsBlankSlot(g_formatRegistry[i])) return i;
  return -1;
}

int RegisterPluginFormat(const PluginFormatInfo &info) {
  // The list holds typeCount entries of 8 bytes, then extensionCount entries of 4, within 128
  // bytes: 2 types and 5 extensions take 16 + 20 = 36. The 64-bit products cannot overflow on huge
  // counts.
  if (info.extensionCount <= 0 || info.typeCount < 0 || !info.list ||
      (int64_t)info.typeCount * 8 + (int64_t)info.extensionCount * 4 > 128)
    return 0;
  int at = FindFreeFormatSlot();
  int slot = at < 0 ? -1 : SlotOf(g_formatRegistry[at]);
  if (slot < 0) return 0;

  // The first extension's first three characters, then ";*." and each further
  // extension, each up to its first blank (a padding blank in the list would
  // keep files of that extension from ever matching). The list grows as it
  // needs: four-character extensions take seven characters each, more than six.
  const char *ext = (const char *)info.list + (size_t)info.typeCount * 8;
  size_t firstLength = 0;
  while (firstLength < 3 && ext[firstLength] && ext[firstLength] != ' ') firstLength++;
  if (!firstLength) return 0;
  std::string list(ext, firstLength);
  // Entries "PNG " and "APNG" give "PNG;*.APNG".
  for (int e = 1; e < info.extensionCount; e++) {
    const char *x = ext + (size_t)e * 4;
    size_t n = 0;
    while (n < 4 && x[n] && x[n] != ' ') n++;
    list += ";*.";
    list.append(x, n);
  }
  // toupper is undefined for negative values, which a plain char above 127 may be, hence the cast.
  for (char &c : list) c = (char)toupper((unsigned char)c);

  int most = 0;
  for (int16_t c : info.channels)
    if (c > most) most = c;
  FileFormatRecord &r = g_formatRegistry[at];
  // The record keeps a bare pointer into this string, so it must be stored first and stay
  // unchanged while the format is entered.
  s_slotList[slot] = list;
  r.Extensions = s_slotList[slot].c_str();
  // Incremented before use, so that no entered format gets FMT_PLUGINSLOT itself, the mark of a
  // blank slot.
  r.FormatId = FMT_PLUGINSLOT + ++s_pluginFormatsEntered;
  // Eight bits a channel, at most 32: 3 channels give 24, 5 or more give 32.
  r.MaxBits = most >= 5 ? 32 : most * 8;
  r.Color = (info.modes & PLUGIN_COLORMODES) ? 1 : 0;
  r.Quality = 0;
  r.Reserved[0] = r.Reserved[1] = 0;
  r.PluginCommand = info.command;
  std::string first = list.substr(0, list.find(';'));
  FormatText(s_slotDescription[slot], sizeof s_slotDescription[slot], "%s (*.%s) Plugin", info.name ? info.name : "",
             first.c_str());
  r.Description = s_slotDescription[slot];
  r.Flags = FF_PLUGIN;
  if (!info.canRead) r.Flags |= FF_NOOPEN;
  if (!info.canWrite || !info.canWriteIfRead) r.Flags |= FF_NOSAVE;
  g_formatCount++;
  return 1;
}

int GetPluginFormatId(int command) {
  for (int i = 0; i < g_formatCount && i < FORMAT_RECORDS; i++) {
    const FileFormatRecord &r = g_formatRegistry[i];
    // The flag test keeps a built-in record from matching by its command value, and the id test
    // does the same for blank slots.
    if (r.Extensions && r.PluginCommand == command && (r.Flags & FF_PLUGIN) && r.FormatId != FMT_PLUGINSLOT)
      return r.FormatId;
  }
  return -1;
}

void ClearPluginFormats() {
  for (int slot = 0; slot < FORMAT_PLUGINSLOTS; slot++) {
    // The record is reset before its string is released, so Extensions does not point at freed
    // memory. Pointers taken earlier from an entered record's Extensions are invalid afterwards.
    g_formatRegistry[FORMAT_BUILTINS + slot] = Builtin(s_slotBlank[slot], FMT_PLUGINSLOT, 0, 0, FF_PLUGIN, "");
    std::string().swap(s_slotList[slot]);
    s_slotDescription[slot][0] = 0;
  }
  // Numbering starts over, so a plug-in format id kept from before may name a different format
  // once plug-ins are entered again.
  s_pluginFormatsEntered = 0;
  g_formatCount = FORMAT_BUILTINS;
}
