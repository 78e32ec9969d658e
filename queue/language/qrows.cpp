// The queue command rows: every queue command of the program with its token,
// command id and keyword parameters, in table order, each value bound to the
// option variable its command uses. Keywords of commands whose owners are not
// built yet are recognised and take no value until their owners bind them.
#include "core/commands/commandprocs.h"
#include "core/settings/settingbounds.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "effects/filters/procs.h"
#include "effects/engine/lassoapply.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "objects/tools/pick.h"
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "queue/queue.h"
#include "queue/thumbnails/thumbnail.h"
#include <climits>
#include "panels/panels.h"

// The rows read as a table, one keyword a line, laid out by hand.
// clang-format off
namespace {

// Longest side FILE:NEW takes for PIXELS=, and the largest signed 16-bit number. The paste, resize
// and trace rows write their own limit of 32768 as a literal, so a change here moves the new-image
// limit alone.
constexpr int kMaxSide = 32767;

// A value that sets a setting names it: its default and limits are the
// setting's (core/settings/settingbounds.h), a choice's limits the indexes of
// its words, a text's length the variable's.
#define CHOICE_LAST(choices) (sizeof choices / sizeof choices[0] - 2)
// A number's setting must have limits: a setting without them reads 0 and -1.
template <class Bounds> constexpr double SettingMin() {
  // Stops the build when a setting's minimum lies above its maximum, as with the 0 and -1 of a
  // setting without limits. Without the check such a row would compile with a range that no number
  // fits.
  static_assert(Bounds::min <= Bounds::max, "a queue number's setting has no limits");
  // The return type turns the setting's limit into a double, whatever type the setting has, so
  // integer and real values can share one layout of three numbers.
  return Bounds::min;
}
// Gives the default, the minimum and the maximum, in that order. The second macro argument is
// pasted after the setting's name, so passing initial[1] picks the second element's default while
// both elements keep the setting's one pair of limits. The minimum goes through SettingMin so that
// the limits are checked at compile time.
#define SETTING_NUMBERS(var, initial) \
  {(double)SettingBounds::var::initial, SettingMin<SettingBounds::var>(), (double)SettingBounds::var::max}
// The fields are the value type, its flags, the variable's address, an offset (0 here, as the
// address is absolute), the three numbers, the pointers a reach uses, and the table of words. The
// address passes through void *, so the compiler can't notice a value type that disagrees with the
// variable: QV_INT must name an int.
#define SETTING_INT(var) {QV_INT, 0, (void *)&var, 0, SETTING_NUMBERS(var, initial), {}, nullptr}
// For a setting kept in a short. Declaring such a variable with SETTING_INT would compile too, but
// would treat the two bytes behind it as part of the value.
#define SETTING_SHORT(var) {QV_SHORT, 0, (void *)&var, 0, SETTING_NUMBERS(var, initial), {}, nullptr}
// One element of an array setting. The index chooses both the address and the default, while the
// limits are the whole setting's.
#define SETTING_INT_AT(var, i) {QV_INT, 0, (void *)&var[i], 0, SETTING_NUMBERS(var, initial[i]), {}, nullptr}
// A reach: at most the limit variable's value.
// A reach: at most the limit setting's value (its default stands as the maximum number).
#define SETTING_REACH(var, limit)                                                                           \
  {QV_INT, QVF_MAXPTR, (void *)&var, 0, {(double)SettingBounds::var::initial, SettingMin<SettingBounds::var>(), \
                                         (double)SettingBounds::limit::initial}, {nullptr, nullptr, &limit}, nullptr}
// The default is a stored value, but the limits count words. With kClipboardDepth the table has
// two words and the end entry, so the limits are 0 and 3 - 2 = 1, although the values stored are 3
// and 4.
#define SETTING_CHOICE(var, choices) {QV_CHOICE, 0, (void *)&var, 0, {(double)SettingBounds::var::initial, 0, CHOICE_LAST(choices)}, {}, choices}
// A keyword whose own range differs from its setting's names its numbers.
#define SETTING_INT_OWN(var, def, min, max) {QV_INT, 0, (void *)&var, 0, {def, min, max}, {}, nullptr}
// The numbers are written out by the row, so neither the setting's limits nor the compile-time
// check of SettingMin takes part. A later change to the setting's bounds has to be repeated by
// hand where this is used.
#define SETTING_INT_OWN_AT(var, i, def, min, max) {QV_INT, 0, (void *)&var[i], 0, {def, min, max}, {}, nullptr}
// The variable must be a true array: sizeof then gives its room, less one for the ending zero, so
// a 260-byte buffer takes 259 characters. For a pointer, sizeof would measure the pointer itself.
#define SETTING_TEXT(var) {QV_TEXT, 0, (void *)var, 0, {0, 0, sizeof var - 1}, {}, nullptr}
// A colour's channels, each 0..255, at an absolute variable or an option block field.
#define COLOR_CHANNEL(type, ...) {type, __VA_ARGS__, {0, 0, 255}, {}, nullptr}
// Builds the three values of a colour keyword in the order red, green, blue. They share one
// address, and the value type tells the channels apart, so the order here is the order of the
// numbers in a line.
#define COLOR_RGB(...) \
  {COLOR_CHANNEL(QV_RED, __VA_ARGS__), COLOR_CHANNEL(QV_GREEN, __VA_ARGS__), COLOR_CHANNEL(QV_BLUE, __VA_ARGS__)}
// The same for four numbers in the order cyan, magenta, yellow, black. The keywords built with
// this have a count of 4, those built with COLOR_RGB a count of 3.
#define COLOR_CMYK(...)                                                                                \
  {COLOR_CHANNEL(QV_CYAN, __VA_ARGS__), COLOR_CHANNEL(QV_MAGENTA, __VA_ARGS__), COLOR_CHANNEL(QV_YELLOW, __VA_ARGS__), \
   COLOR_CHANNEL(QV_BLACK, __VA_ARGS__)}
// Expands to three initialisers at once: flags, address and offset. The colour macros are variadic
// because of these commas, which a single named parameter could not pass on to COLOR_CHANNEL.
#define AT_VARIABLE(var) 0, (void *)&var, 0
// The counterpart of AT_VARIABLE for a field of the option block: the address is null and the
// place is given as an offset from the block's start, which QVF_INOPTIONS marks. A row with the
// offset but without the flag would have no place to write to.
#define AT_OPTIONS(field) QVF_INOPTIONS, nullptr, offsetof(OptionBlock, field)
// Each entry gives the word, a mask slot that stays 0 for plain choices, and the value stored. NO
// comes first so that a word's position equals its value, and the empty entry ends the table,
// which CHOICE_LAST counts on.
const QueueChoice kNoYes[] = {{"NO", 0, 0}, {"YES", 0, 1}, {}};
// The values run against the words: YES stores 0 and NO stores 1. Using kNoYes in its place would
// turn the meaning of recorded lines around.
const QueueChoice kBackup[] = {{"YES", 0, 0}, {"NO", 0, 1}, {}};
const QueueChoice kChooser[] = {{"ZAN", 0, 0}, {"WINDOWS", 0, 1}, {}};
const QueueChoice kWarnType[] = {{"BEEP", 0, 0}, {"WAV", 0, 1}, {}};
// Stores the same 0 and 1 as kNoYes under other words, for the undo switch and the monitor
// calibration's state.
const QueueChoice kOffOn[] = {{"OFF", 0, 0}, {"ON", 0, 1}, {}};
// The file-type keywords of FILE:OPEN and FILE:SAVE-AS: 54 choices.
const QueueChoice kFileTypes[] = {
    {"*.*", 0, -4}, {"ALL", 0, -3}, {"???", 0, -1}, {"TGA", 0, 0}, {"TIF", 0, 1}, {"PCX", 0, 2}, {"BMP", 0, 3},
    {"JPG", 0, 4}, {"GIF", 0, 5}, {"PCD", 0, 28}, {"DRS", 0, 30}, {"SCT", 0, 32}, {"IFF", 0, 19}, {"WMF", 0, 6},
    {"EPS", 0, 7}, {"PNG", 0, 8}, {"PSD", 0, 9}, {"RAS", 0, 10}, {"PIC", 0, 11}, {"MSP", 0, 12}, {"IMG", 0, 13},
    {"WPG", 0, 14}, {"DIB", 0, 15}, {"RLE", 0, 16}, {"DCX", 0, 17}, {"CUT", 0, 18}, {"LBM", 0, 20}, {"PBM", 0, 21},
    {"PGM", 0, 22}, {"PPM", 0, 23}, {"XBM", 0, 24}, {"ICO", 0, 25}, {"EMF", 0, 26}, {"CT", 0, 27},
    {"PLUGIN", 0, 100}, {"PLUGIN", 0, 101}, {"PLUGIN", 0, 102}, {"PLUGIN", 0, 103}, {"PLUGIN", 0, 104},
    {"PLUGIN", 0, 105}, {"PLUGIN", 0, 106}, {"PLUGIN", 0, 107}, {"PLUGIN", 0, 108}, {"PLUGIN", 0, 109},
    {"PLUGIN", 0, 110}, {"PLUGIN", 0, 111}, {"PLUGIN", 0, 112}, {"PLUGIN", 0, 113}, {"PLUGIN", 0, 114},
    {"PLUGIN", 0, 115}, {"PLUGIN", 0, 116}, {"PLUGIN", 0, 117}, {"PLUGIN", 0, 118}, {"PLUGIN", 0, 119},
    {},
};
// Several rows write the last index of this table as the literal 53 (55 entries less 2), while
// SETTING_CHOICE works it out. A type added to the table would stay out of reach in those rows
// until their literals change too, and this check makes such an addition stop the build.
static_assert(sizeof kFileTypes / sizeof kFileTypes[0] == 55, "54 file-type choices and the end");

// Width comes first, then height. The fallback is 640 by 480, and the minimum of 1 leaves a side
// of zero outside the range.
QueueValue v_FILE_NEW_PIXELS_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageWidth), {640, 1, kMaxSide}, {}, nullptr}, {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageHeight), {480, 1, kMaxSide}, {}, nullptr}};
QueueValue v_FILE_NEW_PRESET_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImagePreset), {0, 0, 1991}, {}, nullptr}};
// Falls back to 72, whereas the DPI= of IMAGE:RESIZE/ROTATE and the DEFRES= preference fall back
// to 300 within the same range of 1 to 9999.
QueueValue v_FILE_NEW_DPI_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageDpi), {72, 1, 9999}, {}, nullptr}};
// The New Image dialog's proportion names (strings 1995-1998) and models; the
// orientation is its number (1970 portrait, 1971 landscape), having no words.
const QueueChoice kNewProportion[] = {{"Default", 0, 0}, {"35mm", 0, 1}, {"4x5", 0, 2}, {"Square", 0, 3}, {}};
// Holds just the two models a new image can have. IMAGE:COLOR-PLANE has a table of its own,
// kPlaneModels, which adds HLS.
const QueueChoice kNewModel[] = {{"RGB", 0, COLORMODEL_RGB}, {"CMYK", 0, COLORMODEL_CMYK}, {}};
// The limit 3 is the index of the last of the four proportion names, written by hand, so a fifth
// name needs it raised to 4.
QueueValue v_FILE_NEW_PROP_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageProportion), {0, 0, 3}, {}, kNewProportion}};
QueueValue v_FILE_NEW_ORIEN_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageOrientation), {1970, 1970, 1971}, {}, nullptr}};
// The default is a model constant, while the limits 0 and 1 are positions in kNewModel. The two
// are different scales even where their numbers happen to agree.
QueueValue v_FILE_NEW_MODEL_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageModel), {COLORMODEL_RGB, 0, 1}, {}, kNewModel}};
// Each parameter row gives the keyword, the number of values after it, the array describing them,
// and flags. The array arrives as a bare pointer, so the count must equal its length: PIXELS= has
// 2 because its array holds a width and a height. The empty row ends the list.
QueueParam p_FILE_NEW[] = {
    {"PIXELS=", 0, 2, v_FILE_NEW_PIXELS_, 0},
    {"PRESET=", 0, 1, v_FILE_NEW_PRESET_, 0},
    {"PROP=", 0, 1, v_FILE_NEW_PROP_, 0},
    {"ORIEN=", 0, 1, v_FILE_NEW_ORIEN_, 0},
    {"DPI=", 0, 1, v_FILE_NEW_DPI_, 0},
    {"MODEL=", 0, 1, v_FILE_NEW_MODEL_, 0},
    {}};
// Up to 259 characters, which is the Windows path length of 260 less the ending zero. The
// clipboard, alpha and paste rows reuse this value, so their names land in the same field as File
// Open's.
QueueValue v_FILE_OPEN_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, fileName), {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_OPEN_TYPE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, openFormat), {-1, 0, 53}, {}, kFileTypes}};
// The whole mode is written here as one number from 0 to 3. The FastOpen= keyword of
// FILE:THUMBNAILS changes only the lowest bit of the same field.
QueueValue v_FILE_OPEN_MODE_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, fileOpenMode), {0, 0, 3}, {}, nullptr}};
// FILE:THUMBNAILS uses this value for its ReadOnly= keyword, so a change here affects both
// commands.
QueueValue v_FILE_OPEN_READONLY_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, openReadOnly), {0, 0, 1}, {}, kNoYes}};
// PLUGIN= has no value array because its two flags leave both reading and writing it to the row's
// hook, QueueFileOpen. The other rows with a count of 0 and a null array are keywords that are
// known but store nothing. A count of 0 and a null array belong together.
QueueParam p_FILE_OPEN[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_FILE_OPEN_TYPE_, 0},
    {"MODE=", 0, 1, v_FILE_OPEN_MODE_, 0},
    {"READONLY=", 0, 1, v_FILE_OPEN_READONLY_, 0},
    {"SPILL-TO-ORIG=", 0, 0, nullptr, 0},
    {"IMAGE#=", 0, 0, nullptr, 0},
    {"PLUGIN=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {"PW=", 0, 0, nullptr, 0},
    {"WmfSize=", 0, 0, nullptr, 0},
    {"WmfAA=", 0, 0, nullptr, 0},
    {}};
// Writes 0 for YES and 1 for NO into the option block, the same coding that SAVE= of
// PREFERENCES:SYSTEM uses for its setting (0 for TO-.BAK, 1 for TO-ORIG).
QueueValue v_FILE_SAVE_BACKUP_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, fileSaveMode), {0, 0, 1}, {}, kBackup}};
QueueParam p_FILE_SAVE[] = {
    {"BACKUP=", 0, 1, v_FILE_SAVE_BACKUP_, 0},
    {}};
QueueValue v_FILE_SAVE_AS_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, fileName), {0, 0, 259}, {}, nullptr}};
// The save-type values Save As, Clipboard Save and Alpha Save share: unset
// (the format by the extension, the rest as the image is) until a line says.
const QueueChoice kGreyColor[] = {{"GRAY", 0, 0}, {"COLOR", 0, 1}, {}};
// The format goes to the save type's own field, so a save's type and an open's type stay apart
// even though both commands keep the file name in one field.
QueueValue v_SAVE_TYPE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.format), {-1, 0, 53}, {}, kFileTypes}};
// Unset is 0 here, which lies inside the range, so a line with BITS=0 says the same as a line
// without the keyword.
QueueValue v_SAVE_BITS_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.bits), {0, 0, 40}, {}, nullptr}};
// Unset is -1, which neither word stores (NO is 0, YES is 1), so the field tells three states
// apart: not said, no and yes. A test of the field for non-zero alone would take unset for YES.
QueueValue v_SAVE_COMPRESS_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.compress), {-1, 0, 1}, {}, kNoYes}};
QueueValue v_SAVE_DITHER_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.dither), {-1, 0, 1}, {}, kNoYes}};
// Again -1 for unset, beside 0 for GRAY and 1 for COLOR.
QueueValue v_SAVE_COLOR_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.color), {-1, 0, 1}, {}, kGreyColor}};
// Has no unset state, unlike the other save values: without a number the quality is 100, the top
// of its range.
QueueValue v_FILE_SAVE_AS_QUALITY_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveQuality), {100, 1, 100}, {}, nullptr}};
// PLUGIN= is read and written by QueueFileSave, the row's hook, because the word PLUGIN in TYPE=
// stands for twenty different formats and can't tell them apart by itself.
QueueParam p_FILE_SAVE_AS[] = {
    {"FILENAME=", 0, 1, v_FILE_SAVE_AS_FILENAME_, QP_WRITEFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {"BITS=", 0, 1, v_SAVE_BITS_, 0},
    {"COMPRESS=", 0, 1, v_SAVE_COMPRESS_, 0},
    {"DITHER=", 0, 1, v_SAVE_DITHER_, 0},
    {"COLOR=", 0, 1, v_SAVE_COLOR_, 0},
    {"QUALITY=", 0, 1, v_FILE_SAVE_AS_QUALITY_, 0},
    {"PLUGIN=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {}};
// The object file commands and Render Objects share one path.
QueueValue v_OBJECTS_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, objectsName), {0, 0, 259}, {}, nullptr}};
// Saving the objects, saving the selected ones, opening, merging and rendering use one value array
// and so one field. The tables differ in the file flag alone: QP_WRITEFILE for the two saves,
// QP_READFILE for the others.
QueueParam p_FILE_SAVE_OBJSAS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_WRITEFILE},
    {}};
QueueParam p_FILE_SAVE_SELOBJS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_WRITEFILE},
    {}};
// The flag marks the name as a file to be read. Taking over the save tables in its place would
// declare the file as one the command writes.
QueueParam p_FILE_OPEN_OBJS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_READFILE},
    {}};
QueueParam p_FILE_MERGE_OBJS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_READFILE},
    {}};
// The imported file's name has its own field, so an import leaves the name used by the object file
// commands as it is.
QueueValue v_FILE_IMPORT_AI_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, aiName), {0, 0, 259}, {}, nullptr}};
QueueParam p_FILE_IMPORT_AI[] = {
    {"FILENAME=", 0, 1, v_FILE_IMPORT_AI_FILENAME_, QP_READFILE},
    {}};
// The type goes to the open format here, as in FILE:OPEN, while FILE:CLIPBOARD-SAVE below writes
// the save type.
QueueParam p_FILE_CLIPBOARD_LOAD[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_FILE_OPEN_TYPE_, 0},
    {}};
// The keywords of FILE:SAVE-AS without QUALITY= and PLUGIN=. Both rows run the same hook,
// QueueFileSave, and fill the same fields.
QueueParam p_FILE_CLIPBOARD_SAVE[] = {
    {"FILENAME=", 0, 1, v_FILE_SAVE_AS_FILENAME_, QP_WRITEFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {"BITS=", 0, 1, v_SAVE_BITS_, 0},
    {"COMPRESS=", 0, 1, v_SAVE_COMPRESS_, 0},
    {"DITHER=", 0, 1, v_SAVE_DITHER_, 0},
    {"COLOR=", 0, 1, v_SAVE_COLOR_, 0},
    {}};
// The page-setup lines fill the thread's page-setup options (their float
// limits come from InitQueueParamLimits).
#define PAGE_FIELD(field) QVF_INOPTIONS, nullptr, offsetof(OptionBlock, pageSetup.field)
// Takes the flag constant itself, unlike WARN_BIT and PANEL_BIT, which take a bit number and shift
// it. A bit number passed here would name the wrong flag.
#define PAGE_BIT(bit) QUEUE_FLAG_WORDS("NO", "YES", bit)
// The words are NO and YES throughout, but the bit to change is part of the table, so every flag
// needs a table of its own.
const QueueChoice kPageNatural[] = PAGE_BIT(PAGE_NATURAL), kPageFitPage[] = PAGE_BIT(PAGE_FITPAGE),
                  kPageCenterX[] = PAGE_BIT(PAGE_CENTERX), kPageCenterY[] = PAGE_BIT(PAGE_CENTERY),
                  kPageCropMarks[] = PAGE_BIT(PAGE_CROPMARKS), kPageGrayScale[] = PAGE_BIT(PAGE_GRAYSCALE),
                  kPageBorder[] = PAGE_BIT(PAGE_BORDER), kPageCaption[] = PAGE_BIT(PAGE_CAPTION),
                  kPageRawCmyk[] = PAGE_BIT(PAGE_RAWCMYK);
#undef PAGE_BIT
// BELOW clears the flag and ABOVE sets it, so a caption sits below unless a line or the setup says
// otherwise.
const QueueChoice kPageVertAlign[] = QUEUE_FLAG_WORDS("BELOW", "ABOVE", PAGE_CAPTIONABOVE);
const QueueChoice kPageHorzAlign[] = {{"LEFT", 0, PAGE_ALIGNLEFT}, {"CENTER", 0, PAGE_ALIGNCENTER}, {"RIGHT", 0, PAGE_ALIGNRIGHT}, {}};
// The empty braces leave the default and both limits at 0 until InitQueueParamLimits fills them
// in. That has to run before a line is read against them, and it is a reason why the value arrays
// can't be const.
QueueValue v_FILE_PAGE_SETUP_SIZE_[] = {{QV_DOUBLE, PAGE_FIELD(size[0]), {}, {}, nullptr}, {QV_DOUBLE, PAGE_FIELD(size[1]), {}, {}, nullptr}};
QueueValue v_FILE_PAGE_SETUP_MARGINS_[] = {{QV_DOUBLE, PAGE_FIELD(margins[0]), {}, {}, nullptr}, {QV_DOUBLE, PAGE_FIELD(margins[1]), {}, {}, nullptr}};
// Writes the first element of the aspect alone, as a short, so the second element keeps what it
// had.
QueueValue v_FILE_PAGE_SETUP_ASPECT_[] = {{QV_SHORT, PAGE_FIELD(aspect[0]), {100, 1, 999}, {}, nullptr}};
// Ten keywords of this command change bits of the one flags field. They are QV_FLAGBIT values so
// that each touches its own bit: a plain choice would replace the whole field and lose what the
// other keywords set.
QueueValue v_FILE_PAGE_SETUP_NATURAL_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageNatural}};
QueueValue v_FILE_PAGE_SETUP_PERCENT_[] = {{QV_DOUBLE, PAGE_FIELD(percent), {}, {}, nullptr}};
QueueValue v_FILE_PAGE_SETUP_FITPAGE_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageFitPage}};
QueueValue v_FILE_PAGE_SETUP_XCENTER_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageCenterX}};
QueueValue v_FILE_PAGE_SETUP_YCENTER_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageCenterY}};
QueueValue v_FILE_PAGE_SETUP_CROPMARKS_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageCropMarks}};
QueueValue v_FILE_PAGE_SETUP_GRAYSCALE_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageGrayScale}};
QueueValue v_FILE_PAGE_SETUP_BORDER_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageBorder}};
QueueValue v_FILE_PAGE_SETUP_CAPTION_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageCaption}};
// Takes 255 characters. Whether the caption is printed is a separate matter, held by the bit that
// CAPTION= changes.
QueueValue v_FILE_PAGE_SETUP_STRING_[] = {{QV_TEXT, PAGE_FIELD(caption), {0, 0, 255}, {}, nullptr}};
// The default is the constant for CENTER, and the limits count the three words. Three positions
// need a field of their own, unlike VERTALIGN=, whose two fit one flag bit.
QueueValue v_FILE_PAGE_SETUP_HORZALIGN_[] = {{QV_CHOICE, PAGE_FIELD(align), {PAGE_ALIGNCENTER, 0, 2}, {}, kPageHorzAlign}};
QueueValue v_FILE_PAGE_SETUP_VERTALIGN_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageVertAlign}};
// A Windows LOGFONT holds 32 characters of face name with the ending zero, hence 31.
QueueValue v_FILE_PAGE_SETUP_FONTNAME_[] = {{QV_TEXT, PAGE_FIELD(font.lfFaceName), {0, 0, 31}, {}, nullptr}};
QueueValue v_FILE_PAGE_SETUP_FONTSIZE_[] = {{QV_INT, PAGE_FIELD(fontSize), {120, 1, 9999}, {}, nullptr}};
// The weights follow LOGFONT: 0 to 1000, with 400 for normal.
QueueValue v_FILE_PAGE_SETUP_FONTWEIGHT_[] = {{QV_INT, PAGE_FIELD(font.lfWeight), {400, 0, 1000}, {}, nullptr}};
// The italic, underline and strike-out members of a LOGFONT are single bytes that lie next to each
// other. QV_CHOICEBYTE keeps the write to one of them, where QV_CHOICE would run over its
// neighbours.
QueueValue v_FILE_PAGE_SETUP_FONTITAL_[] = {{QV_CHOICEBYTE, PAGE_FIELD(font.lfItalic), {0, 0, 1}, {}, kNoYes}};
QueueValue v_FILE_PAGE_SETUP_FONTUNDERL_[] = {{QV_CHOICEBYTE, PAGE_FIELD(font.lfUnderline), {0, 0, 1}, {}, kNoYes}};
QueueValue v_FILE_PAGE_SETUP_FONTSTRIKE_[] = {{QV_CHOICEBYTE, PAGE_FIELD(font.lfStrikeOut), {0, 0, 1}, {}, kNoYes}};
// A 0x00BBGGRR colour: red in the low byte.
QueueValue v_FILE_PAGE_SETUP_FONTCOLOR_[] = {{QV_WORDBLUE, PAGE_FIELD(color), {0, 0, 255}, {}, nullptr}, {QV_WORDGREEN, PAGE_FIELD(color), {0, 0, 255}, {}, nullptr}, {QV_WORDRED, PAGE_FIELD(color), {0, 0, 255}, {}, nullptr}};
QueueValue v_FILE_PAGE_SETUP_RAWCMYK_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageRawCmyk}};
#undef PAGE_FIELD
// The hook of this row, PageSetupQueueHook, also serves FILE:PRINT, which has no keywords of its
// own. A change to the hook therefore has to suit a command without a parameter table.
QueueParam p_FILE_PAGE_SETUP[] = {
    {"SIZE=", 0, 2, v_FILE_PAGE_SETUP_SIZE_, 0},
    {"MARGINS=", 0, 2, v_FILE_PAGE_SETUP_MARGINS_, 0},
    {"ASPECT=", 0, 1, v_FILE_PAGE_SETUP_ASPECT_, 0},
    {"NATURAL=", 0, 1, v_FILE_PAGE_SETUP_NATURAL_, 0},
    {"PERCENT=", 0, 1, v_FILE_PAGE_SETUP_PERCENT_, 0},
    {"FITPAGE=", 0, 1, v_FILE_PAGE_SETUP_FITPAGE_, 0},
    {"XCENTER=", 0, 1, v_FILE_PAGE_SETUP_XCENTER_, 0},
    {"YCENTER=", 0, 1, v_FILE_PAGE_SETUP_YCENTER_, 0},
    {"CROPMARKS=", 0, 1, v_FILE_PAGE_SETUP_CROPMARKS_, 0},
    {"GRAYSCALE=", 0, 1, v_FILE_PAGE_SETUP_GRAYSCALE_, 0},
    {"BORDER=", 0, 1, v_FILE_PAGE_SETUP_BORDER_, 0},
    {"CAPTION=", 0, 1, v_FILE_PAGE_SETUP_CAPTION_, 0},
    {"STRING=", 0, 1, v_FILE_PAGE_SETUP_STRING_, 0},
    {"HORZALIGN=", 0, 1, v_FILE_PAGE_SETUP_HORZALIGN_, 0},
    {"VERTALIGN=", 0, 1, v_FILE_PAGE_SETUP_VERTALIGN_, 0},
    {"FONTNAME=", 0, 1, v_FILE_PAGE_SETUP_FONTNAME_, 0},
    {"FONTSIZE=", 0, 1, v_FILE_PAGE_SETUP_FONTSIZE_, 0},
    {"FONTWEIGHT=", 0, 1, v_FILE_PAGE_SETUP_FONTWEIGHT_, 0},
    {"FONTITAL=", 0, 1, v_FILE_PAGE_SETUP_FONTITAL_, 0},
    {"FONTUNDERL=", 0, 1, v_FILE_PAGE_SETUP_FONTUNDERL_, 0},
    {"FONTSTRIKE=", 0, 1, v_FILE_PAGE_SETUP_FONTSTRIKE_, 0},
    {"FONTCOLOR=", 0, 3, v_FILE_PAGE_SETUP_FONTCOLOR_, 0},
    {"RAWCMYK=", 0, 1, v_FILE_PAGE_SETUP_RAWCMYK_, 0},
    {}};
