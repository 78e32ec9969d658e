// The toolbar's rules without windows.
#include "panels/tools/toolbarcalc.h"
#include <cstdio>
#include <cstring>

// Holds the button table and the arithmetic around it, with no window calls, so each function
// depends just on its arguments and the table. The setting's text goes through ParseToolbarItems
// to a list of table indices, LayoutToolbarItems turns that list into positions, and
// FormatToolbarItems turns it back into text. The last two functions choose a queue button's tip
// and the place of a tip window. In the macro, the 1 pasted before n keeps 08 and 09 from being
// read as octal: MACRO(08) gives 4000 + 108 - 100 = 4008.
#define MACRO(n) \
  { "MACRO_" #n, 4000 + 1##n - 100, TOOLBAR_MACRO }

// The index of each button is stored in settings files: the order is fixed.
const ToolbarButton kToolbarButtons[TOOLBAR_BUTTONS] = {
    {nullptr, 0, 0},
    {"NEWFILE", 6000, 0},
    {"OPENFILE", 6001, 0},
    {"CLOSEFILE", 6003, 0},
    {"SAVE", 6005, 0},
    {"SAVEAS", 6006, 0},
    {"SAVEOBJ", 6016, 0},
    {"SAVEOBJAS", 6017, 0},
    {"SAVESELECTEDAS", 6046, 0},
    {"MERGEOBJECTS", 6048, 0},
    {"ALPHASAVE", 6050, 0},
    {"ALPHALOAD", 6051, 0},
    {"ALPHAMERGE", 6052, 0},
    {"ALPHASUBTRACT", 6053, 0},
    {"ALPHAINTERSECT", 6054, 0},
    {"CLIPBDLOAD", 6060, 0},
    {"CLIPBDSAVE", 6061, 0},
    {"CLIPBDCLEAR", 6062, 0},
    {"CLIPBDCOPYSYS", 6063, 0},
    {"CLIPBDSYSCOPY", 6064, 0},
    // 20
    {"ACQUIRE", 6018, 0},
    {"EXPORTFILE", 6007, 0},
    {"IMPORT_AI", 6045, 0},
    {"PAGESETUP", 6069, 0},
    {"PRINT", 6010, 0},
    {"PRINTERSETUP", 6011, 0},
    {"PREFERENCES", 6020, 0},
    {"DISPLAY", 6022, 0},
    {"SYSTEM", 6023, 0},
    {"VMM", 6024, 0},
    {"PLUGINS", 6025, 0},
    {"OBJECTS", 6027, 0},
    {"COLOR", 6028, 0},
    {"CUSTTOOLBAR", 6029, 0},
    {"CALIBRATION", 6030, 0},
    {"WARNINGS", 6031, 0},
    {"EXIT", 6013, 0},
    // 37
    {"UNDO", 6100, 0},
    {"REDO", 6101, 0},
    {"UNDOSUSPEND", 6126, 0},
    {"UNDOFLUSH", 6127, 0},
    {"CUT", 6102, 0},
    {"COPY", 6103, 0},
    {"COPYSYSTEM", 6140, 0},
    {"PASTE", 6104, 0},
    {"PASTE_SYSTEM", 6123, 0},
    {"PASTE_FILE", 6121, 0},
    {"DUPE", 6105, 0},
    {"CLEAR", 6106, 0},
    {"CROP", 6107, 0},
    {"ALL", 6111, 0},
    {"DESELECT", 6112, 0},
    {"NEXT", 6113, 0},
    {"PREV", 6114, 0},
    {"TEXT", 6115, 0},
    {"QUEUE_EDIT", 6130, 0},
    {"QUEUE_RECORD", 6131, 0},
    {"QUEUE_PLAY", 6132, 0},
    {"APPLYTOOL", 6109, 0},
    {"APPLYFULL", 6110, 0},
    {"PREVIEW", 6702, 0},
    {"FINAL", 6703, 0},
    {"APPLYCANCEL", 6125, 0},
    // 63
    {"PAGE", 6200, 0},
    {"1TO1", 6201, 0},
    {"ZOOMIN", 6235, 0},
    {"ZOOMOUT", 6236, 0},
    {"FULL", 6237, 0},
    {"GRID", 6238, 0},
    {"RULERS", 6239, 0},
    // 70
    {"GLOW", 6300, 0},
    {"EMBOSS", 6301, 0},
    {"SHADOW", 6302, 0},
    {"FILTER_BLUR", 6320, 0},
    {"FILTER_SHARPEN", 6321, 0},
    {"FILTER_UNSHARP", 6322, 0},
    {"FILTER_EXPLODE", 6323, 0},
    {"FILTER_SMEAR", 6324, 0},
    {"FILTER_EDGES", 6325, 0},
    {"FILTER_OIL", 6326, 0},
    {"FILTER_RELIEF", 6327, 0},
    {"FILTER_CUSTOM", 6328, 0},
    {"IMAGECONTROL", 6304, 0},
    {"REMAP", 6305, 0},
    {"HICON", 6306, 0},
    {"POSTERIZE", 6307, 0},
    {"MONOCHROME", 6308, 0},
    {"IMAGE_MASK", 6400, 0},
    {"IMAGE_PLANE", 6401, 0},
    {"IMAGE_SCALE", 6402, 0},
    {"IMAGE_WARP", 6403, 0},
    {"IMAGE_SHADE", 6404, 0},
    // 92
    {"ARRNG_TOFRONT", 6600, 0},
    {"ARRNG_TOBACK", 6601, 0},
    {"ARRNG_PULL", 6602, 0},
    {"ARRNG_PUSH", 6603, 0},
    {"ARRNG_GROUP", 6604, 0},
    {"ARRNG_UNGROUP", 6605, 0},
    {"ARRNG_JOIN", 6606, 0},
    {"ARRNG_OVERLAP", 6608, 0},
    {"ARRNG_BREAK", 6607, 0},
    // 101
    {"LINK", 6500, 0},
    {"UNLINK", 6501, 0},
    {"CASCADE", 6503, 0},
    {"TILE", 6502, 0},
    {"ARRANGE", 6504, 0},
    {"RESTORE", 6516, 0},
    {"REFRESH", 6160, 0},
    {"CLOSEALL", 6505, 0},
    {"SHOWBRUSHES", 6506, 0},
    {"SHOWCOLORPALETTE", 6507, 0},
    {"SHOWDENSITOMETER", 6508, 0},
    {"SHOWLASSSOEDIT", 6510, 0},
    {"SHOWSTATUSBAR", 6512, 0},
    {"SHOWTASKMAN", 6513, 0},
    {"SHOWTOOLBAR", 6509, 0},
    {"SHOWTOOLBOX", 6511, 0},
    {"SHOWIMAGEINFO", 6514, 0},
    {"HELPINDEX", 6801, 0},
    // 119
    {"BRTB_OPTIONS", 2713, 0},
    {"BRTB_LOAD", 2708, 0},
    {"BRTB_APPEND", 2712, 0},
    {"BRTB_SAVE", 2709, 0},
    {"BRTB_NEW", 2707, 0},
    {"LASSO_OPTIONS", 2601, 0},
    {"LASSO_LOAD", 31106, 0},
    {"LASSO_MERGE", 31108, 0},
    {"LASSO_SAVE", 31107, 0},
    {"LASSO_SAVESEL", 31109, 0},
    {"DENSI_OPTIONS", 2926, 0},
    // 130
    MACRO(01),
    MACRO(02),
    MACRO(03),
    MACRO(04),
    MACRO(05),
    MACRO(06),
    MACRO(07),
    MACRO(08),
    MACRO(09),
    MACRO(10),
    MACRO(11),
    MACRO(12),
    MACRO(13),
    MACRO(14),
    MACRO(15),
    MACRO(16),
    MACRO(17),
    MACRO(18),
    MACRO(19),
    MACRO(20),
    // 150
    {"NEWOBJS", 6049, 0},
    {"OPENOBJS", 6002, 0},
    {"CMYKCALIB", 6032, 0},
    // 153
    MACRO(21),
    MACRO(22),
    MACRO(23),
    MACRO(24),
    MACRO(25),
    MACRO(26),
    MACRO(27),
    MACRO(28),
    MACRO(29),
    MACRO(30),
    MACRO(31),
    MACRO(32),
    MACRO(33),
    MACRO(34),
    MACRO(35),
    // 168
    {"MASK_INVERT", 30906, 0},
    {"MASK_WIPE", 30907, 0},
    {"MASK_ERASE", 30908, 0},
    {"VIEW_LAYOUT", 6701, 0},
    {"ARRNG_CROP", 6609, 0},
    {"ARRNG_UNCROP", 6610, 0},
    {"QUEUE_RESUME", 6135, 0},
    {"QUEUE_CANCEL", 6136, 0},
    {"WINDOW_NEXT", 6519, 0},
    {"WINDOW_PREV", 6520, 0},
    {"APPLY_UNDO", 6118, 0},
    {"APPLY_UNDOFULL", 6119, 0},
    {"OBJSHADOW", 2533, 0},
    {"ARRNG_DRILL", 6611, 0},
    {"OPENLAST", 9000, 0},
    {"IMAGETRACE", 6406, 0},
    {"WINDOWPUNCH", 6521, 0},
    {"PIXELLATE", 6309, 0},
    {"POINTILLIZE", 6310, 0},
    {"MOSAIC", 6311, 0},
    {"DISPLACE", 6312, 0},
    {"MOTION", 6313, 0},
    {"THUMBDLG", 6081, 0},
    {"PERSONAL", 6021, 0},
    {"KEYBOARD", 6033, 0},
};

// Index 0 is the separator; every other item is a square button.
int ToolbarItemWidth(int index) { return index == 0 ? TOOLBAR_SEPARATOR_WIDTH : TOOLBAR_BUTTON_SIZE; }

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two hex digits per item: "010400" gives 1, 4, 0, which is NEWFILE, SAVE and a separator.
// Text starting with "-1" means no items, as does null. The list needs room for TOOLBAR_MAX_ITEMS;
// pairs beyond that are ignored, and so is an odd digit at the end.
int ParseToolbarItems(const char *text, int *list) {
  int count = 0;
  if (!text || strncmp(text, "-1", 2) == 0) return 0;
  for (const char *p = text; p[0] && p[1] && count < TOOLBAR_MAX_ITEMS; p += 2) {
    const int hi = HexDigit(p[0]), lo = HexDigit(p[1]);
    if (hi < 0 || lo < 0) continue;  // a damaged pair costs only its button
    const int index = hi * 16 + lo;
    // An index beyond the table is dropped here, so users of the list can look it up in
    // kToolbarButtons unchecked.
    if (index < TOOLBAR_BUTTONS) list[count++] = index;
  }
  return count;
}

// The reverse of ParseToolbarItems: 1, 4, 0 becomes "010400", and an empty list "-1". Each item
// must take exactly two digits, or the pairs after it would be read out of step; the mask sees to
// that, so indices can go up to 255.
std::string FormatToolbarItems(const int *list, int count) {
  if (count <= 0) return "-1";
  std::string text;
  char pair[3];
  for (int i = 0; i < count; i++) {
    snprintf(pair, sizeof pair, "%02x", list[i] & 0xFF);
    text += pair;
  }
  return text;
}

// Fills at with one place per item, so it needs room for count, and returns the number of rows,
// which is 1 even for an empty list.
int LayoutToolbarItems(const int *list, int count, int clientWidth, ToolbarPlace *at) {
  int x = 0, y = 0, rows = 1;
  for (int i = 0; i < count; i++) {
    const int width = ToolbarItemWidth(list[i]);
    // An item that would just touch the right edge wraps too: with items 24 wide in a client width
    // of 72, the third would end at 72 and starts the second row. The test for x > 0 keeps an item
    // wider than the frame from leaving an empty row before it.
    if (x > 0 && x + width >= clientWidth) {
      x = 0;
      y += TOOLBAR_ROW_HEIGHT;
      rows++;
    }
    // Centres the button in the height of its row.
    at[i] = {x, y + (TOOLBAR_ROW_HEIGHT - TOOLBAR_BUTTON_SIZE) / 2};
    x += width;
  }
  return rows;
}

// A queue can carry its tip as a remark on its first line: "[REM] Adds a frame" gives "Adds a
// frame". The mark may be in either case but must be followed by a blank or the end, so "[REM]x"
// does not count. Without a remark, or with an empty one, the queue's name is the tip.
std::string QueueTipFromLine(const char *firstLine, const char *queueName) {
  const char *p = firstLine ? firstLine : "";
  while (*p == ' ' || *p == '\t') p++;
  if (strncasecmp(p, "[REM]", 5) == 0 && (p[5] == 0 || p[5] == ' ' || p[5] == '\t')) {
    p += 5;
    while (*p == ' ' || *p == '\t') p++;
    std::string tip(p);
    while (!tip.empty() && (tip.back() == '\n' || tip.back() == '\r')) tip.pop_back();
    if (!tip.empty()) return tip;
  }
  return queueName ? queueName : "";
}

// Takes the pointer's position in x and y and replaces it with the tip's top left corner. On a
// screen 600 high with a tip 20 high, a pointer at 100 puts the tip at 122, below the cursor; at
// 570 the sum of 612 is too much, and the tip goes above, to 550.
void PlaceTip(int *x, int *y, int width, int height, int screenWidth, int screenHeight) {
  if (*y + height + 22 >= screenHeight)
    *y -= height;
  else
    *y += 22;
  // Keeps ten pixels free at the right: on a screen 800 wide, a tip 128 wide at 700 moves to 662.
  if (*x + width > screenWidth - 10) *x = screenWidth - 10 - width;
  // A tip nearer to the top of the screen than its own height is moved further down: 40 high with
  // the pointer at 0, it is first put at 22 and then at 72.
  if (*y - height < 0) *y += height + 10;
}