// Shares the name, type and compression values with the other saves but has its own hook. BITS=,
// DITHER= and COLOR= are left out, so a line can't set them for an alpha save.
QueueParam p_FILE_ALPHA_SAVE[] = {
    {"FILENAME=", 0, 1, v_FILE_SAVE_AS_FILENAME_, QP_WRITEFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {"COMPRESS=", 0, 1, v_SAVE_COMPRESS_, 0},
    {}};
// The name goes to File Open's field, but the type goes to the save type's format. Code that
// handles this command has to look for the type there and not in the open format.
QueueParam p_FILE_ALPHA_LOAD[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {}};
// Merge, Subtract and Intersect repeat the keywords of FILE:ALPHA-LOAD and share its hook. The
// tables are separate, so a keyword meant for the four of them has to be added four times.
QueueParam p_FILE_ALPHA_MERGE[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {}};
QueueParam p_FILE_ALPHA_SUBTRACT[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {}};
QueueParam p_FILE_ALPHA_INTERSECT[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {}};
// The Preferences pages' keywords set the settings themselves.
const QueueChoice kCacheRows[] = {{"ALL", 0, 4}, {"TOP", 0, 2}, {"NONE", 0, 1}, {}};
const QueueChoice kPaintWindows[] = {{"TOP", 0, 0}, {"ALL", 0, 1}, {}};
// The words are bits and the values bytes per pixel: 24 / 8 = 3 and 32 / 8 = 4.
const QueueChoice kClipboardDepth[] = {{"24", 0, 3}, {"32", 0, 4}, {}};
// The coding matches kBackup: 0 keeps a backup, 1 writes over the original.
const QueueChoice kSaveMode[] = {{"TO-.BAK", 0, 0}, {"TO-ORIG", 0, 1}, {}};
// The variable says whether to write through the cache, the opposite of what the keyword asks. So
// CACHE=YES stores 0 and CACHE=NO stores 1.
const QueueChoice kWriteCache[] = {{"YES", 0, 0}, {"NO", 0, 1}, {}};
// A table whose stored values are nowhere near the words' positions: HIGH is word 0 and stores
// 128, NORMAL is word 1 and stores 32. Its limits are therefore 0 and 1, not 32 and 128.
const QueueChoice kProcessPriority[] = {{"HIGH", 0, 128}, {"NORMAL", 0, 32}, {}};
// The values are negative for three of the four words, so the setting must be signed. IDLE is word
// 3 and stores -15.
const QueueChoice kThreadPriority[] = {{"HIGH", 0, 0}, {"NORMAL", 0, -1}, {"LOW", 0, -2}, {"IDLE", 0, -15}, {}};
const QueueChoice kDrawMode[] = {{"FREEHAND", 0, 0}, {"BEZIER", 0, 1}, {}};
const QueueChoice kDrawCursor[] = {{"PENCIL", 0, 0}, {"CROSS1", 0, 1}, {"CROSS2", 0, 2}, {"POINT", 0, 3}, {}};
const QueueChoice kDragDisplay[] = {{"OUTLINE", 0, 0}, {"FRAME", 0, 1}, {}};
const QueueChoice kEditMode[] = {{"OUTLINE", 0, 0}, {"LAYOUT", 0, 1}, {}};
// YES sets a warning's bit, NO clears it (the AND mask).
#define WARN_BIT(bit) QUEUE_FLAG_WORDS("NO", "YES", 1u << (bit))
// One table for each of the eight bits in the warning flags. Bit 5, for example, has the value 1
// << 5 = 32, so YES adds 32 to the flags and NO takes it away.
const QueueChoice kWarnBit0[] = WARN_BIT(0), kWarnBit1[] = WARN_BIT(1), kWarnBit2[] = WARN_BIT(2), kWarnBit3[] = WARN_BIT(3),
                  kWarnBit4[] = WARN_BIT(4), kWarnBit5[] = WARN_BIT(5), kWarnBit6[] = WARN_BIT(6), kWarnBit7[] = WARN_BIT(7);
#undef WARN_BIT
// The words run ALL, TOP, NONE and store 4, 2 and 1, so the limits are 0 to 2 while the default is
// one of the stored numbers.
QueueValue v_PREFERENCES_DISPLAY_CACHE_[] = {SETTING_CHOICE(g_VICacheFlags, kCacheRows)};
QueueValue v_PREFERENCES_DISPLAY_ROWS_[] = {SETTING_INT(g_VICacheRows)};
QueueValue v_PREFERENCES_DISPLAY_THOLD_[] = {SETTING_INT(g_VICacheThold)};
QueueValue v_PREFERENCES_DISPLAY_INIT_[] = {SETTING_INT(g_ProxyInitPercent)};
QueueValue v_PREFERENCES_DISPLAY_PAINT_[] = {SETTING_CHOICE(g_UpdateNonTopVIW, kPaintWindows)};
QueueValue v_PREFERENCES_DISPLAY_QTIPS_[] = {SETTING_CHOICE(g_QuickTipsShow, kNoYes)};
QueueValue v_PREFERENCES_DISPLAY_DELAY_[] = {SETTING_INT(g_QuickTipsDelay)};
// The screen's aspect may be 0, which asks the display for it (the setting
// keeps that value below its minimum).
QueueValue v_PREFERENCES_DISPLAY_ASPECT_[] = {
    SETTING_SHORT(g_AspectImage), {QV_SHORT, 0, (void *)&g_AspectScreen, 0, {0, 0, SettingBounds::g_AspectScreen::max}, {}, nullptr}};
// The pixel aspect itself comes from ASPECT= above. This keyword is a separate yes or no for the
// 1:1 view.
QueueValue v_PREFERENCES_DISPLAY_CORRECT1TO1_[] = {SETTING_CHOICE(g_AspectCorrectAt1to1, kNoYes)};
QueueValue v_PREFERENCES_DISPLAY_TGAASPECT_[] = {SETTING_INT(g_AspectDefault)};
QueueValue v_PREFERENCES_DISPLAY_TIF1TO1_[] = {SETTING_CHOICE(g_AssumeTIFAspect1to1, kNoYes)};
// ASPECT= takes the image's aspect first and the screen's second. The two share a maximum check
// from their settings, but the screen's minimum is 0. The eight PREFERENCES rows from DISPLAY to
// PERSONALITY share the hook PreferencesQueueHook, while CALIB and CMYK have their own.
QueueParam p_PREFERENCES_DISPLAY[] = {
    {"CACHE=", 0, 1, v_PREFERENCES_DISPLAY_CACHE_, 0},
    {"ROWS=", 0, 1, v_PREFERENCES_DISPLAY_ROWS_, 0},
    {"THOLD=", 0, 1, v_PREFERENCES_DISPLAY_THOLD_, 0},
    {"INIT=", 0, 1, v_PREFERENCES_DISPLAY_INIT_, 0},
    {"PAINT=", 0, 1, v_PREFERENCES_DISPLAY_PAINT_, 0},
    {"QTIPS=", 0, 1, v_PREFERENCES_DISPLAY_QTIPS_, 0},
    {"DELAY=", 0, 1, v_PREFERENCES_DISPLAY_DELAY_, 0},
    {"ASPECT=", 0, 2, v_PREFERENCES_DISPLAY_ASPECT_, 0},
    {"CORRECT1TO1=", 0, 1, v_PREFERENCES_DISPLAY_CORRECT1TO1_, 0},
    {"TGAASPECT=", 0, 1, v_PREFERENCES_DISPLAY_TGAASPECT_, 0},
    {"TIF1TO1=", 0, 1, v_PREFERENCES_DISPLAY_TIF1TO1_, 0},
    {}};
QueueValue v_PREFERENCES_SYSTEM_MAXEFX_[] = {SETTING_INT(g_MaxEfxSize)};
QueueValue v_PREFERENCES_SYSTEM_MAXSHADOW_[] = {SETTING_INT(g_MaxShadowDrop)};
QueueValue v_PREFERENCES_SYSTEM_SZOOMVAL_[] = {SETTING_INT(g_VizadEvadFactor)};
QueueValue v_PREFERENCES_SYSTEM_SCROLL_[] = {SETTING_INT(g_ScrollStep)};
QueueValue v_PREFERENCES_SYSTEM_COPYOVER_[] = {SETTING_CHOICE(g_CopyOverCanvasColor, kNoYes)};
QueueValue v_PREFERENCES_SYSTEM_CLIPBDEPTH_[] = {SETTING_CHOICE(g_SystemClipboardDepth, kClipboardDepth)};
// Two separate settings, across first and then down, unlike an array setting whose elements
// SETTING_INT_AT would name.
QueueValue v_PREFERENCES_SYSTEM_DEFSIZE_[] = {SETTING_INT(g_NewImageDefaultX), SETTING_INT(g_NewImageDefaultY)};
// Resolutions, node spacing, markers and the proxy quality keep the keywords'
// own narrower ranges, which recorded lines were written against.
QueueValue v_PREFERENCES_SYSTEM_DEFRES_[] = {SETTING_INT_OWN(g_ResolutionDefaultX, 300, 1, 9999),
                                             SETTING_INT_OWN(g_ResolutionDefaultY, 300, 1, 9999)};
QueueValue v_PREFERENCES_SYSTEM_PREALLOC_[] = {SETTING_CHOICE(g_FileSavePreAlloc, kNoYes)};
// Sets the program-wide way of saving. BACKUP= of FILE:SAVE makes the same choice but writes it to
// the option block, leaving this setting alone.
QueueValue v_PREFERENCES_SYSTEM_SAVE_[] = {SETTING_CHOICE(g_FileSaveMode, kSaveMode)};
// This CACHE= is about writing files and has nothing to do with the CACHE= of PREFERENCES:DISPLAY.
// Keywords need to be unique within one command's table, not across commands.
QueueValue v_PREFERENCES_SYSTEM_CACHE_[] = {SETTING_CHOICE(g_FileSaveWriteThrough, kWriteCache)};
QueueValue v_PREFERENCES_SYSTEM_WINTABQ_[] = {SETTING_INT(g_TabletPacketQueueSize)};
QueueValue v_PREFERENCES_SYSTEM_NUDGE_[] = {SETTING_INT(g_KeyRepeatTimes)};
// DEFSIZE= and DEFRES= take two numbers, across and down. The first pair keeps the limits of its
// settings, the second the keyword's own 1 to 9999.
QueueParam p_PREFERENCES_SYSTEM[] = {
    {"MAXEFX=", 0, 1, v_PREFERENCES_SYSTEM_MAXEFX_, 0},
    {"MAXSHADOW=", 0, 1, v_PREFERENCES_SYSTEM_MAXSHADOW_, 0},
    {"SZOOMVAL=", 0, 1, v_PREFERENCES_SYSTEM_SZOOMVAL_, 0},
    {"SCROLL=", 0, 1, v_PREFERENCES_SYSTEM_SCROLL_, 0},
    {"COPYOVER=", 0, 1, v_PREFERENCES_SYSTEM_COPYOVER_, 0},
    {"CLIPBDEPTH=", 0, 1, v_PREFERENCES_SYSTEM_CLIPBDEPTH_, 0},
    {"DEFSIZE=", 0, 2, v_PREFERENCES_SYSTEM_DEFSIZE_, 0},
    {"DEFRES=", 0, 2, v_PREFERENCES_SYSTEM_DEFRES_, 0},
    {"PREALLOC=", 0, 1, v_PREFERENCES_SYSTEM_PREALLOC_, 0},
    {"SAVE=", 0, 1, v_PREFERENCES_SYSTEM_SAVE_, 0},
    {"CACHE=", 0, 1, v_PREFERENCES_SYSTEM_CACHE_, 0},
    {"WINTABQ=", 0, 1, v_PREFERENCES_SYSTEM_WINTABQ_, 0},
    {"NUDGE=", 0, 1, v_PREFERENCES_SYSTEM_NUDGE_, 0},
    {}};
// Uses ON and OFF where most of the other switches on the Preferences pages use YES and NO, so it
// needs kOffOn for old lines to be understood.
QueueValue v_PREFERENCES_VMM_UNDO_[] = {SETTING_CHOICE(g_UndoEnabled, kOffOn)};
QueueValue v_PREFERENCES_VMM_LEVELS_[] = {SETTING_INT(g_UndoLevels)};
QueueValue v_PREFERENCES_VMM_MAXMEM_[] = {SETTING_INT(g_MaxImageMemory)};
// Stores a yes or no that goes with MAXMEM= and not an amount of memory.
QueueValue v_PREFERENCES_VMM_PHYSICAL_[] = {SETTING_CHOICE(g_ImageMemoryFromTotal, kNoYes)};
// The setting keeps the number of the priority, 128 or 32, so its default is such a number,
// whereas the limits 0 and 1 count the words.
QueueValue v_PREFERENCES_VMM_PROCESS_[] = {SETTING_CHOICE(g_PriorityDefaultProcess, kProcessPriority)};
QueueValue v_PREFERENCES_VMM_THREAD_[] = {SETTING_CHOICE(g_PriorityDefaultThread, kThreadPriority)};
QueueValue v_PREFERENCES_VMM_NUMPROCESSORS_[] = {SETTING_INT(g_ProcessorsInSystem)};
QueueParam p_PREFERENCES_VMM[] = {
    {"UNDO=", 0, 1, v_PREFERENCES_VMM_UNDO_, 0},
    {"LEVELS=", 0, 1, v_PREFERENCES_VMM_LEVELS_, 0},
    {"MAXMEM=", 0, 1, v_PREFERENCES_VMM_MAXMEM_, 0},
    {"PHYSICAL=", 0, 1, v_PREFERENCES_VMM_PHYSICAL_, 0},
    {"PROCESS=", 0, 1, v_PREFERENCES_VMM_PROCESS_, 0},
    {"THREAD=", 0, 1, v_PREFERENCES_VMM_THREAD_, 0},
    {"NUMPROCESSORS=", 0, 1, v_PREFERENCES_VMM_NUMPROCESSORS_, 0},
    {}};
// The length allowed comes from the size of the path's buffer, so making the buffer longer is
// enough to take longer paths here.
QueueValue v_PREFERENCES_PLUGINS_PATH_[] = {SETTING_TEXT(g_PluginFilePath)};
QueueValue v_PREFERENCES_PLUGINS_SEPARATEWOWVDM_[] = {SETTING_CHOICE(g_PluginSeparateWOWVDM, kNoYes)};
QueueValue v_PREFERENCES_PLUGINS_APPLYONSEL_[] = {SETTING_CHOICE(g_PluginFilterExecOnSelect, kNoYes)};
// PATH= carries QP_PATH, the flag for a path, and not QP_READFILE, since the value is a folder and
// not a file the command opens.
QueueParam p_PREFERENCES_PLUGINS[] = {
    {"PATH=", 0, 1, v_PREFERENCES_PLUGINS_PATH_, QP_PATH},
    {"SEPARATEWOWVDM=", 0, 1, v_PREFERENCES_PLUGINS_SEPARATEWOWVDM_, 0},
    {"APPLYONSEL=", 0, 1, v_PREFERENCES_PLUGINS_APPLYONSEL_, 0},
    {}};
QueueValue v_PREFERENCES_COLOR_CHOOSER_[] = {SETTING_CHOICE(g_ColorPickerType, kChooser)};
// MASKRGB= and MASKCMYK= write the same variable and differ in the channel types. They are two
// ways to give one colour, not two colours.
QueueValue v_PREFERENCES_COLOR_MASKRGB_[] = COLOR_RGB(AT_VARIABLE(g_MaskOverlayColor));
QueueValue v_PREFERENCES_COLOR_MASKCMYK_[] = COLOR_CMYK(AT_VARIABLE(g_MaskOverlayColor));
QueueValue v_PREFERENCES_COLOR_MASKTRANS_[] = {SETTING_INT(g_MaskOverlayTrans)};
// The fill overlay has the same pair of keywords over its own variable, so setting it leaves the
// mask overlay's colour alone.
QueueValue v_PREFERENCES_COLOR_FILLRGB_[] = COLOR_RGB(AT_VARIABLE(g_FillOverlayColor));
QueueValue v_PREFERENCES_COLOR_FILLCMYK_[] = COLOR_CMYK(AT_VARIABLE(g_FillOverlayColor));
QueueValue v_PREFERENCES_COLOR_FILLTRANS_[] = {SETTING_INT(g_FillOverlayTrans)};
QueueValue v_PREFERENCES_COLOR_SCROLL_[] = {SETTING_INT(g_StatusPalettePatchIncr)};
// The counts follow the colour model: 3 numbers for the RGB keywords and 4 for the CMYK ones. A
// count of 3 on a CMYK keyword would leave the black channel unread.
QueueParam p_PREFERENCES_COLOR[] = {
    {"CHOOSER=", 0, 1, v_PREFERENCES_COLOR_CHOOSER_, 0},
    {"MASKRGB=", 0, 3, v_PREFERENCES_COLOR_MASKRGB_, 0},
    {"MASKCMYK=", 0, 4, v_PREFERENCES_COLOR_MASKCMYK_, 0},
    {"MASKTRANS=", 0, 1, v_PREFERENCES_COLOR_MASKTRANS_, 0},
    {"FILLRGB=", 0, 3, v_PREFERENCES_COLOR_FILLRGB_, 0},
    {"FILLCMYK=", 0, 4, v_PREFERENCES_COLOR_FILLCMYK_, 0},
    {"FILLTRANS=", 0, 1, v_PREFERENCES_COLOR_FILLTRANS_, 0},
    {"SCROLL=", 0, 1, v_PREFERENCES_COLOR_SCROLL_, 0},
    {}};
// Eight keywords of this page each own one bit of the warning flags, so each is a QV_FLAGBIT that
// leaves the other seven bits standing.
QueueValue v_PREFERENCES_WARN_COMPLETE_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit0}};
QueueValue v_PREFERENCES_WARN_TYPE_[] = {SETTING_CHOICE(g_WarningType, kWarnType)};
QueueValue v_PREFERENCES_WARN_FREQ_[] = {SETTING_INT(g_WarnBeepFreq)};
QueueValue v_PREFERENCES_WARN_TIME_[] = {SETTING_INT(g_WarnBeepTime)};
// The sound file's name is kept whichever TYPE= is chosen, since the type is a setting of its own.
QueueValue v_PREFERENCES_WARN_WAVFILE_[] = {SETTING_TEXT(g_WarnBeepFile)};
QueueValue v_PREFERENCES_WARN_APPLY_FULL_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit1}};
QueueValue v_PREFERENCES_WARN_SAVE_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit2}};
QueueValue v_PREFERENCES_WARN_CLOSE_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit3}};
QueueValue v_PREFERENCES_WARN_CLEARCLIPB_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit4}};
// The bits don't follow the order of the keywords: NEWCUSTOM= has bit 7, although the two keywords
// after it have bits 5 and 6. Renumbering them by position would mix up the stored warnings.
QueueValue v_PREFERENCES_WARN_NEWCUSTOM_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit7}};
QueueValue v_PREFERENCES_WARN_UNRENDEROBJS_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit5}};
QueueValue v_PREFERENCES_WARN_UNSAVEDOBJS_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit6}};
// TYPE=, FREQ=, TIME= and WAVFILE= set variables of their own, and the remaining keywords change
// bits of the shared flags.
QueueParam p_PREFERENCES_WARN[] = {
    {"COMPLETE=", 0, 1, v_PREFERENCES_WARN_COMPLETE_, 0},
    {"TYPE=", 0, 1, v_PREFERENCES_WARN_TYPE_, 0},
    {"FREQ=", 0, 1, v_PREFERENCES_WARN_FREQ_, 0},
    {"TIME=", 0, 1, v_PREFERENCES_WARN_TIME_, 0},
    {"WAVFILE=", 0, 1, v_PREFERENCES_WARN_WAVFILE_, QP_PATH},
    {"APPLY-FULL=", 0, 1, v_PREFERENCES_WARN_APPLY_FULL_, 0},
    {"SAVE=", 0, 1, v_PREFERENCES_WARN_SAVE_, 0},
    {"CLOSE=", 0, 1, v_PREFERENCES_WARN_CLOSE_, 0},
    {"CLEARCLIPB=", 0, 1, v_PREFERENCES_WARN_CLEARCLIPB_, 0},
    {"NEWCUSTOM=", 0, 1, v_PREFERENCES_WARN_NEWCUSTOM_, 0},
    {"UNRENDEROBJS=", 0, 1, v_PREFERENCES_WARN_UNRENDEROBJS_, 0},
    {"UNSAVEDOBJS=", 0, 1, v_PREFERENCES_WARN_UNSAVEDOBJS_, 0},
    {}};
// Two settings behind one keyword: the method for scaling bitmap objects comes first, the one for
// rotating them second. QUAL= in the paste and resize rows keeps the same order.
QueueValue v_PREFERENCES_OBJECTS_BMOQUAL_[] = {SETTING_INT(g_ObjectBitmapScaleMethod), SETTING_INT(g_ObjectBitmapRotateMethod)};
QueueValue v_PREFERENCES_OBJECTS_FIND_[] = {SETTING_INT(g_ObjectMinFindRadius)};
// The row's numbers take the place of the setting's bounds: 1 to 99 with 10 as the fallback.
QueueValue v_PREFERENCES_OBJECTS_SPACE_[] = {SETTING_INT_OWN(g_ObjectMinNodeDistance, 10, 1, 99)};
QueueValue v_PREFERENCES_OBJECTS_MARKER_[] = {SETTING_INT_OWN(g_ObjectNodeMarkerRadius, 3, 1, 9)};
// The horizontal offset comes first. FRMDUPE= and OBJDUPE= look alike but fill two different pairs
// of settings.
QueueValue v_PREFERENCES_OBJECTS_FRMDUPE_[] = {SETTING_INT(g_DupeHorzOffset), SETTING_INT(g_DupeVertOffset)};
QueueValue v_PREFERENCES_OBJECTS_OBJDUPE_[] = {SETTING_INT(g_ObjectDupeOffsetX), SETTING_INT(g_ObjectDupeOffsetY)};
QueueValue v_PREFERENCES_OBJECTS_DRAW_[] = {SETTING_CHOICE(g_ObjectDrawMode, kDrawMode)};
QueueValue v_PREFERENCES_OBJECTS_CURSOR_[] = {SETTING_CHOICE(g_ObjectDrawCursor, kDrawCursor)};
QueueValue v_PREFERENCES_OBJECTS_DRAG_[] = {SETTING_CHOICE(g_ObjectDragDisplay, kDragDisplay)};
QueueValue v_PREFERENCES_OBJECTS_EDIT_[] = {SETTING_CHOICE(g_ObjectEditMode, kEditMode)};
// The lowest quality a line can give is 1, so zero lies outside the range whatever the setting
// itself allows.
QueueValue v_PREFERENCES_OBJECTS_PROXYQUAL_[] = {SETTING_INT_OWN(g_FrameProxyQuality, 50, 1, 100)};
QueueValue v_PREFERENCES_OBJECTS_RETURN_[] = {SETTING_CHOICE(g_ReturnToPaintAfterRender, kNoYes)};
QueueParam p_PREFERENCES_OBJECTS[] = {
    {"BMOQUAL=", 0, 2, v_PREFERENCES_OBJECTS_BMOQUAL_, 0},
    {"FIND=", 0, 1, v_PREFERENCES_OBJECTS_FIND_, 0},
    {"SPACE=", 0, 1, v_PREFERENCES_OBJECTS_SPACE_, 0},
    {"MARKER=", 0, 1, v_PREFERENCES_OBJECTS_MARKER_, 0},
    {"FRMDUPE=", 0, 2, v_PREFERENCES_OBJECTS_FRMDUPE_, 0},
    {"OBJDUPE=", 0, 2, v_PREFERENCES_OBJECTS_OBJDUPE_, 0},
    {"DRAW=", 0, 1, v_PREFERENCES_OBJECTS_DRAW_, 0},
    {"CURSOR=", 0, 1, v_PREFERENCES_OBJECTS_CURSOR_, 0},
    {"DRAG=", 0, 1, v_PREFERENCES_OBJECTS_DRAG_, 0},
    {"EDIT=", 0, 1, v_PREFERENCES_OBJECTS_EDIT_, 0},
    {"PROXYQUAL=", 0, 1, v_PREFERENCES_OBJECTS_PROXYQUAL_, 0},
    {"RETURN=", 0, 1, v_PREFERENCES_OBJECTS_RETURN_, 0},
    {}};
QueueValue v_PREFERENCES_PERSONALITY_ApplyEfxOnSel_[] = {SETTING_CHOICE(g_PersonalityApplyEfxOnSel, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_RulersEnableOnSel_[] = {SETTING_CHOICE(g_PersonalityRulersEnableOnSel, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_GridEnableOnSel_[] = {SETTING_CHOICE(g_PersonalityGridEnableOnSel, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_EdgesEnableOnSel_[] = {SETTING_CHOICE(g_PersonalityEdgesEnableOnSel, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_ShadowEnableOnSel_[] = {SETTING_CHOICE(g_PersonalityShadowEnableOnSel, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_DragCornerProprtn_[] = {SETTING_CHOICE(g_PersonalityDragCornerProprtn, kNoYes)};
// The same variable as DELAYAA= of TOOLS:MAGIC, so a line of either command changes what the other
// one shows.
QueueValue v_PREFERENCES_PERSONALITY_DelayAntiAliasFill_[] = {SETTING_CHOICE(g_AntiAliasDelayApply, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_FileMenuNamesCase_[] = {SETTING_CHOICE(g_FileMenuNamesCase, kNoYes)};
// The sense agrees despite the names: YES stores 1 in a variable that forbids the fast open on
// removable drives, so the image has to be loaded.
QueueValue v_PREFERENCES_PERSONALITY_MustLoadIfRemovable_[] = {SETTING_CHOICE(g_NoFastOpenOnRemovable, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_UseTreeViewInTnDlg_[] = {SETTING_CHOICE(g_ThumbnailTreeView, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_UseExporerStyleDlgs_[] = {SETTING_CHOICE(g_ExplorerStyleDlgs, kNoYes)};
QueueValue v_PREFERENCES_PERSONALITY_RbutnDelLastSeg_[] = {SETTING_CHOICE(g_RightButnDelLastDrawSeg, kNoYes)};
// The one number on this page; the rest are yes or no choices.
QueueValue v_PREFERENCES_PERSONALITY_NamesInFileMenu_[] = {SETTING_INT(g_FileMenuMaxNames)};
// These keywords are spelled in mixed case, unlike those of the other Preferences pages, and the
// misspelling in UseExporerStyleDlgs= is part of the keyword. Correcting it would change the
// language of the lines.
QueueParam p_PREFERENCES_PERSONALITY[] = {
    {"ApplyEfxOnSel=", 0, 1, v_PREFERENCES_PERSONALITY_ApplyEfxOnSel_, 0},
    {"RulersEnableOnSel=", 0, 1, v_PREFERENCES_PERSONALITY_RulersEnableOnSel_, 0},
    {"GridEnableOnSel=", 0, 1, v_PREFERENCES_PERSONALITY_GridEnableOnSel_, 0},
    {"EdgesEnableOnSel=", 0, 1, v_PREFERENCES_PERSONALITY_EdgesEnableOnSel_, 0},
    {"ShadowEnableOnSel=", 0, 1, v_PREFERENCES_PERSONALITY_ShadowEnableOnSel_, 0},
    {"DragCornerProprtn=", 0, 1, v_PREFERENCES_PERSONALITY_DragCornerProprtn_, 0},
    {"DelayAntiAliasFill=", 0, 1, v_PREFERENCES_PERSONALITY_DelayAntiAliasFill_, 0},
    {"FileMenuNamesCase=", 0, 1, v_PREFERENCES_PERSONALITY_FileMenuNamesCase_, 0},
    {"MustLoadIfRemovable=", 0, 1, v_PREFERENCES_PERSONALITY_MustLoadIfRemovable_, 0},
    {"UseTreeViewInTnDlg=", 0, 1, v_PREFERENCES_PERSONALITY_UseTreeViewInTnDlg_, 0},
    {"UseExporerStyleDlgs=", 0, 1, v_PREFERENCES_PERSONALITY_UseExporerStyleDlgs_, 0},
    {"RbutnDelLastSeg=", 0, 1, v_PREFERENCES_PERSONALITY_RbutnDelLastSeg_, 0},
    {"NamesInFileMenu=", 0, 1, v_PREFERENCES_PERSONALITY_NamesInFileMenu_, 0},
    {}};
// The calibration's file name and state are members of a program-wide record, not settings, so
// SettingBounds has nothing for them and the row states the numbers itself.
QueueValue v_PREFERENCES_CALIB_FILENAME_[] = {{QV_TEXT, 0, (void *)g_monitorCalibration.queueFile, 0, {0, 0, 259}, {}, nullptr}};
// Falls back to OFF, the word at index 0, which stores 0.
QueueValue v_PREFERENCES_CALIB_STATE_[] = {{QV_CHOICE, 0, (void *)&g_monitorCalibration.state, 0, {0, 0, 1}, {}, kOffOn}};
// PREFERENCES:CALIB has its own hook, QueuePreferencesCalib, in place of the one the pages above
// share.
QueueParam p_PREFERENCES_CALIB[] = {
    {"FILENAME=", 0, 1, v_PREFERENCES_CALIB_FILENAME_, QP_READFILE},
    {"STATE=", 0, 1, v_PREFERENCES_CALIB_STATE_, 0},
    {}};
// Like the calibration's name, this belongs to a program-wide record and lasts beyond the line
// that set it, unlike names kept in the option block.
QueueValue v_PREFERENCES_CMYK_FILENAME_[] = {{QV_TEXT, 0, (void *)g_cmykTables.queueFile, 0, {0, 0, 259}, {}, nullptr}};
QueueParam p_PREFERENCES_CMYK[] = {
    {"FILENAME=", 0, 1, v_PREFERENCES_CMYK_FILENAME_, QP_READFILE},
    {}};
// The paste request of the option block (paint/paintrecs.h). The file
// keywords wait for pasting from files.
#define PASTE_FIELD(field) QVF_INOPTIONS, nullptr, offsetof(OptionBlock, paste.field)
// The source says where the pasted image comes from. FILE goes with FILENAME=, TYPE= and IMAGE#=,
// which say nothing useful for the other two.
const QueueChoice kPasteSources[] = {{"CLIPBOARD", 0, PASTE_FROM_CLIPBOARD}, {"FILE", 0, PASTE_FROM_FILE}, {"SYSTEM", 0, PASTE_FROM_SYSTEM}, {}};
// The last word, MATTE, is the one a paste falls back to. The warp and bitmap tables have the same
// four words with constants of their own, and their fallback is NONE.
const QueueChoice kPasteMasks[] = {{"NONE", 0, PASTEMASK_NONE}, {"CLEAR", 0, PASTEMASK_CLEAR}, {"ALPHA", 0, PASTEMASK_ALPHA}, {"MATTE", 0, PASTEMASK_MATTE}, {}};
// BLEND is a second word for NORMAL: both store CALC_NORMAL, so the value alone can't tell which
// of them a line used.
const QueueChoice kPasteCalc[] = {{"NORMAL", 0, CALC_NORMAL}, {"ADD", 0, CALC_ADD}, {"DARKER", 0, CALC_DARKER}, {"DIFF", 0, CALC_DIFFERENCE}, {"DOUBLE", 0, CALC_DOUBLE}, {"LIGHTER", 0, CALC_LIGHTER}, {"MULTIPLY", 0, CALC_MULTIPLY}, {"SUB-S", 0, CALC_SUBSOURCE}, {"SUB-T", 0, CALC_SUBTARGET}, {"BLEND", 0, CALC_NORMAL}, {}};
// The flag means "do not paste", so the words are turned around: PASTE=YES clears it and PASTE=NO
// sets it.
const QueueChoice kPasteAtAll[] = QUEUE_FLAG_WORDS("YES", "NO", PASTE_NOPASTE);
QueueValue v_EDIT_PASTE_SOURCE_[] = {{QV_CHOICE, PASTE_FIELD(sourceKind), {PASTE_FROM_CLIPBOARD, 0, CHOICE_LAST(kPasteSources)}, {}, kPasteSources}};
// The scales' default and limits stay 0 until they are filled in together with the other real
// numbers.
QueueValue v_EDIT_PASTE_SCALE_[] = {{QV_DOUBLE, PASTE_FIELD(scaleX), {}, {}, nullptr}, {QV_DOUBLE, PASTE_FIELD(scaleY), {}, {}, nullptr}};
// Zero is both the fallback and allowed, unlike SIZE= of IMAGE:RESIZE/ROTATE, whose lowest size is
// 1.
QueueValue v_EDIT_PASTE_SIZE_[] = {{QV_INT, PASTE_FIELD(width), {0, 0, 32768}, {}, nullptr}, {QV_INT, PASTE_FIELD(height), {0, 0, 32768}, {}, nullptr}};
// The location may be negative, so a paste can begin left of or beyond the image's edge by up to
// 16384.
QueueValue v_EDIT_PASTE_LOCATE_[] = {{QV_INT, PASTE_FIELD(locationX), {0, -16384, 16384}, {}, nullptr}, {QV_INT, PASTE_FIELD(locationY), {0, -16384, 16384}, {}, nullptr}};
// Both ends stop one short of 3600, and negative values turn the other way.
QueueValue v_EDIT_PASTE_ANGLE_[] = {{QV_INT, PASTE_FIELD(angle), {0, -3599, 3599}, {}, nullptr}};
QueueValue v_EDIT_PASTE_SKEW_[] = {{QV_INT, PASTE_FIELD(skew), {0, -9999, 9999}, {}, nullptr}};
QueueValue v_EDIT_PASTE_MASK_[] = {{QV_CHOICE, PASTE_FIELD(masking), {PASTEMASK_MATTE, 0, CHOICE_LAST(kPasteMasks)}, {}, kPasteMasks}};
// TRANS= writes a field named for opacity, with 255 as both fallback and maximum. A line's number
// is stored as it stands, not turned around.
QueueValue v_EDIT_PASTE_TRANS_[] = {{QV_INT, PASTE_FIELD(opacity), {255, 0, 255}, {}, nullptr}};
QueueValue v_EDIT_PASTE_CALC_[] = {{QV_CHOICE, PASTE_FIELD(calcMode), {CALC_NORMAL, 0, CHOICE_LAST(kPasteCalc)}, {}, kPasteCalc}};
// The quality for scaling comes first, then the one for rotating. Both run from 1 to 3 with 2 as
// the fallback, so zero is not a valid quality.
QueueValue v_EDIT_PASTE_QUAL_[] = {{QV_INT, PASTE_FIELD(scaleQuality), {2, 1, 3}, {}, nullptr}, {QV_INT, PASTE_FIELD(rotateQuality), {2, 1, 3}, {}, nullptr}};
// INT_MAX stands for no real upper limit: how many images a file holds isn't known while the line
// is read.
QueueValue v_EDIT_PASTE_IMAGE_[] = {{QV_INT, PASTE_FIELD(page), {0, 0, INT_MAX}, {}, nullptr}};
QueueValue v_EDIT_PASTE_PASTE_[] = {{QV_FLAGBIT, PASTE_FIELD(pasteFlags), {0, 0, 1}, {}, kPasteAtAll}};
// FILENAME= and TYPE= fill File Open's fields, not the paste record, while IMAGE#= goes to the
// record's page. These three carry QP_HOOKFORMATS: the table describes how to read them, but
// PasteMacroHandler writes them. PW= is recognised without a value.
QueueParam p_EDIT_PASTE[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE | QP_HOOKFORMATS},
    {"SOURCE=", 0, 1, v_EDIT_PASTE_SOURCE_, 0},
    {"TYPE=", 0, 1, v_FILE_OPEN_TYPE_, QP_HOOKFORMATS},
    {"IMAGE#=", 0, 1, v_EDIT_PASTE_IMAGE_, QP_HOOKFORMATS},
    {"PW=", 0, 0, nullptr, 0},
    {"SCALE=", 0, 2, v_EDIT_PASTE_SCALE_, 0},
    {"SIZE=", 0, 2, v_EDIT_PASTE_SIZE_, 0},
    {"LOCATE=", 0, 2, v_EDIT_PASTE_LOCATE_, 0},
    {"ANGLE=", 0, 1, v_EDIT_PASTE_ANGLE_, 0},
    {"SKEW=", 0, 1, v_EDIT_PASTE_SKEW_, 0},
    {"MASK=", 0, 1, v_EDIT_PASTE_MASK_, 0},
    {"TRANS=", 0, 1, v_EDIT_PASTE_TRANS_, 0},
    {"CALC=", 0, 1, v_EDIT_PASTE_CALC_, 0},
    {"QUAL=", 0, 2, v_EDIT_PASTE_QUAL_, 0},
    {"PASTE=", 0, 1, v_EDIT_PASTE_PASTE_, 0},
    {}};
// The grid and ruler lines edit the program-wide defaults, which are their settings.
const QueueChoice kGridState[] = {{"ON", 0, 31401}, {"OFF", 0, 31402}, {}};
// The stored numbers run from 31405 for PIXEL to 31408 for PT, so the setting holds one of these
// and not an index from 0 to 3.
const QueueChoice kGridUnits[] = {{"PIXEL", 0, 31405}, {"IN", 0, 31406}, {"MM", 0, 31407}, {"PT", 0, 31408}, {}};
// The words equal the grid's, but the rulers store numbers of their own: ON is 31501 here and
// 31401 for the grid. One table therefore can't serve both commands.
const QueueChoice kRulerState[] = {{"ON", 0, 31501}, {"OFF", 0, 31502}, {}};
const QueueChoice kRulerUnits[] = {{"PIXEL", 0, 31505}, {"IN", 0, 31506}, {"MM", 0, 31507}, {"PT", 0, 31508}, {}};
// Shared by the grid and the rulers, since both origins use 0 for the bottom and 1 for the top.
const QueueChoice kGridYOrigin[] = {{"BOT", 0, 0}, {"TOP", 0, 1}, {}};
// Stores the same numbers as kNoYes with YES as the first word. Only the positions differ, and the
// limits 0 and 1 fit either order.
const QueueChoice kShowGuides[] = {{"YES", 0, 1}, {"NO", 0, 0}, {}};
// NO clears the flag's bit (the AND mask), YES sets it.
#define PANEL_BIT(bit) QUEUE_FLAG_WORDS("NO", "YES", 1u << (bit))
// No keyword changes bit 4, so there is no table for it. The grid uses bits 0 and 1 of its flags,
// the rulers all six bits that have a table.
const QueueChoice kPanelBit0[] = PANEL_BIT(0), kPanelBit1[] = PANEL_BIT(1), kPanelBit2[] = PANEL_BIT(2), kPanelBit3[] = PANEL_BIT(3),
                  kPanelBit5[] = PANEL_BIT(5), kPanelBit6[] = PANEL_BIT(6);
#undef PANEL_BIT
// The default is the setting's stored number, such as 31401, while the limits are 0 and 1.
QueueValue v_VIEW_GRID_STATE_[] = {SETTING_CHOICE(g_GridState, kGridState)};
QueueValue v_VIEW_GRID_UNITS_[] = {SETTING_CHOICE(g_GridUnits, kGridUnits)};
// The two spacings, across and down, have separate defaults in the setting but one common pair of
// limits.
QueueValue v_VIEW_GRID_FREQ_[] = {SETTING_INT_AT(g_GridFrequency, 0), SETTING_INT_AT(g_GridFrequency, 1)};
// An origin a line gives lies on the image (0..99999), unlike the settings' values.
QueueValue v_VIEW_GRID_ORIG_[] = {SETTING_INT_OWN_AT(g_GridOrigin, 0, 0, 0, 99999), SETTING_INT_OWN_AT(g_GridOrigin, 1, 0, 0, 99999)};
QueueValue v_VIEW_GRID_YORG_[] = {SETTING_CHOICE(g_GridTopOrigin, kGridYOrigin)};
// The table for bit 1 also serves BELOW= of the rulers. The table names the bit, and this row says
// whose flags are changed.
QueueValue v_VIEW_GRID_BELOW_[] = {{QV_FLAGBIT, 0, (void *)&g_GridFlag, 0, {0, 0, 1}, {}, kPanelBit1}};
// The three numbers go into one packed colour, so each value has a type that picks its byte. A
// fallback of 128 in each makes a middle grey.
QueueValue v_VIEW_GRID_COLOR_[] = {{QV_WORDRED, 0, (void *)&g_GridColor, 0, {128, 0, 255}, {}, nullptr}, {QV_WORDGREEN, 0, (void *)&g_GridColor, 0, {128, 0, 255}, {}, nullptr}, {QV_WORDBLUE, 0, (void *)&g_GridColor, 0, {128, 0, 255}, {}, nullptr}};
QueueValue v_VIEW_GRID_INVERT_[] = {{QV_FLAGBIT, 0, (void *)&g_GridFlag, 0, {0, 0, 1}, {}, kPanelBit0}};
// STATE= to YORG= write whole settings, while BELOW= and INVERT= change bits of g_GridFlag. Such
// bits need the flag type, or one keyword would wipe the other's answer.
QueueParam p_VIEW_GRID[] = {
    {"STATE=", 0, 1, v_VIEW_GRID_STATE_, 0},
    {"UNITS=", 0, 1, v_VIEW_GRID_UNITS_, 0},
    {"FREQ=", 0, 2, v_VIEW_GRID_FREQ_, 0},
    {"ORIG=", 0, 2, v_VIEW_GRID_ORIG_, 0},
    {"YORG=", 0, 1, v_VIEW_GRID_YORG_, 0},
    {"BELOW=", 0, 1, v_VIEW_GRID_BELOW_, 0},
    {"COLOR=", 0, 3, v_VIEW_GRID_COLOR_, 0},
    {"INVERT=", 0, 1, v_VIEW_GRID_INVERT_, 0},
    {}};
QueueValue v_VIEW_RULERS_STATE_[] = {SETTING_CHOICE(g_RulerState, kRulerState)};
QueueValue v_VIEW_RULERS_UNITS_[] = {SETTING_CHOICE(g_RulerUnits, kRulerUnits)};
// The ruler's origin keeps to 0 to 99999 in a line, as the grid's does, and falls back to 0 in
// both directions.
QueueValue v_VIEW_RULERS_ORIG_[] = {SETTING_INT_OWN_AT(g_RulerOrigin, 0, 0, 0, 99999), SETTING_INT_OWN_AT(g_RulerOrigin, 1, 0, 0, 99999)};
QueueValue v_VIEW_RULERS_YORG_[] = {SETTING_CHOICE(g_RulerTopOrigin, kGridYOrigin)};
// YES stores 1 although it is word 0, which is why the stored value has to come from the table and
// not from the word's position.
QueueValue v_VIEW_RULERS_GUIDES_[] = {SETTING_CHOICE(g_RulerShowGuides, kShowGuides)};
QueueValue v_VIEW_RULERS_BELOW_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit1}};
// SNAP= is bit 3 and LOCK=, the next keyword, bit 2. The order of the keywords says nothing about
// the order of the bits.
QueueValue v_VIEW_RULERS_SNAP_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit3}};
QueueValue v_VIEW_RULERS_LOCK_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit2}};
// Falls back to 0, 0, 255 in the order red, green, blue: a pure blue.
QueueValue v_VIEW_RULERS_COLOR_[] = {{QV_WORDRED, 0, (void *)&g_RulerGuidesColor, 0, {0, 0, 255}, {}, nullptr}, {QV_WORDGREEN, 0, (void *)&g_RulerGuidesColor, 0, {0, 0, 255}, {}, nullptr}, {QV_WORDBLUE, 0, (void *)&g_RulerGuidesColor, 0, {255, 0, 255}, {}, nullptr}};
QueueValue v_VIEW_RULERS_INVERT_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit0}};
// A program-wide buffer outside the settings, so the row gives its length by hand and falls back
// to no text.
QueueValue v_VIEW_RULERS_FILENAME_[] = {{QV_TEXT, 0, (void *)g_guidesFileName, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_VIEW_RULERS_RESIZE_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit5}};
QueueValue v_VIEW_RULERS_COPYGUIDES_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit6}};
// Six keywords change bits of g_RulerFlag. The guides' file is marked as one that the command
// reads.
QueueParam p_VIEW_RULERS[] = {
    {"STATE=", 0, 1, v_VIEW_RULERS_STATE_, 0},
    {"UNITS=", 0, 1, v_VIEW_RULERS_UNITS_, 0},
    {"ORIG=", 0, 2, v_VIEW_RULERS_ORIG_, 0},
    {"YORG=", 0, 1, v_VIEW_RULERS_YORG_, 0},
    {"GUIDES=", 0, 1, v_VIEW_RULERS_GUIDES_, 0},
    {"BELOW=", 0, 1, v_VIEW_RULERS_BELOW_, 0},
    {"SNAP=", 0, 1, v_VIEW_RULERS_SNAP_, 0},
    {"LOCK=", 0, 1, v_VIEW_RULERS_LOCK_, 0},
    {"COLOR=", 0, 3, v_VIEW_RULERS_COLOR_, 0},
    {"INVERT=", 0, 1, v_VIEW_RULERS_INVERT_, 0},
    {"FILENAME=", 0, 1, v_VIEW_RULERS_FILENAME_, QP_READFILE},
    {"RESIZE=", 0, 1, v_VIEW_RULERS_RESIZE_, 0},
    {"COPYGUIDES=", 0, 1, v_VIEW_RULERS_COPYGUIDES_, 0},
    {}};
// The effects' and filters' keywords write their parameter blocks in the
// option block. Each names its setting in the parameter list
// (effects/effectparamlist.h), which gives the field it writes; a reach may
// go up to the MaxEfxSize setting.
namespace EffectField {
// The list is included with this macro in force, so each setting in it turns into a small struct
// holding byte offsets in the option block. The second offset is one int further on, which is
// right for a field that is an array of two ints. For a single value it points at whatever follows
// and must not be used.
#define EFFECT_SETTING(name, field, ...) \
  struct g_##name {                       \
    static constexpr size_t at = offsetof(OptionBlock, field), at2 = at + sizeof(int32_t); \
  };
// For a setting of two numbers kept in two separately named fields. Both offsets are taken from
// the fields themselves, so the two needn't lie next to each other.
#define EFFECT_SETTING_PAIR(name, first, second, ...) \
  struct g_##name {                                    \
    static constexpr size_t at = offsetof(OptionBlock, first), at2 = offsetof(OptionBlock, second); \
  };
#include "effects/effectparamlist.h"
#undef EFFECT_SETTING_PAIR
#undef EFFECT_SETTING
}  // namespace EffectField
// Gives flags, a null address and the offset, separated by commas and without brackets. That lets
// a row write "QVF_MAXPTR | EFX_AT(...)": the first initialiser takes the extra flag and the other
// two follow. Brackets around the whole would turn the commas into operators.
#define EFX_AT(var, at) QVF_INOPTIONS, nullptr, EffectField::var::at
// One number with the setting's own default and limits. The outer braces make it a complete value
// array, so it stands by itself after an equals sign.
#define EFX_INT(var) {{QV_INT, EFX_AT(var, at), SETTING_NUMBERS(var, initial), {}, nullptr}}
// The number's upper limit is the MaxEfxSize setting, read through the pointer when the line is
// handled. The third number is that setting's default, which serves where a constant is needed.
// Raising the setting thus raises the limit of these keywords without a new build.
#define EFX_REACH_AT(var, at, value)                                                                        \
  {QV_INT, QVF_MAXPTR | EFX_AT(var, at), {(double)SettingBounds::var::value, SettingMin<SettingBounds::var>(),       \
                                          (double)SettingBounds::g_MaxEfxSize::initial}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}
// Wraps a single reach in the braces of an array, for keywords with one number.
#define EFX_REACH(var) {EFX_REACH_AT(var, at, initial)}
// The two numbers have separate defaults and offsets, and the same variable limits both.
#define EFX_REACH_PAIR(var) {EFX_REACH_AT(var, at, initial[0]), EFX_REACH_AT(var, at2, initial[1])}
// Two numbers sharing the setting's minimum and maximum. Nothing here makes the first no larger
// than the second, so a pair that stands for a range may arrive the wrong way round.
#define EFX_PAIR(var)                                                    \
  {{QV_INT, EFX_AT(var, at), SETTING_NUMBERS(var, initial[0]), {}, nullptr}, \
   {QV_INT, EFX_AT(var, at2), SETTING_NUMBERS(var, initial[1]), {}, nullptr}}
// Takes the offset and the default as arguments, so a choice can be stored in either half of a
// pair. EFX:DISPLACE does this with at2 and initial[1] for its vertical method.
#define EFX_CHOICE_VALUE(var, at, initial, choices) \
  {QV_CHOICE, EFX_AT(var, at), {(double)SettingBounds::var::initial, 0, CHOICE_LAST(choices)}, {}, choices}
// The usual case, at the setting's first offset, wrapped as an array.
#define EFX_CHOICE(var, choices) {EFX_CHOICE_VALUE(var, at, initial, choices)}
// The table passed in holds the bit. The limits 0 and 1 cover its two words.
#define EFX_FLAG(var, choices) {{QV_FLAGBIT, EFX_AT(var, at), {0, 0, 1}, {}, choices}}
// YES sets the value's bits, NO clears them (the AND mask).
#define EFX_YES(bits) QUEUE_FLAG_WORDS("NO", "YES", bits)
// Each effect has its own table for OVER and UNDER because the constants stored differ by effect,
// even though the words are the same.
const QueueChoice kGlowPlace[] = {{"OVER", 0, GLOW_OVER}, {"UNDER", 0, GLOW_UNDER}, {}};
const QueueChoice kGlowFilter[] = {{"BOX", 0, GLOW_BOX}, {"ROUND", 0, GLOW_ROUND}, {}};
// A Glow line's bad softness or thickness falls back to none (0), not to the setting's default.
QueueValue v_EFX_GLOW_SOFT_[] = {
    {QV_INT, QVF_MAXPTR | EFX_AT(g_GlowSoftness, at), {0, 0, 0}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}};
// The maximum is written as 0 because QVF_MAXPTR makes the setting behind the pointer the limit.
// Taking the flag away would leave a range of 0 to 0.
QueueValue v_EFX_GLOW_THICK_[] = {
    {QV_INT, QVF_MAXPTR | EFX_AT(g_GlowThickness, at), {0, 0, 0}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}};
// Falls back to the setting's placement, unlike SOFT= and THICK=, which fall back to 0.
QueueValue v_EFX_GLOW_PLACE_[] = EFX_CHOICE(g_GlowPlacement, kGlowPlace);
QueueValue v_EFX_GLOW_FILTER_[] = EFX_CHOICE(g_GlowFilter, kGlowFilter);
// The colours are placed with offsetof directly and not through EffectField, since the channel
// types work on a whole colour field and have no numeric setting to take limits from.
QueueValue v_EFX_GLOW_COLOR_[] = COLOR_RGB(AT_OPTIONS(glow.color));
QueueValue v_EFX_GLOW_CMYK_[] = COLOR_CMYK(AT_OPTIONS(glow.color));
// COLOR= and CMYK= describe the same field, so a line needs one of the two. The glow has no hook,
// so this table alone says how its lines are read and written.
QueueParam p_EFX_GLOW[] = {
    {"SOFT=", 0, 1, v_EFX_GLOW_SOFT_, 0},
    {"THICK=", 0, 1, v_EFX_GLOW_THICK_, 0},
    {"PLACE=", 0, 1, v_EFX_GLOW_PLACE_, 0},
    {"FILTER=", 0, 1, v_EFX_GLOW_FILTER_, 0},
    {"COLOR=", 0, 3, v_EFX_GLOW_COLOR_, 0},
    {"CMYK=", 0, 4, v_EFX_GLOW_CMYK_, 0},
    {}};
const QueueChoice kEmbossPlace[] = {{"OVER", 0, EMBOSS_OVER}, {"UNDER", 0, EMBOSS_UNDER}, {}};
// The size can go as far as the MaxEfxSize setting, while the angle below has the fixed limits of
// its own setting.
QueueValue v_EFX_EMBOSS_SIZE_[] = EFX_REACH(g_EmbossSize);
QueueValue v_EFX_EMBOSS_ANGLE_[] = EFX_INT(g_EmbossAngle);
QueueValue v_EFX_EMBOSS_PLACE_[] = EFX_CHOICE(g_EmbossPlacement, kEmbossPlace);
// HICOLR= and HICMYK= fill the highlight, LOCOLR= and LOCMYK= the shadow side.
QueueValue v_EFX_EMBOSS_HICOLR_[] = COLOR_RGB(AT_OPTIONS(emboss.highlight));
QueueValue v_EFX_EMBOSS_HICMYK_[] = COLOR_CMYK(AT_OPTIONS(emboss.highlight));
QueueValue v_EFX_EMBOSS_LOCOLR_[] = COLOR_RGB(AT_OPTIONS(emboss.shadow));
QueueValue v_EFX_EMBOSS_LOCMYK_[] = COLOR_CMYK(AT_OPTIONS(emboss.shadow));
// Four of the seven keywords are two ways each of giving the two colours.
QueueParam p_EFX_EMBOSS[] = {
    {"SIZE=", 0, 1, v_EFX_EMBOSS_SIZE_, 0},
    {"ANGLE=", 0, 1, v_EFX_EMBOSS_ANGLE_, 0},
    {"PLACE=", 0, 1, v_EFX_EMBOSS_PLACE_, 0},
    {"HICOLR=", 0, 3, v_EFX_EMBOSS_HICOLR_, 0},
    {"HICMYK=", 0, 4, v_EFX_EMBOSS_HICMYK_, 0},
    {"LOCOLR=", 0, 3, v_EFX_EMBOSS_LOCOLR_, 0},
    {"LOCMYK=", 0, 4, v_EFX_EMBOSS_LOCMYK_, 0},
    {}};
const QueueChoice kShadowPlace[] = {{"OVER", 0, SHADOW_OVER}, {"UNDER", 0, SHADOW_UNDER}, {}};
QueueValue v_EFX_SHADOW_SOFT_[] = EFX_REACH(g_ShadowSoftness);
// A line's drop reaches one pixel further each way than the setting keeps
// (-32768..32768), with 10 for a bad value.
QueueValue v_EFX_SHADOW_DROP_[] = {{QV_INT, EFX_AT(g_ShadowDrop, at), {10, -32768, 32768}, {}, nullptr},
                                   {QV_INT, EFX_AT(g_ShadowDrop, at2), {10, -32768, 32768}, {}, nullptr}};
// The constants are those of the drop shadow effect. CAST= of APPLY:SHADOW draws on other
// constants that share the SHADOW_ prefix.
QueueValue v_EFX_SHADOW_PLACE_[] = EFX_CHOICE(g_ShadowPlacement, kShadowPlace);
// Writes dropShadow, the effect's block. The colour of APPLY:SHADOW lives in the block named
// shadow, and the two don't touch each other.
QueueValue v_EFX_SHADOW_COLOR_[] = COLOR_RGB(AT_OPTIONS(dropShadow.color));
QueueValue v_EFX_SHADOW_CMYK_[] = COLOR_CMYK(AT_OPTIONS(dropShadow.color));
// DROP= takes the horizontal and the vertical distance, and both may be negative. The softness
// beside it can't be.
QueueParam p_EFX_SHADOW[] = {
    {"SOFT=", 0, 1, v_EFX_SHADOW_SOFT_, 0},
    {"DROP=", 0, 2, v_EFX_SHADOW_DROP_, 0},
    {"PLACE=", 0, 1, v_EFX_SHADOW_PLACE_, 0},
    {"COLOR=", 0, 3, v_EFX_SHADOW_COLOR_, 0},
    {"CMYK=", 0, 4, v_EFX_SHADOW_CMYK_, 0},
    {}};
// Just a file name: the curves themselves are not in the line. EfxImageControlQueueHook is there
// for what the table can't do.
QueueValue v_EFX_IMAGE_CONTROL_LUTNAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, lutName), {0, 0, 259}, {}, nullptr}};
QueueParam p_EFX_IMAGE_CONTROL[] = {
    {"LUTNAME=", 0, 1, v_EFX_IMAGE_CONTROL_LUTNAME_, QP_READFILE},
    {}};
// Each of the six pairs is stored through its own setting's offsets. The first number falls back
// to the setting's first default and the second to its second.
QueueValue v_EFX_REMAP_HUEIN_[] = EFX_PAIR(g_RemapHueIn);
QueueValue v_EFX_REMAP_HUEOUT_[] = EFX_PAIR(g_RemapHueOut);
QueueValue v_EFX_REMAP_LITIN_[] = EFX_PAIR(g_RemapLitIn);
QueueValue v_EFX_REMAP_LITOUT_[] = EFX_PAIR(g_RemapLitOut);
QueueValue v_EFX_REMAP_SATIN_[] = EFX_PAIR(g_RemapSatIn);
QueueValue v_EFX_REMAP_SATOUT_[] = EFX_PAIR(g_RemapSatOut);
// An IN and an OUT pair for each of hue, lightness and saturation, so a full line carries twelve
// numbers.
QueueParam p_EFX_REMAP[] = {
    {"HUEIN=", 0, 2, v_EFX_REMAP_HUEIN_, 0},
    {"HUEOUT=", 0, 2, v_EFX_REMAP_HUEOUT_, 0},
    {"LITIN=", 0, 2, v_EFX_REMAP_LITIN_, 0},
    {"LITOUT=", 0, 2, v_EFX_REMAP_LITOUT_, 0},
    {"SATIN=", 0, 2, v_EFX_REMAP_SATIN_, 0},
    {"SATOUT=", 0, 2, v_EFX_REMAP_SATOUT_, 0},
    {}};
// The set points take the place and limits of the setting for the incoming lightness.
QueueValue v_EFX_HI_CON_SETPT_[] = EFX_PAIR(g_HiConLitIn);
// The low and the high colour each come as RGB or CMYK, four keywords over two fields.
QueueValue v_EFX_HI_CON_LOCOLR_[] = COLOR_RGB(AT_OPTIONS(hiCon.low));
QueueValue v_EFX_HI_CON_LOCMYK_[] = COLOR_CMYK(AT_OPTIONS(hiCon.low));
QueueValue v_EFX_HI_CON_HICOLR_[] = COLOR_RGB(AT_OPTIONS(hiCon.high));
QueueValue v_EFX_HI_CON_HICMYK_[] = COLOR_CMYK(AT_OPTIONS(hiCon.high));
QueueParam p_EFX_HI_CON[] = {
    {"SETPT=", 0, 2, v_EFX_HI_CON_SETPT_, 0},
    {"LOCOLR=", 0, 3, v_EFX_HI_CON_LOCOLR_, 0},
    {"LOCMYK=", 0, 4, v_EFX_HI_CON_LOCMYK_, 0},
    {"HICOLR=", 0, 3, v_EFX_HI_CON_HICOLR_, 0},
    {"HICMYK=", 0, 4, v_EFX_HI_CON_HICMYK_, 0},
    {}};
// PLANE= picks one of three planes, but the input pairs of all three can be given in a line and
// are stored whichever is picked.
const QueueChoice kPosterizePlane[] = {{"HUE", 0, POSTERIZE_HUE}, {"LIT", 0, POSTERIZE_LIT}, {"SAT", 0, POSTERIZE_SAT}, {}};
QueueValue v_EFX_POSTERIZE_PLANE_[] = EFX_CHOICE(g_PosterizePlane, kPosterizePlane);
QueueValue v_EFX_POSTERIZE_HUEIN_[] = EFX_PAIR(g_PosterizeHueIn);
QueueValue v_EFX_POSTERIZE_LITIN_[] = EFX_PAIR(g_PosterizeLitIn);
QueueValue v_EFX_POSTERIZE_SATIN_[] = EFX_PAIR(g_PosterizeSatIn);
// RANGE= has a pair of its own beside the three input pairs, so five keywords make up the command.
QueueValue v_EFX_POSTERIZE_RANGE_[] = EFX_PAIR(g_PosterizeRange);
QueueParam p_EFX_POSTERIZE[] = {
    {"PLANE=", 0, 1, v_EFX_POSTERIZE_PLANE_, 0},
    {"HUEIN=", 0, 2, v_EFX_POSTERIZE_HUEIN_, 0},
    {"LITIN=", 0, 2, v_EFX_POSTERIZE_LITIN_, 0},
    {"SATIN=", 0, 2, v_EFX_POSTERIZE_SATIN_, 0},
    {"RANGE=", 0, 2, v_EFX_POSTERIZE_RANGE_, 0},
    {}};
// MODE= gives the method for RGB images, then (optional) the one for CMYK images.
const QueueChoice kMonoMethods[] = {
    {"MAX", 0, 30601}, {"AVG", 0, 30602}, {"LUM", 0, 30603}, {"RED", 0, 30604}, {"GRN", 0, 30605},
    {"BLU", 0, 30606}, {"HUE", 0, 30607}, {"LIT", 0, 30608}, {"SAT", 0, 30609}, {"CYA", 0, 30610},
    {"MAG", 0, 30611}, {"YEL", 0, 30612}, {"BLK", 0, 30613}, {"ALPHA", 0, 30614}, {}};
// Two choices behind one keyword. The second carries QVF_OPTIONAL, so a line may give just the
// first, as in MODE=LUM, although the count is 2. Only a last value can sensibly be optional,
// since values are told apart by their order. The numbers stored run from 30601 for MAX to 30614
// for ALPHA.
QueueValue v_EFX_MONOCHROME_MODE_[] = {EFX_CHOICE_VALUE(g_MonoMethod1, at, initial, kMonoMethods),
                                       {QV_CHOICE, QVF_OPTIONAL | EFX_AT(g_MonoMethod2, at), {(double)SettingBounds::g_MonoMethod2::initial, 0, CHOICE_LAST(kMonoMethods)}, {}, kMonoMethods}};
QueueParam p_EFX_MONOCHROME[] = {
    {"MODE=", 0, 2, v_EFX_MONOCHROME_MODE_, 0},
    {}};
// The names say how a block gets its colour: from one sample or from the average.
const QueueChoice kPixellateColor[] = {{"SAMPLE", 0, PIXELLATE_SAMPLE}, {"AVERAGE", 0, PIXELLATE_AVERAGE}, {}};
// Tables for single bits, named by the bit's value and shared by the effects from here on. What a
// bit means depends on the flag field a row names: kYes1 aligns blocks in EFX:PIXELLATE and
// smooths edges in EFX:MOSAIC.
const QueueChoice kYes1[] = EFX_YES(1), kYes2[] = EFX_YES(2), kYes4[] = EFX_YES(4), kYes8[] = EFX_YES(8),
                  kYes16[] = EFX_YES(16), kYes32[] = EFX_YES(32), kYes64[] = EFX_YES(64), kYes128[] = EFX_YES(128),
                  kYes256[] = EFX_YES(256);
QueueValue v_EFX_PIXELLATE_SIZE_[] = EFX_PAIR(g_PixellateSize);
QueueValue v_EFX_PIXELLATE_COLOR_[] = EFX_CHOICE(g_PixellateMethod, kPixellateColor);
// Changes bit 1 of the effect's flags and leaves the others as they were.
QueueValue v_EFX_PIXELLATE_ALIGN_[] = EFX_FLAG(g_PixellateFlag, kYes1);
QueueParam p_EFX_PIXELLATE[] = {
    {"SIZE=", 0, 2, v_EFX_PIXELLATE_SIZE_, 0},
    {"COLOR=", 0, 1, v_EFX_PIXELLATE_COLOR_, 0},
    {"ALIGN=", 0, 1, v_EFX_PIXELLATE_ALIGN_, 0},
    {}};
const QueueChoice kDotShape[] = {{"OVAL", 0, POINTILLIZE_OVAL}, {"RECT", 0, POINTILLIZE_RECT}, {}};
// The size and the angle can follow the hue, lightness or saturation, but each stores numbers of
// its own: LIT is 9407 for the size and 9415 for the angle. Swapping the tables would store
// numbers the other field doesn't know.
const QueueChoice kDotSizeBy[] = {{"HUE", 0, 9406}, {"LIT", 0, 9407}, {"SAT", 0, 9408}, {}};
const QueueChoice kDotAngleBy[] = {{"HUE", 0, 9414}, {"LIT", 0, 9415}, {"SAT", 0, 9416}, {}};
const QueueChoice kDotBackground[] = {{"IMAGE", 0, POINTILLIZE_IMAGE}, {"CANVAS", 0, POINTILLIZE_CANVAS}, {}};
QueueValue v_EFX_POINTILLIZE_SHAPE_[] = EFX_CHOICE(g_PointillizeShapeId, kDotShape);
// The pair is the size itself. SIZERANGE= below is a separate pair, which goes with a varied or
// random size.
QueueValue v_EFX_POINTILLIZE_SIZE_[] = EFX_PAIR(g_PointillizeSizeVal);
// VARYSIZE= and RANDSIZE= are bits 1 and 2 of one options field, so a line can set both.
// VARYSIZEBY= is stored even when VARYSIZE=NO.
QueueValue v_EFX_POINTILLIZE_VARYSIZE_[] = EFX_FLAG(g_PointillizeSizeOpts, kYes1);
QueueValue v_EFX_POINTILLIZE_VARYSIZEBY_[] = EFX_CHOICE(g_PointillizeVarySizeBy, kDotSizeBy);
QueueValue v_EFX_POINTILLIZE_RANDSIZE_[] = EFX_FLAG(g_PointillizeSizeOpts, kYes2);
QueueValue v_EFX_POINTILLIZE_SIZERANGE_[] = EFX_PAIR(g_PointillizeSizeMinMax);
QueueValue v_EFX_POINTILLIZE_ANGLE_[] = EFX_INT(g_PointillizeAngleVal);
// The angle options repeat the layout of the size options, bit 1 for varied and bit 2 for random,
// in a field of their own.
QueueValue v_EFX_POINTILLIZE_VARYANGLE_[] = EFX_FLAG(g_PointillizeAngleOpts, kYes1);
QueueValue v_EFX_POINTILLIZE_VARYANGLEBY_[] = EFX_CHOICE(g_PointillizeVaryAngleBy, kDotAngleBy);
QueueValue v_EFX_POINTILLIZE_RANDANGLE_[] = EFX_FLAG(g_PointillizeAngleOpts, kYes2);
QueueValue v_EFX_POINTILLIZE_ANGLERANGE_[] = EFX_PAIR(g_PointillizeAngleMinMax);
QueueValue v_EFX_POINTILLIZE_OVERLAP_[] = EFX_PAIR(g_PointillizeOverlapVal);
// Random positions are bit 2 of the overlap options here, while in EFX:MOSAIC they are bit 1 of
// the border options.
QueueValue v_EFX_POINTILLIZE_RANDPOSN_[] = EFX_FLAG(g_PointillizeOverlapOpts, kYes2);
QueueValue v_EFX_POINTILLIZE_POSNRANGE_[] = EFX_INT(g_PointillizeOverlapRange);
// Smoothing is bit 2 and OVERUNDER= bit 1 of the common flags. The two keywords stand in the
// opposite order to their bits.
QueueValue v_EFX_POINTILLIZE_ANTIALIAS_[] = EFX_FLAG(g_PointillizeFlag, kYes2);
QueueValue v_EFX_POINTILLIZE_OVERUNDER_[] = EFX_FLAG(g_PointillizeFlag, kYes1);
// With RANDTABLE= at 8 and SEEDRAND= at 16, the common flags hold five independent bits, from 1 to
// 16.
QueueValue v_EFX_POINTILLIZE_RANDSHAPE_[] = EFX_FLAG(g_PointillizeFlag, kYes4);
QueueValue v_EFX_POINTILLIZE_SHAPERANGE_[] = EFX_INT(g_PointillizeShapeRange);
QueueValue v_EFX_POINTILLIZE_BACKGRND_[] = EFX_CHOICE(g_PointillizeBackgType, kDotBackground);
QueueValue v_EFX_POINTILLIZE_RANDTABLE_[] = EFX_FLAG(g_PointillizeFlag, kYes8);
QueueValue v_EFX_POINTILLIZE_SEEDRAND_[] = EFX_FLAG(g_PointillizeFlag, kYes16);
// The yes or no keywords spread over four flag fields: size, angle, overlap and common. A new one
// needs a bit that is free in its own field, not in the effect as a whole. The row also has a
// hook, EfxPointillizeQueueHook.
QueueParam p_EFX_POINTILLIZE[] = {
    {"SHAPE=", 0, 1, v_EFX_POINTILLIZE_SHAPE_, 0},
    {"SIZE=", 0, 2, v_EFX_POINTILLIZE_SIZE_, 0},
    {"VARYSIZE=", 0, 1, v_EFX_POINTILLIZE_VARYSIZE_, 0},
    {"VARYSIZEBY=", 0, 1, v_EFX_POINTILLIZE_VARYSIZEBY_, 0},
    {"RANDSIZE=", 0, 1, v_EFX_POINTILLIZE_RANDSIZE_, 0},
    {"SIZERANGE=", 0, 2, v_EFX_POINTILLIZE_SIZERANGE_, 0},
    {"ANGLE=", 0, 1, v_EFX_POINTILLIZE_ANGLE_, 0},
    {"VARYANGLE=", 0, 1, v_EFX_POINTILLIZE_VARYANGLE_, 0},
    {"VARYANGLEBY=", 0, 1, v_EFX_POINTILLIZE_VARYANGLEBY_, 0},
    {"RANDANGLE=", 0, 1, v_EFX_POINTILLIZE_RANDANGLE_, 0},
    {"ANGLERANGE=", 0, 2, v_EFX_POINTILLIZE_ANGLERANGE_, 0},
    {"OVERLAP=", 0, 2, v_EFX_POINTILLIZE_OVERLAP_, 0},
    {"RANDPOSN=", 0, 1, v_EFX_POINTILLIZE_RANDPOSN_, 0},
    {"POSNRANGE=", 0, 1, v_EFX_POINTILLIZE_POSNRANGE_, 0},
    {"ANTIALIAS=", 0, 1, v_EFX_POINTILLIZE_ANTIALIAS_, 0},
    {"OVERUNDER=", 0, 1, v_EFX_POINTILLIZE_OVERUNDER_, 0},
    {"RANDSHAPE=", 0, 1, v_EFX_POINTILLIZE_RANDSHAPE_, 0},
    {"SHAPERANGE=", 0, 1, v_EFX_POINTILLIZE_SHAPERANGE_, 0},
    {"BACKGRND=", 0, 1, v_EFX_POINTILLIZE_BACKGRND_, 0},
    {"RANDTABLE=", 0, 1, v_EFX_POINTILLIZE_RANDTABLE_, 0},
    {"SEEDRAND=", 0, 1, v_EFX_POINTILLIZE_SEEDRAND_, 0},
    {}};
// Six shapes with numbers from 9531 to 9536 in word order, so the limits are 0 to 5.
const QueueChoice kTileShape[] = {{"TRIA", 0, 9531}, {"RECT", 0, 9532}, {"PENT", 0, 9533}, {"HEXA", 0, 9534},
                                  {"OCTA", 0, 9535}, {"OVAL", 0, 9536}, {}};
const QueueChoice kTileBackground[] = {{"IMAGE", 0, MOSAIC_IMAGE}, {"CANVAS", 0, MOSAIC_CANVAS}, {}};
QueueValue v_EFX_MOSAIC_SHAPE_[] = EFX_CHOICE(g_MosaicShapeId, kTileShape);
QueueValue v_EFX_MOSAIC_SIZE_[] = EFX_PAIR(g_MosaicSizeVal);
// There is no varied size as in EFX:POINTILLIZE, so the random size takes bit 1 here and not bit
// 2.
QueueValue v_EFX_MOSAIC_RANDSIZE_[] = EFX_FLAG(g_MosaicSizeOpts, kYes1);
QueueValue v_EFX_MOSAIC_SIZERANGE_[] = EFX_PAIR(g_MosaicSizeMinMax);
QueueValue v_EFX_MOSAIC_ANGLE_[] = EFX_INT(g_MosaicAngleVal);
QueueValue v_EFX_MOSAIC_RANDANGLE_[] = EFX_FLAG(g_MosaicAngleOpts, kYes1);
QueueValue v_EFX_MOSAIC_ANGLERANGE_[] = EFX_PAIR(g_MosaicAngleMinMax);
// OFFSETS= and BORDER= are two pairs of their own, and the random position's bit lives in the
// border's options field.
QueueValue v_EFX_MOSAIC_OFFSETS_[] = EFX_PAIR(g_MosaicOffsetVal);
QueueValue v_EFX_MOSAIC_BORDER_[] = EFX_PAIR(g_MosaicBorderVal);
QueueValue v_EFX_MOSAIC_RANDPOSN_[] = EFX_FLAG(g_MosaicBorderOpts, kYes1);
QueueValue v_EFX_MOSAIC_POSNRANGE_[] = EFX_INT(g_MosaicPosnRange);
// The common flags of the mosaic: 1 smooths, 2 varies the shape, 4 aligns, 32 and 64 are the
// random table and seed, 128 fills with the image, 256 is OVERUNDER=. No keyword here changes 8 or
// 16.
QueueValue v_EFX_MOSAIC_ANTIALIAS_[] = EFX_FLAG(g_MosaicFlag, kYes1);
QueueValue v_EFX_MOSAIC_ALIGN_[] = EFX_FLAG(g_MosaicFlag, kYes4);
QueueValue v_EFX_MOSAIC_FILLIMAGE_[] = EFX_FLAG(g_MosaicFlag, kYes128);
// Needs bit 256, so the flags field has to be wider than a byte.
QueueValue v_EFX_MOSAIC_OVERUNDER_[] = EFX_FLAG(g_MosaicFlag, kYes256);
QueueValue v_EFX_MOSAIC_RANDSHAPE_[] = EFX_FLAG(g_MosaicFlag, kYes2);
QueueValue v_EFX_MOSAIC_SHAPERANGE_[] = EFX_INT(g_MosaicShapeRange);
QueueValue v_EFX_MOSAIC_BACKGRND_[] = EFX_CHOICE(g_MosaicBackgType, kTileBackground);
QueueValue v_EFX_MOSAIC_RANDTABLE_[] = EFX_FLAG(g_MosaicFlag, kYes32);
QueueValue v_EFX_MOSAIC_SEEDRAND_[] = EFX_FLAG(g_MosaicFlag, kYes64);
// Many keywords match those of EFX:POINTILLIZE by name, but their bits and settings differ, so the
// value arrays of the two effects can't be exchanged.
QueueParam p_EFX_MOSAIC[] = {
    {"SHAPE=", 0, 1, v_EFX_MOSAIC_SHAPE_, 0},
    {"SIZE=", 0, 2, v_EFX_MOSAIC_SIZE_, 0},
    {"RANDSIZE=", 0, 1, v_EFX_MOSAIC_RANDSIZE_, 0},
    {"SIZERANGE=", 0, 2, v_EFX_MOSAIC_SIZERANGE_, 0},
    {"ANGLE=", 0, 1, v_EFX_MOSAIC_ANGLE_, 0},
    {"RANDANGLE=", 0, 1, v_EFX_MOSAIC_RANDANGLE_, 0},
    {"ANGLERANGE=", 0, 2, v_EFX_MOSAIC_ANGLERANGE_, 0},
    {"OFFSETS=", 0, 2, v_EFX_MOSAIC_OFFSETS_, 0},
    {"BORDER=", 0, 2, v_EFX_MOSAIC_BORDER_, 0},
    {"RANDPOSN=", 0, 1, v_EFX_MOSAIC_RANDPOSN_, 0},
    {"POSNRANGE=", 0, 1, v_EFX_MOSAIC_POSNRANGE_, 0},
    {"ANTIALIAS=", 0, 1, v_EFX_MOSAIC_ANTIALIAS_, 0},
    {"ALIGN=", 0, 1, v_EFX_MOSAIC_ALIGN_, 0},
    {"FILLIMAGE=", 0, 1, v_EFX_MOSAIC_FILLIMAGE_, 0},
    {"OVERUNDER=", 0, 1, v_EFX_MOSAIC_OVERUNDER_, 0},
    {"RANDSHAPE=", 0, 1, v_EFX_MOSAIC_RANDSHAPE_, 0},
    {"SHAPERANGE=", 0, 1, v_EFX_MOSAIC_SHAPERANGE_, 0},
    {"BACKGRND=", 0, 1, v_EFX_MOSAIC_BACKGRND_, 0},
    {"RANDTABLE=", 0, 1, v_EFX_MOSAIC_RANDTABLE_, 0},
    {"SEEDRAND=", 0, 1, v_EFX_MOSAIC_SEEDRAND_, 0},
    {}};
// "CYA", "MAG" and "YEL" read as the red, green and blue methods, which are
// a CMYK image's cyan, magenta and yellow (the hook writes them so there).
const QueueChoice kDisplaceMethods[] = {
    {"AVG", 0, 0}, {"MAX", 0, 1}, {"LUM", 0, 2}, {"LIT", 0, 3}, {"ALPHA", 0, 4}, {"RED", 0, 5},
    {"GRN", 0, 6}, {"BLU", 0, 7}, {"BLK", 0, 8}, {"CYA", 0, 5}, {"MAG", 0, 6}, {"YEL", 0, 7}, {}};
const QueueChoice kDisplaceEdges[] = {{"WRAP", 0, 0}, {"REPEAT", 0, 1}, {"CANVAS", 0, 2}, {}};
// Both halves of the percentage, across and down, keep one pair of limits and may have different
// defaults.
QueueValue v_EFX_DISPLACE_PERCENT_[] = EFX_PAIR(g_DisplacePercent);
QueueValue v_EFX_DISPLACE_OFFSET_[] = EFX_PAIR(g_DisplaceOffset);
QueueValue v_EFX_DISPLACE_INVERTX_[] = EFX_FLAG(g_DisplaceFlag, kYes1);
QueueValue v_EFX_DISPLACE_INVERTY_[] = EFX_FLAG(g_DisplaceFlag, kYes2);
// HMETHOD= writes the first half of the method pair and VMETHOD= below the second, each with that
// half's default. They are two keywords over one setting, where PERCENT= and OFFSET= take both
// halves at once.
QueueValue v_EFX_DISPLACE_HMETHOD_[] = {EFX_CHOICE_VALUE(g_DisplaceMethod, at, initial[0], kDisplaceMethods)};
// The second offset and the second default have to be changed together: mixing at2 with initial[0]
// would compile but fall back to the horizontal method.
QueueValue v_EFX_DISPLACE_VMETHOD_[] = {EFX_CHOICE_VALUE(g_DisplaceMethod, at2, initial[1], kDisplaceMethods)};
QueueValue v_EFX_DISPLACE_EDGES_[] = EFX_CHOICE(g_DisplaceEdges, kDisplaceEdges);
// Smoothing is bit 4 here, since bits 1 and 2 turn the two directions around.
QueueValue v_EFX_DISPLACE_ANTIALIAS_[] = EFX_FLAG(g_DisplaceFlag, kYes4);
// The two method keywords carry QP_HOOKFORMATS because one stored number has two words: 5 is both
// RED and CYA. Which of them to write depends on the image, so EfxDisplaceQueueHook does it, while
// reading uses the table alone.
QueueParam p_EFX_DISPLACE[] = {
    {"PERCENT=", 0, 2, v_EFX_DISPLACE_PERCENT_, 0},
    {"OFFSET=", 0, 2, v_EFX_DISPLACE_OFFSET_, 0},
    {"INVERTX=", 0, 1, v_EFX_DISPLACE_INVERTX_, 0},
    {"INVERTY=", 0, 1, v_EFX_DISPLACE_INVERTY_, 0},
    {"HMETHOD=", 0, 1, v_EFX_DISPLACE_HMETHOD_, QP_HOOKFORMATS},
    {"VMETHOD=", 0, 1, v_EFX_DISPLACE_VMETHOD_, QP_HOOKFORMATS},
    {"EDGES=", 0, 1, v_EFX_DISPLACE_EDGES_, 0},
    {"ANTIALIAS=", 0, 1, v_EFX_DISPLACE_ANTIALIAS_, 0},
    {}};
// Seven types stored as 0 to 6 in word order. The in and out, and the right and left forms are
// separate types, not a sign on the distance.
const QueueChoice kMotionTypes[] = {{"LINEAR", 0, 0}, {"RADIALIN", 0, 1}, {"RADIALOUT", 0, 2}, {"ZOOMIN", 0, 3},
                                    {"ZOOMOUT", 0, 4}, {"SPINRIGHT", 0, 5}, {"SPINLEFT", 0, 6}, {}};
QueueValue v_EFX_MOTION_TYPE_[] = EFX_CHOICE(g_MotionType, kMotionTypes);
QueueValue v_EFX_MOTION_DISTANCE_[] = EFX_INT(g_MotionDistance);
QueueValue v_EFX_MOTION_ANGLE_[] = EFX_INT(g_MotionAngle);
QueueValue v_EFX_MOTION_ACCEL_[] = EFX_INT(g_MotionAccel);
// DOUBLEXP= is bit 1 and MASKED= bit 4 of the motion's flags. No keyword here changes bit 2, and
// these two leave it as it is.
QueueValue v_EFX_MOTION_DOUBLEXP_[] = EFX_FLAG(g_MotionFlag, kYes1);
QueueValue v_EFX_MOTION_INTENSITY_[] = EFX_INT(g_MotionIntensity);
QueueValue v_EFX_MOTION_MASKED_[] = EFX_FLAG(g_MotionFlag, kYes4);
// DISTANCE=, ANGLE=, ACCEL= and INTENSITY= are stored for every type, so a line may hold numbers
// that the chosen type has no use for.
QueueParam p_EFX_MOTION[] = {
    {"TYPE=", 0, 1, v_EFX_MOTION_TYPE_, 0},
    {"DISTANCE=", 0, 1, v_EFX_MOTION_DISTANCE_, 0},
    {"ANGLE=", 0, 1, v_EFX_MOTION_ANGLE_, 0},
    {"ACCEL=", 0, 1, v_EFX_MOTION_ACCEL_, 0},
    {"DOUBLEXP=", 0, 1, v_EFX_MOTION_DOUBLEXP_, 0},
    {"INTENSITY=", 0, 1, v_EFX_MOTION_INTENSITY_, 0},
    {"MASKED=", 0, 1, v_EFX_MOTION_MASKED_, 0},
    {}};
// The radius is given across and down. Both numbers can go up to the MaxEfxSize setting, as for
// the seven other filters with a radius, each of which has its own setting for the defaults.
QueueValue v_FILTER_BLUR_RADIUS_[] = EFX_REACH_PAIR(g_FilterBlurRadius);
QueueValue v_FILTER_SHARPEN_RADIUS_[] = EFX_REACH_PAIR(g_FilterSharpenRadius);
QueueValue v_FILTER_UNSHARP_RADIUS_[] = EFX_REACH_PAIR(g_FilterUnsharpRadius);
QueueValue v_FILTER_EXPLODE_RADIUS_[] = EFX_REACH_PAIR(g_FilterExplodeRadius);
QueueValue v_FILTER_SMEAR_RADIUS_[] = EFX_REACH_PAIR(g_FilterSmearRadius);
QueueValue v_FILTER_EDGES_RADIUS_[] = EFX_REACH_PAIR(g_FilterEdgesRadius);
QueueValue v_FILTER_OIL_RADIUS_[] = EFX_REACH_PAIR(g_FilterOilRadius);
QueueValue v_FILTER_RELIEF_RADIUS_[] = EFX_REACH_PAIR(g_FilterReliefRadius);
// The words are degrees but the values are numbers from 30821 to 30824, so ANGLE=135 stores 30822.
// It is a choice of four and not a free angle.
const QueueChoice kReliefAngles[] = {{"45", 0, 30821}, {"135", 0, 30822}, {"225", 0, 30823}, {"315", 0, 30824}, {}};
const QueueChoice kReliefColours[] = {{"NATURAL", 0, 30825}, {"PALETTE", 0, 30826}, {}};
// A level with fixed limits, unlike the radius beside it, whose limit follows a setting.
QueueValue v_FILTER_SHARPEN_LEVEL_[] = EFX_INT(g_FilterSharpenLevel);
QueueValue v_FILTER_UNSHARP_LIMIT_[] = EFX_INT(g_FilterUnsharpLimit);
QueueValue v_FILTER_UNSHARP_AMT_[] = EFX_INT(g_FilterUnsharpPercent);
QueueValue v_FILTER_RELIEF_ANGLE_[] = EFX_CHOICE(g_FilterReliefAngle, kReliefAngles);
QueueValue v_FILTER_RELIEF_COLOR_[] = EFX_CHOICE(g_FilterReliefColor, kReliefColours);
#undef EFX_YES
#undef EFX_FLAG
#undef EFX_CHOICE
#undef EFX_CHOICE_VALUE
#undef EFX_PAIR
#undef EFX_REACH_PAIR
#undef EFX_REACH
#undef EFX_REACH_AT
#undef EFX_INT
#undef EFX_AT
// The name lies in a record inside the option block. The two offsets add up: the record's place in
// the block plus the path's place in the record.
QueueValue v_FILTER_CUSTOM_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, customFilter) + offsetof(CustomFilterRecord, path), {0, 0, 259}, {}, nullptr}};
QueueParam p_FILTER_BLUR[] = {
    {"RADIUS=", 0, 2, v_FILTER_BLUR_RADIUS_, 0},
    {}};
QueueParam p_FILTER_SHARPEN[] = {
    {"RADIUS=", 0, 2, v_FILTER_SHARPEN_RADIUS_, 0},
    {"LEVEL=", 0, 1, v_FILTER_SHARPEN_LEVEL_, 0},
    {}};
// AMT= fills the setting for the percentage, and LIMIT= the setting for the limit.
QueueParam p_FILTER_UNSHARP[] = {
    {"RADIUS=", 0, 2, v_FILTER_UNSHARP_RADIUS_, 0},
    {"LIMIT=", 0, 1, v_FILTER_UNSHARP_LIMIT_, 0},
    {"AMT=", 0, 1, v_FILTER_UNSHARP_AMT_, 0},
    {}};
QueueParam p_FILTER_EXPLODE[] = {
    {"RADIUS=", 0, 2, v_FILTER_EXPLODE_RADIUS_, 0},
    {}};
QueueParam p_FILTER_SMEAR[] = {
    {"RADIUS=", 0, 2, v_FILTER_SMEAR_RADIUS_, 0},
    {}};
QueueParam p_FILTER_EDGES[] = {
    {"RADIUS=", 0, 2, v_FILTER_EDGES_RADIUS_, 0},
    {}};
QueueParam p_FILTER_OIL[] = {
    {"RADIUS=", 0, 2, v_FILTER_OIL_RADIUS_, 0},
    {}};
// The only filter here with choices beside its radius. Its colour is one of two modes and takes no
// colour numbers.
QueueParam p_FILTER_RELIEF[] = {
    {"RADIUS=", 0, 2, v_FILTER_RELIEF_RADIUS_, 0},
    {"ANGLE=", 0, 1, v_FILTER_RELIEF_ANGLE_, 0},
    {"COLOR=", 0, 1, v_FILTER_RELIEF_COLOR_, 0},
    {}};
// The custom filter is named by its file, so the line carries no matrix. FilterCustomQueueHook is
// the row's hook.
QueueParam p_FILTER_CUSTOM[] = {
    {"FILENAME=", 0, 1, v_FILTER_CUSTOM_FILENAME_, QP_READFILE},
    {}};
// Three states in one keyword. The commands MASK:OFF, MASK:BUILD and MASK:USE set the same three
// by rows of their own, without keywords.
const QueueChoice kMaskStates[] = {{"OFF", 0, MASK_OFF}, {"BUILD", 0, MASK_BUILD}, {"USE", 0, MASK_USE}, {}};
const QueueChoice kMaskPlaces[] = {{"IN/ADD", 0, MASK_INSIDE}, {"OUT/REMOVE", 0, MASK_OUTSIDE}, {}};
QueueValue v_IMAGE_ALPHA_MASK_STATE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, mask.state), {MASK_OFF, 0, 2}, {}, kMaskStates}};
// IN/ADD stores the inside constant and OUT/REMOVE the outside one. The slash is part of the word.
QueueValue v_IMAGE_ALPHA_MASK_MODE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, mask.place), {MASK_INSIDE, 0, 1}, {}, kMaskPlaces}};
// Falls back to 255, the top of the range.
QueueValue v_IMAGE_ALPHA_MASK_VALUE_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, mask.level), {255, 0, 255}, {}, nullptr}};
QueueParam p_IMAGE_ALPHA_MASK[] = {
    {"STATE=", 0, 1, v_IMAGE_ALPHA_MASK_STATE_, 0},
    {"MODE=", 0, 1, v_IMAGE_ALPHA_MASK_MODE_, 0},
    {"VALUE=", 0, 1, v_IMAGE_ALPHA_MASK_VALUE_, 0},
    {}};
// Three models, so the limit of MODEL= is 2, against 1 for MODEL= of FILE:NEW.
const QueueChoice kPlaneModels[] = {{"RGB", 0, COLORMODEL_RGB}, {"HLS", 0, COLORMODEL_HLS}, {"CMYK", 0, COLORMODEL_CMYK}, {}};
// ON clears a plane's lock bit (the AND mask), OFF sets it.
#define PLANE_LOCK(bit) QUEUE_FLAG_WORDS("ON", "OFF", 1u << (bit))
// The field holds locks, so a plane that is ON has its bit clear. GRN=OFF sets bit 1, adding 2 to
// the locks, and GRN=ON takes it away.
const QueueChoice kPlaneBit0[] = PLANE_LOCK(0), kPlaneBit1[] = PLANE_LOCK(1), kPlaneBit2[] = PLANE_LOCK(2),
                  kPlaneBit3[] = PLANE_LOCK(3), kPlaneBit4[] = PLANE_LOCK(4);
#undef PLANE_LOCK
#define PLANE_VALUE(choices) {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.locks), {0, 0, 1}, {}, choices}}
// The model decides what the lock bits mean, so it has to be known before they are put to use.
QueueValue v_IMAGE_COLOR_PLANE_MODEL_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.model), {COLORMODEL_RGB, 0, 2}, {}, kPlaneModels}};
// Red and black, green and cyan, blue and magenta, alpha and yellow share
// their bits: which plane a bit locks follows the image's model.
QueueValue v_IMAGE_COLOR_PLANE_BIT0_[] = PLANE_VALUE(kPlaneBit0);
QueueValue v_IMAGE_COLOR_PLANE_BIT1_[] = PLANE_VALUE(kPlaneBit1);
QueueValue v_IMAGE_COLOR_PLANE_BIT2_[] = PLANE_VALUE(kPlaneBit2);
QueueValue v_IMAGE_COLOR_PLANE_BIT3_[] = PLANE_VALUE(kPlaneBit3);
// Bit 4, with the value 16, is used by the CMYK alpha alone, as the other four bits are taken by
// cyan, magenta, yellow and black.
QueueValue v_IMAGE_COLOR_PLANE_BIT4_[] = PLANE_VALUE(kPlaneBit4);
#undef PLANE_VALUE
// Four amounts, one for each element of the array, from 0 for none up to 255.
QueueValue v_IMAGE_COLOR_PLANE_RAND_[] = {
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.randomize[0]), {0, 0, 255}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.randomize[1]), {0, 0, 255}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.randomize[2]), {0, 0, 255}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.randomize[3]), {0, 0, 255}, {}, nullptr}};
// Nine plane keywords share five value arrays. A line that gives both RED= and BLK= addresses bit
// 0 twice, so the keywords of one model should be used together.
QueueParam p_IMAGE_COLOR_PLANE[] = {
    {"MODEL=", 0, 1, v_IMAGE_COLOR_PLANE_MODEL_, 0},
    {"RED=", 0, 1, v_IMAGE_COLOR_PLANE_BIT0_, 0},
    {"GRN=", 0, 1, v_IMAGE_COLOR_PLANE_BIT1_, 0},
    {"BLU=", 0, 1, v_IMAGE_COLOR_PLANE_BIT2_, 0},
    {"ALF=", 0, 1, v_IMAGE_COLOR_PLANE_BIT3_, 0},
    {"CYA=", 0, 1, v_IMAGE_COLOR_PLANE_BIT1_, 0},
    {"MAG=", 0, 1, v_IMAGE_COLOR_PLANE_BIT2_, 0},
    {"YEL=", 0, 1, v_IMAGE_COLOR_PLANE_BIT3_, 0},
    {"BLK=", 0, 1, v_IMAGE_COLOR_PLANE_BIT0_, 0},
    {"CMYKALF=", 0, 1, v_IMAGE_COLOR_PLANE_BIT4_, 0},
    {"RAND=", 0, 4, v_IMAGE_COLOR_PLANE_RAND_, 0},
    {}};
// The first three are sources in the program; FILE goes with the FILENAME= and TYPE= keywords
// below.
const QueueChoice kResizeSources[] = {{"FULL", 0, RR_SOURCE_FULL}, {"WINDOW", 0, RR_SOURCE_WINDOW},
                                      {"CLIPBOARD", 0, RR_SOURCE_CLIPBOARD}, {"FILE", 0, RR_SOURCE_FILE}, {}};
// Says PIXELS in the plural, where the grid and ruler units say PIXEL. The spellings belong to the
// lines of each command.
const QueueChoice kResizeUnits[] = {{"PIXELS", 0, RR_UNITS_PIXELS}, {"IN", 0, RR_UNITS_INCHES}, {"MM", 0, RR_UNITS_MM},
                                    {"PT", 0, RR_UNITS_POINTS}, {}};
// NEWWIN=NO sets the resolution-only bit.
const QueueChoice kResizeNewWindow[] = QUEUE_FLAG_WORDS("YES", "NO", RR_DPIONLY);
// LOCKPROP=, LOCKSIZE= and NEWWIN= change three bits of the one flags field, and only NEWWIN= has
// its words turned around.
const QueueChoice kResizeLockProp[] = QUEUE_FLAG_WORDS("NO", "YES", RR_LOCKPROPORTION);
const QueueChoice kResizeLockSize[] = QUEUE_FLAG_WORDS("NO", "YES", RR_LOCKSIZE);
#define RESIZE_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, resize.field), {def, min, max}, {}, choices}
// The default is the constant for the full image; the limits 0 to 3 count the four words.
QueueValue v_IMAGE_RESIZE_ROTATE_SOURCE_[] = {RESIZE_VALUE(QV_CHOICE, source, RR_SOURCE_FULL, 0, 3, kResizeSources)};
// The name has a field of its own in the resize block, so a resize leaves the name used by File
// Open alone.
QueueValue v_IMAGE_RESIZE_ROTATE_FILENAME_[] = {RESIZE_VALUE(QV_TEXT, fileName, 0, 0, 259, nullptr)};
QueueValue v_IMAGE_RESIZE_ROTATE_TYPE_[] = {RESIZE_VALUE(QV_CHOICE, fileType, -1, 0, 53, kFileTypes)};
// Four numbers for the four elements of the region, in the array's order. All fall back to 0, so a
// missing region is four zeros.
QueueValue v_IMAGE_RESIZE_ROTATE_WIN_[] = {
    RESIZE_VALUE(QV_INT, region[0], 0, 0, 32768, nullptr), RESIZE_VALUE(QV_INT, region[1], 0, 0, 32768, nullptr),
    RESIZE_VALUE(QV_INT, region[2], 0, 0, 32768, nullptr), RESIZE_VALUE(QV_INT, region[3], 0, 0, 32768, nullptr)};
// The scales' limits are set with the other real numbers' (InitQueueParamLimits).
QueueValue v_IMAGE_RESIZE_ROTATE_SCALE_[] = {RESIZE_VALUE(QV_DOUBLE, scaleX, 0, 0, 0, nullptr), RESIZE_VALUE(QV_DOUBLE, scaleY, 0, 0, 0, nullptr)};
// The fallback of 0 lies below the minimum of 1, so a size of 0 tells that the line gave none. A
// line can't ask for a zero size.
QueueValue v_IMAGE_RESIZE_ROTATE_SIZE_[] = {RESIZE_VALUE(QV_INT, width, 0, 1, 32768, nullptr), RESIZE_VALUE(QV_INT, height, 0, 1, 32768, nullptr)};
QueueValue v_IMAGE_RESIZE_ROTATE_ANGLE_[] = {RESIZE_VALUE(QV_INT, angle, 0, -3599, 3599, nullptr)};
QueueValue v_IMAGE_RESIZE_ROTATE_UNITS_[] = {RESIZE_VALUE(QV_CHOICE, units, RR_UNITS_PIXELS, 0, 3, kResizeUnits)};
// Falls back to 300, the same number as the default resolution keywords of PREFERENCES:SYSTEM.
QueueValue v_IMAGE_RESIZE_ROTATE_DPI_[] = {RESIZE_VALUE(QV_INT, dpi, 300, 1, 9999, nullptr)};
// One border for each element of the array; zero, the fallback, adds none.
QueueValue v_IMAGE_RESIZE_ROTATE_BORDERS_[] = {
    RESIZE_VALUE(QV_INT, borders[0], 0, 0, 32768, nullptr), RESIZE_VALUE(QV_INT, borders[1], 0, 0, 32768, nullptr),
    RESIZE_VALUE(QV_INT, borders[2], 0, 0, 32768, nullptr), RESIZE_VALUE(QV_INT, borders[3], 0, 0, 32768, nullptr)};
// Written in the same order and range as the paste's quality: scaling first, rotating second, 1 to
// 3 with 2 as the fallback.
QueueValue v_IMAGE_RESIZE_ROTATE_QUAL_[] = {RESIZE_VALUE(QV_INT, scaleQuality, 2, 1, 3, nullptr), RESIZE_VALUE(QV_INT, rotateQuality, 2, 1, 3, nullptr)};
QueueValue v_IMAGE_RESIZE_ROTATE_NEWWIN_[] = {RESIZE_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kResizeNewWindow)};
QueueValue v_IMAGE_RESIZE_ROTATE_LOCKPROP_[] = {RESIZE_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kResizeLockProp)};
// With 100 as the fallback the proportion is unchanged. Whether it is held is a separate matter,
// kept in the bit of LOCKPROP=.
QueueValue v_IMAGE_RESIZE_ROTATE_PROP_[] = {RESIZE_VALUE(QV_INT, proportion, 100, 1, 99999, nullptr)};
QueueValue v_IMAGE_RESIZE_ROTATE_LOCKSIZE_[] = {RESIZE_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kResizeLockSize)};
#undef RESIZE_VALUE
// FILENAME= and TYPE= are read by the table but written by the hook, QueueResizeRotate. IMAGE#=
// and PW= take no value here, although IMAGE#= does in EDIT:PASTE.
QueueParam p_IMAGE_RESIZE_ROTATE[] = {
    {"SOURCE=", 0, 1, v_IMAGE_RESIZE_ROTATE_SOURCE_, 0},
    {"FILENAME=", 0, 1, v_IMAGE_RESIZE_ROTATE_FILENAME_, QP_READFILE | QP_HOOKFORMATS},
    {"TYPE=", 0, 1, v_IMAGE_RESIZE_ROTATE_TYPE_, QP_HOOKFORMATS},
    {"IMAGE#=", 0, 0, nullptr, 0},
    {"PW=", 0, 0, nullptr, 0},
    {"WIN=", 0, 4, v_IMAGE_RESIZE_ROTATE_WIN_, 0},
    {"SCALE=", 0, 2, v_IMAGE_RESIZE_ROTATE_SCALE_, 0},
    {"SIZE=", 0, 2, v_IMAGE_RESIZE_ROTATE_SIZE_, 0},
    {"ANGLE=", 0, 1, v_IMAGE_RESIZE_ROTATE_ANGLE_, 0},
    {"UNITS=", 0, 1, v_IMAGE_RESIZE_ROTATE_UNITS_, 0},
    {"DPI=", 0, 1, v_IMAGE_RESIZE_ROTATE_DPI_, 0},
    {"BORDERS=", 0, 4, v_IMAGE_RESIZE_ROTATE_BORDERS_, 0},
    {"QUAL=", 0, 2, v_IMAGE_RESIZE_ROTATE_QUAL_, 0},
    {"NEWWIN=", 0, 1, v_IMAGE_RESIZE_ROTATE_NEWWIN_, 0},
    {"LOCKPROP=", 0, 1, v_IMAGE_RESIZE_ROTATE_LOCKPROP_, 0},
    {"PROP=", 0, 1, v_IMAGE_RESIZE_ROTATE_PROP_, 0},
    {"LOCKSIZE=", 0, 1, v_IMAGE_RESIZE_ROTATE_LOCKSIZE_, 0},
    {}};
// Like the resize sources but without a file, so the limit is 2.
const QueueChoice kWarpAreas[] = {{"FULL", 0, WARP_FULL}, {"WINDOW", 0, WARP_WINDOW}, {"CLIPBOARD", 0, WARP_CLIPBOARD}, {}};
const QueueChoice kWarpMasks[] = {{"NONE", 0, WARP_MASKNONE}, {"CLEAR", 0, WARP_MASKCLEAR}, {"ALPHA", 0, WARP_MASKALPHA},
                                  {"MATTE", 0, WARP_MASKMATTE}, {}};
// The numbers 6430 to 6438 are stored, and BLEND repeats the 6430 of NORMAL. kBitmapCalc holds the
// same ten pairs, so a change to one has to be made in the other.
const QueueChoice kWarpCalc[] = {{"NORMAL", 0, 6430}, {"ADD", 0, 6431}, {"DARKER", 0, 6432}, {"DIFF", 0, 6433},
                                 {"DOUBLE", 0, 6434}, {"LIGHTER", 0, 6435}, {"MULTIPLY", 0, 6436}, {"SUB-S", 0, 6437},
                                 {"SUB-T", 0, 6438}, {"BLEND", 0, 6430}, {}};
const QueueChoice kWarpShades[] = {{"FLAT", 0, WARP_FLAT}, {"GOURAUD", 0, WARP_GOURAUD}, {"PHONG", 0, WARP_PHONG}, {}};
#define WARP_FLAG(no, yes, bit) QUEUE_FLAG_WORDS(no, yes, bit)
// Five bits of one flags field. The directions and the shading are spoken of as ON and OFF, the
// two modifiers of the shading as YES and NO.
const QueueChoice kWarpHorz[] = WARP_FLAG("OFF", "ON", WARP_HORZ), kWarpVert[] = WARP_FLAG("OFF", "ON", WARP_VERT),
                  kWarpShade[] = WARP_FLAG("OFF", "ON", WARP_SHADE),
                  kWarpReverse[] = WARP_FLAG("NO", "YES", WARP_SHADEREVERSE),
                  kWarpShadeOnly[] = WARP_FLAG("NO", "YES", WARP_SHADEONLY);
#undef WARP_FLAG
// All the values of the warp go through the one block, so the macro needs just the member's name.
// The words' table comes last and is nullptr for plain numbers.
#define WARP_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, warp.field), {def, min, max}, {}, choices}
QueueValue v_IMAGE_WARP_AREA_[] = {WARP_VALUE(QV_CHOICE, area, WARP_FULL, 0, 2, kWarpAreas)};
QueueValue v_IMAGE_WARP_HORZ_[] = {WARP_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kWarpHorz)};
QueueValue v_IMAGE_WARP_VERT_[] = {WARP_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kWarpVert)};
// Falls back to no mask, where a paste falls back to MATTE.
QueueValue v_IMAGE_WARP_MASK_[] = {WARP_VALUE(QV_CHOICE, masking, WARP_MASKNONE, 0, 3, kWarpMasks)};
QueueValue v_IMAGE_WARP_TRANS_[] = {WARP_VALUE(QV_INT, transparency, 255, 0, 255, nullptr)};
// The default 6430 is a stored number and the limit 9 the index of the tenth word. Writing the
// limits as 6430 to 6438 would be wrong for a choice.
QueueValue v_IMAGE_WARP_CALC_[] = {WARP_VALUE(QV_CHOICE, calculateMode, 6430, 0, 9, kWarpCalc)};
QueueValue v_IMAGE_WARP_SHADE_[] = {WARP_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kWarpShade)};
QueueValue v_IMAGE_WARP_TYPE_[] = {WARP_VALUE(QV_CHOICE, shadeType, WARP_PHONG, 0, 2, kWarpShades)};
// The light's horizontal angle comes first with 20 as its fallback, then the vertical one with 0.
// Both stay within a quarter turn to either side.
QueueValue v_IMAGE_WARP_ANGLE_[] = {WARP_VALUE(QV_INT, lightAngleH, 20, -90, 90, nullptr),
                                    WARP_VALUE(QV_INT, lightAngleV, 0, -90, 90, nullptr)};
// The fill light comes first and the main light second, falling back to 30 and 70.
QueueValue v_IMAGE_WARP_LIGHT_[] = {WARP_VALUE(QV_INT, fill, 30, 0, 999, nullptr), WARP_VALUE(QV_INT, main, 70, 0, 999, nullptr)};
// The gloss has a minimum of 10, the one number of the shading that can't be zero or below.
QueueValue v_IMAGE_WARP_HILIT_[] = {WARP_VALUE(QV_INT, highlightValue, 20, 0, 999, nullptr),
                                    WARP_VALUE(QV_INT, gloss, 500, 10, 999, nullptr)};
// The high side is given before the low side. Both fall back to 100.
QueueValue v_IMAGE_WARP_DEPTH_[] = {WARP_VALUE(QV_INT, depthHigh, 100, 0, 999, nullptr),
                                    WARP_VALUE(QV_INT, depthLow, 100, 0, 999, nullptr)};
// REVERSE= and SHADEONLY= set bits beside SHADE= and leave that one as it is, so either can be
// given while the shading is off.
QueueValue v_IMAGE_WARP_REVERSE_[] = {WARP_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kWarpReverse)};
QueueValue v_IMAGE_WARP_SHADEONLY_[] = {WARP_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kWarpShadeOnly)};
#undef WARP_VALUE
// MESHNAME= and SOURCE= are the warp hook's to parse (and SOURCE= to write).
QueueParam p_IMAGE_WARP[] = {
    {"MESHNAME=", 0, 0, nullptr, QP_HOOKPARSES},
    {"AREA=", 0, 1, v_IMAGE_WARP_AREA_, 0},
    {"SOURCE=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {"HORZ=", 0, 1, v_IMAGE_WARP_HORZ_, 0},
    {"VERT=", 0, 1, v_IMAGE_WARP_VERT_, 0},
    {"MASK=", 0, 1, v_IMAGE_WARP_MASK_, 0},
    {"TRANS=", 0, 1, v_IMAGE_WARP_TRANS_, 0},
    {"CALC=", 0, 1, v_IMAGE_WARP_CALC_, 0},
    {"SHADE=", 0, 1, v_IMAGE_WARP_SHADE_, 0},
    {"TYPE=", 0, 1, v_IMAGE_WARP_TYPE_, 0},
    {"ANGLE=", 0, 2, v_IMAGE_WARP_ANGLE_, 0},
    {"LIGHT=", 0, 2, v_IMAGE_WARP_LIGHT_, 0},
    {"HILIT=", 0, 2, v_IMAGE_WARP_HILIT_, 0},
    {"DEPTH=", 0, 2, v_IMAGE_WARP_DEPTH_, 0},
    {"REVERSE=", 0, 1, v_IMAGE_WARP_REVERSE_, 0},
    {"SHADEONLY=", 0, 1, v_IMAGE_WARP_SHADEONLY_, 0},
    {}};
// The shading settings live in the warp mesh: IMAGE:SHADE edits the values IMAGE:WARP's shading keywords do.
QueueParam p_IMAGE_SHADE[] = {
    {"TYPE=", 0, 1, v_IMAGE_WARP_TYPE_, 0},
    {"ANGLE=", 0, 2, v_IMAGE_WARP_ANGLE_, 0},
    {"LIGHT=", 0, 2, v_IMAGE_WARP_LIGHT_, 0},
    {"HILIT=", 0, 2, v_IMAGE_WARP_HILIT_, 0},
    {"DEPTH=", 0, 2, v_IMAGE_WARP_DEPTH_, 0},
    {"REVERSE=", 0, 1, v_IMAGE_WARP_REVERSE_, 0},
    {"SHADEONLY=", 0, 1, v_IMAGE_WARP_SHADEONLY_, 0},
    {}};
// Fourteen ways to turn a colour into one level, in the same word order as kMonoMethods but with
// constants of their own.
const QueueChoice kTraceMethods[] = {
    {"MAX", 0, TRACE_MAX}, {"AVG", 0, TRACE_AVERAGE}, {"LUM", 0, TRACE_LUMINANCE}, {"RED", 0, TRACE_RED},
    {"GRN", 0, TRACE_GREEN}, {"BLU", 0, TRACE_BLUE}, {"HUE", 0, TRACE_HUE}, {"LIT", 0, TRACE_LIGHTNESS},
    {"SAT", 0, TRACE_SATURATION}, {"CYA", 0, TRACE_CYAN}, {"MAG", 0, TRACE_MAGENTA}, {"YEL", 0, TRACE_YELLOW},
    {"BLK", 0, TRACE_BLACK}, {"ALPHA", 0, TRACE_ALPHA}, {}};
const QueueChoice kTraceAreas[] = {{"FULL", 0, TRACE_FULL}, {"WINDOW", 0, TRACE_WINDOW}, {}};
const QueueChoice kTraceCurves[] = {{"LINE", 0, TRACE_LINE}, {"BEZIER", 0, TRACE_BEZIER}, {}};
// MERGEPTS= and TRACE= are two bits of the same flags field.
const QueueChoice kTraceMerge[] = QUEUE_FLAG_WORDS("NO", "YES", TRACE_MERGEPOINTS);
const QueueChoice kTraceStart[] = QUEUE_FLAG_WORDS("NO", "YES", TRACE_START);
#define TRACE_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, trace.field), {def, min, max}, {}, choices}
// Falls back to ALPHA, the last of the fourteen words, whose index is the limit 13.
QueueValue v_IMAGE_TRACE_METHOD_[] = {TRACE_VALUE(QV_CHOICE, method, TRACE_ALPHA, 0, 13, kTraceMethods)};
// The low end comes first and falls back to 127, the high end to 255. The two numbers are limited
// to 0 to 255 separately and not against each other.
QueueValue v_IMAGE_TRACE_RANGE_[] = {TRACE_VALUE(QV_INT, low, 127, 0, 255, nullptr), TRACE_VALUE(QV_INT, high, 255, 0, 255, nullptr)};
QueueValue v_IMAGE_TRACE_AREA_[] = {TRACE_VALUE(QV_CHOICE, area, TRACE_FULL, 0, 1, kTraceAreas)};
// The fallback of -1 lies outside 0 to 32768, so an unset window differs from one that starts at
// 0. The resize region above has no such mark: it falls back to zeros.
QueueValue v_IMAGE_TRACE_WIN_[] = {
    TRACE_VALUE(QV_INT, window[0], -1, 0, 32768, nullptr), TRACE_VALUE(QV_INT, window[1], -1, 0, 32768, nullptr),
    TRACE_VALUE(QV_INT, window[2], -1, 0, 32768, nullptr), TRACE_VALUE(QV_INT, window[3], -1, 0, 32768, nullptr)};
QueueValue v_IMAGE_TRACE_CURVE_[] = {TRACE_VALUE(QV_CHOICE, curve, TRACE_LINE, 0, 1, kTraceCurves)};
// The tolerance's limits are set with the other real numbers' (InitQueueParamLimits).
QueueValue v_IMAGE_TRACE_TOLERANCE_[] = {TRACE_VALUE(QV_DOUBLE, tolerance, 0, 0, 0, nullptr)};
// The angle runs from 0 to 359 and falls back to 45.
QueueValue v_IMAGE_TRACE_INFLANGLE_[] = {TRACE_VALUE(QV_INT, inflectionAngle, 45, 0, 359, nullptr)};
QueueValue v_IMAGE_TRACE_INFLSEGS_[] = {TRACE_VALUE(QV_INT, inflectionSegments, 3, 0, 999, nullptr)};
QueueValue v_IMAGE_TRACE_MERGEPTS_[] = {TRACE_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kTraceMerge)};
// TRACE=YES sets the start bit, so a line can either set up the trace or also ask for it to run.
QueueValue v_IMAGE_TRACE_TRACE_[] = {TRACE_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kTraceStart)};
#undef TRACE_VALUE
// WIN= goes with AREA=WINDOW, but the two are stored separately and nothing in the table ties them
// together.
QueueParam p_IMAGE_TRACE[] = {
    {"METHOD=", 0, 1, v_IMAGE_TRACE_METHOD_, 0},
    {"RANGE=", 0, 2, v_IMAGE_TRACE_RANGE_, 0},
    {"AREA=", 0, 1, v_IMAGE_TRACE_AREA_, 0},
    {"WIN=", 0, 4, v_IMAGE_TRACE_WIN_, 0},
    {"CURVE=", 0, 1, v_IMAGE_TRACE_CURVE_, 0},
    {"TOLERANCE=", 0, 1, v_IMAGE_TRACE_TOLERANCE_, 0},
    {"INFLANGLE=", 0, 1, v_IMAGE_TRACE_INFLANGLE_, 0},
    {"INFLSEGS=", 0, 1, v_IMAGE_TRACE_INFLSEGS_, 0},
    {"MERGEPTS=", 0, 1, v_IMAGE_TRACE_MERGEPTS_, 0},
    {"TRACE=", 0, 1, v_IMAGE_TRACE_TRACE_, 0},
    {}};
// Five modes naming which side is read and which is written. DEFAULT is the fallback.
const QueueChoice kLinkModes[] = {{"DEFAULT", 0, LINK_DEFAULT}, {"IMAGETOIMAGE", 0, LINK_IMAGETOIMAGE},
                                   {"IMAGETOALPHA", 0, LINK_IMAGETOALPHA}, {"ALPHATOALPHA", 0, LINK_ALPHATOALPHA},
                                   {"ALPHATOIMAGE", 0, LINK_ALPHATOIMAGE}, {}};
const QueueChoice kLinkResize[] = {{"ZOOM", 0, LINK_ZOOM}, {"TILE", 0, LINK_TILE}, {}};
QueueValue v_WINDOW_LINK_MODE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, windowLink.mode), {LINK_DEFAULT, 0, 4}, {}, kLinkModes}};
// Decides how two sizes are brought together, by ZOOM or by TILE, with ZOOM as the fallback.
QueueValue v_WINDOW_LINK_RESIZE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, windowLink.resize), {LINK_ZOOM, 0, 1}, {}, kLinkResize}};
// The offset may be negative in both directions and keeps the same limits as LOCATE= of a paste.
QueueValue v_WINDOW_LINK_OFFSET_[] = {
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, windowLink.offsetX), {0, -16384, 16384}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, windowLink.offsetY), {0, -16384, 16384}, {}, nullptr}};
// SOURCE= names the window linked to, which is no plain number or word, so WindowLinkQueueHook
// both reads and writes it.
QueueParam p_WINDOW_LINK[] = {
    {"SOURCE=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {"MODE=", 0, 1, v_WINDOW_LINK_MODE_, 0},
    {"RESIZE=", 0, 1, v_WINDOW_LINK_RESIZE_, 0},
    {"OFFSET=", 0, 2, v_WINDOW_LINK_OFFSET_, 0},
    {}};
const QueueChoice kPunchSource[] = {{"PUNCH", 0, PUNCH_AT_POINT}, {"CENTER", 0, PUNCH_AT_CENTER}, {"CORNER", 0, PUNCH_AT_CORNER}, {}};
// Goes round the image from the upper left by way of the upper right, so LLC, the fallback, is the
// last word, at index 3.
const QueueChoice kPunchCorner[] = {{"ULC", 0, PUNCH_UPPERLEFT}, {"URC", 0, PUNCH_UPPERRIGHT}, {"LRC", 0, PUNCH_LOWERRIGHT}, {"LLC", 0, PUNCH_LOWERLEFT}, {}};
// LINK= and PASTE= are two bits of the punch's flags and can be given together.
const QueueChoice kPunchLinks[] = QUEUE_FLAG_WORDS("NO", "YES", PUNCH_LINKS);
const QueueChoice kPunchPaste[] = QUEUE_FLAG_WORDS("NO", "YES", PUNCH_PASTE);
// The point may be any int, so the limits keep nothing out. A point off the image is left for the
// command to deal with.
QueueValue v_WINDOW_PUNCH_PUNCH_[] = {
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.x), {0, INT_MIN, INT_MAX}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.y), {0, INT_MIN, INT_MAX}, {}, nullptr}};
// The keyword is REGISTER=, but the field it writes is the punch's source. The word PUNCH means
// that the point of PUNCH= is the one used.
QueueValue v_WINDOW_PUNCH_REGISTER_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.source), {PUNCH_AT_POINT, 0, 2}, {}, kPunchSource}};
// Matters with REGISTER=CORNER, and is stored in the other cases as well.
QueueValue v_WINDOW_PUNCH_CORNER_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.corner), {PUNCH_LOWERLEFT, 0, 3}, {}, kPunchCorner}};
QueueValue v_WINDOW_PUNCH_LINK_[] = {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.flags), {0, 0, 1}, {}, kPunchLinks}};
QueueValue v_WINDOW_PUNCH_PASTE_[] = {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.flags), {0, 0, 1}, {}, kPunchPaste}};
QueueParam p_WINDOW_PUNCH[] = {
    {"PUNCH=", 0, 2, v_WINDOW_PUNCH_PUNCH_, 0},
    {"REGISTER=", 0, 1, v_WINDOW_PUNCH_REGISTER_, 0},
    {"CORNER=", 0, 1, v_WINDOW_PUNCH_CORNER_, 0},
    {"LINK=", 0, 1, v_WINDOW_PUNCH_LINK_, 0},
    {"PASTE=", 0, 1, v_WINDOW_PUNCH_PASTE_, 0},
    {}};
// The whole parameter is the hook's: QueueWindowSelect reads and writes it, since a window can't
// be described by a number with limits.
QueueParam p_WINDOW_SELECT[] = {
    {"WINDOW=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {}};
// The nine SHOW rows with a VISIBLE= keyword write the visible state straight into the setting of
// their window. YES or NO says what the state shall be, so running a line twice gives the same
// result as running it once.
QueueValue v_SHOW_BRUSHES_VISIBLE_[] = {SETTING_CHOICE(g_BrushToolboxVisible, kNoYes)};
QueueParam p_SHOW_BRUSHES[] = {
    {"VISIBLE=", 0, 1, v_SHOW_BRUSHES_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_LASSOEDIT_VISIBLE_[] = {SETTING_CHOICE(g_LassoEditVisible, kNoYes)};
QueueParam p_SHOW_LASSOEDIT[] = {
    {"VISIBLE=", 0, 1, v_SHOW_LASSOEDIT_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_STATUSBAR_VISIBLE_[] = {SETTING_CHOICE(g_StatusWindowVisible, kNoYes)};
QueueParam p_SHOW_STATUSBAR[] = {
    {"VISIBLE=", 0, 1, v_SHOW_STATUSBAR_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_TOOLBOX_VISIBLE_[] = {SETTING_CHOICE(g_ToolboxVisible, kNoYes)};
QueueParam p_SHOW_TOOLBOX[] = {
    {"VISIBLE=", 0, 1, v_SHOW_TOOLBOX_VISIBLE_, 0},
    {}};
// The variable says "active" where the others say "visible", but the stored 0 and 1 mean the same
// for the keyword.
QueueValue v_SHOW_TOOLBAR_VISIBLE_[] = {SETTING_CHOICE(g_ToolbarActive, kNoYes)};
QueueParam p_SHOW_TOOLBAR[] = {
    {"VISIBLE=", 0, 1, v_SHOW_TOOLBAR_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_TASKMAN_VISIBLE_[] = {SETTING_CHOICE(g_TaskManagerVisible, kNoYes)};
QueueParam p_SHOW_TASKMAN[] = {
    {"VISIBLE=", 0, 1, v_SHOW_TASKMAN_VISIBLE_, 0},
    {}};
// COLORBAR is the queue's word for the window whose setting is named after the palette.
QueueValue v_SHOW_COLORBAR_VISIBLE_[] = {SETTING_CHOICE(g_PaletteWindowVisible, kNoYes)};
QueueParam p_SHOW_COLORBAR[] = {
    {"VISIBLE=", 0, 1, v_SHOW_COLORBAR_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_DENSITOMETER_VISIBLE_[] = {SETTING_CHOICE(g_DensitometerVisible, kNoYes)};
QueueParam p_SHOW_DENSITOMETER[] = {
    {"VISIBLE=", 0, 1, v_SHOW_DENSITOMETER_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_LAYERS_VISIBLE_[] = {SETTING_CHOICE(g_LayersToolboxVisible, kNoYes)};
QueueParam p_SHOW_LAYERS[] = {
    {"VISIBLE=", 0, 1, v_SHOW_LAYERS_VISIBLE_, 0},
    {}};
// TOPIC= is recognised so that a line with it still reads, but its value is not kept.
QueueParam p_HELP_FIND[] = {
    {"TOPIC=", 0, 0, nullptr, 0},
    {}};
// The magic wand panel's values: its similarity limit is the smart fill's.
QueueValue v_TOOLS_MAGIC_LIMIT_[] = {SETTING_INT(g_SmartLimit)};
QueueValue v_TOOLS_MAGIC_ANTIALIAS_[] = {SETTING_CHOICE(g_AntiAliasMagicTool, kNoYes)};
// The setting that DelayAntiAliasFill= of PREFERENCES:PERSONALITY also writes; there is one value,
// not one for each command.
QueueValue v_TOOLS_MAGIC_DELAYAA_[] = {SETTING_CHOICE(g_AntiAliasDelayApply, kNoYes)};
// This row has no hook, so the three settings are read and written from the table alone. LIMIT=
// also changes what FILLS:SMART works with.
QueueParam p_TOOLS_MAGIC[] = {
    {"LIMIT=", 0, 1, v_TOOLS_MAGIC_LIMIT_, 0},
    {"ANTIALIAS=", 0, 1, v_TOOLS_MAGIC_ANTIALIAS_, 0},
    {"DELAYAA=", 0, 1, v_TOOLS_MAGIC_DELAYAA_, 0},
    {}};
// The text settings lie two levels deep in the option block, so the macro spells out the path
// once. It stays defined to the end of the file.
#define TEXT_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, text.settings.field), {def, min, max}, {}, choices}
const QueueChoice kTextAlign[] = {{"LEFT", 0, TEXT_ALIGNLEFT}, {"CENTER", 0, TEXT_ALIGNCENTER}, {"RIGHT", 0, TEXT_ALIGNRIGHT}, {}};
// BOLD= and ITAL= are bits of one style field, so either can be changed without disturbing the
// other.
const QueueChoice kTextBold[] = QUEUE_FLAG_WORDS("NO", "YES", TEXT_BOLD);
const QueueChoice kTextItalic[] = QUEUE_FLAG_WORDS("NO", "YES", TEXT_ITALIC);
// The face name may have 43 characters, more than the 31 of the page caption's font, so a name
// that fits here need not fit there.
QueueValue v_TEXT_OPTIONS_FONT_[] = {TEXT_VALUE(QV_TEXT, face, 0, 0, 43, nullptr)};
QueueValue v_TEXT_OPTIONS_SIZE_[] = {TEXT_VALUE(QV_INT, size, 24, 1, 999, nullptr)};
QueueValue v_TEXT_OPTIONS_WIDTH_[] = {TEXT_VALUE(QV_INT, width, 100, 1, 999, nullptr)};
// Takes its limit from the table by CHOICE_LAST, so a further alignment needs no change in this
// row.
QueueValue v_TEXT_OPTIONS_ALIGN_[] = {TEXT_VALUE(QV_CHOICE, alignment, TEXT_ALIGNLEFT, 0, CHOICE_LAST(kTextAlign), kTextAlign)};
// Tracking and line spacing may be negative, down to -250, which draws letters or lines closer
// together.
QueueValue v_TEXT_OPTIONS_TRACK_[] = {TEXT_VALUE(QV_INT, tracking, 0, -250, 250, nullptr)};
QueueValue v_TEXT_OPTIONS_SPACE_[] = {TEXT_VALUE(QV_INT, spacing, 0, -250, 250, nullptr)};
QueueValue v_TEXT_OPTIONS_BOLD_[] = {TEXT_VALUE(QV_FLAGBIT, style, 0, 0, 1, kTextBold)};
QueueValue v_TEXT_OPTIONS_ITAL_[] = {TEXT_VALUE(QV_FLAGBIT, style, 0, 0, 1, kTextItalic)};
QueueParam p_TEXT_OPTIONS[] = {
    {"FONT=", 0, 1, v_TEXT_OPTIONS_FONT_, 0},
    {"SIZE=", 0, 1, v_TEXT_OPTIONS_SIZE_, 0},
    {"WIDTH=", 0, 1, v_TEXT_OPTIONS_WIDTH_, 0},
    {"ALIGN=", 0, 1, v_TEXT_OPTIONS_ALIGN_, 0},
    {"TRACK=", 0, 1, v_TEXT_OPTIONS_TRACK_, 0},
    {"SPACE=", 0, 1, v_TEXT_OPTIONS_SPACE_, 0},
    {"BOLD=", 0, 1, v_TEXT_OPTIONS_BOLD_, 0},
    {"ITAL=", 0, 1, v_TEXT_OPTIONS_ITAL_, 0},
    {}};
// The value lies in the option block's array of words, and the OB_ constant is its slot there. A
// wrong slot would still compile and overwrite another command's value.
QueueValue v_APPLY_TRANSPARENCY_TRANS_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, words[OB_TRANSPARENCY]), {255, 0, 255}, {}, nullptr}};
QueueParam p_APPLY_TRANSPARENCY[] = {
    {"TRANS=", 0, 1, v_APPLY_TRANSPARENCY_TRANS_, 0},
    {}};
// The upper end of 127 is fixed here, unlike the softness of effects and edges, which follows the
// MaxEfxSize setting.
QueueValue v_APPLY_SOFTNESS_SOFT_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, words[OB_OBJSOFTNESS]), {0, 0, 127}, {}, nullptr}};
QueueParam p_APPLY_SOFTNESS[] = {
    {"SOFT=", 0, 1, v_APPLY_SOFTNESS_SOFT_, 0},
    {}};
// NONE is a choice of its own, so a line can take a shadow away without a separate command.
const QueueChoice kShadowCast[] = {{"NONE", 0, SHADOW_NONE}, {"BACK", 0, SHADOW_BACK}, {"OBJECTS", 0, SHADOW_OBJECTS}, {}};
const QueueChoice kShadowAngleOnly[] = QUEUE_FLAG_WORDS("NO", "YES", SHADOW_ANGLEONLY);
#define SHADOW_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, shadow.field), {def, min, max}, {}, choices}
// Falls back to NONE, so a line without a valid CAST= doesn't add a shadow.
QueueValue v_APPLY_SHADOW_CAST_[] = {SHADOW_VALUE(QV_CHOICE, cast, SHADOW_NONE, 0, 2, kShadowCast)};
QueueValue v_APPLY_SHADOW_OFFSET_[] = {SHADOW_VALUE(QV_INT, offset, 10, 0, 9999, nullptr)};
// The angle's limits are set with the other real numbers' (InitQueueParamLimits).
QueueValue v_APPLY_SHADOW_ANGLE_[] = {SHADOW_VALUE(QV_DOUBLE, angle, 0, 0, 0, nullptr)};
// 255 is the fallback and the highest value, as for the transparency of the paste, warp and edges.
QueueValue v_APPLY_SHADOW_TRANS_[] = {SHADOW_VALUE(QV_INT, transparency, 255, 0, 255, nullptr)};
QueueValue v_APPLY_SHADOW_SOFT_[] = {SHADOW_VALUE(QV_INT, softness, 2, 0, 127, nullptr)};
// The colour of an object's shadow, in the block named shadow. It is independent of the colour
// that EFX:SHADOW writes.
QueueValue v_APPLY_SHADOW_COLOR_[] = COLOR_RGB(AT_OPTIONS(shadow.color));
QueueValue v_APPLY_SHADOW_CMYK_[] = COLOR_CMYK(AT_OPTIONS(shadow.color));
// Sets a bit and not the angle itself, which has its own real-number field.
QueueValue v_APPLY_SHADOW_ANGLEONLY_[] = {SHADOW_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kShadowAngleOnly)};
#undef SHADOW_VALUE
// OFFSET= is one distance that goes with ANGLE=, where DROP= of EFX:SHADOW gives a horizontal and
// a vertical part.
QueueParam p_APPLY_SHADOW[] = {
    {"CAST=", 0, 1, v_APPLY_SHADOW_CAST_, 0},
    {"OFFSET=", 0, 1, v_APPLY_SHADOW_OFFSET_, 0},
    {"ANGLE=", 0, 1, v_APPLY_SHADOW_ANGLE_, 0},
    {"TRANS=", 0, 1, v_APPLY_SHADOW_TRANS_, 0},
    {"SOFT=", 0, 1, v_APPLY_SHADOW_SOFT_, 0},
    {"COLOR=", 0, 3, v_APPLY_SHADOW_COLOR_, 0},
    {"CMYK=", 0, 4, v_APPLY_SHADOW_CMYK_, 0},
    {"ANGLEONLY=", 0, 1, v_APPLY_SHADOW_ANGLEONLY_, 0},
    {}};
// Four kinds of ramp. The number of points in the first two names tells how many of the five
// patches they can call on.
const QueueChoice kRampTypes[] = {{"4PT", 0, RAMP_4PT}, {"5PT", 0, RAMP_5PT}, {"CIRC", 0, RAMP_CIRC}, {"LINE", 0, RAMP_LINE}, {}};
const QueueChoice kRampModes[] = {{"COLOR", 0, 0}, {"ALPHA", 0, 1}, {}};
#define RAMP_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, ramp.field), {def, min, max}, {}, choices}
// Falls back to LINE, the last word, although the limits start at word 0.
QueueValue v_APPLY_RAMPS_TYPE_[] = {RAMP_VALUE(QV_CHOICE, type, RAMP_LINE, 0, 3, kRampTypes)};
QueueValue v_APPLY_RAMPS_MODE_[] = {RAMP_VALUE(QV_CHOICE, mode, 0, 0, 1, kRampModes)};
// Whole degrees from 0 to 359, so a full turn has to be written as 0.
QueueValue v_APPLY_RAMPS_ANGLE_[] = {RAMP_VALUE(QV_INT, angle, 0, 0, 359, nullptr)};
// Each of the five stops has an RGB keyword, PATCH, and a CMYK keyword, PCMYK, over the same
// element. The keywords count from 1 and the array from 0, so PATCH1= writes stops[0].
QueueValue v_APPLY_RAMPS_PATCH1_[] = COLOR_RGB(AT_OPTIONS(ramp.stops[0]));
QueueValue v_APPLY_RAMPS_PCMYK1_[] = COLOR_CMYK(AT_OPTIONS(ramp.stops[0]));
QueueValue v_APPLY_RAMPS_PATCH2_[] = COLOR_RGB(AT_OPTIONS(ramp.stops[1]));
QueueValue v_APPLY_RAMPS_PCMYK2_[] = COLOR_CMYK(AT_OPTIONS(ramp.stops[1]));
QueueValue v_APPLY_RAMPS_PATCH3_[] = COLOR_RGB(AT_OPTIONS(ramp.stops[2]));
QueueValue v_APPLY_RAMPS_PCMYK3_[] = COLOR_CMYK(AT_OPTIONS(ramp.stops[2]));
QueueValue v_APPLY_RAMPS_PATCH4_[] = COLOR_RGB(AT_OPTIONS(ramp.stops[3]));
QueueValue v_APPLY_RAMPS_PCMYK4_[] = COLOR_CMYK(AT_OPTIONS(ramp.stops[3]));
// The fifth stop is the last element that a keyword reaches, so the ramp's array needs at least
// five.
QueueValue v_APPLY_RAMPS_PATCH5_[] = COLOR_RGB(AT_OPTIONS(ramp.stops[4]));
QueueValue v_APPLY_RAMPS_PCMYK5_[] = COLOR_CMYK(AT_OPTIONS(ramp.stops[4]));
// The centre runs from 0 to 1000 in both directions, with 500, the middle, as the fallback. It is
// a share and not a pixel position.
QueueValue v_APPLY_RAMPS_CENTER_[] = {RAMP_VALUE(QV_INT, centerX, 500, 0, 1000, nullptr), RAMP_VALUE(QV_INT, centerY, 500, 0, 1000, nullptr)};
// A line's range is of the palette, not of a table an object brought.
QueueValue v_APPLY_RAMPS_RANGE_[] = {RAMP_VALUE(QV_INT, start, 1, 0, 255, nullptr), RAMP_VALUE(QV_INT, end, 31, 0, 255, nullptr)};
#undef RAMP_VALUE
// The patches are stored whatever the type is, so a line can hold more colours than its ramp uses.
// ApplyRampsQueueHook is the hook for what goes beyond the table.
QueueParam p_APPLY_RAMPS[] = {
    {"TYPE=", 0, 1, v_APPLY_RAMPS_TYPE_, 0},
    {"MODE=", 0, 1, v_APPLY_RAMPS_MODE_, 0},
    {"ANGLE=", 0, 1, v_APPLY_RAMPS_ANGLE_, 0},
    {"PATCH1=", 0, 3, v_APPLY_RAMPS_PATCH1_, 0},
    {"PCMYK1=", 0, 4, v_APPLY_RAMPS_PCMYK1_, 0},
    {"PATCH2=", 0, 3, v_APPLY_RAMPS_PATCH2_, 0},
    {"PCMYK2=", 0, 4, v_APPLY_RAMPS_PCMYK2_, 0},
    {"PATCH3=", 0, 3, v_APPLY_RAMPS_PATCH3_, 0},
    {"PCMYK3=", 0, 4, v_APPLY_RAMPS_PCMYK3_, 0},
    {"PATCH4=", 0, 3, v_APPLY_RAMPS_PATCH4_, 0},
    {"PCMYK4=", 0, 4, v_APPLY_RAMPS_PCMYK4_, 0},
    {"PATCH5=", 0, 3, v_APPLY_RAMPS_PATCH5_, 0},
    {"PCMYK5=", 0, 4, v_APPLY_RAMPS_PCMYK5_, 0},
    {"CENTER=", 0, 2, v_APPLY_RAMPS_CENTER_, 0},
    {"RANGE=", 0, 2, v_APPLY_RAMPS_RANGE_, 0},
    {}};
// The same four words as the paste and warp masks, with constants of their own, so the tables
// can't be exchanged.
const QueueChoice kBitmapMask[] = {{"NONE", 0, BITMAP_MASK_NONE}, {"CLEAR", 0, BITMAP_MASK_CLEAR}, {"ALPHA", 0, BITMAP_MASK_ALPHA}, {"MATTE", 0, BITMAP_MASK_MATTE}, {}};
// BLEND is another word for NORMAL.
const QueueChoice kBitmapCalc[] = {{"NORMAL", 0, 6430}, {"ADD", 0, 6431}, {"DARKER", 0, 6432}, {"DIFF", 0, 6433}, {"DOUBLE", 0, 6434}, {"LIGHTER", 0, 6435}, {"MULTIPLY", 0, 6436}, {"SUB-S", 0, 6437}, {"SUB-T", 0, 6438}, {"BLEND", 0, 6430}, {}};
// 1TO1= and REFRESH= each change one bit of the bitmap's flags and leave the other.
const QueueChoice kBitmapOneToOne[] = QUEUE_FLAG_WORDS("NO", "YES", BITMAP_ONETOONE);
const QueueChoice kBitmapRefresh[] = QUEUE_FLAG_WORDS("NO", "YES", BITMAP_REFRESH);
// The bitmap's file name has its own field, so filling an object with a bitmap doesn't change the
// name of the image being opened or saved.
QueueValue v_APPLY_BITMAP_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.fileName), {0, 0, 259}, {}, nullptr}};
QueueValue v_APPLY_BITMAP_TYPE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.format), {-1, 0, 53}, {}, kFileTypes}};
// As with a paste, the upper limit is open, because the number of images in the file isn't known
// here.
QueueValue v_APPLY_BITMAP_IMAGE_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.page), {0, 0, INT_MAX}, {}, nullptr}};
QueueValue v_APPLY_BITMAP_MASK_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.mask), {BITMAP_MASK_NONE, 0, 3}, {}, kBitmapMask}};
// The default is NORMAL's stored number, 6430, and the limit 9 the index of BLEND.
QueueValue v_APPLY_BITMAP_CALC_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.calc), {6430, 0, 9}, {}, kBitmapCalc}};
QueueValue v_APPLY_BITMAP_1TO1_[] = {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.flags), {0, 0, 1}, {}, kBitmapOneToOne}};
QueueValue v_APPLY_BITMAP_REFRESH_[] = {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.flags), {0, 0, 1}, {}, kBitmapRefresh}};
// IMAGE#= takes a value here and PW= doesn't. The name is flagged as a file that the command
// reads.
QueueParam p_APPLY_BITMAP[] = {
    {"FILENAME=", 0, 1, v_APPLY_BITMAP_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_APPLY_BITMAP_TYPE_, 0},
    {"IMAGE#=", 0, 1, v_APPLY_BITMAP_IMAGE_, 0},
    {"PW=", 0, 0, nullptr, 0},
    {"MASK=", 0, 1, v_APPLY_BITMAP_MASK_, 0},
    {"CALC=", 0, 1, v_APPLY_BITMAP_CALC_, 0},
    {"1TO1=", 0, 1, v_APPLY_BITMAP_1TO1_, 0},
    {"REFRESH=", 0, 1, v_APPLY_BITMAP_REFRESH_, 0},
    {}};
// NONE removes the edges, while the fallback is OVAL. A bad word therefore gives an oval edge and
// not a missing one.
const QueueChoice kEdgeStyles[] = {{"NONE", 0, EDGE_NONE}, {"OVAL", 0, EDGE_OVAL}, {"RECT", 0, EDGE_RECT}, {}};
const QueueChoice kEdgePlaces[] = {{"OVER", 0, EDGE_OVER}, {"UNDER", 0, EDGE_UNDER}, {}};
// One line for each value of the edges block. SOFT= is written out in full because the macro has
// no place for the pointer to its limit.
#define EDGE_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, edges.field), {def, min, max}, {}, choices}
QueueValue v_APPLY_EDGES_STYLE_[] = {EDGE_VALUE(QV_CHOICE, style, EDGE_OVAL, 0, 2, kEdgeStyles)};
QueueValue v_APPLY_EDGES_ANGLE_[] = {EDGE_VALUE(QV_INT, angle, 0, 0, 359, nullptr)};
// Width and height fall back to 2 and can't be less than 1. To have no edge a line uses STYLE=NONE
// and not a size of zero.
QueueValue v_APPLY_EDGES_SIZE_[] = {EDGE_VALUE(QV_INT, sizeX, 2, 1, 9999, nullptr), EDGE_VALUE(QV_INT, sizeY, 2, 1, 9999, nullptr)};
QueueValue v_APPLY_EDGES_PLACE_[] = {EDGE_VALUE(QV_CHOICE, place, EDGE_OVER, 0, 1, kEdgePlaces)};
QueueValue v_APPLY_EDGES_TRANS_[] = {EDGE_VALUE(QV_INT, transparency, 255, 0, 255, nullptr)};
// The softness reaches the largest effect size the preferences allow.
QueueValue v_APPLY_EDGES_SOFT_[] = {
    {QV_INT, QVF_MAXPTR | QVF_INOPTIONS, nullptr, offsetof(OptionBlock, edges.softness), {0, 0, 127}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}};
#undef EDGE_VALUE
// The hook QueueApplyEdges goes with this table. PLACE= has constants of its own, apart from the
// OVER and UNDER of the effects.
QueueParam p_APPLY_EDGES[] = {
    {"STYLE=", 0, 1, v_APPLY_EDGES_STYLE_, 0},
    {"ANGLE=", 0, 1, v_APPLY_EDGES_ANGLE_, 0},
    {"SIZE=", 0, 2, v_APPLY_EDGES_SIZE_, 0},
    {"PLACE=", 0, 1, v_APPLY_EDGES_PLACE_, 0},
    {"TRANS=", 0, 1, v_APPLY_EDGES_TRANS_, 0},
    {"SOFT=", 0, 1, v_APPLY_EDGES_SOFT_, 0},
    {}};
// Both keywords cover one field, so the primary colour can be given in either model without the
// line saying which model is in force.
QueueValue v_COLOR_PRIMARY_RGB_[] = COLOR_RGB(AT_OPTIONS(primary));
QueueValue v_COLOR_PRIMARY_CMYK_[] = COLOR_CMYK(AT_OPTIONS(primary));
QueueParam p_COLOR_PRIMARY[] = {
    {"RGB=", 0, 3, v_COLOR_PRIMARY_RGB_, 0},
    {"CMYK=", 0, 4, v_COLOR_PRIMARY_CMYK_, 0},
    {}};
// The secondary colour has its own field and takes the same two forms as the primary.
QueueValue v_COLOR_SECONDARY_RGB_[] = COLOR_RGB(AT_OPTIONS(secondary));
QueueValue v_COLOR_SECONDARY_CMYK_[] = COLOR_CMYK(AT_OPTIONS(secondary));
QueueParam p_COLOR_SECONDARY[] = {
    {"RGB=", 0, 3, v_COLOR_SECONDARY_RGB_, 0},
    {"CMYK=", 0, 4, v_COLOR_SECONDARY_CMYK_, 0},
    {}};
// The canvas colour, again as three or four numbers from 0 to 255.
QueueValue v_COLOR_CANVAS_RGB_[] = COLOR_RGB(AT_OPTIONS(canvas));
QueueValue v_COLOR_CANVAS_CMYK_[] = COLOR_CMYK(AT_OPTIONS(canvas));
QueueParam p_COLOR_CANVAS[] = {
    {"RGB=", 0, 3, v_COLOR_CANVAS_RGB_, 0},
    {"CMYK=", 0, 4, v_COLOR_CANVAS_CMYK_, 0},
    {}};
// Brush option flags: NO clears just the keyword's bits, YES sets them.
#define BRUSH_FLAG(bits) QUEUE_FLAG_WORDS("NO", "YES", bits)
// The first four are single bits of g_BrushOptionsFlag, and the last two belong to g_BrushCycle.
// The colour cycle has the mask 7, three bits at once: YES sets bits 1, 2 and 4 together and NO
// clears them all, while the alpha cycle next to it keeps bit 8.
const QueueChoice kBrushPrsurDens[] = BRUSH_FLAG(0x80), kBrushDecrDens[] = BRUSH_FLAG(0x800),
                  kBrushPrsurSize[] = BRUSH_FLAG(0x100), kBrushDecrSize[] = BRUSH_FLAG(0x400),
                  kBrushColorCycle[] = BRUSH_FLAG(7), kBrushAlphaCycle[] = BRUSH_FLAG(8);
#undef BRUSH_FLAG
// The values start at 1, so a stored 1 is SHAPE, word 0. A zero in the setting matches none of the
// words.
const QueueChoice kBrushCursor[] = {{"SHAPE", 0, 1}, {"CROSS", 0, 2}, {"RECT", 0, 3}, {}};
// Four keywords work on this one variable, each through its own bit. The response numbers
// DENSRESP= and SIZERESP= are settings apart from them.
QueueValue v_BRUSH_OPTIONS_PRSURDENSITY_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushOptionsFlag, 0, {0, 0, 1}, {}, kBrushPrsurDens}};
QueueValue v_BRUSH_OPTIONS_DECRDENS_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushOptionsFlag, 0, {0, 0, 1}, {}, kBrushDecrDens}};
QueueValue v_BRUSH_OPTIONS_DENSRESP_[] = {SETTING_INT(g_BrushPrsurDensResp)};
QueueValue v_BRUSH_OPTIONS_PRSURSIZE_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushOptionsFlag, 0, {0, 0, 1}, {}, kBrushPrsurSize}};
QueueValue v_BRUSH_OPTIONS_DECRSIZE_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushOptionsFlag, 0, {0, 0, 1}, {}, kBrushDecrSize}};
QueueValue v_BRUSH_OPTIONS_SIZERESP_[] = {SETTING_INT(g_BrushPrsurSizeResp)};
// The spacing and the largest brush take 0..10000 in a line, their keywords' own range.
QueueValue v_BRUSH_OPTIONS_LINESPACING_[] = {SETTING_INT_OWN(g_BrushLineSpacing, 5, 0, 10000)};
// This value limits SIZE= of BRUSH:SIZE. A line that needs a bigger brush must therefore come
// after the one that raises MAXSIZE=.
QueueValue v_BRUSH_OPTIONS_MAXSIZE_[] = {SETTING_INT_OWN(g_MaxBrushRadius, 63, 0, 10000)};
// Works on the cycle variable and not on the brush options, although its table was built by the
// same macro. Pointing it at the options would change three unrelated bits.
QueueValue v_BRUSH_OPTIONS_COLORCYCLE_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushCycle, 0, {0, 0, 1}, {}, kBrushColorCycle}};
QueueValue v_BRUSH_OPTIONS_ALPHACYCLE_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushCycle, 0, {0, 0, 1}, {}, kBrushAlphaCycle}};
// The soft and the hard brush share the table of cursors, and each keeps its own setting.
QueueValue v_BRUSH_OPTIONS_SOFTCURSOR_[] = {SETTING_CHOICE(g_BrushCursorSoft, kBrushCursor)};
QueueValue v_BRUSH_OPTIONS_HARDCURSOR_[] = {SETTING_CHOICE(g_BrushCursorHard, kBrushCursor)};
// The last two keywords, CUSTCURSOR= and MINPRESSURE=, are recognised without storing a value. The
// row's hook, QueueBrushOptions, is also used by BRUSH:CUSTOM and so has to handle two commands.
QueueParam p_BRUSH_OPTIONS[] = {
    {"PRSURDENSITY=", 0, 1, v_BRUSH_OPTIONS_PRSURDENSITY_, 0},
    {"DECRDENS=", 0, 1, v_BRUSH_OPTIONS_DECRDENS_, 0},
    {"DENSRESP=", 0, 1, v_BRUSH_OPTIONS_DENSRESP_, 0},
    {"PRSURSIZE=", 0, 1, v_BRUSH_OPTIONS_PRSURSIZE_, 0},
    {"DECRSIZE=", 0, 1, v_BRUSH_OPTIONS_DECRSIZE_, 0},
    {"SIZERESP=", 0, 1, v_BRUSH_OPTIONS_SIZERESP_, 0},
    {"LINESPACING=", 0, 1, v_BRUSH_OPTIONS_LINESPACING_, 0},
    {"MAXSIZE=", 0, 1, v_BRUSH_OPTIONS_MAXSIZE_, 0},
    {"COLORCYCLE=", 0, 1, v_BRUSH_OPTIONS_COLORCYCLE_, 0},
    {"ALPHACYCLE=", 0, 1, v_BRUSH_OPTIONS_ALPHACYCLE_, 0},
    {"SOFTCURSOR=", 0, 1, v_BRUSH_OPTIONS_SOFTCURSOR_, 0},
    {"HARDCURSOR=", 0, 1, v_BRUSH_OPTIONS_HARDCURSOR_, 0},
    {"CUSTCURSOR=", 0, 0, nullptr, 0},
    {"MINPRESSURE=", 0, 0, nullptr, 0},
    {}};
QueueValue v_BRUSH_DODGE_VALUE_[] = {SETTING_INT(g_DodgeLimit)};
QueueParam p_BRUSH_DODGE[] = {
    {"VALUE=", 0, 1, v_BRUSH_DODGE_VALUE_, 0},
    {}};
// The slot is a plain program variable with no setting behind it, so the row states its range
// itself: 0 to 99, which is a hundred slots.
QueueValue v_BRUSH_CUSTOM_INDEX_[] = {{QV_INT, 0, (void *)&g_customBrushSlot, 0, {0, 0, 99}, {}, nullptr}};
QueueParam p_BRUSH_CUSTOM[] = {
    {"INDEX=", 0, 1, v_BRUSH_CUSTOM_INDEX_, 0},
    {}};
// Keyword and command share a name, here and in BRUSH:LINE. The line sets the switch to a given
// state and doesn't flip it.
QueueValue v_BRUSH_CONNECT_CONNECT_[] = {SETTING_CHOICE(g_BrushConnect, kNoYes)};
QueueParam p_BRUSH_CONNECT[] = {
    {"CONNECT=", 0, 1, v_BRUSH_CONNECT_CONNECT_, 0},
    {}};
QueueValue v_BRUSH_LINE_LINE_[] = {SETTING_CHOICE(g_BrushLine, kNoYes)};
QueueParam p_BRUSH_LINE[] = {
    {"LINE=", 0, 1, v_BRUSH_LINE_LINE_, 0},
    {}};
// The largest size is whatever g_MaxBrushRadius holds when the line is handled. Lowering that
// value makes a size that was valid before too large.
QueueValue v_BRUSH_SIZE_SIZE_[] = {
    SETTING_REACH(g_BrushSize, g_MaxBrushRadius)};
QueueParam p_BRUSH_SIZE[] = {
    {"SIZE=", 0, 1, v_BRUSH_SIZE_SIZE_, 0},
    {}};
// A switch like BRUSH:CONNECT, kept in its setting, so it stays in force for later lines until one
// changes it.
QueueValue v_BRUSH_APPLY1X_ENABLED_[] = {SETTING_CHOICE(g_ApplyBrushOneTime, kNoYes)};
QueueParam p_BRUSH_APPLY1X[] = {
    {"ENABLED=", 0, 1, v_BRUSH_APPLY1X_ENABLED_, 0},
    {}};
// Loading, appending and saving brushes use one program-wide name, so each of these lines replaces
// the name the last one left.
QueueValue v_BRUSHES_FILENAME_[] = {{QV_TEXT, 0, (void *)g_brushFileName, 0, {0, 0, 259}, {}, nullptr}};
QueueParam p_BRUSHES_LOAD[] = {
    {"FILENAME=", 0, 1, v_BRUSHES_FILENAME_, QP_READFILE},
    {}};
QueueParam p_BRUSHES_APPEND[] = {
    {"FILENAME=", 0, 1, v_BRUSHES_FILENAME_, QP_READFILE},
    {}};
// The flag tells that the file is written. It is the single difference between this table and the
// two before it.
QueueParam p_BRUSHES_SAVE[] = {
    {"FILENAME=", 0, 1, v_BRUSHES_FILENAME_, QP_WRITEFILE},
    {}};
// The same setting as LIMIT= of TOOLS:MAGIC, so the fill and the wand can't have different limits.
QueueValue v_FILLS_SMART_LIMIT_[] = {SETTING_INT(g_SmartLimit)};
QueueParam p_FILLS_SMART[] = {
    {"LIMIT=", 0, 1, v_FILLS_SMART_LIMIT_, 0},
    {}};
// Says on which side of the outline the lasso works, 0 for inside and 1 for outside.
const QueueChoice kLassoFill[] = {{"INSIDE", 0, 0}, {"OUTSIDE", 0, 1}, {}};
QueueValue v_LASSO_OPTIONS_FILL_[] = {SETTING_CHOICE(g_LassoFillMode, kLassoFill)};
QueueValue v_LASSO_OPTIONS_ANTIALIAS_[] = {SETTING_CHOICE(g_LassoAntiAlias, kNoYes)};
// The limit follows the MaxEfxSize setting, so MAXEFX= of PREFERENCES:SYSTEM has to be raised
// first when a line asks for more.
QueueValue v_LASSO_OPTIONS_SOFTNESS_[] = {
    SETTING_REACH(g_LassoSoftness, g_MaxEfxSize)};
QueueParam p_LASSO_OPTIONS[] = {
    {"FILL=", 0, 1, v_LASSO_OPTIONS_FILL_, 0},
    {"ANTIALIAS=", 0, 1, v_LASSO_OPTIONS_ANTIALIAS_, 0},
    {"SOFTNESS=", 0, 1, v_LASSO_OPTIONS_SOFTNESS_, 0},
    {}};
// The four lasso file commands share this field of the option block, apart from the image name and
// the object name.
QueueValue v_LASSO_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, lassoFileName), {0, 0, 259}, {}, nullptr}};
QueueParam p_LASSO_LOAD[] = {
    {"FILENAME=", 0, 1, v_LASSO_FILENAME_, QP_READFILE},
    {}};
QueueParam p_LASSO_MERGE[] = {
    {"FILENAME=", 0, 1, v_LASSO_FILENAME_, QP_READFILE},
    {}};
// Both saves name a file to be written. Which lassos go into it depends on the command and not on
// a keyword.
QueueParam p_LASSO_SAVE[] = {
    {"FILENAME=", 0, 1, v_LASSO_FILENAME_, QP_WRITEFILE},
    {}};
QueueParam p_LASSO_SAVE_SELECTED[] = {
    {"FILENAME=", 0, 1, v_LASSO_FILENAME_, QP_WRITEFILE},
    {}};
// The numbers of the three display tables follow one another: 2931 to 2934 for the top, 2935 to
// 2938 for the bottom, 2939 to 2943 for the coordinates.
const QueueChoice kDensTop[] = {{"OFF", 0, 2931}, {"RGB", 0, 2932}, {"HLS", 0, 2933}, {"CMYK", 0, 2934}, {}};
// The words equal those of the top display, but RGB is 2936 here and 2932 there. Using one table
// for both would store numbers that belong to the other display.
const QueueChoice kDensBottom[] = {{"OFF", 0, 2935}, {"RGB", 0, 2936}, {"HLS", 0, 2937}, {"CMYK", 0, 2938}, {}};
const QueueChoice kDensCoords[] = {{"OFF", 0, 2939}, {"PIXELS", 0, 2940}, {"INCHES", 0, 2941}, {"MM", 0, 2942},
                                   {"POINTS", 0, 2943}, {}};
// The method's numbers start at 2945 and skip 2944, so they can't be worked out by counting on
// from the coordinates.
const QueueChoice kDensMethod[] = {{"AVERAGE", 0, 2945}, {"MEDIAN", 0, 2946}, {"FREQUENT", 0, 2947}, {}};
QueueValue v_DENSITOMETER_OPTIONS_TOP_[] = {SETTING_CHOICE(g_DensitometerDisplayTop, kDensTop)};
QueueValue v_DENSITOMETER_OPTIONS_BOTTOM_[] = {SETTING_CHOICE(g_DensitometerDisplayBottom, kDensBottom)};
QueueValue v_DENSITOMETER_OPTIONS_COORDS_[] = {SETTING_CHOICE(g_DensitometerDisplayCoords, kDensCoords)};
QueueValue v_DENSITOMETER_OPTIONS_METHOD_[] = {SETTING_CHOICE(g_DensitometerMethod, kDensMethod)};
// A plain number with the setting's limits; METHOD= says how the pixels within it are brought
// together.
QueueValue v_DENSITOMETER_OPTIONS_RADIUS_[] = {SETTING_INT(g_DensitometerRadius)};
QueueParam p_DENSITOMETER_OPTIONS[] = {
    {"TOP=", 0, 1, v_DENSITOMETER_OPTIONS_TOP_, 0},
    {"BOTTOM=", 0, 1, v_DENSITOMETER_OPTIONS_BOTTOM_, 0},
    {"COORDS=", 0, 1, v_DENSITOMETER_OPTIONS_COORDS_, 0},
    {"METHOD=", 0, 1, v_DENSITOMETER_OPTIONS_METHOD_, 0},
    {"RADIUS=", 0, 1, v_DENSITOMETER_OPTIONS_RADIUS_, 0},
    {}};
// The plug-in's name is read and written by QueueExecPlugin, since the table has no value type for
// a plug-in.
QueueParam p_EXEC_PLUGIN[] = {
    {"NAME=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {}};
// The four parts of the user's program are text in one program-wide record, so they outlast the
// line. The row gives each length by hand.
QueueValue v_EXEC_USER_PROG_[] = {{QV_TEXT, 0, (void *)&g_userProgram.program, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_EXEC_USER_ARGS_[] = {{QV_TEXT, 0, (void *)&g_userProgram.args, 0, {0, 0, 259}, {}, nullptr}};
// Takes 258 characters, one less than the program's name and arguments.
QueueValue v_EXEC_USER_PATH_[] = {{QV_TEXT, 0, (void *)&g_userProgram.path, 0, {0, 0, 258}, {}, nullptr}};
QueueValue v_EXEC_USER_FLAGS_[] = {{QV_TEXT, 0, (void *)&g_userProgram.flags, 0, {0, 0, 47}, {}, nullptr}};
// PROG= and PATH= carry the flag for paths. ARGS= and FLAGS= are plain text and must not be
// treated as file names.
QueueParam p_EXEC_USER[] = {
    {"PROG=", 0, 1, v_EXEC_USER_PROG_, QP_PATH},
    {"ARGS=", 0, 1, v_EXEC_USER_ARGS_, 0},
    {"PATH=", 0, 1, v_EXEC_USER_PATH_, QP_PATH},
    {"FLAGS=", 0, 1, v_EXEC_USER_FLAGS_, 0},
    {}};
// Reads the file named in the field that the object file commands use, so it takes the same name
// as an object file just saved by a line with the same options.
QueueParam p_RENDER_OBJECTS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_READFILE},
    {}};
// Three answers for deleting layers, stored as 7351 to 7353. ASK comes first, so the limits are 0
// to 2 from there.
const QueueChoice kLayersDelete[] = {{"ASK", 0, 7351}, {"YES", 0, 7352}, {"NO", 0, 7353}, {}};
QueueValue v_LAYERS_OPTIONS_DELETE_[] = {SETTING_CHOICE(g_LayersDeleteOption, kLayersDelete)};
QueueParam p_LAYERS_OPTIONS[] = {
    {"DELETE=", 0, 1, v_LAYERS_OPTIONS_DELETE_, 0},
    {}};
// The folders the file dialogs of each kind start in.
QueueValue v_FILE_PATH_IMAGES_[] = {SETTING_TEXT(g_ImageFilePath)};
// Like its neighbours this sets a start folder, with the length taken from the setting's buffer.
// No file is opened by the line itself.
QueueValue v_FILE_PATH_OBJECTS_[] = {SETTING_TEXT(g_ObjectFilePath)};
QueueValue v_FILE_PATH_LASSOS_[] = {SETTING_TEXT(g_LassoFilePath)};
QueueValue v_FILE_PATH_IMPORTS_[] = {SETTING_TEXT(g_ImportFilePath)};
QueueValue v_FILE_PATH_LUTS_[] = {SETTING_TEXT(g_LutFilePath)};
QueueValue v_FILE_PATH_PALETTES_[] = {SETTING_TEXT(g_PaletteFilePath)};
QueueValue v_FILE_PATH_BRUSHES_[] = {SETTING_TEXT(g_BrushFilePath)};
QueueValue v_FILE_PATH_MESHES_[] = {SETTING_TEXT(g_WarpFilePath)};
QueueValue v_FILE_PATH_QUEUES_[] = {SETTING_TEXT(g_QueueFilePath)};
// The keywords are plurals naming a kind of file, and every one carries QP_PATH. The command has
// no id: its row in the table below names it a second time as "FilePath".
QueueParam p_FILE_PATH[] = {
    {"IMAGES=", 0, 1, v_FILE_PATH_IMAGES_, QP_PATH},
    {"OBJECTS=", 0, 1, v_FILE_PATH_OBJECTS_, QP_PATH},
    {"LASSOS=", 0, 1, v_FILE_PATH_LASSOS_, QP_PATH},
    {"IMPORTS=", 0, 1, v_FILE_PATH_IMPORTS_, QP_PATH},
    {"LUTS=", 0, 1, v_FILE_PATH_LUTS_, QP_PATH},
    {"PALETTES=", 0, 1, v_FILE_PATH_PALETTES_, QP_PATH},
    {"BRUSHES=", 0, 1, v_FILE_PATH_BRUSHES_, QP_PATH},
    {"MESHES=", 0, 1, v_FILE_PATH_MESHES_, QP_PATH},
    {"QUEUES=", 0, 1, v_FILE_PATH_QUEUES_, QP_PATH},
    {}};
// The browser's settings. It takes Read Only and Fastopen from the open
// options when it starts, so those two keywords set what it reads there (the
// same variables File Open's keywords set); a box's keyword says whether the
// box is shown, the setting keeps the bit that hides it.
const QueueChoice kThumbAutoUpdate[] = QUEUE_FLAG_WORDS("NO", "YES", TNO_AUTOUPDATE);
// WriteCatalog= and AutoUpdate= set their bits for YES, while the three box keywords clear theirs.
const QueueChoice kThumbSave[] = QUEUE_FLAG_WORDS("NO", "YES", TNO_SAVE);
// ReadOnlyBox=YES clears the hiding bit, so the box shows; NO sets the bit. With all bits at 0 the
// three boxes are shown.
const QueueChoice kThumbReadOnlyBox[] = QUEUE_FLAG_WORDS("YES", "NO", TNO_HIDEREADONLY);
const QueueChoice kThumbFastOpenBox[] = QUEUE_FLAG_WORDS("YES", "NO", TNO_HIDEFASTOPEN);
const QueueChoice kThumbSpillBox[] = QUEUE_FLAG_WORDS("YES", "NO", TNO_HIDESPILL);
// The lowest bit of the open mode turns the fast open off, so YES clears it. Bit 2 of the mode,
// which MODE= of FILE:OPEN can also set, stays as it was.
const QueueChoice kFastOpenOff[] = QUEUE_FLAG_WORDS("YES", "NO", 1);
// For keywords whose bit lies in the browser's own options setting. FastOpen= and ReadOnly= don't
// use it, because they write the open options.
#define THUMB_BIT(choices) {{QV_FLAGBIT, 0, (void *)&g_ThumbnailOptionsFlag, 0, {0, 0, 1}, {}, choices}}
QueueValue v_FILE_THUMBNAILS_TYPE_[] = {SETTING_CHOICE(g_ThumbnailOptionsType, kFileTypes)};
// Writes to the option block with AT_OPTIONS, unlike the box keywords around it, which change a
// program-wide setting.
QueueValue v_FILE_THUMBNAILS_FASTOPEN_[] = {{QV_FLAGBIT, AT_OPTIONS(fileOpenMode), {0, 0, 1}, {}, kFastOpenOff}};
QueueValue v_FILE_THUMBNAILS_AUTOUPDATE_[] = THUMB_BIT(kThumbAutoUpdate);
QueueValue v_FILE_THUMBNAILS_WRITECATALOG_[] = THUMB_BIT(kThumbSave);
QueueValue v_FILE_THUMBNAILS_READONLYBOX_[] = THUMB_BIT(kThumbReadOnlyBox);
QueueValue v_FILE_THUMBNAILS_FASTOPENBOX_[] = THUMB_BIT(kThumbFastOpenBox);
QueueValue v_FILE_THUMBNAILS_USEASSPILLBOX_[] = THUMB_BIT(kThumbSpillBox);
// ReadOnly= borrows File Open's value array, so its range and fallback are kept in one place. The
// row mixes lasting settings with values that belong to one option block.
QueueParam p_FILE_THUMBNAILS[] = {
    {"Type=", 0, 1, v_FILE_THUMBNAILS_TYPE_, 0},
    {"ReadOnly=", 0, 1, v_FILE_OPEN_READONLY_, 0},
    {"FastOpen=", 0, 1, v_FILE_THUMBNAILS_FASTOPEN_, 0},
    {"AutoUpdate=", 0, 1, v_FILE_THUMBNAILS_AUTOUPDATE_, 0},
    {"WriteCatalog=", 0, 1, v_FILE_THUMBNAILS_WRITECATALOG_, 0},
    {"ReadOnlyBox=", 0, 1, v_FILE_THUMBNAILS_READONLYBOX_, 0},
    {"FastOpenBox=", 0, 1, v_FILE_THUMBNAILS_FASTOPENBOX_, 0},
    {"UseAsSpillBox=", 0, 1, v_FILE_THUMBNAILS_USEASSPILLBOX_, 0},
    {}};
// The type the image file dialogs offer first.
QueueValue v_FILE_TYPE_TYPE_[] = {SETTING_CHOICE(g_FileTypeSelect, kFileTypes)};
// Has the keyword Type= like FILE:THUMBNAILS, but each of the two writes its own setting.
QueueParam p_FILE_TYPE[] = {
    {"Type=", 0, 1, v_FILE_TYPE_TYPE_, 0},
    {}};
// Three positions for the hinge, 0 to 2, with the middle one, 1, as the fallback. The variable is
// not a setting, so the numbers are given here.
QueueValue v_FLIP_HINGE_HORZ_[] = {{QV_INT, 0, (void *)&g_flipHingeHorz, 0, {1, 0, 2}, {}, nullptr}};
QueueValue v_FLIP_HINGE_VERT_[] = {{QV_INT, 0, (void *)&g_flipHingeVert, 0, {1, 0, 2}, {}, nullptr}};
// The hinge is set on its own line and kept. FLIP:HORZ and FLIP:VERT take no keywords, so this
// line has to come before the flip it is meant for.
QueueParam p_FLIP_HINGE[] = {
    {"Horz=", 0, 1, v_FLIP_HINGE_HORZ_, 0},
    {"Vert=", 0, 1, v_FLIP_HINGE_VERT_, 0},
    {}};
// The Targa extension area that new Targa files are written with.
QueueValue v_FILE_TGAINFO_AUTHOR_[] = {SETTING_TEXT(g_TGAextInfoAuthor)};
// Each text of the Targa extension area has a buffer of its own, whose size sets how much a line
// can give.
QueueValue v_FILE_TGAINFO_JOBID_[] = {SETTING_TEXT(g_TGAextInfoJobID)};
QueueValue v_FILE_TGAINFO_COMMENT1_[] = {SETTING_TEXT(g_TGAextInfoComment1)};
QueueValue v_FILE_TGAINFO_COMMENT2_[] = {SETTING_TEXT(g_TGAextInfoComment2)};
QueueValue v_FILE_TGAINFO_COMMENT3_[] = {SETTING_TEXT(g_TGAextInfoComment3)};
QueueValue v_FILE_TGAINFO_COMMENT4_[] = {SETTING_TEXT(g_TGAextInfoComment4)};
// Decides whether the information is kept with the file at all; the texts stay in their settings
// either way.
QueueValue v_FILE_TGAINFO_SAVEINFO_[] = {SETTING_CHOICE(g_TGAextInfoFlag, kNoYes)};
// Four separate comment keywords stand for the four comment lines of the extension area. They are
// independent, so a line can change one and leave the rest.
QueueParam p_FILE_TGAINFO[] = {
    {"Author=", 0, 1, v_FILE_TGAINFO_AUTHOR_, 0},
    {"JobID=", 0, 1, v_FILE_TGAINFO_JOBID_, 0},
    {"Comment1=", 0, 1, v_FILE_TGAINFO_COMMENT1_, 0},
    {"Comment2=", 0, 1, v_FILE_TGAINFO_COMMENT2_, 0},
    {"Comment3=", 0, 1, v_FILE_TGAINFO_COMMENT3_, 0},
    {"Comment4=", 0, 1, v_FILE_TGAINFO_COMMENT4_, 0},
    {"SaveInfo=", 0, 1, v_FILE_TGAINFO_SAVEINFO_, 0},
    {}};

}  // namespace

// Each row joins a token to a command id, an optional hook, its parameter table, its flags and an
// optional second name. A null parameter table means the command takes no keywords. Several
// commands share a hook, such as QueueFileSave for three saves, so a hook may have to ask which
// command it serves. Four rows have the id 0 and QC_SECONDNAME: they start no command and just set
// values, and their second name, such as "FilePath", is given at the end. The empty row closes the
// table.
const QueueCommand g_queueRows[] = {
    {"FILE:NEW", CMD_FileNew, FileNewQueueHook, p_FILE_NEW, 0, 0, nullptr},
    {"FILE:OPEN", CMD_FileOpen, QueueFileOpen, p_FILE_OPEN, 0, 0, nullptr},
    {"FILE:SAVE", CMD_FileSave, QueueFileSave, p_FILE_SAVE, 0, 0, nullptr},
    {"FILE:SAVE-AS", CMD_FileSaveAs, QueueFileSave, p_FILE_SAVE_AS, 0, 0, nullptr},
    {"FILE:NEW-OBJS", CMD_FileNewObjs, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:SAVE-OBJS", CMD_FileSaveObjs, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:SAVE-OBJSAS", CMD_FileSaveObjsAs, nullptr, p_FILE_SAVE_OBJSAS, 0, 0, nullptr},
    {"FILE:SAVE-SELOBJS", CMD_FileSaveSelObjs, nullptr, p_FILE_SAVE_SELOBJS, 0, 0, nullptr},
    {"FILE:OPEN-OBJS", CMD_FileOpenObjs, nullptr, p_FILE_OPEN_OBJS, 0, 0, nullptr},
    {"FILE:MERGE-OBJS", CMD_FileMergeObjs, nullptr, p_FILE_MERGE_OBJS, 0, 0, nullptr},
    {"FILE:IMPORT-AI", CMD_FileImportAI, nullptr, p_FILE_IMPORT_AI, 0, 0, nullptr},
    {"FILE:CLIPBOARD-LOAD", CMD_FileClipboardLoad, ClipboardFileQueueHook, p_FILE_CLIPBOARD_LOAD, 0, 0, nullptr},
    {"FILE:CLIPBOARD-SAVE", CMD_FileClipboardSave, QueueFileSave, p_FILE_CLIPBOARD_SAVE, 0, 0, nullptr},
    {"FILE:CLIPBOARD-CLEAR", CMD_FileClipboardClear, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:CLIPBOARD-COPYSYS", CMD_FileClipboardCopySys, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:CLIPBOARD-SYSCOPY", CMD_FileClipboardSysCopy, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:PAGE-SETUP", CMD_FilePageSetup, PageSetupQueueHook, p_FILE_PAGE_SETUP, 0, 0, nullptr},
    {"FILE:PRINT", CMD_FilePrint, PageSetupQueueHook, nullptr, 0, 0, nullptr},
    {"FILE:PRINT-SETUP", CMD_FilePrintSetup, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:EXIT", CMD_FileExit, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:CLOSE", CMD_FileClose, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:ALPHA-SAVE", CMD_FileAlphaSave, FileAlphaSaveQueueHook, p_FILE_ALPHA_SAVE, 0, 0, nullptr},
    {"FILE:ALPHA-LOAD", CMD_FileAlphaLoad, FileAlphaLoadQueueHook, p_FILE_ALPHA_LOAD, 0, 0, nullptr},
    {"FILE:ALPHA-MERGE", CMD_FileAlphaMerge, FileAlphaLoadQueueHook, p_FILE_ALPHA_MERGE, 0, 0, nullptr},
    {"FILE:ALPHA-SUBTRACT", CMD_FileAlphaSubtract, FileAlphaLoadQueueHook, p_FILE_ALPHA_SUBTRACT, 0, 0, nullptr},
    {"FILE:ALPHA-INTERSECT", CMD_FileAlphaIntersect, FileAlphaLoadQueueHook, p_FILE_ALPHA_INTERSECT, 0, 0, nullptr},
    {"FILE:OPEN-LAST", CMD_FileOpenLast, nullptr, nullptr, 0, 0, nullptr},
    {"PREFERENCES:LAST", CMD_PreferencesLast, nullptr, nullptr, 0, 0, nullptr},
    {"PREFERENCES:DISPLAY", CMD_PreferencesDisplay, PreferencesQueueHook, p_PREFERENCES_DISPLAY, 0, 0, nullptr},
    {"PREFERENCES:SYSTEM", CMD_PreferencesSystem, PreferencesQueueHook, p_PREFERENCES_SYSTEM, 0, 0, nullptr},
    {"PREFERENCES:VMM", CMD_PreferencesVMM, PreferencesQueueHook, p_PREFERENCES_VMM, 0, 0, nullptr},
    {"PREFERENCES:PLUGINS", CMD_PreferencesPlugins, PreferencesQueueHook, p_PREFERENCES_PLUGINS, 0, 0, nullptr},
    {"PREFERENCES:COLOR", CMD_PreferencesColor, PreferencesQueueHook, p_PREFERENCES_COLOR, 0, 0, nullptr},
    {"PREFERENCES:WARN", CMD_PreferencesWarn, PreferencesQueueHook, p_PREFERENCES_WARN, 0, 0, nullptr},
    {"PREFERENCES:OBJECTS", CMD_PreferencesObjects, PreferencesQueueHook, p_PREFERENCES_OBJECTS, 0, 0, nullptr},
    {"PREFERENCES:PERSONALITY", CMD_PreferencesPersonality, PreferencesQueueHook, p_PREFERENCES_PERSONALITY, 0, 0, nullptr},
    {"PREFERENCES:CALIB", CMD_PreferencesCalib, QueuePreferencesCalib, p_PREFERENCES_CALIB, 0, 0, nullptr},
    {"PREFERENCES:CMYK", CMD_PreferencesCMYK, QueuePreferencesCMYK, p_PREFERENCES_CMYK, 0, 0, nullptr},
    {"EDIT:UNDO", CMD_EditUndo, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:REDO", CMD_EditRedo, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:UNDO-SUSPEND", CMD_EditUndoSuspend, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:UNDO-RESUME", CMD_EditUndoResume, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:UNDO-FLUSH", CMD_EditUndoFlush, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:CUT", CMD_EditCut, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:COPY", CMD_EditCopy, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:COPY-SYSTEM", CMD_EditCopySystem, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:DUPE", CMD_EditDupe, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:CLEAR", CMD_EditClear, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:CROP", CMD_EditCrop, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:PASTE", CMD_EditPasteInternal, PasteMacroHandler, p_EDIT_PASTE, 0, 0, nullptr},
    {"EDIT:APPLY-TOOL", CMD_EditApplyTool, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:APPLY-FULL", CMD_EditApplyFull, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:APPLY-UNDO", CMD_EditApplyUndo, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:APPLY-UNDOFULL", CMD_EditApplyUndoFull, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:CANCEL", CMD_EditCancel, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:SELECT-ALL", CMD_EditSelectAll, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:DESELECT-ALL", CMD_EditDeselectAll, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:SELECT-NEXT", CMD_EditSelectNext, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:SELECT-PREV", CMD_EditSelectPrev, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:TEXT", CMD_EditText, QueueEditText, nullptr, 0, 0, nullptr},
    {"EDIT:PREVIEW", CMD_EditPreviewRender, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:FINAL", CMD_EditFinalRender, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:PAGE", CMD_ViewPage, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:1:1", CMD_View1to1, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:ZOOM-IN", CMD_ViewZoomIn, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:ZOOM-OUT", CMD_ViewZoomOut, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:FULL", CMD_ViewFull, nullptr, nullptr, QC_FRAME, 0, nullptr},
    {"VIEW:GRID", CMD_ViewGrid, ViewGridQueueHook, p_VIEW_GRID, 0, 0, nullptr},
    {"VIEW:RULERS", CMD_ViewRulers, ViewRulersQueueHook, p_VIEW_RULERS, QC_FRAME, 0, nullptr},
    {"VIEW:LAYOUT", CMD_ViewLayout, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:OUTLINE", CMD_ViewOutline, nullptr, nullptr, 0, 0, nullptr},
    {"EFX:GLOW", CMD_EfxGlow, nullptr, p_EFX_GLOW, 0, 0, nullptr},
    {"EFX:EMBOSS", CMD_EfxEmboss, nullptr, p_EFX_EMBOSS, 0, 0, nullptr},
    {"EFX:SHADOW", CMD_EfxShadow, nullptr, p_EFX_SHADOW, 0, 0, nullptr},
    {"EFX:IMAGE-CONTROL", CMD_EfxImageControl, EfxImageControlQueueHook, p_EFX_IMAGE_CONTROL, 0, 0, nullptr},
    {"EFX:REMAP", CMD_EfxRemap, nullptr, p_EFX_REMAP, 0, 0, nullptr},
    {"EFX:HI-CON", CMD_EfxHiCon, nullptr, p_EFX_HI_CON, 0, 0, nullptr},
    {"EFX:POSTERIZE", CMD_EfxPosterize, nullptr, p_EFX_POSTERIZE, 0, 0, nullptr},
    {"EFX:MONOCHROME", CMD_EfxMonochrome, nullptr, p_EFX_MONOCHROME, 0, 0, nullptr},
    {"EFX:PIXELLATE", CMD_EfxPixellate, nullptr, p_EFX_PIXELLATE, 0, 0, nullptr},
    {"EFX:POINTILLIZE", CMD_EfxPointillize, EfxPointillizeQueueHook, p_EFX_POINTILLIZE, 0, 0, nullptr},
    {"EFX:MOSAIC", CMD_EfxMosaic, EfxMosaicQueueHook, p_EFX_MOSAIC, 0, 0, nullptr},
    {"EFX:DISPLACE", CMD_EfxDisplace, EfxDisplaceQueueHook, p_EFX_DISPLACE, 0, 0, nullptr},
    {"EFX:MOTION", CMD_EfxMotion, nullptr, p_EFX_MOTION, 0, 0, nullptr},
    {"FILTER:BLUR", CMD_FilterBlur, nullptr, p_FILTER_BLUR, 0, 0, nullptr},
    {"FILTER:SHARPEN", CMD_FilterSharpen, nullptr, p_FILTER_SHARPEN, 0, 0, nullptr},
    {"FILTER:UNSHARP", CMD_FilterUnsharp, nullptr, p_FILTER_UNSHARP, 0, 0, nullptr},
    {"FILTER:EXPLODE", CMD_FilterExplode, nullptr, p_FILTER_EXPLODE, 0, 0, nullptr},
    {"FILTER:SMEAR", CMD_FilterSmear, nullptr, p_FILTER_SMEAR, 0, 0, nullptr},
    {"FILTER:EDGES", CMD_FilterEdges, nullptr, p_FILTER_EDGES, 0, 0, nullptr},
    {"FILTER:OIL", CMD_FilterOil, nullptr, p_FILTER_OIL, 0, 0, nullptr},
    {"FILTER:RELIEF", CMD_FilterRelief, nullptr, p_FILTER_RELIEF, 0, 0, nullptr},
    {"FILTER:CUSTOM", CMD_FilterCustom, FilterCustomQueueHook, p_FILTER_CUSTOM, 0, 0, nullptr},
    {"IMAGE:ALPHA-MASK", CMD_ImageAlphaMask, ImageAlphaMaskQueueHook, p_IMAGE_ALPHA_MASK, 0, 0, nullptr},
    {"IMAGE:COLOR-PLANE", CMD_ImageColorPlane, ImageColorPlaneQueueHook, p_IMAGE_COLOR_PLANE, 0, 0, nullptr},
    {"IMAGE:RESIZE/ROTATE", CMD_ImageResizeRotate, QueueResizeRotate, p_IMAGE_RESIZE_ROTATE, 0, 0, nullptr},
    {"IMAGE:WARP", CMD_ImageWarpApply, QueueImageWarp, p_IMAGE_WARP, 0, 0, nullptr},
    {"IMAGE:SHADE", CMD_ImageShade, nullptr, p_IMAGE_SHADE, 0, 0, nullptr},
    {"IMAGE:TRACE", CMD_ImageTrace, QueueImageTrace, p_IMAGE_TRACE, 0, 0, nullptr},
    {"CALCULATE:NORMAL", CMD_CalculateNormal, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:ADD", CMD_CalculateAdd, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:DARKER", CMD_CalculateDarker, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:DIFFERENCE", CMD_CalculateDifference, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:DOUBLE", CMD_CalculateDouble, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:LIGHTER", CMD_CalculateLighter, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:MULTIPLY", CMD_CalculateMultiply, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:SUBTRACT-SOURCE", CMD_CalculateSubtractSource, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:SUBTRACT-TARGET", CMD_CalculateSubtractTarget, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:FRONT", CMD_ArrangeFront, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:BACK", CMD_ArrangeBack, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:PULL", CMD_ArrangePull, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:PUSH", CMD_ArrangePush, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:GROUP", CMD_ArrangeGroup, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:UNGROUP", CMD_ArrangeUngroup, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:JOIN", CMD_ArrangeJoin, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:BREAK", CMD_ArrangeBreak, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:UNION", CMD_ArrangeUnion, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:CROP", CMD_ArrangeCrop, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:DRILL", CMD_ArrangeDrill, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:UNCROP", CMD_ArrangeUncrop, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:LINK", CMD_WindowLink, WindowLinkQueueHook, p_WINDOW_LINK, 0, 0, nullptr},
    {"WINDOW:UN-LINK", CMD_WindowUnlink, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:PUNCH", CMD_WindowPunch, PunchQueueHook, p_WINDOW_PUNCH, 0, 0, nullptr},
    {"WINDOW:TILE", CMD_WindowTile, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:CASCADE", CMD_WindowCascade, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:ARRANGE", CMD_WindowArrange, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:CLOSEALL", CMD_WindowCloseAll, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:RESTORE", CMD_WindowRestore, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:REFRESH", CMD_WindowRefresh, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:SELECT", CMD_WindowSelect, QueueWindowSelect, p_WINDOW_SELECT, 0, 0, nullptr},
    {"WINDOW:NEXT", CMD_WindowNext, QueueWindowNextPrev, nullptr, 0, 0, nullptr},
    {"WINDOW:PREVIOUS", CMD_WindowPrevious, QueueWindowNextPrev, nullptr, 0, 0, nullptr},
    {"SHOW:BRUSHES", CMD_WindowShowBrushes, nullptr, p_SHOW_BRUSHES, 0, 0, nullptr},
    {"SHOW:LASSOEDIT", CMD_WindowShowLassoEdit, nullptr, p_SHOW_LASSOEDIT, 0, 0, nullptr},
    {"SHOW:STATUSBAR", CMD_WindowShowStatusbar, ShowStatusbarQueueHook, p_SHOW_STATUSBAR, QC_FRAME, 0, nullptr},
    {"SHOW:TOOLBOX", CMD_WindowShowToolbox, nullptr, p_SHOW_TOOLBOX, 0, 0, nullptr},
    {"SHOW:TOOLBAR", CMD_WindowShowToolbar, nullptr, p_SHOW_TOOLBAR, QC_FRAME, 0, nullptr},
    {"SHOW:TASKMAN", CMD_WindowShowTaskman, ShowTaskmanQueueHook, p_SHOW_TASKMAN, 0, 0, nullptr},
    {"SHOW:COLORBAR", CMD_WindowShowColorBar, nullptr, p_SHOW_COLORBAR, QC_FRAME, 0, nullptr},
    {"SHOW:DENSITOMETER", CMD_WindowShowDensitometer, DensitometerShowQueueHook, p_SHOW_DENSITOMETER, 0, 0, nullptr},
    {"SHOW:LAYERS", CMD_WindowShowLayers, LayersShowQueueHook, p_SHOW_LAYERS, 0, 0, nullptr},
    {"SHOW:IMAGEINFO", CMD_WindowShowImageInfo, nullptr, nullptr, 0, 0, nullptr},
    {"HELP:ABOUT", CMD_HelpAbout, nullptr, nullptr, QC_FRAME, 0, nullptr},
    {"HELP:CONTENTS", CMD_HelpContents, nullptr, nullptr, 0, 0, nullptr},
    {"HELP:SEARCH", CMD_HelpSearch, nullptr, nullptr, 0, 0, nullptr},
    {"HELP:FIND", CMD_HelpFind, nullptr, p_HELP_FIND, 0, 0, nullptr},
    {"HELP:ONHELP", CMD_HelpOnHelp, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:MOVER", CMD_ToolsMover, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:ZOOM", CMD_ToolsZoom, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:EYEDROPPER", CMD_ToolsEyedropper, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:BRUSH", CMD_ToolsBrush, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:MAGIC", CMD_ToolsMagic, nullptr, p_TOOLS_MAGIC, 0, 0, nullptr},
    {"TOOLS:FILLS", CMD_ToolsFills, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:NODES", CMD_ToolsNodes, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:PICK", CMD_ToolsPick, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:OVAL", CMD_ToolsOval, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:DRAW", CMD_ToolsDraw, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:RECT", CMD_ToolsRect, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:TEXT", CMD_ToolsText, nullptr, nullptr, 0, 0, nullptr},
    {"TEXT:OPTIONS", CMD_TextOptions, nullptr, p_TEXT_OPTIONS, 0, 0, nullptr},
    {"APPLY:TRANSPARENCY", CMD_ApplyTransparency, nullptr, p_APPLY_TRANSPARENCY, 0, 0, nullptr},
    {"APPLY:SOFTNESS", CMD_ApplySoftness, nullptr, p_APPLY_SOFTNESS, 0, 0, nullptr},
    {"APPLY:SHADOW", CMD_ApplyShadow, QueueApplyShadow, p_APPLY_SHADOW, 0, 0, nullptr},
    {"APPLY:COLOR", CMD_ApplyColor, nullptr, nullptr, 0, 0, nullptr},
    {"APPLY:RAMPS", CMD_ApplyRamps, ApplyRampsQueueHook, p_APPLY_RAMPS, 0, 0, nullptr},
    {"APPLY:EFX", CMD_ApplyEfx, nullptr, nullptr, 0, 0, nullptr},
    {"APPLY:BITMAP", CMD_ApplyBitmap, BitmapQueueHook, p_APPLY_BITMAP, 0, 0, nullptr},
    {"APPLY:NONE", CMD_ApplyNone, nullptr, nullptr, 0, 0, nullptr},
    {"APPLY:EDGES", CMD_ApplyEdges, QueueApplyEdges, p_APPLY_EDGES, 0, 0, nullptr},
    {"COLOR:PRIMARY", CMD_ColorPrimary, nullptr, p_COLOR_PRIMARY, 0, 0, nullptr},
    {"COLOR:SECONDARY", CMD_ColorSecondary, nullptr, p_COLOR_SECONDARY, 0, 0, nullptr},
    {"COLOR:CANVAS", CMD_ColorCanvas, nullptr, p_COLOR_CANVAS, 0, 0, nullptr},
    {"MASK:INVERT", CMD_MaskInvert, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:WIPE", CMD_MaskWipe, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:ERASE", CMD_MaskErase, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:USE", CMD_MaskUse, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:BUILD", CMD_MaskBuild, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:OFF", CMD_MaskOff, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:INSIDE", CMD_MaskInside, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:OUTSIDE", CMD_MaskOutside, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:OPTIONS", CMD_BrushOptions, QueueBrushOptions, p_BRUSH_OPTIONS, 0, 0, nullptr},
    {"BRUSH:PAINT", CMD_BrushPaint, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:CLONE", CMD_BrushClone, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:GET", CMD_BrushGet, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:PULL", CMD_BrushPull, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:SMUDGE", CMD_BrushSmudge, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:DODGE", CMD_BrushDodge, nullptr, p_BRUSH_DODGE, 0, 0, nullptr},
    {"BRUSH:SOFT", CMD_BrushSoft, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:HARD", CMD_BrushHard, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:CUSTOM", CMD_BrushCustom, QueueBrushOptions, p_BRUSH_CUSTOM, 0, 0, nullptr},
    {"BRUSH:CONNECT", CMD_BrushConnect, nullptr, p_BRUSH_CONNECT, 0, 0, nullptr},
    {"BRUSH:LINE", CMD_BrushLine, nullptr, p_BRUSH_LINE, 0, 0, nullptr},
    {"BRUSH:SIZE", CMD_BrushSize, nullptr, p_BRUSH_SIZE, 0, 0, nullptr},
    {"BRUSH:APPLY1X", CMD_BrushApply1X, nullptr, p_BRUSH_APPLY1X, 0, 0, nullptr},
    {"BRUSHES:NEW", CMD_BrushesNew, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSHES:LOAD", CMD_BrushesLoad, nullptr, p_BRUSHES_LOAD, 0, 0, nullptr},
    {"BRUSHES:APPEND", CMD_BrushesAppend, nullptr, p_BRUSHES_APPEND, 0, 0, nullptr},
    {"BRUSHES:SAVE", CMD_BrushesSave, nullptr, p_BRUSHES_SAVE, 0, 0, nullptr},
    {"FILLS:SEED", CMD_FillsSeed, nullptr, nullptr, 0, 0, nullptr},
    {"FILLS:BORDER", CMD_FillsBorder, nullptr, nullptr, 0, 0, nullptr},
    {"FILLS:SMART", CMD_FillsSmart, nullptr, p_FILLS_SMART, 0, 0, nullptr},
    {"MAGIC:GROW", CMD_MagicGrow, nullptr, nullptr, 0, 0, nullptr},
    {"MAGIC:SHRINK", CMD_MagicShrink, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:OPTIONS", CMD_LassoOptions, nullptr, p_LASSO_OPTIONS, 0, 0, nullptr},
    {"LASSO:LOAD", CMD_LassoLoad, nullptr, p_LASSO_LOAD, 0, 0, nullptr},
    {"LASSO:MERGE", CMD_LassoMerge, nullptr, p_LASSO_MERGE, 0, 0, nullptr},
    {"LASSO:SAVE", CMD_LassoSave, nullptr, p_LASSO_SAVE, 0, 0, nullptr},
    {"LASSO:SAVE-SELECTED", CMD_LassoSaveSelected, nullptr, p_LASSO_SAVE_SELECTED, 0, 0, nullptr},
    {"LASSO:UNDO", CMD_LassoUndo, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:CUT", CMD_LassoCut, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:COPY", CMD_LassoCopy, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:PASTE", CMD_LassoPaste, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:DUPE", CMD_LassoDupe, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:CLEAR", CMD_LassoClear, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:NEW", CMD_LassoNew, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:LAST", CMD_LassoLast, nullptr, nullptr, 0, 0, nullptr},
    {"DENSITOMETER:OPTIONS", CMD_DensitometerOptions, nullptr, p_DENSITOMETER_OPTIONS, 0, 0, nullptr},
    {"EXEC:PLUGIN", CMD_ExecPlugin, QueueExecPlugin, p_EXEC_PLUGIN, 0, 0, nullptr},
    {"EXEC:USER", CMD_ExecUser, nullptr, p_EXEC_USER, 0, 0, nullptr},
    {"RENDER:OBJECTS", CMD_RenderObjects, nullptr, p_RENDER_OBJECTS, 0, 0, nullptr},
    {"LAYERS:OPTIONS", CMD_LayersOptions, nullptr, p_LAYERS_OPTIONS, 0, 0, nullptr},
    {"FILE:DRAW", CMD_FileDraw, QueueDrawPaintMode, nullptr, 0, 0, nullptr},
    {"FILE:PAINT", CMD_FilePaint, QueueDrawPaintMode, nullptr, 0, 0, nullptr},
    {"FILE:PATH", 0, nullptr, p_FILE_PATH, QC_SECONDNAME, 0, "FilePath"},
    {"FILE:THUMBNAILS", CMD_FileThumbnails, nullptr, p_FILE_THUMBNAILS, 0, 0, nullptr},
    {"FILE:TYPE", 0, nullptr, p_FILE_TYPE, QC_SECONDNAME, 0, "FileType"},
    {"FLIP:HORZ", CMD_FlipHorz, nullptr, nullptr, 0, 0, nullptr},
    {"FLIP:VERT", CMD_FlipVert, nullptr, nullptr, 0, 0, nullptr},
    {"FLIP:HINGE", 0, nullptr, p_FLIP_HINGE, QC_SECONDNAME, 0, "FlipHinge"},
    {"FILE:TGAINFO", 0, nullptr, p_FILE_TGAINFO, QC_SECONDNAME, 0, "FileTgaInfo"},
    {},
};
// Counts the rows and the closing empty one, so a row lost or doubled by an edit stops the build.
// Adding a command means raising both the number checked and the one in the message.
static_assert(sizeof g_queueRows / sizeof g_queueRows[0] == 231, "230 command rows and the end");
// clang-format on
