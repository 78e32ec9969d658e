// The queue command rows: every queue command of the program with its token,
// command id and keyword parameters, in table order, each value bound to the
// option variable its command uses. Keywords of commands whose owners are not
// built yet are recognised and take no value until their owners bind them.
#include "core/commands/commandprocs.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "effects/filters.h"
#include "effects/lassoapply.h"
#include "geometry/geometry.h"
#include "paint/paint.h"
#include "queue/queue.h"
#include <climits>
#include "panels/panels.h"

namespace {

// The largest signed 16-bit number, used as the upper limit of both sides in FILE:NEW's PIXELS=.
// DEFSIZE= of PREFERENCES:SYSTEM writes the same 32767 out as a literal, so a change here does not
// reach it.
constexpr int kMaxSide = 32767;
// A choice is a word, a zero and the number stored for it; the empty entry marks the end of the
// list and has to stay last. This list is shared by many yes/no keywords whose variable holds 0 or
// 1, so changing its numbers would change them together.
const QueueChoice kNoYes[] = {{"NO", 0, 0}, {"YES", 0, 1}, {}};
// The numbers run the other way from kNoYes: YES stores 0 and NO stores 1. It belongs to a
// variable in which 0 stands for keeping the backup, so kNoYes cannot take its place.
const QueueChoice kBackup[] = {{"YES", 0, 0}, {"NO", 0, 1}, {}};
const QueueChoice kChooser[] = {{"ZAN", 0, 0}, {"WINDOWS", 0, 1}, {}};
const QueueChoice kWarnType[] = {{"BEEP", 0, 0}, {"WAV", 0, 1}, {}};
// Same numbers as kNoYes under other words. Using the wrong one of the two would still store the
// right number but would change the words a queue line has to use.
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
// The value rows that use this list give their positions as 0 to 53, so a new type means changing
// this count and those four upper limits (FILE:OPEN, the shared save type, APPLY:BITMAP and
// FILE:TYPE). The last twenty choices share the word PLUGIN with the numbers 100 to 119, so the
// word alone does not tell them apart.
static_assert(sizeof kFileTypes / sizeof kFileTypes[0] == 55, "54 file-type choices and the end");

// How a value row reads: type, flags, address of a global, offset into the option block, the
// default with its lowest and highest value, addresses that can replace those limits, and the
// choice list. With QVF_INOPTIONS the address is null and the offset counts; without it the
// address is given and the offset is 0. Two rows in one array serve one keyword with two values,
// here width and then height.
QueueValue v_FILE_NEW_PIXELS_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageWidth), {640, 1, kMaxSide}, {}, nullptr}, {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageHeight), {480, 1, kMaxSide}, {}, nullptr}};
// A number from 0 to 99, with 0 as the default. It has no choice list, so a queue line holds the
// number itself and not a preset's name.
QueueValue v_FILE_NEW_PRESET_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImagePreset), {0, 0, 99}, {}, nullptr}};
// The resolution starts from 72 here, while DEFRES= of PREFERENCES:SYSTEM has its own two
// variables and a default of 300. The two are separate bindings.
QueueValue v_FILE_NEW_DPI_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageDpi), {72, 1, 9999}, {}, nullptr}};
// The New Image dialog's proportion names (strings 1995-1998) and models; the
// orientation is its number (1970 portrait, 1971 landscape), having no words.
const QueueChoice kNewProportion[] = {{"Default", 0, 0}, {"35mm", 0, 1}, {"4x5", 0, 2}, {"Square", 0, 3}, {}};
// Only two models are offered here; kPlaneModels further down adds HLS for the colour planes, so
// the two lists are not interchangeable.
const QueueChoice kNewModel[] = {{"RGB", 0, COLORMODEL_RGB}, {"CMYK", 0, COLORMODEL_CMYK}, {}};
// For a choice the default is a stored number, while the limits are positions in the list: 0 to 3
// covers the four proportion names. In this list the numbers and the positions happen to agree; in
// kFileTypes they do not.
QueueValue v_FILE_NEW_PROP_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageProportion), {0, 0, 3}, {}, kNewProportion}};
// The two ids are themselves the limits, so the range holds exactly the two orientations. The
// default is the portrait one.
QueueValue v_FILE_NEW_ORIEN_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageOrientation), {1970, 1970, 1971}, {}, nullptr}};
// The limits 0 and 1 are positions of the two words in kNewModel, not colour model numbers; the
// default is a model number.
QueueValue v_FILE_NEW_MODEL_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, newImageModel), {COLORMODEL_RGB, 0, 1}, {}, kNewModel}};
// A parameter row gives the keyword with its equals sign, a zero, how many values it takes, the
// value array and the QP_ flags. The count is kept by hand and must match the array's length:
// PIXELS= has 2 because its array has two rows. The empty row closes the list.
QueueParam p_FILE_NEW[] = {
    {"PIXELS=", 0, 2, v_FILE_NEW_PIXELS_, 0},
    {"PRESET=", 0, 1, v_FILE_NEW_PRESET_, 0},
    {"PROP=", 0, 1, v_FILE_NEW_PROP_, 0},
    {"ORIEN=", 0, 1, v_FILE_NEW_ORIEN_, 0},
    {"DPI=", 0, 1, v_FILE_NEW_DPI_, 0},
    {"MODEL=", 0, 1, v_FILE_NEW_MODEL_, 0},
    {}};
// 259 characters and the closing zero make the 260 of Windows' MAX_PATH. The option is also used
// by the clipboard load and the alpha loads, which name this same array.
QueueValue v_FILE_OPEN_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, fileName), {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_OPEN_TYPE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, openFormat), {-1, 0, 53}, {}, kFileTypes}};
// A plain number from 0 to 3 without words, unlike the READONLY= choice next to it.
QueueValue v_FILE_OPEN_MODE_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, fileOpenMode), {0, 0, 3}, {}, nullptr}};
QueueValue v_FILE_OPEN_READONLY_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, openReadOnly), {0, 0, 1}, {}, kNoYes}};
// Three kinds of keyword stand in this list. Those with a value array are bound to options;
// PLUGIN= has none but carries both hook flags, so parsing and formatting it fall to the command's
// hook; the rest have a count of 0 and no flags, so they are known words without a value. Giving
// one of them a value takes a value array and the matching count.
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
// Through kBackup the default 0 reads as YES. The field is the option block's fileSaveMode; SAVE=
// of PREFERENCES:SYSTEM uses the same two numbers for the program-wide g_FileSaveMode, with other
// words.
QueueValue v_FILE_SAVE_BACKUP_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, fileSaveMode), {0, 0, 1}, {}, kBackup}};
QueueParam p_FILE_SAVE[] = {
    {"BACKUP=", 0, 1, v_FILE_SAVE_BACKUP_, 0},
    {}};
// Bound to the same fileName option as FILE:OPEN, through a second array. A name given for opening
// and one given for saving therefore land in one place, and the later one replaces the earlier.
QueueValue v_FILE_SAVE_AS_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, fileName), {0, 0, 259}, {}, nullptr}};
// The save-type values Save As, Clipboard Save and Alpha Save share: unset
// (the format by the extension, the rest as the image is) until a line says.
const QueueChoice kGreyColor[] = {{"GRAY", 0, 0}, {"COLOR", 0, 1}, {}};
QueueValue v_SAVE_TYPE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.format), {-1, 0, 53}, {}, kFileTypes}};
// 0 is both the default and the lowest value, and serves as the unset state; the other save values
// use -1 for that.
QueueValue v_SAVE_BITS_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.bits), {0, 0, 40}, {}, nullptr}};
// The default -1 is the number of neither NO (0) nor YES (1), so an option that no line has set
// can be told from an explicit NO. Making the default 0 would lose that difference. DITHER= and
// COLOR= below follow the same rule.
QueueValue v_SAVE_COMPRESS_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.compress), {-1, 0, 1}, {}, kNoYes}};
QueueValue v_SAVE_DITHER_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.dither), {-1, 0, 1}, {}, kNoYes}};
// With -1 as the default, GRAY stays distinct from unset even though GRAY is stored as 0.
QueueValue v_SAVE_COLOR_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveType.color), {-1, 0, 1}, {}, kGreyColor}};
// Used by FILE:SAVE-AS alone: the clipboard and alpha saves share the other save arrays but have
// no QUALITY= keyword. The default is the top of the range.
QueueValue v_FILE_SAVE_AS_QUALITY_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, saveQuality), {100, 1, 100}, {}, nullptr}};
// QP_WRITEFILE marks the name as a file to be written, where FILE:OPEN has QP_READFILE. The flag
// sits on the keyword's row, not on the value, so one value array could serve both directions, as
// the object file name does below.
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
// The object commands differ in the file flag: the two saves write, while open, merge and
// RENDER:OBJECTS read. Since they share one path option, a name set for one of them is also what
// the others find there.
QueueParam p_FILE_SAVE_OBJSAS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_WRITEFILE},
    {}};
QueueParam p_FILE_SAVE_SELOBJS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_WRITEFILE},
    {}};
// Same array as in the save lists, now with QP_READFILE. Copying a save list for a new reading
// command without changing the flag would describe the file the wrong way round.
QueueParam p_FILE_OPEN_OBJS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_READFILE},
    {}};
QueueParam p_FILE_MERGE_OBJS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_READFILE},
    {}};
// Has its own option, aiName, so importing does not disturb the path shared by the object file
// commands.
QueueValue v_FILE_IMPORT_AI_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, aiName), {0, 0, 259}, {}, nullptr}};
QueueParam p_FILE_IMPORT_AI[] = {
    {"FILENAME=", 0, 1, v_FILE_IMPORT_AI_FILENAME_, QP_READFILE},
    {}};
// Takes the name and type arrays of FILE:OPEN unchanged, so the two commands fill the same
// options. The remaining keywords of FILE:OPEN are not part of this list, so they are not known
// words here.
QueueParam p_FILE_CLIPBOARD_LOAD[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_FILE_OPEN_TYPE_, 0},
    {}};
// The keywords of FILE:SAVE-AS without QUALITY= and PLUGIN=. A change to one of the shared arrays,
// such as a new limit for BITS=, applies to both commands.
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
// YES holds the bit to set and NO its complement. The step through uint32_t keeps the complement a
// positive 32-bit number: for a bit of 0x40 it is 0xFFFFFFBF, whereas widening the negative int
// directly would also fill the upper half of the 64 bits.
#define PAGE_BIT(bit) {{"NO", 0, (int64_t)(uint32_t)~(bit)}, {"YES", 0, (bit)}, {}}
const QueueChoice kPageNatural[] = PAGE_BIT(PAGE_NATURAL), kPageFitPage[] = PAGE_BIT(PAGE_FITPAGE),
                  kPageCenterX[] = PAGE_BIT(PAGE_CENTERX), kPageCenterY[] = PAGE_BIT(PAGE_CENTERY),
                  kPageCropMarks[] = PAGE_BIT(PAGE_CROPMARKS), kPageGrayScale[] = PAGE_BIT(PAGE_GRAYSCALE),
                  kPageBorder[] = PAGE_BIT(PAGE_BORDER), kPageCaption[] = PAGE_BIT(PAGE_CAPTION),
                  kPageRawCmyk[] = PAGE_BIT(PAGE_RAWCMYK);
#undef PAGE_BIT
// A flag under words of its own: ABOVE sets the bit and BELOW clears it. It is written out because
// PAGE_BIT can only produce NO and YES.
const QueueChoice kPageVertAlign[] = {{"BELOW", 0, (int64_t)(uint32_t)~PAGE_CAPTIONABOVE}, {"ABOVE", 0, PAGE_CAPTIONABOVE}, {}};
// These are three exclusive numbers and not bits, so HORZALIGN= uses the plain choice type on a
// field of its own, unlike VERTALIGN=, which edits one bit of the flags.
const QueueChoice kPageHorzAlign[] = {{"LEFT", 0, PAGE_ALIGNLEFT}, {"CENTER", 0, PAGE_ALIGNCENTER}, {"RIGHT", 0, PAGE_ALIGNRIGHT}, {}};
// Real numbers cannot stand in the integer default and limits, which is why those braces are empty
// here. Until InitQueueParamLimits has run there is no usable range. The order is width, then
// height.
QueueValue v_FILE_PAGE_SETUP_SIZE_[] = {{QV_DOUBLE, PAGE_FIELD(size[0]), {}, {}, nullptr}, {QV_DOUBLE, PAGE_FIELD(size[1]), {}, {}, nullptr}};
// Two margins, not four: the first counts for left and right, the second for top and bottom, as
// PrintLayout takes each of them off twice.
QueueValue v_FILE_PAGE_SETUP_MARGINS_[] = {{QV_DOUBLE, PAGE_FIELD(margins[0]), {}, {}, nullptr}, {QV_DOUBLE, PAGE_FIELD(margins[1]), {}, {}, nullptr}};
// Only element 0 of the aspect field is bound, and with the 16-bit type. A line can give 1 to 999,
// with 100 as the neutral default.
QueueValue v_FILE_PAGE_SETUP_ASPECT_[] = {{QV_SHORT, PAGE_FIELD(aspect[0]), {100, 1, 999}, {}, nullptr}};
// The first of ten keywords that edit one flags word: NATURAL=, FITPAGE=, XCENTER=, YCENTER=,
// CROPMARKS=, GRAYSCALE=, BORDER=, CAPTION=, VERTALIGN= and RAWCMYK=. They need the flag type,
// which changes just its own bit; as a plain choice, one keyword would overwrite what the other
// nine had set. The limits 0 and 1 are the positions of the two words.
QueueValue v_FILE_PAGE_SETUP_NATURAL_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageNatural}};
// Another real number, so its range also waits for InitQueueParamLimits.
QueueValue v_FILE_PAGE_SETUP_PERCENT_[] = {{QV_DOUBLE, PAGE_FIELD(percent), {}, {}, nullptr}};
QueueValue v_FILE_PAGE_SETUP_FITPAGE_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageFitPage}};
QueueValue v_FILE_PAGE_SETUP_XCENTER_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageCenterX}};
QueueValue v_FILE_PAGE_SETUP_YCENTER_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageCenterY}};
QueueValue v_FILE_PAGE_SETUP_CROPMARKS_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageCropMarks}};
QueueValue v_FILE_PAGE_SETUP_GRAYSCALE_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageGrayScale}};
QueueValue v_FILE_PAGE_SETUP_BORDER_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageBorder}};
QueueValue v_FILE_PAGE_SETUP_CAPTION_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageCaption}};
// The 255 equals PRINT_CAPTION_MAX, but that constant limits the text after its tokens have been
// expanded, while this limits the text as typed. A short string with a long file name in it can
// still be cut when printed.
QueueValue v_FILE_PAGE_SETUP_STRING_[] = {{QV_TEXT, PAGE_FIELD(caption), {0, 0, 255}, {}, nullptr}};
// The default is the number of CENTER, and the limits are the three positions of kPageHorzAlign.
QueueValue v_FILE_PAGE_SETUP_HORZALIGN_[] = {{QV_CHOICE, PAGE_FIELD(align), {PAGE_ALIGNCENTER, 0, 2}, {}, kPageHorzAlign}};
QueueValue v_FILE_PAGE_SETUP_VERTALIGN_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageVertAlign}};
// A LOGFONT face name has room for 32 characters with the closing zero, which leaves 31 for the
// name.
QueueValue v_FILE_PAGE_SETUP_FONTNAME_[] = {{QV_TEXT, PAGE_FIELD(font.lfFaceName), {0, 0, 31}, {}, nullptr}};
// The default 120 is 12 points when read as decipoints, the unit CaptionFontHeight takes; at 300
// pixels per inch it gives 50 pixels.
QueueValue v_FILE_PAGE_SETUP_FONTSIZE_[] = {{QV_INT, PAGE_FIELD(fontSize), {120, 1, 9999}, {}, nullptr}};
// The range and the default are those of a Windows font weight, where 400 is normal and 700 is
// bold.
QueueValue v_FILE_PAGE_SETUP_FONTWEIGHT_[] = {{QV_INT, PAGE_FIELD(font.lfWeight), {400, 0, 1000}, {}, nullptr}};
// lfItalic, lfUnderline and lfStrikeOut are single bytes standing side by side in a LOGFONT. The
// byte type is needed for these three: storing a full integer in one of them would overwrite the
// bytes after it.
QueueValue v_FILE_PAGE_SETUP_FONTITAL_[] = {{QV_CHOICEBYTE, PAGE_FIELD(font.lfItalic), {0, 0, 1}, {}, kNoYes}};
QueueValue v_FILE_PAGE_SETUP_FONTUNDERL_[] = {{QV_CHOICEBYTE, PAGE_FIELD(font.lfUnderline), {0, 0, 1}, {}, kNoYes}};
QueueValue v_FILE_PAGE_SETUP_FONTSTRIKE_[] = {{QV_CHOICEBYTE, PAGE_FIELD(font.lfStrikeOut), {0, 0, 1}, {}, kNoYes}};
// A 0x00BBGGRR colour: red in the low byte.
QueueValue v_FILE_PAGE_SETUP_FONTCOLOR_[] = {{QV_WORDBLUE, PAGE_FIELD(color), {0, 0, 255}, {}, nullptr}, {QV_WORDGREEN, PAGE_FIELD(color), {0, 0, 255}, {}, nullptr}, {QV_WORDRED, PAGE_FIELD(color), {0, 0, 255}, {}, nullptr}};
QueueValue v_FILE_PAGE_SETUP_RAWCMYK_[] = {{QV_FLAGBIT, PAGE_FIELD(flags), {0, 0, 1}, {}, kPageRawCmyk}};
#undef PAGE_FIELD
// FONTCOLOR= takes three values though they end up in one colour field, while SIZE= and MARGINS=
// take two values for two fields. The count follows the number of rows in the value array, not the
// number of variables behind them.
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
// A shorter list than the other saves: there is no BITS=, DITHER= or COLOR=, so those options keep
// whatever an earlier line or the defaults put there.
QueueParam p_FILE_ALPHA_SAVE[] = {
    {"FILENAME=", 0, 1, v_FILE_SAVE_AS_FILENAME_, QP_WRITEFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {"COMPRESS=", 0, 1, v_SAVE_COMPRESS_, 0},
    {}};
// Mixes the two families: the name comes from the open side, but TYPE= is the shared save type and
// so fills saveType.format. Setting openFormat has no effect on this keyword.
QueueParam p_FILE_ALPHA_LOAD[] = {
    {"FILENAME=", 0, 1, v_FILE_OPEN_FILENAME_, QP_READFILE},
    {"TYPE=", 0, 1, v_SAVE_TYPE_, 0},
    {}};
// The same rows as the alpha load. Load, merge, subtract and intersect also share one hook in the
// command table, so it is the command id that sets them apart; the lists are separate so that one
// can change alone.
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
// The word ALL stores 1 in g_UpdateNonTopVIW and TOP stores 0, so the words describe which windows
// are painted while the variable holds a yes or no.
const QueueChoice kPaintWindows[] = {{"TOP", 0, 0}, {"ALL", 0, 1}, {}};
// The words are bits per pixel and the stored numbers are bytes: 24 bits are 3 bytes and 32 bits
// are 4. The default of the row that uses the list must therefore be 3 or 4.
const QueueChoice kClipboardDepth[] = {{"24", 0, 3}, {"32", 0, 4}, {}};
// The same two states as kBackup in other words: 0 keeps a .BAK file and 1 writes to the original.
const QueueChoice kSaveMode[] = {{"TO-.BAK", 0, 0}, {"TO-ORIG", 0, 1}, {}};
// Turned round because the keyword asks about caching while the variable, g_FileSaveWriteThrough,
// holds the opposite: CACHE=YES stores 0 and CACHE=NO stores 1.
const QueueChoice kWriteCache[] = {{"YES", 0, 0}, {"NO", 0, 1}, {}};
// The numbers are the Windows priority classes, HIGH_PRIORITY_CLASS (0x80) and
// NORMAL_PRIORITY_CLASS (0x20), so they can be neither renumbered nor replaced by positions.
const QueueChoice kProcessPriority[] = {{"HIGH", 0, 128}, {"NORMAL", 0, 32}, {}};
// Windows thread priorities, one step lower than the words suggest: HIGH is Windows' normal 0,
// NORMAL is below normal (-1), LOW is lowest (-2) and IDLE is -15.
const QueueChoice kThreadPriority[] = {{"HIGH", 0, 0}, {"NORMAL", 0, -1}, {"LOW", 0, -2}, {"IDLE", 0, -15}, {}};
// DRAW= starts from 1, so the default word is BEZIER although FREEHAND comes first in the list.
const QueueChoice kDrawMode[] = {{"FREEHAND", 0, 0}, {"BEZIER", 0, 1}, {}};
const QueueChoice kDrawCursor[] = {{"PENCIL", 0, 0}, {"CROSS1", 0, 1}, {"CROSS2", 0, 2}, {"POINT", 0, 3}, {}};
const QueueChoice kDragDisplay[] = {{"OUTLINE", 0, 0}, {"FRAME", 0, 1}, {}};
// OUTLINE is 0 here and in kDragDisplay, but the second words differ: LAYOUT for editing, FRAME
// for dragging. The two lists must not be merged.
const QueueChoice kEditMode[] = {{"OUTLINE", 0, 0}, {"LAYOUT", 0, 1}, {}};
// YES sets a warning's bit, NO clears it (the AND mask).
#define WARN_BIT(bit) {{"NO", 0, (int64_t)(uint32_t)~(1u << (bit))}, {"YES", 0, 1u << (bit)}, {}}
// One pair for each of the bits 0 to 7 of the warning word. Bit 2, for example, gives YES 0x4 and
// NO 0xFFFFFFFB. Shifting 1u keeps the arithmetic unsigned until the mask is widened.
const QueueChoice kWarnBit0[] = WARN_BIT(0), kWarnBit1[] = WARN_BIT(1), kWarnBit2[] = WARN_BIT(2), kWarnBit3[] = WARN_BIT(3),
                  kWarnBit4[] = WARN_BIT(4), kWarnBit5[] = WARN_BIT(5), kWarnBit6[] = WARN_BIT(6), kWarnBit7[] = WARN_BIT(7);
#undef WARN_BIT
// The preferences use a global's address and no QVF_INOPTIONS, so a line changes the program's
// setting and not one set of options. The default 4 is the number of the word ALL; the upper limit
// 2 is the last of three positions, so the default lies above it without being wrong.
QueueValue v_PREFERENCES_DISPLAY_CACHE_[] = {{QV_CHOICE, 0, (void *)&g_VICacheFlags, 0, {4, 0, 2}, {}, kCacheRows}};
QueueValue v_PREFERENCES_DISPLAY_ROWS_[] = {{QV_INT, 0, (void *)&g_VICacheRows, 0, {50, 1, 16384}, {}, nullptr}};
QueueValue v_PREFERENCES_DISPLAY_THOLD_[] = {{QV_INT, 0, (void *)&g_VICacheThold, 0, {0, 0, 9999}, {}, nullptr}};
// A percentage that cannot go below 10, so a line cannot bring the value to 0.
QueueValue v_PREFERENCES_DISPLAY_INIT_[] = {{QV_INT, 0, (void *)&g_ProxyInitPercent, 0, {90, 10, 100}, {}, nullptr}};
// The default 1 is the word ALL.
QueueValue v_PREFERENCES_DISPLAY_PAINT_[] = {{QV_CHOICE, 0, (void *)&g_UpdateNonTopVIW, 0, {1, 0, 1}, {}, kPaintWindows}};
QueueValue v_PREFERENCES_DISPLAY_QTIPS_[] = {{QV_CHOICE, 0, (void *)&g_QuickTipsShow, 0, {1, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_DISPLAY_DELAY_[] = {{QV_INT, 0, (void *)&g_QuickTipsDelay, 0, {2, 0, 60}, {}, nullptr}};
// One keyword, two 16-bit variables with different ranges: the image's aspect runs from 50 to 200,
// while the screen's may also be 0, which is its default. A reader of the second variable has to
// be ready for 0 before dividing by it.
QueueValue v_PREFERENCES_DISPLAY_ASPECT_[] = {{QV_SHORT, 0, (void *)&g_AspectImage, 0, {100, 50, 200}, {}, nullptr}, {QV_SHORT, 0, (void *)&g_AspectScreen, 0, {0, 0, 200}, {}, nullptr}};
QueueValue v_PREFERENCES_DISPLAY_CORRECT1TO1_[] = {{QV_CHOICE, 0, (void *)&g_AspectCorrectAt1to1, 0, {0, 0, 1}, {}, kNoYes}};
// A full integer, whereas the two values of ASPECT= are shorts. The type in the row has to follow
// the variable's width, so the row cannot be copied from one to the other.
QueueValue v_PREFERENCES_DISPLAY_TGAASPECT_[] = {{QV_INT, 0, (void *)&g_AspectDefault, 0, {100, 50, 200}, {}, nullptr}};
QueueValue v_PREFERENCES_DISPLAY_TIF1TO1_[] = {{QV_CHOICE, 0, (void *)&g_AssumeTIFAspect1to1, 0, {1, 0, 1}, {}, kNoYes}};
// Keywords are looked up within their command's own list, so a word may return elsewhere with
// another meaning: CACHE= is a choice of three here and a yes/no in PREFERENCES:SYSTEM.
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
// This setting is itself a limit. The effects' reaches, the filters' radii, the softness of
// APPLY:EDGES and that of LASSO:OPTIONS point at g_MaxEfxSize for their maximum, so a line raising
// it from 127 to 200 lets those keywords go up to 200 as well.
QueueValue v_PREFERENCES_SYSTEM_MAXEFX_[] = {{QV_INT, 0, (void *)&g_MaxEfxSize, 0, {127, 0, 32767}, {}, nullptr}};
// Starts at 1, so the drop limit cannot be switched off with 0, while MAXEFX= above does accept 0.
QueueValue v_PREFERENCES_SYSTEM_MAXSHADOW_[] = {{QV_INT, 0, (void *)&g_MaxShadowDrop, 0, {999, 1, 32767}, {}, nullptr}};
QueueValue v_PREFERENCES_SYSTEM_SZOOMVAL_[] = {{QV_INT, 0, (void *)&g_VizadEvadFactor, 0, {75, 1, 100}, {}, nullptr}};
// The upper limit is 2 to the power 19 less 1; the default of 8 is far below it.
QueueValue v_PREFERENCES_SYSTEM_SCROLL_[] = {{QV_INT, 0, (void *)&g_ScrollStep, 0, {8, 1, 524287}, {}, nullptr}};
QueueValue v_PREFERENCES_SYSTEM_COPYOVER_[] = {{QV_CHOICE, 0, (void *)&g_CopyOverCanvasColor, 0, {0, 0, 1}, {}, kNoYes}};
// The default is the stored number 3, which is the word 24, and the limits are the positions of
// the two words.
QueueValue v_PREFERENCES_SYSTEM_CLIPBDEPTH_[] = {{QV_CHOICE, 0, (void *)&g_SystemClipboardDepth, 0, {3, 0, 1}, {}, kClipboardDepth}};
// Defaults for new images, 1024 by 768, kept in globals. FILE:NEW's PIXELS= has a default pair of
// its own, 640 by 480, in the option block.
QueueValue v_PREFERENCES_SYSTEM_DEFSIZE_[] = {{QV_INT, 0, (void *)&g_NewImageDefaultX, 0, {1024, 1, 32767}, {}, nullptr}, {QV_INT, 0, (void *)&g_NewImageDefaultY, 0, {768, 1, 32767}, {}, nullptr}};
// Horizontal and vertical resolution are two variables, so a line gives both numbers.
QueueValue v_PREFERENCES_SYSTEM_DEFRES_[] = {{QV_INT, 0, (void *)&g_ResolutionDefaultX, 0, {300, 1, 9999}, {}, nullptr}, {QV_INT, 0, (void *)&g_ResolutionDefaultY, 0, {300, 1, 9999}, {}, nullptr}};
QueueValue v_PREFERENCES_SYSTEM_PREALLOC_[] = {{QV_CHOICE, 0, (void *)&g_FileSavePreAlloc, 0, {0, 0, 1}, {}, kNoYes}};
// Sets the program-wide mode; BACKUP= of FILE:SAVE edits the option block's own copy instead.
QueueValue v_PREFERENCES_SYSTEM_SAVE_[] = {{QV_CHOICE, 0, (void *)&g_FileSaveMode, 0, {0, 0, 1}, {}, kSaveMode}};
// Through kWriteCache the default 0 reads as YES, that is, caching is on and write-through is off.
QueueValue v_PREFERENCES_SYSTEM_CACHE_[] = {{QV_CHOICE, 0, (void *)&g_FileSaveWriteThrough, 0, {0, 0, 1}, {}, kWriteCache}};
QueueValue v_PREFERENCES_SYSTEM_WINTABQ_[] = {{QV_INT, 0, (void *)&g_TabletPacketQueueSize, 0, {1, 1, 999}, {}, nullptr}};
QueueValue v_PREFERENCES_SYSTEM_NUDGE_[] = {{QV_INT, 0, (void *)&g_KeyRepeatTimes, 0, {10, 1, 999}, {}, nullptr}};
// The two-value keywords here are DEFSIZE= and DEFRES=; for both the horizontal number comes
// first.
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
// Uses OFF and ON where most switches use NO and YES, so UNDO=YES is not one of its words.
QueueValue v_PREFERENCES_VMM_UNDO_[] = {{QV_CHOICE, 0, (void *)&g_UndoEnabled, 0, {1, 0, 1}, {}, kOffOn}};
// 0 levels is allowed, next to the separate switch above; code that reads the number cannot assume
// at least one level.
QueueValue v_PREFERENCES_VMM_LEVELS_[] = {{QV_INT, 0, (void *)&g_UndoLevels, 0, {1, 0, 32767}, {}, nullptr}};
// A share from 1 to 100. PHYSICAL= below is the switch stored in g_ImageMemoryFromTotal, so the
// two settings belong together.
QueueValue v_PREFERENCES_VMM_MAXMEM_[] = {{QV_INT, 0, (void *)&g_MaxImageMemory, 0, {50, 1, 100}, {}, nullptr}};
QueueValue v_PREFERENCES_VMM_PHYSICAL_[] = {{QV_CHOICE, 0, (void *)&g_ImageMemoryFromTotal, 0, {1, 0, 1}, {}, kNoYes}};
// The default 32 is the priority class number of NORMAL. It stands far outside the limits 0 to 1,
// which are positions; putting a position in its place would store a number that is no priority
// class.
QueueValue v_PREFERENCES_VMM_PROCESS_[] = {{QV_CHOICE, 0, (void *)&g_PriorityDefaultProcess, 0, {32, 0, 1}, {}, kProcessPriority}};
// The default -1 is the word NORMAL. The four words take the positions 0 to 3.
QueueValue v_PREFERENCES_VMM_THREAD_[] = {{QV_CHOICE, 0, (void *)&g_PriorityDefaultThread, 0, {-1, 0, 3}, {}, kThreadPriority}};
// At least 1, so that work can be divided by the number without a test for 0; 64 is the ceiling.
QueueValue v_PREFERENCES_VMM_NUMPROCESSORS_[] = {{QV_INT, 0, (void *)&g_ProcessorsInSystem, 0, {1, 1, 64}, {}, nullptr}};
QueueParam p_PREFERENCES_VMM[] = {
    {"UNDO=", 0, 1, v_PREFERENCES_VMM_UNDO_, 0},
    {"LEVELS=", 0, 1, v_PREFERENCES_VMM_LEVELS_, 0},
    {"MAXMEM=", 0, 1, v_PREFERENCES_VMM_MAXMEM_, 0},
    {"PHYSICAL=", 0, 1, v_PREFERENCES_VMM_PHYSICAL_, 0},
    {"PROCESS=", 0, 1, v_PREFERENCES_VMM_PROCESS_, 0},
    {"THREAD=", 0, 1, v_PREFERENCES_VMM_THREAD_, 0},
    {"NUMPROCESSORS=", 0, 1, v_PREFERENCES_VMM_NUMPROCESSORS_, 0},
    {}};
// A folder kept in a global. Its keyword carries QP_PATH, not one of the read or write file flags,
// as do the start folders of FILE:PATH.
QueueValue v_PREFERENCES_PLUGINS_PATH_[] = {{QV_TEXT, 0, (void *)&g_PluginFilePath, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_PREFERENCES_PLUGINS_SEPARATEWOWVDM_[] = {{QV_CHOICE, 0, (void *)&g_PluginSeparateWOWVDM, 0, {1, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PLUGINS_APPLYONSEL_[] = {{QV_CHOICE, 0, (void *)&g_PluginFilterExecOnSelect, 0, {1, 0, 1}, {}, kNoYes}};
// Of the three keywords only PATH= needs a flag; the other two are plain yes/no switches that
// start as YES.
QueueParam p_PREFERENCES_PLUGINS[] = {
    {"PATH=", 0, 1, v_PREFERENCES_PLUGINS_PATH_, QP_PATH},
    {"SEPARATEWOWVDM=", 0, 1, v_PREFERENCES_PLUGINS_SEPARATEWOWVDM_, 0},
    {"APPLYONSEL=", 0, 1, v_PREFERENCES_PLUGINS_APPLYONSEL_, 0},
    {}};
QueueValue v_PREFERENCES_COLOR_CHOOSER_[] = {{QV_CHOICE, 0, (void *)&g_ColorPickerType, 0, {0, 0, 1}, {}, kChooser}};
// Three rows with one address: the type says which part of the colour a number goes to, so the
// three values of MASKRGB= build one colour in the order red, green, blue.
QueueValue v_PREFERENCES_COLOR_MASKRGB_[] = {{QV_RED, 0, (void *)&g_MaskOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_GREEN, 0, (void *)&g_MaskOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_BLUE, 0, (void *)&g_MaskOverlayColor, 0, {0, 0, 255}, {}, nullptr}};
// Four more parts of the same g_MaskOverlayColor. MASKRGB= and MASKCMYK= are two ways into one
// variable, not two colours, and the order of the numbers is cyan, magenta, yellow, black.
QueueValue v_PREFERENCES_COLOR_MASKCMYK_[] = {{QV_CYAN, 0, (void *)&g_MaskOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_MAGENTA, 0, (void *)&g_MaskOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_YELLOW, 0, (void *)&g_MaskOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_BLACK, 0, (void *)&g_MaskOverlayColor, 0, {0, 0, 255}, {}, nullptr}};
// A level from 0 to 255 and not a percentage; the mask starts at 192, the fill below at 128.
QueueValue v_PREFERENCES_COLOR_MASKTRANS_[] = {{QV_INT, 0, (void *)&g_MaskOverlayTrans, 0, {192, 0, 255}, {}, nullptr}};
QueueValue v_PREFERENCES_COLOR_FILLRGB_[] = {{QV_RED, 0, (void *)&g_FillOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_GREEN, 0, (void *)&g_FillOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_BLUE, 0, (void *)&g_FillOverlayColor, 0, {0, 0, 255}, {}, nullptr}};
QueueValue v_PREFERENCES_COLOR_FILLCMYK_[] = {{QV_CYAN, 0, (void *)&g_FillOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_MAGENTA, 0, (void *)&g_FillOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_YELLOW, 0, (void *)&g_FillOverlayColor, 0, {0, 0, 255}, {}, nullptr}, {QV_BLACK, 0, (void *)&g_FillOverlayColor, 0, {0, 0, 255}, {}, nullptr}};
QueueValue v_PREFERENCES_COLOR_FILLTRANS_[] = {{QV_INT, 0, (void *)&g_FillOverlayTrans, 0, {128, 0, 255}, {}, nullptr}};
QueueValue v_PREFERENCES_COLOR_SCROLL_[] = {{QV_INT, 0, (void *)&g_StatusPalettePatchIncr, 0, {8, 1, 255}, {}, nullptr}};
// SCROLL= here is the step of the palette patches; PREFERENCES:SYSTEM has a SCROLL= for another
// variable.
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
// The warnings' switches share g_WarningFlags and need the flag type so that one line leaves the
// other bits alone. The bits do not follow the keywords' order: NEWCUSTOM= is bit 7, while
// UNRENDEROBJS= and UNSAVEDOBJS= after it are bits 5 and 6.
QueueValue v_PREFERENCES_WARN_COMPLETE_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit0}};
// An exclusive choice in a variable of its own; the tone values FREQ= and TIME= and the file of
// WAVFILE= are stored whichever word is chosen.
QueueValue v_PREFERENCES_WARN_TYPE_[] = {{QV_CHOICE, 0, (void *)&g_WarningType, 0, {0, 0, 1}, {}, kWarnType}};
// The lower limit of 40 and that of 50 for the time keep both numbers away from 0.
QueueValue v_PREFERENCES_WARN_FREQ_[] = {{QV_INT, 0, (void *)&g_WarnBeepFreq, 0, {100, 40, 9999}, {}, nullptr}};
QueueValue v_PREFERENCES_WARN_TIME_[] = {{QV_INT, 0, (void *)&g_WarnBeepTime, 0, {100, 50, 999}, {}, nullptr}};
QueueValue v_PREFERENCES_WARN_WAVFILE_[] = {{QV_TEXT, 0, (void *)&g_WarnBeepFile, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_PREFERENCES_WARN_APPLY_FULL_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit1}};
QueueValue v_PREFERENCES_WARN_SAVE_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit2}};
QueueValue v_PREFERENCES_WARN_CLOSE_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit3}};
QueueValue v_PREFERENCES_WARN_CLEARCLIPB_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit4}};
QueueValue v_PREFERENCES_WARN_NEWCUSTOM_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit7}};
QueueValue v_PREFERENCES_WARN_UNRENDEROBJS_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit5}};
QueueValue v_PREFERENCES_WARN_UNSAVEDOBJS_[] = {{QV_FLAGBIT, 0, (void *)&g_WarningFlags, 0, {0, 0, 1}, {}, kWarnBit6}};
// SAVE= and CLOSE= here are warning switches, not file commands. WAVFILE= is marked QP_PATH
// although it holds a file's name.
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
// Two method numbers from 1 to 3, the first for scaling and the second for rotating. There is no
// 0, and no words are defined for the numbers.
QueueValue v_PREFERENCES_OBJECTS_BMOQUAL_[] = {{QV_INT, 0, (void *)&g_ObjectBitmapScaleMethod, 0, {2, 1, 3}, {}, nullptr}, {QV_INT, 0, (void *)&g_ObjectBitmapRotateMethod, 0, {2, 1, 3}, {}, nullptr}};
QueueValue v_PREFERENCES_OBJECTS_FIND_[] = {{QV_INT, 0, (void *)&g_ObjectMinFindRadius, 0, {5, 0, 100}, {}, nullptr}};
// Unlike the find radius above, the distance between nodes cannot be 0.
QueueValue v_PREFERENCES_OBJECTS_SPACE_[] = {{QV_INT, 0, (void *)&g_ObjectMinNodeDistance, 0, {10, 1, 99}, {}, nullptr}};
QueueValue v_PREFERENCES_OBJECTS_MARKER_[] = {{QV_INT, 0, (void *)&g_ObjectNodeMarkerRadius, 0, {3, 1, 9}, {}, nullptr}};
// The offsets cover the whole signed 16-bit range, so a copy may be placed to either side. Frames
// and objects keep separate pairs, both starting at 10, 10.
QueueValue v_PREFERENCES_OBJECTS_FRMDUPE_[] = {{QV_INT, 0, (void *)&g_DupeHorzOffset, 0, {10, -32768, 32767}, {}, nullptr}, {QV_INT, 0, (void *)&g_DupeVertOffset, 0, {10, -32768, 32767}, {}, nullptr}};
QueueValue v_PREFERENCES_OBJECTS_OBJDUPE_[] = {{QV_INT, 0, (void *)&g_ObjectDupeOffsetX, 0, {10, -32768, 32767}, {}, nullptr}, {QV_INT, 0, (void *)&g_ObjectDupeOffsetY, 0, {10, -32768, 32767}, {}, nullptr}};
// The default is BEZIER, the second word of kDrawMode.
QueueValue v_PREFERENCES_OBJECTS_DRAW_[] = {{QV_CHOICE, 0, (void *)&g_ObjectDrawMode, 0, {1, 0, 1}, {}, kDrawMode}};
QueueValue v_PREFERENCES_OBJECTS_CURSOR_[] = {{QV_CHOICE, 0, (void *)&g_ObjectDrawCursor, 0, {0, 0, 3}, {}, kDrawCursor}};
// The default is FRAME; EDIT= below starts at LAYOUT. Both are 1, in different lists.
QueueValue v_PREFERENCES_OBJECTS_DRAG_[] = {{QV_CHOICE, 0, (void *)&g_ObjectDragDisplay, 0, {1, 0, 1}, {}, kDragDisplay}};
QueueValue v_PREFERENCES_OBJECTS_EDIT_[] = {{QV_CHOICE, 0, (void *)&g_ObjectEditMode, 0, {1, 0, 1}, {}, kEditMode}};
QueueValue v_PREFERENCES_OBJECTS_PROXYQUAL_[] = {{QV_INT, 0, (void *)&g_FrameProxyQuality, 0, {50, 1, 100}, {}, nullptr}};
QueueValue v_PREFERENCES_OBJECTS_RETURN_[] = {{QV_CHOICE, 0, (void *)&g_ReturnToPaintAfterRender, 0, {1, 0, 1}, {}, kNoYes}};
// The keywords with two values are BMOQUAL=, FRMDUPE= and OBJDUPE=; giving one of them a count of
// 1 would leave its second variable out of reach of a queue line.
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
// The names of this group are in mixed case and are spelled exactly as queue lines hold them. The
// spelling of a keyword is data: changing a letter, even in the longer ones, would leave lines
// already written with the old word unmatched.
QueueValue v_PREFERENCES_PERSONALITY_ApplyEfxOnSel_[] = {{QV_CHOICE, 0, (void *)&g_PersonalityApplyEfxOnSel, 0, {0, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_RulersEnableOnSel_[] = {{QV_CHOICE, 0, (void *)&g_PersonalityRulersEnableOnSel, 0, {0, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_GridEnableOnSel_[] = {{QV_CHOICE, 0, (void *)&g_PersonalityGridEnableOnSel, 0, {0, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_EdgesEnableOnSel_[] = {{QV_CHOICE, 0, (void *)&g_PersonalityEdgesEnableOnSel, 0, {0, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_ShadowEnableOnSel_[] = {{QV_CHOICE, 0, (void *)&g_PersonalityShadowEnableOnSel, 0, {0, 0, 1}, {}, kNoYes}};
// The first of the switches in this group that start as YES; the five before it start as NO.
QueueValue v_PREFERENCES_PERSONALITY_DragCornerProprtn_[] = {{QV_CHOICE, 0, (void *)&g_PersonalityDragCornerProprtn, 0, {1, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_DelayAntiAliasFill_[] = {{QV_CHOICE, 0, (void *)&g_AntiAliasDelayApply, 0, {1, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_FileMenuNamesCase_[] = {{QV_CHOICE, 0, (void *)&g_FileMenuNamesCase, 0, {1, 0, 1}, {}, kNoYes}};
// The keyword asks whether a file must be loaded, and the variable says that fast opening is off:
// both point the same way, so kNoYes fits without being turned round.
QueueValue v_PREFERENCES_PERSONALITY_MustLoadIfRemovable_[] = {{QV_CHOICE, 0, (void *)&g_NoFastOpenOnRemovable, 0, {1, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_UseTreeViewInTnDlg_[] = {{QV_CHOICE, 0, (void *)&g_ThumbnailTreeView, 0, {1, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_UseExporerStyleDlgs_[] = {{QV_CHOICE, 0, (void *)&g_ExplorerStyleDlgs, 0, {1, 0, 1}, {}, kNoYes}};
QueueValue v_PREFERENCES_PERSONALITY_RbutnDelLastSeg_[] = {{QV_CHOICE, 0, (void *)&g_RightButnDelLastDrawSeg, 0, {1, 0, 1}, {}, kNoYes}};
// The one number in a group of switches. 0 is allowed and means that an empty list of names has to
// be expected.
QueueValue v_PREFERENCES_PERSONALITY_NamesInFileMenu_[] = {{QV_INT, 0, (void *)&g_FileMenuMaxNames, 0, {5, 0, 10}, {}, nullptr}};
// The value arrays are named after the keywords, not after the globals, which often have quite
// different names; follow the array to find the variable.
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
// Writes queueFile, a name kept inside the calibration record for the queue line, so reading a
// line does not by itself load a table. The command has a hook, and the name is passed without an
// ampersand because the field is an array.
QueueValue v_PREFERENCES_CALIB_FILENAME_[] = {{QV_TEXT, 0, (void *)g_monitorCalibration.queueFile, 0, {0, 0, 259}, {}, nullptr}};
// OFF and ON for the calibration's state. It lies in the same record as the file name, so a line
// may give either keyword or both.
QueueValue v_PREFERENCES_CALIB_STATE_[] = {{QV_CHOICE, 0, (void *)&g_monitorCalibration.state, 0, {0, 0, 1}, {}, kOffOn}};
QueueParam p_PREFERENCES_CALIB[] = {
    {"FILENAME=", 0, 1, v_PREFERENCES_CALIB_FILENAME_, QP_READFILE},
    {"STATE=", 0, 1, v_PREFERENCES_CALIB_STATE_, 0},
    {}};
// The same scheme as the calibration file, in the CMYK tables' own record and with a hook of its
// own.
QueueValue v_PREFERENCES_CMYK_FILENAME_[] = {{QV_TEXT, 0, (void *)g_cmykTables.queueFile, 0, {0, 0, 259}, {}, nullptr}};
QueueParam p_PREFERENCES_CMYK[] = {
    {"FILENAME=", 0, 1, v_PREFERENCES_CMYK_FILENAME_, QP_READFILE},
    {}};
// Not one keyword here is bound: the counts are 0 and the flags empty, so a line with these words
// is recognised without changing an option. The keywords must stay listed for that, even though
// they do nothing yet.
QueueParam p_EDIT_PASTE[] = {
    {"FILENAME=", 0, 0, nullptr, 0},
    {"SOURCE=", 0, 0, nullptr, 0},
    {"TYPE=", 0, 0, nullptr, 0},
    {"IMAGE#=", 0, 0, nullptr, 0},
    {"PW=", 0, 0, nullptr, 0},
    {"SCALE=", 0, 0, nullptr, 0},
    {"SIZE=", 0, 0, nullptr, 0},
    {"LOCATE=", 0, 0, nullptr, 0},
    {"ANGLE=", 0, 0, nullptr, 0},
    {"SKEW=", 0, 0, nullptr, 0},
    {"MASK=", 0, 0, nullptr, 0},
    {"TRANS=", 0, 0, nullptr, 0},
    {"CALC=", 0, 0, nullptr, 0},
    {"QUAL=", 0, 0, nullptr, 0},
    {"PASTE=", 0, 0, nullptr, 0},
    {}};
// The grid and ruler lines edit the program-wide defaults, which are their settings.
const QueueChoice kGridState[] = {{"ON", 0, 31401}, {"OFF", 0, 31402}, {}};
// PIXEL, IN, MM and PT with the grid's own ids, 31405 to 31408. The rulers' list has the same
// words with ids 100 higher, so neither list can serve the other's variable.
const QueueChoice kGridUnits[] = {{"PIXEL", 0, 31405}, {"IN", 0, 31406}, {"MM", 0, 31407}, {"PT", 0, 31408}, {}};
// ON comes before OFF, and both are ids, not 1 and 0. Code testing the ruler state has to compare
// with 31501, because the off state is also different from zero.
const QueueChoice kRulerState[] = {{"ON", 0, 31501}, {"OFF", 0, 31502}, {}};
const QueueChoice kRulerUnits[] = {{"PIXEL", 0, 31505}, {"IN", 0, 31506}, {"MM", 0, 31507}, {"PT", 0, 31508}, {}};
// Shared by the grid and the rulers: measuring from the bottom is 0 and from the top is 1.
const QueueChoice kGridYOrigin[] = {{"BOT", 0, 0}, {"TOP", 0, 1}, {}};
// The same numbers as kNoYes with YES listed first. The order changes a word's position, not the
// number stored.
const QueueChoice kShowGuides[] = {{"YES", 0, 1}, {"NO", 0, 0}, {}};
// NO clears the flag's bit (the AND mask), YES sets it.
#define PANEL_BIT(bit) {{"NO", 0, (int64_t)(uint32_t)~(1u << (bit))}, {"YES", 0, 1u << (bit)}, {}}
// Choice pairs for single bits of a flag word, used for the grid and for the rulers. There is none
// for bit 4, since no keyword in these lists edits it.
const QueueChoice kPanelBit0[] = PANEL_BIT(0), kPanelBit1[] = PANEL_BIT(1), kPanelBit2[] = PANEL_BIT(2), kPanelBit3[] = PANEL_BIT(3),
                  kPanelBit5[] = PANEL_BIT(5), kPanelBit6[] = PANEL_BIT(6);
#undef PANEL_BIT
// The default is the id of OFF.
QueueValue v_VIEW_GRID_STATE_[] = {{QV_CHOICE, 0, (void *)&g_GridState, 0, {31402, 0, 1}, {}, kGridState}};
QueueValue v_VIEW_GRID_UNITS_[] = {{QV_CHOICE, 0, (void *)&g_GridUnits, 0, {31405, 0, 3}, {}, kGridUnits}};
// Horizontal, then vertical spacing. 0 passes the limits, so drawing code must not step by this
// number without a test.
QueueValue v_VIEW_GRID_FREQ_[] = {{QV_INT, 0, (void *)&g_GridFrequency[0], 0, {100, 0, 99999}, {}, nullptr}, {QV_INT, 0, (void *)&g_GridFrequency[1], 0, {100, 0, 99999}, {}, nullptr}};
QueueValue v_VIEW_GRID_ORIG_[] = {{QV_INT, 0, (void *)&g_GridOrigin[0], 0, {0, 0, 99999}, {}, nullptr}, {QV_INT, 0, (void *)&g_GridOrigin[1], 0, {0, 0, 99999}, {}, nullptr}};
QueueValue v_VIEW_GRID_YORG_[] = {{QV_CHOICE, 0, (void *)&g_GridTopOrigin, 0, {0, 0, 1}, {}, kGridYOrigin}};
// Bit 1 of g_GridFlag. The rulers' BELOW= has the same bit number in g_RulerFlag, so the pair
// kPanelBit1 is shared while the words stay apart.
QueueValue v_VIEW_GRID_BELOW_[] = {{QV_FLAGBIT, 0, (void *)&g_GridFlag, 0, {0, 0, 1}, {}, kPanelBit1}};
// Red, green and blue parts of one 32-bit colour, starting from a middle grey of 128 each.
// FONTCOLOR= of the page setup lists the same three types in reverse, because red lies in the low
// byte there; the order must not be copied between the two.
QueueValue v_VIEW_GRID_COLOR_[] = {{QV_WORDRED, 0, (void *)&g_GridColor, 0, {128, 0, 255}, {}, nullptr}, {QV_WORDGREEN, 0, (void *)&g_GridColor, 0, {128, 0, 255}, {}, nullptr}, {QV_WORDBLUE, 0, (void *)&g_GridColor, 0, {128, 0, 255}, {}, nullptr}};
QueueValue v_VIEW_GRID_INVERT_[] = {{QV_FLAGBIT, 0, (void *)&g_GridFlag, 0, {0, 0, 1}, {}, kPanelBit0}};
// INVERT= is bit 0 and BELOW= is bit 1 of the grid's flag word; the other keywords have variables
// of their own.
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
// The default is 31502, the rulers' OFF.
QueueValue v_VIEW_RULERS_STATE_[] = {{QV_CHOICE, 0, (void *)&g_RulerState, 0, {31502, 0, 1}, {}, kRulerState}};
QueueValue v_VIEW_RULERS_UNITS_[] = {{QV_CHOICE, 0, (void *)&g_RulerUnits, 0, {31505, 0, 3}, {}, kRulerUnits}};
QueueValue v_VIEW_RULERS_ORIG_[] = {{QV_INT, 0, (void *)&g_RulerOrigin[0], 0, {0, 0, 99999}, {}, nullptr}, {QV_INT, 0, (void *)&g_RulerOrigin[1], 0, {0, 0, 99999}, {}, nullptr}};
QueueValue v_VIEW_RULERS_YORG_[] = {{QV_CHOICE, 0, (void *)&g_RulerTopOrigin, 0, {0, 0, 1}, {}, kGridYOrigin}};
QueueValue v_VIEW_RULERS_GUIDES_[] = {{QV_CHOICE, 0, (void *)&g_RulerShowGuides, 0, {1, 0, 1}, {}, kShowGuides}};
// The rulers' flag word is edited by six keywords: INVERT= is bit 0, BELOW= bit 1, LOCK= bit 2,
// SNAP= bit 3, RESIZE= bit 5 and COPYGUIDES= bit 6. A new switch needs a bit outside these.
QueueValue v_VIEW_RULERS_BELOW_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit1}};
QueueValue v_VIEW_RULERS_SNAP_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit3}};
QueueValue v_VIEW_RULERS_LOCK_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit2}};
// The guides start as pure blue: 0, 0, 255.
QueueValue v_VIEW_RULERS_COLOR_[] = {{QV_WORDRED, 0, (void *)&g_RulerGuidesColor, 0, {0, 0, 255}, {}, nullptr}, {QV_WORDGREEN, 0, (void *)&g_RulerGuidesColor, 0, {0, 0, 255}, {}, nullptr}, {QV_WORDBLUE, 0, (void *)&g_RulerGuidesColor, 0, {255, 0, 255}, {}, nullptr}};
QueueValue v_VIEW_RULERS_INVERT_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit0}};
// The guides' file is named in a global array and is marked for reading in the list below.
QueueValue v_VIEW_RULERS_FILENAME_[] = {{QV_TEXT, 0, (void *)g_guidesFileName, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_VIEW_RULERS_RESIZE_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit5}};
QueueValue v_VIEW_RULERS_COPYGUIDES_[] = {{QV_FLAGBIT, 0, (void *)&g_RulerFlag, 0, {0, 0, 1}, {}, kPanelBit6}};
// STATE= and GUIDES= are independent: the first stores an id, the second 0 or 1 in a variable of
// its own. The command's row carries QC_FRAME, which VIEW:GRID's does not.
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
// The effects' keywords write their parameter blocks in the option block
// (effects/effectparams.h); a reach may go up to the MaxEfxSize setting.
#define EFX_WORD(field) offsetof(OptionBlock, field)
// A reach starts with 127 as its written maximum, but QVF_MAXPTR makes the third address count
// instead, so the limit follows g_MaxEfxSize at the time it is read. The macro gives one row
// without array braces; the use adds them.
#define EFX_REACH(field, def) {QV_INT, QVF_INOPTIONS | QVF_MAXPTR, nullptr, EFX_WORD(field), {def, 0, 127}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}
// Like EFX_REACH this is a bare row, to be written inside braces. The choice, flag, colour and
// pair macros below bring the array's braces along, so they stand directly after the equals sign.
#define EFX_INT(field, def, lo, hi) {QV_INT, QVF_INOPTIONS, nullptr, EFX_WORD(field), {def, lo, hi}, {}, nullptr}
// last is the position of the last word and so one less than the number of words; def is a stored
// number.
#define EFX_CHOICE(field, def, last, choices) {{QV_CHOICE, QVF_INOPTIONS, nullptr, EFX_WORD(field), {def, 0, last}, {}, choices}}
// The field may be shared by several flags, as the choice pair decides which bits change.
#define EFX_FLAG(field, choices) {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, EFX_WORD(field), {0, 0, 1}, {}, choices}}
// Three rows on one field, one for each part of the colour, in the order a line gives them.
#define EFX_RGB(field) {{QV_RED, QVF_INOPTIONS, nullptr, EFX_WORD(field), {0, 0, 255}, {}, nullptr}, {QV_GREEN, QVF_INOPTIONS, nullptr, EFX_WORD(field), {0, 0, 255}, {}, nullptr}, {QV_BLUE, QVF_INOPTIONS, nullptr, EFX_WORD(field), {0, 0, 255}, {}, nullptr}}
// The CMYK view of a colour field. An effect that has both COLOR= and CMYK= passes the same field
// to both macros, so a line normally gives only the one that suits the image.
#define EFX_CMYK(field) {{QV_CYAN, QVF_INOPTIONS, nullptr, EFX_WORD(field), {0, 0, 255}, {}, nullptr}, {QV_MAGENTA, QVF_INOPTIONS, nullptr, EFX_WORD(field), {0, 0, 255}, {}, nullptr}, {QV_YELLOW, QVF_INOPTIONS, nullptr, EFX_WORD(field), {0, 0, 255}, {}, nullptr}, {QV_BLACK, QVF_INOPTIONS, nullptr, EFX_WORD(field), {0, 0, 255}, {}, nullptr}}
// Both values get the same limits but may have different defaults, which suits low and high pairs:
// EFX_PAIR(a, b, 0, 255, 0, 255) starts at the full range.
#define EFX_PAIR(first, second, def1, def2, lo, hi) {EFX_INT(first, def1, lo, hi), EFX_INT(second, def2, lo, hi)}
// YES sets the value's bits, NO clears them (the AND mask).
#define EFX_YES(bits) {{"NO", 0, (int64_t)(uint32_t)~(uint32_t)(bits)}, {"YES", 0, (bits)}, {}}
// Each effect has its own OVER and UNDER numbers, so the three placement lists are kept apart
// although their words agree.
const QueueChoice kGlowPlace[] = {{"OVER", 0, GLOW_OVER}, {"UNDER", 0, GLOW_UNDER}, {}};
const QueueChoice kGlowFilter[] = {{"BOX", 0, GLOW_BOX}, {"ROUND", 0, GLOW_ROUND}, {}};
// Both reaches of the glow start at 0, so a line that leaves them out asks for neither softness
// nor thickness.
QueueValue v_EFX_GLOW_SOFT_[] = {EFX_REACH(glow.softness, 0)};
QueueValue v_EFX_GLOW_THICK_[] = {EFX_REACH(glow.thickness, 0)};
// UNDER is the default placement for glow, emboss and drop shadow alike.
QueueValue v_EFX_GLOW_PLACE_[] = EFX_CHOICE(glow.placement, GLOW_UNDER, 1, kGlowPlace);
QueueValue v_EFX_GLOW_FILTER_[] = EFX_CHOICE(glow.filter, GLOW_BOX, 1, kGlowFilter);
QueueValue v_EFX_GLOW_COLOR_[] = EFX_RGB(glow.color);
QueueValue v_EFX_GLOW_CMYK_[] = EFX_CMYK(glow.color);
// COLOR= and CMYK= both edit glow.color; only their types and the number of values, three or four,
// differ.
QueueParam p_EFX_GLOW[] = {
    {"SOFT=", 0, 1, v_EFX_GLOW_SOFT_, 0},
    {"THICK=", 0, 1, v_EFX_GLOW_THICK_, 0},
    {"PLACE=", 0, 1, v_EFX_GLOW_PLACE_, 0},
    {"FILTER=", 0, 1, v_EFX_GLOW_FILTER_, 0},
    {"COLOR=", 0, 3, v_EFX_GLOW_COLOR_, 0},
    {"CMYK=", 0, 4, v_EFX_GLOW_CMYK_, 0},
    {}};
const QueueChoice kEmbossPlace[] = {{"OVER", 0, EMBOSS_OVER}, {"UNDER", 0, EMBOSS_UNDER}, {}};
// Starts at 2 and is bounded by the MAXEFX= setting like the other reaches.
QueueValue v_EFX_EMBOSS_SIZE_[] = {EFX_REACH(emboss.size, 2)};
// Whole degrees up to 359, so a full turn has to be written as 0.
QueueValue v_EFX_EMBOSS_ANGLE_[] = {EFX_INT(emboss.angle, 45, 0, 359)};
QueueValue v_EFX_EMBOSS_PLACE_[] = EFX_CHOICE(emboss.placement, EMBOSS_UNDER, 1, kEmbossPlace);
// HICOLR= and HICMYK= share the highlight colour, LOCOLR= and LOCMYK= the shadow colour: four
// keywords for two fields.
QueueValue v_EFX_EMBOSS_HICOLR_[] = EFX_RGB(emboss.highlight);
QueueValue v_EFX_EMBOSS_HICMYK_[] = EFX_CMYK(emboss.highlight);
QueueValue v_EFX_EMBOSS_LOCOLR_[] = EFX_RGB(emboss.shadow);
QueueValue v_EFX_EMBOSS_LOCMYK_[] = EFX_CMYK(emboss.shadow);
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
QueueValue v_EFX_SHADOW_SOFT_[] = {EFX_REACH(dropShadow.softness, 2)};
// Horizontal, then vertical drop. Negative numbers are allowed, so the shadow can fall to any
// side; the default is 10 for both.
QueueValue v_EFX_SHADOW_DROP_[] = EFX_PAIR(dropShadow.dropX, dropShadow.dropY, 10, 10, -32768, 32768);
QueueValue v_EFX_SHADOW_PLACE_[] = EFX_CHOICE(dropShadow.placement, SHADOW_UNDER, 1, kShadowPlace);
QueueValue v_EFX_SHADOW_COLOR_[] = EFX_RGB(dropShadow.color);
QueueValue v_EFX_SHADOW_CMYK_[] = EFX_CMYK(dropShadow.color);
// These keywords fill the dropShadow block. APPLY:SHADOW further down has a block of its own named
// shadow, with partly the same keywords.
QueueParam p_EFX_SHADOW[] = {
    {"SOFT=", 0, 1, v_EFX_SHADOW_SOFT_, 0},
    {"DROP=", 0, 2, v_EFX_SHADOW_DROP_, 0},
    {"PLACE=", 0, 1, v_EFX_SHADOW_PLACE_, 0},
    {"COLOR=", 0, 3, v_EFX_SHADOW_COLOR_, 0},
    {"CMYK=", 0, 4, v_EFX_SHADOW_CMYK_, 0},
    {}};
// The effect's settings come from a file: the table's name is the only thing a line carries, and
// the command has a hook of its own.
QueueValue v_EFX_IMAGE_CONTROL_LUTNAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, EFX_WORD(lutName), {0, 0, 259}, {}, nullptr}};
QueueParam p_EFX_IMAGE_CONTROL[] = {
    {"LUTNAME=", 0, 1, v_EFX_IMAGE_CONTROL_LUTNAME_, QP_READFILE},
    {}};
// A pair is the low and the high end of a range from 0 to 255. With input and output both starting
// at 0 to 255, the defaults describe a mapping that leaves the values where they are.
QueueValue v_EFX_REMAP_HUEIN_[] = EFX_PAIR(remap.hueIn[0], remap.hueIn[1], 0, 255, 0, 255);
QueueValue v_EFX_REMAP_HUEOUT_[] = EFX_PAIR(remap.hueOut[0], remap.hueOut[1], 0, 255, 0, 255);
QueueValue v_EFX_REMAP_LITIN_[] = EFX_PAIR(remap.litIn[0], remap.litIn[1], 0, 255, 0, 255);
QueueValue v_EFX_REMAP_LITOUT_[] = EFX_PAIR(remap.litOut[0], remap.litOut[1], 0, 255, 0, 255);
QueueValue v_EFX_REMAP_SATIN_[] = EFX_PAIR(remap.satIn[0], remap.satIn[1], 0, 255, 0, 255);
QueueValue v_EFX_REMAP_SATOUT_[] = EFX_PAIR(remap.satOut[0], remap.satOut[1], 0, 255, 0, 255);
// Six pairs, in and out for hue, lightness and saturation, twelve numbers in all.
QueueParam p_EFX_REMAP[] = {
    {"HUEIN=", 0, 2, v_EFX_REMAP_HUEIN_, 0},
    {"HUEOUT=", 0, 2, v_EFX_REMAP_HUEOUT_, 0},
    {"LITIN=", 0, 2, v_EFX_REMAP_LITIN_, 0},
    {"LITOUT=", 0, 2, v_EFX_REMAP_LITOUT_, 0},
    {"SATIN=", 0, 2, v_EFX_REMAP_SATIN_, 0},
    {"SATOUT=", 0, 2, v_EFX_REMAP_SATOUT_, 0},
    {}};
// Two set points, low then high, starting at the ends of the scale. The limits do not force the
// first to be the smaller one.
QueueValue v_EFX_HI_CON_SETPT_[] = EFX_PAIR(hiCon.setPoint[0], hiCon.setPoint[1], 0, 255, 0, 255);
QueueValue v_EFX_HI_CON_LOCOLR_[] = EFX_RGB(hiCon.low);
QueueValue v_EFX_HI_CON_LOCMYK_[] = EFX_CMYK(hiCon.low);
QueueValue v_EFX_HI_CON_HICOLR_[] = EFX_RGB(hiCon.high);
QueueValue v_EFX_HI_CON_HICMYK_[] = EFX_CMYK(hiCon.high);
// As with emboss, two colours with an RGB and a CMYK keyword each; low comes before high.
QueueParam p_EFX_HI_CON[] = {
    {"SETPT=", 0, 2, v_EFX_HI_CON_SETPT_, 0},
    {"LOCOLR=", 0, 3, v_EFX_HI_CON_LOCOLR_, 0},
    {"LOCMYK=", 0, 4, v_EFX_HI_CON_LOCMYK_, 0},
    {"HICOLR=", 0, 3, v_EFX_HI_CON_HICOLR_, 0},
    {"HICMYK=", 0, 4, v_EFX_HI_CON_HICMYK_, 0},
    {}};
const QueueChoice kPosterizePlane[] = {{"HUE", 0, POSTERIZE_HUE}, {"LIT", 0, POSTERIZE_LIT}, {"SAT", 0, POSTERIZE_SAT}, {}};
// Lightness is the default plane, the second of the three words.
QueueValue v_EFX_POSTERIZE_PLANE_[] = EFX_CHOICE(posterize.plane, POSTERIZE_LIT, 2, kPosterizePlane);
QueueValue v_EFX_POSTERIZE_HUEIN_[] = EFX_PAIR(posterize.hueIn[0], posterize.hueIn[1], 0, 255, 0, 255);
QueueValue v_EFX_POSTERIZE_LITIN_[] = EFX_PAIR(posterize.litIn[0], posterize.litIn[1], 0, 255, 0, 255);
QueueValue v_EFX_POSTERIZE_SATIN_[] = EFX_PAIR(posterize.satIn[0], posterize.satIn[1], 0, 255, 0, 255);
// The defaults 1 and 31 are well inside the limits 0 to 255. Here, too, 0 is accepted, so the
// numbers cannot be used as divisors unchecked.
QueueValue v_EFX_POSTERIZE_RANGE_[] = EFX_PAIR(posterize.range[0], posterize.range[1], 1, 31, 0, 255);
// The three input ranges are separate fields, so a line may set them all whichever plane it names.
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
// Two rows for one keyword. The second is optional: MODE=LUM sets only the RGB method,
// MODE=LUM,BLK sets the CMYK one too. Both use the same fourteen words, positions 0 to 13, and
// both start at the average.
QueueValue v_EFX_MONOCHROME_MODE_[] = {
    {QV_CHOICE, QVF_INOPTIONS, nullptr, EFX_WORD(monochrome.methodRGB), {MONO_AVG, 0, 13}, {}, kMonoMethods},
    {QV_CHOICE, QVF_INOPTIONS | QVF_OPTIONAL, nullptr, EFX_WORD(monochrome.methodCMYK), {MONO_AVG, 0, 13}, {}, kMonoMethods}};
QueueParam p_EFX_MONOCHROME[] = {
    {"MODE=", 0, 2, v_EFX_MONOCHROME_MODE_, 0},
    {}};
// SAMPLE and AVERAGE are exclusive, so they are stored as a number in the method field and not as
// a flag.
const QueueChoice kPixellateColor[] = {{"SAMPLE", 0, PIXELLATE_SAMPLE}, {"AVERAGE", 0, PIXELLATE_AVERAGE}, {}};
// Choice pairs named after their bit value, not the bit's number: kYes16 stores 0x10 for YES and
// 0xFFFFFFEF for NO. They are used for many flag words, so a bit has no meaning of its own here;
// it comes from the field in the value row.
const QueueChoice kYes1[] = EFX_YES(1), kYes2[] = EFX_YES(2), kYes4[] = EFX_YES(4), kYes8[] = EFX_YES(8),
                  kYes16[] = EFX_YES(16), kYes32[] = EFX_YES(32), kYes64[] = EFX_YES(64), kYes128[] = EFX_YES(128),
                  kYes256[] = EFX_YES(256);
// Cell width and height start at 1, which keeps them usable as divisors.
QueueValue v_EFX_PIXELLATE_SIZE_[] = EFX_PAIR(pixellate.width, pixellate.height, 10, 10, 1, 8192);
QueueValue v_EFX_PIXELLATE_COLOR_[] = EFX_CHOICE(pixellate.method, PIXELLATE_AVERAGE, 1, kPixellateColor);
QueueValue v_EFX_PIXELLATE_ALIGN_[] = EFX_FLAG(pixellate.flags, kYes1);
QueueParam p_EFX_PIXELLATE[] = {
    {"SIZE=", 0, 2, v_EFX_PIXELLATE_SIZE_, 0},
    {"COLOR=", 0, 1, v_EFX_PIXELLATE_COLOR_, 0},
    {"ALIGN=", 0, 1, v_EFX_PIXELLATE_ALIGN_, 0},
    {}};
const QueueChoice kDotShape[] = {{"OVAL", 0, POINTILLIZE_OVAL}, {"RECT", 0, POINTILLIZE_RECT}, {}};
// The same three words as in kDotAngleBy, with different ids: 9406 to 9408 for the size, 9414 to
// 9416 for the angle. Exchanging the lists would compile but store ids that belong to the other
// setting.
const QueueChoice kDotSizeBy[] = {{"HUE", 0, 9406}, {"LIT", 0, 9407}, {"SAT", 0, 9408}, {}};
const QueueChoice kDotAngleBy[] = {{"HUE", 0, 9414}, {"LIT", 0, 9415}, {"SAT", 0, 9416}, {}};
const QueueChoice kDotBackground[] = {{"IMAGE", 0, POINTILLIZE_IMAGE}, {"CANVAS", 0, POINTILLIZE_CANVAS}, {}};
QueueValue v_EFX_POINTILLIZE_SHAPE_[] = EFX_CHOICE(pointillize.shape, POINTILLIZE_OVAL, 1, kDotShape);
QueueValue v_EFX_POINTILLIZE_SIZE_[] = EFX_PAIR(pointillize.width, pointillize.height, 10, 10, 1, 8192);
// Bit 1 of sizeOptions; RANDSIZE= is bit 2 of the same word. The two are independent, so a line
// can ask for both at once.
QueueValue v_EFX_POINTILLIZE_VARYSIZE_[] = EFX_FLAG(pointillize.sizeOptions, kYes1);
QueueValue v_EFX_POINTILLIZE_VARYSIZEBY_[] = EFX_CHOICE(pointillize.varySizeBy, 9406, 2, kDotSizeBy);
QueueValue v_EFX_POINTILLIZE_RANDSIZE_[] = EFX_FLAG(pointillize.sizeOptions, kYes2);
// Lowest and highest size. The starting range 50 to 150 is centred on 100.
QueueValue v_EFX_POINTILLIZE_SIZERANGE_[] = EFX_PAIR(pointillize.sizeMin, pointillize.sizeMax, 50, 150, 0, 999);
QueueValue v_EFX_POINTILLIZE_ANGLE_[] = {EFX_INT(pointillize.angle, 0, 0, 359)};
QueueValue v_EFX_POINTILLIZE_VARYANGLE_[] = EFX_FLAG(pointillize.angleOptions, kYes1);
QueueValue v_EFX_POINTILLIZE_VARYANGLEBY_[] = EFX_CHOICE(pointillize.varyAngleBy, 9414, 2, kDotAngleBy);
QueueValue v_EFX_POINTILLIZE_RANDANGLE_[] = EFX_FLAG(pointillize.angleOptions, kYes2);
// The angles may be negative here, with the start at 45 to either side, while ANGLE= itself runs
// from 0 to 359.
QueueValue v_EFX_POINTILLIZE_ANGLERANGE_[] = EFX_PAIR(pointillize.angleMin, pointillize.angleMax, -45, 45, -359, 359);
QueueValue v_EFX_POINTILLIZE_OVERLAP_[] = EFX_PAIR(pointillize.overlap[0], pointillize.overlap[1], 50, 50, -99, 99);
// Bit 2 of positionOptions, although no keyword of this list edits bit 1 of that word.
QueueValue v_EFX_POINTILLIZE_RANDPOSN_[] = EFX_FLAG(pointillize.positionOptions, kYes2);
QueueValue v_EFX_POINTILLIZE_POSNRANGE_[] = {EFX_INT(pointillize.positionRange, 1, 1, 999)};
// Five switches share pointillize.flags: OVERUNDER= is 1, ANTIALIAS= 2, RANDSHAPE= 4, RANDTABLE= 8
// and SEEDRAND= 16. The mosaic has switches with the same names on other bits.
QueueValue v_EFX_POINTILLIZE_ANTIALIAS_[] = EFX_FLAG(pointillize.flags, kYes2);
QueueValue v_EFX_POINTILLIZE_OVERUNDER_[] = EFX_FLAG(pointillize.flags, kYes1);
QueueValue v_EFX_POINTILLIZE_RANDSHAPE_[] = EFX_FLAG(pointillize.flags, kYes4);
QueueValue v_EFX_POINTILLIZE_SHAPERANGE_[] = {EFX_INT(pointillize.shapeRange, 1, 1, 999)};
// The background starts as the canvas colour, the second word.
QueueValue v_EFX_POINTILLIZE_BACKGRND_[] = EFX_CHOICE(pointillize.background, POINTILLIZE_CANVAS, 1, kDotBackground);
QueueValue v_EFX_POINTILLIZE_RANDTABLE_[] = EFX_FLAG(pointillize.flags, kYes8);
QueueValue v_EFX_POINTILLIZE_SEEDRAND_[] = EFX_FLAG(pointillize.flags, kYes16);
// A switch and its range are separate keywords: SIZERANGE= stores its numbers even while RANDSIZE=
// is NO.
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
// Six shapes on consecutive ids, positions 0 to 5. The ids are written out as numbers here, while
// the default below uses a named constant.
const QueueChoice kTileShape[] = {{"TRIA", 0, 9531}, {"RECT", 0, 9532}, {"PENT", 0, 9533}, {"HEXA", 0, 9534},
                                  {"OCTA", 0, 9535}, {"OVAL", 0, 9536}, {}};
const QueueChoice kTileBackground[] = {{"IMAGE", 0, MOSAIC_IMAGE}, {"CANVAS", 0, MOSAIC_CANVAS}, {}};
QueueValue v_EFX_MOSAIC_SHAPE_[] = EFX_CHOICE(mosaic.shape, MOSAIC_RECTANGLE, 5, kTileShape);
QueueValue v_EFX_MOSAIC_SIZE_[] = EFX_PAIR(mosaic.width, mosaic.height, 10, 10, 1, 8192);
// Bit 1 means random size for the mosaic, where pointillize has it as bit 2. Rows cannot be
// carried from one effect to the other without checking the bits.
QueueValue v_EFX_MOSAIC_RANDSIZE_[] = EFX_FLAG(mosaic.sizeOptions, kYes1);
// A narrow starting range, 95 to 105, again centred on 100.
QueueValue v_EFX_MOSAIC_SIZERANGE_[] = EFX_PAIR(mosaic.sizeMin, mosaic.sizeMax, 95, 105, 0, 999);
QueueValue v_EFX_MOSAIC_ANGLE_[] = {EFX_INT(mosaic.angle, 0, 0, 359)};
QueueValue v_EFX_MOSAIC_RANDANGLE_[] = EFX_FLAG(mosaic.angleOptions, kYes1);
QueueValue v_EFX_MOSAIC_ANGLERANGE_[] = EFX_PAIR(mosaic.angleMin, mosaic.angleMax, -30, 30, -359, 359);
QueueValue v_EFX_MOSAIC_OFFSETS_[] = EFX_PAIR(mosaic.offset[0], mosaic.offset[1], 0, 0, -100, 100);
// The lower limit is -99 and not -100, while OFFSETS= does go to -100. The upper limit is 999.
QueueValue v_EFX_MOSAIC_BORDER_[] = EFX_PAIR(mosaic.border[0], mosaic.border[1], 20, 20, -99, 999);
QueueValue v_EFX_MOSAIC_RANDPOSN_[] = EFX_FLAG(mosaic.positionOptions, kYes1);
QueueValue v_EFX_MOSAIC_POSNRANGE_[] = {EFX_INT(mosaic.positionRange, 1, 1, 999)};
// The bits of mosaic.flags in use: ANTIALIAS= 1, RANDSHAPE= 2, ALIGN= 4, RANDTABLE= 32, SEEDRAND=
// 64, FILLIMAGE= 128 and OVERUNDER= 256. No keyword edits 8 or 16.
QueueValue v_EFX_MOSAIC_ANTIALIAS_[] = EFX_FLAG(mosaic.flags, kYes1);
QueueValue v_EFX_MOSAIC_ALIGN_[] = EFX_FLAG(mosaic.flags, kYes4);
QueueValue v_EFX_MOSAIC_FILLIMAGE_[] = EFX_FLAG(mosaic.flags, kYes128);
QueueValue v_EFX_MOSAIC_OVERUNDER_[] = EFX_FLAG(mosaic.flags, kYes256);
QueueValue v_EFX_MOSAIC_RANDSHAPE_[] = EFX_FLAG(mosaic.flags, kYes2);
QueueValue v_EFX_MOSAIC_SHAPERANGE_[] = {EFX_INT(mosaic.shapeRange, 1, 1, 999)};
QueueValue v_EFX_MOSAIC_BACKGRND_[] = EFX_CHOICE(mosaic.background, MOSAIC_CANVAS, 1, kTileBackground);
QueueValue v_EFX_MOSAIC_RANDTABLE_[] = EFX_FLAG(mosaic.flags, kYes32);
QueueValue v_EFX_MOSAIC_SEEDRAND_[] = EFX_FLAG(mosaic.flags, kYes64);
// Two-value keywords here are SIZE=, SIZERANGE=, ANGLERANGE=, OFFSETS= and BORDER=; the others
// take one.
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
// What to use where the displacement reaches past the image: the positions and the stored numbers
// are both 0 to 2.
const QueueChoice kDisplaceEdges[] = {{"WRAP", 0, 0}, {"REPEAT", 0, 1}, {"CANVAS", 0, 2}, {}};
QueueValue v_EFX_DISPLACE_PERCENT_[] = EFX_PAIR(displace.percent[0], displace.percent[1], 100, 100, 0, 9999);
// 128 is the middle of the 0 to 255 scale, so by default values on either side of it can be told
// apart as two directions.
QueueValue v_EFX_DISPLACE_OFFSET_[] = EFX_PAIR(displace.offset[0], displace.offset[1], 128, 128, 0, 255);
QueueValue v_EFX_DISPLACE_INVERTX_[] = EFX_FLAG(displace.flags, kYes1);
QueueValue v_EFX_DISPLACE_INVERTY_[] = EFX_FLAG(displace.flags, kYes2);
// The last position is 11 although the highest stored number is 8, because the three ink words at
// the end repeat 5, 6 and 7. From the number alone the word cannot be recovered.
QueueValue v_EFX_DISPLACE_HMETHOD_[] = EFX_CHOICE(displace.method[0], 0, 11, kDisplaceMethods);
QueueValue v_EFX_DISPLACE_VMETHOD_[] = EFX_CHOICE(displace.method[1], 0, 11, kDisplaceMethods);
QueueValue v_EFX_DISPLACE_EDGES_[] = EFX_CHOICE(displace.edges, 0, 2, kDisplaceEdges);
QueueValue v_EFX_DISPLACE_ANTIALIAS_[] = EFX_FLAG(displace.flags, kYes4);
// HMETHOD= and VMETHOD= have value arrays and also QP_HOOKFORMATS: they are read through the
// table, but written by the hook, which can look at the image's model.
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
// Seven types on consecutive numbers, where position and stored number agree.
const QueueChoice kMotionTypes[] = {{"LINEAR", 0, 0}, {"RADIALIN", 0, 1}, {"RADIALOUT", 0, 2}, {"ZOOMIN", 0, 3},
                                    {"ZOOMOUT", 0, 4}, {"SPINRIGHT", 0, 5}, {"SPINLEFT", 0, 6}, {}};
QueueValue v_EFX_MOTION_TYPE_[] = EFX_CHOICE(motion.type, 0, 6, kMotionTypes);
QueueValue v_EFX_MOTION_DISTANCE_[] = {EFX_INT(motion.distance, 10, 1, 9999)};
QueueValue v_EFX_MOTION_ANGLE_[] = {EFX_INT(motion.angle, 90, 0, 359)};
// 100 is the neutral default. The lowest value is 1, so the number is safe to divide by, unlike
// INTENSITY=, which may be 0.
QueueValue v_EFX_MOTION_ACCEL_[] = {EFX_INT(motion.accel, 100, 1, 999)};
// Bit 1 of motion.flags; MASKED= is bit 4, and no keyword edits bit 2.
QueueValue v_EFX_MOTION_DOUBLEXP_[] = EFX_FLAG(motion.flags, kYes1);
QueueValue v_EFX_MOTION_INTENSITY_[] = {EFX_INT(motion.intensity, 100, 0, 100)};
QueueValue v_EFX_MOTION_MASKED_[] = EFX_FLAG(motion.flags, kYes4);
QueueParam p_EFX_MOTION[] = {
    {"TYPE=", 0, 1, v_EFX_MOTION_TYPE_, 0},
    {"DISTANCE=", 0, 1, v_EFX_MOTION_DISTANCE_, 0},
    {"ANGLE=", 0, 1, v_EFX_MOTION_ANGLE_, 0},
    {"ACCEL=", 0, 1, v_EFX_MOTION_ACCEL_, 0},
    {"DOUBLEXP=", 0, 1, v_EFX_MOTION_DOUBLEXP_, 0},
    {"INTENSITY=", 0, 1, v_EFX_MOTION_INTENSITY_, 0},
    {"MASKED=", 0, 1, v_EFX_MOTION_MASKED_, 0},
    {}};
#undef EFX_YES
#undef EFX_PAIR
#undef EFX_CMYK
#undef EFX_RGB
#undef EFX_FLAG
#undef EFX_CHOICE
#undef EFX_INT
#undef EFX_REACH
#undef EFX_WORD
// The filters' keywords write their parameter blocks in the option block;
// a radius may reach the MaxEfxSize setting, as the settings file's radii are held.
constexpr size_t FilterWord(int filter, int word) {
  // The filters' parameters are treated as one run of 32-bit words. For the filter after
  // FILTER_FIRST and word 2 the result is the start of filters plus one FilterParams plus 8 bytes.
  // There is no range check, so filter must not lie before FILTER_FIRST. Being constexpr, the
  // function can be used where a constant offset is wanted.
  return offsetof(OptionBlock, filters) + (size_t)(filter - FILTER_FIRST) * sizeof(FilterParams) +
         (size_t)word * sizeof(int32_t);
}
// Makes the two-value radius array for one filter, horizontal then vertical. The name is pasted
// into the array's name and the second argument picks the parameter block, so the two must belong
// together. As with EFX_REACH the written 127 gives way to g_MaxEfxSize; the default is 1.
#define FILTER_RADIUS(name, filter)                                                                           \
  QueueValue v_FILTER_##name##_RADIUS_[] = {                                                                  \
      {QV_INT, QVF_INOPTIONS | QVF_MAXPTR, nullptr, FilterWord(filter, FP_RADIUSX), {1, 0, 127}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}, \
      {QV_INT, QVF_INOPTIONS | QVF_MAXPTR, nullptr, FilterWord(filter, FP_RADIUSY), {1, 0, 127}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}};
// Eight filters have a radius. The custom filter has no line here, since its only keyword is a
// file name.
FILTER_RADIUS(BLUR, FILTER_BLUR)
FILTER_RADIUS(SHARPEN, FILTER_SHARPEN)
FILTER_RADIUS(UNSHARP, FILTER_UNSHARP)
FILTER_RADIUS(EXPLODE, FILTER_EXPLODE)
FILTER_RADIUS(SMEAR, FILTER_SMEAR)
FILTER_RADIUS(EDGES, FILTER_EDGES)
FILTER_RADIUS(OIL, FILTER_OIL)
FILTER_RADIUS(RELIEF, FILTER_RELIEF)
#undef FILTER_RADIUS
const QueueChoice kReliefAngles[] = {{"45", 0, 30821}, {"135", 0, 30822}, {"225", 0, 30823}, {"315", 0, 30824}, {}};
// The ids follow straight on from those of kReliefAngles: the angles end at 30824 and the colours
// begin at 30825.
const QueueChoice kReliefColours[] = {{"NATURAL", 0, 30825}, {"PALETTE", 0, 30826}, {}};
// LEVEL= uses the word FP_LEVEL of the sharpen block. The unsharp filter keeps its LIMIT= in the
// word of the same name, in its own block and with another range, so a word's meaning depends on
// the filter.
QueueValue v_FILTER_SHARPEN_LEVEL_[] = {{QV_INT, QVF_INOPTIONS, nullptr, FilterWord(FILTER_SHARPEN, FP_LEVEL), {1, 1, 3}, {}, nullptr}};
QueueValue v_FILTER_UNSHARP_LIMIT_[] = {{QV_INT, QVF_INOPTIONS, nullptr, FilterWord(FILTER_UNSHARP, FP_LEVEL), {0, 0, 255}, {}, nullptr}};
// The amount is kept in FP_CHOICE1, though it is a plain number from 0 to 500. In the relief block
// that same word holds the angle's id.
QueueValue v_FILTER_UNSHARP_AMT_[] = {{QV_INT, QVF_INOPTIONS, nullptr, FilterWord(FILTER_UNSHARP, FP_CHOICE1), {100, 0, 500}, {}, nullptr}};
QueueValue v_FILTER_RELIEF_ANGLE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, FilterWord(FILTER_RELIEF, FP_CHOICE1), {0, 0, 3}, {}, kReliefAngles}};
QueueValue v_FILTER_RELIEF_COLOR_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, FilterWord(FILTER_RELIEF, FP_CHOICE2), {0, 0, 1}, {}, kReliefColours}};
// The offset is the sum of two: the record's place in the option block and the path's place in the
// record. The limit of 259 leaves room for the closing zero in a 260-character path.
QueueValue v_FILTER_CUSTOM_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, customFilter) + offsetof(CustomFilterRecord, path), {0, 0, 259}, {}, nullptr}};
// Blur, explode, smear, edges and oil have a radius alone. They keep separate lists because each
// radius array points into a different block.
QueueParam p_FILTER_BLUR[] = {
    {"RADIUS=", 0, 2, v_FILTER_BLUR_RADIUS_, 0},
    {}};
QueueParam p_FILTER_SHARPEN[] = {
    {"RADIUS=", 0, 2, v_FILTER_SHARPEN_RADIUS_, 0},
    {"LEVEL=", 0, 1, v_FILTER_SHARPEN_LEVEL_, 0},
    {}};
// The radius comes first, then the two words that only this filter reads in this way, LIMIT= from
// 0 to 255 and AMT= from 0 to 500.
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
// The angle's words look like numbers but are choices: only 45, 135, 225 and 315 are in the list,
// so 90 has no match.
QueueParam p_FILTER_RELIEF[] = {
    {"RADIUS=", 0, 2, v_FILTER_RELIEF_RADIUS_, 0},
    {"ANGLE=", 0, 1, v_FILTER_RELIEF_ANGLE_, 0},
    {"COLOR=", 0, 1, v_FILTER_RELIEF_COLOR_, 0},
    {}};
QueueParam p_FILTER_CUSTOM[] = {
    {"FILENAME=", 0, 1, v_FILTER_CUSTOM_FILENAME_, QP_READFILE},
    {}};
// Three exclusive states in one field. The MASK: commands of the table have rows for the same
// three words, without parameters.
const QueueChoice kMaskStates[] = {{"OFF", 0, MASK_OFF}, {"BUILD", 0, MASK_BUILD}, {"USE", 0, MASK_USE}, {}};
const QueueChoice kMaskPlaces[] = {{"IN/ADD", 0, MASK_INSIDE}, {"OUT/REMOVE", 0, MASK_OUTSIDE}, {}};
QueueValue v_IMAGE_ALPHA_MASK_STATE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, mask.state), {MASK_OFF, 0, 2}, {}, kMaskStates}};
QueueValue v_IMAGE_ALPHA_MASK_MODE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, mask.place), {MASK_INSIDE, 0, 1}, {}, kMaskPlaces}};
// The level starts at 255, the top of its range.
QueueValue v_IMAGE_ALPHA_MASK_VALUE_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, mask.level), {255, 0, 255}, {}, nullptr}};
QueueParam p_IMAGE_ALPHA_MASK[] = {
    {"STATE=", 0, 1, v_IMAGE_ALPHA_MASK_STATE_, 0},
    {"MODE=", 0, 1, v_IMAGE_ALPHA_MASK_MODE_, 0},
    {"VALUE=", 0, 1, v_IMAGE_ALPHA_MASK_VALUE_, 0},
    {}};
// Three models, where kNewModel has two; the limits of the row that uses it are 0 to 2
// accordingly.
const QueueChoice kPlaneModels[] = {{"RGB", 0, COLORMODEL_RGB}, {"HLS", 0, COLORMODEL_HLS}, {"CMYK", 0, COLORMODEL_CMYK}, {}};
// ON clears a plane's lock bit (the AND mask), OFF sets it.
#define PLANE_LOCK(bit) {{"ON", 0, (int64_t)(uint32_t)~(1u << (bit))}, {"OFF", 0, 1u << (bit)}, {}}
// The opposite sense of the other bit lists: the words tell whether a plane is on, the bits
// whether it is locked. For bit 2, ON is 0xFFFFFFFB and OFF is 0x4.
const QueueChoice kPlaneBit0[] = PLANE_LOCK(0), kPlaneBit1[] = PLANE_LOCK(1), kPlaneBit2[] = PLANE_LOCK(2),
                  kPlaneBit3[] = PLANE_LOCK(3), kPlaneBit4[] = PLANE_LOCK(4);
#undef PLANE_LOCK
// The five switches differ only in the choice pair, since they edit one word of locks. The default
// 0 leaves the planes unlocked.
#define PLANE_VALUE(choices) {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.locks), {0, 0, 1}, {}, choices}}
QueueValue v_IMAGE_COLOR_PLANE_MODEL_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.model), {COLORMODEL_RGB, 0, 2}, {}, kPlaneModels}};
// Red and black, green and cyan, blue and magenta, alpha and yellow share
// their bits: which plane a bit locks follows the image's model.
QueueValue v_IMAGE_COLOR_PLANE_BIT0_[] = PLANE_VALUE(kPlaneBit0);
QueueValue v_IMAGE_COLOR_PLANE_BIT1_[] = PLANE_VALUE(kPlaneBit1);
QueueValue v_IMAGE_COLOR_PLANE_BIT2_[] = PLANE_VALUE(kPlaneBit2);
QueueValue v_IMAGE_COLOR_PLANE_BIT3_[] = PLANE_VALUE(kPlaneBit3);
QueueValue v_IMAGE_COLOR_PLANE_BIT4_[] = PLANE_VALUE(kPlaneBit4);
#undef PLANE_VALUE
// Four amounts from 0 to 255, one for each of the elements 0 to 3, all starting at 0.
QueueValue v_IMAGE_COLOR_PLANE_RAND_[] = {
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.randomize[0]), {0, 0, 255}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.randomize[1]), {0, 0, 255}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.randomize[2]), {0, 0, 255}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, colorPlane.randomize[3]), {0, 0, 255}, {}, nullptr}};
// Nine switches for five bits. RED= and BLK= name bit 0, GRN= and CYA= bit 1, BLU= and MAG= bit 2,
// ALF= and YEL= bit 3, and CMYKALF= bit 4 alone. A line should use the words of one model only,
// because RED=OFF and BLK=ON would contradict each other on the same bit.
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
// Another list of known words without values; binding one means adding its value array and count
// here.
QueueParam p_IMAGE_RESIZE_ROTATE[] = {
    {"SOURCE=", 0, 0, nullptr, 0},
    {"FILENAME=", 0, 0, nullptr, 0},
    {"TYPE=", 0, 0, nullptr, 0},
    {"IMAGE#=", 0, 0, nullptr, 0},
    {"PW=", 0, 0, nullptr, 0},
    {"WIN=", 0, 0, nullptr, 0},
    {"SCALE=", 0, 0, nullptr, 0},
    {"SIZE=", 0, 0, nullptr, 0},
    {"ANGLE=", 0, 0, nullptr, 0},
    {"UNITS=", 0, 0, nullptr, 0},
    {"DPI=", 0, 0, nullptr, 0},
    {"BORDERS=", 0, 0, nullptr, 0},
    {"QUAL=", 0, 0, nullptr, 0},
    {"NEWWIN=", 0, 0, nullptr, 0},
    {"LOCKPROP=", 0, 0, nullptr, 0},
    {"PROP=", 0, 0, nullptr, 0},
    {"LOCKSIZE=", 0, 0, nullptr, 0},
    {}};
// The area is one of three places, and SOURCE= in the list below is left to a hook, which is why
// no value array exists for it.
const QueueChoice kWarpAreas[] = {{"FULL", 0, WARP_FULL}, {"WINDOW", 0, WARP_WINDOW}, {"CLIPBOARD", 0, WARP_CLIPBOARD}, {}};
const QueueChoice kWarpMasks[] = {{"NONE", 0, WARP_MASKNONE}, {"CLEAR", 0, WARP_MASKCLEAR}, {"ALPHA", 0, WARP_MASKALPHA},
                                  {"MATTE", 0, WARP_MASKMATTE}, {}};
// The numbers are the command ids of the CALCULATE: rows, so a mode chosen here and one chosen by
// command mean the same. BLEND repeats the id of NORMAL and stands last: ten words, nine modes,
// positions 0 to 9.
const QueueChoice kWarpCalc[] = {{"NORMAL", 0, 6430}, {"ADD", 0, 6431}, {"DARKER", 0, 6432}, {"DIFF", 0, 6433},
                                 {"DOUBLE", 0, 6434}, {"LIGHTER", 0, 6435}, {"MULTIPLY", 0, 6436}, {"SUB-S", 0, 6437},
                                 {"SUB-T", 0, 6438}, {"BLEND", 0, 6430}, {}};
// The default of TYPE= is PHONG, the last of the three.
const QueueChoice kWarpShades[] = {{"FLAT", 0, WARP_FLAT}, {"GOURAUD", 0, WARP_GOURAUD}, {"PHONG", 0, WARP_PHONG}, {}};
// Takes the two words as arguments, because some of these switches read OFF and ON and others NO
// and YES. The first word always clears the bit and the second sets it.
#define WARP_FLAG(no, yes, bit) {{no, 0, (int64_t)(uint32_t)~(bit)}, {yes, 0, (bit)}, {}}
// Five bits of one flags word: horizontal, vertical, shading, reversed shading and shading only.
const QueueChoice kWarpHorz[] = WARP_FLAG("OFF", "ON", WARP_HORZ), kWarpVert[] = WARP_FLAG("OFF", "ON", WARP_VERT),
                  kWarpShade[] = WARP_FLAG("OFF", "ON", WARP_SHADE),
                  kWarpReverse[] = WARP_FLAG("NO", "YES", WARP_SHADEREVERSE),
                  kWarpShadeOnly[] = WARP_FLAG("NO", "YES", WARP_SHADEONLY);
#undef WARP_FLAG
// One bare row for a field of the warp block; the arrays below add the braces, which lets two rows
// stand in one array.
#define WARP_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, warp.field), {def, min, max}, {}, choices}
QueueValue v_IMAGE_WARP_AREA_[] = {WARP_VALUE(QV_CHOICE, area, WARP_FULL, 0, 2, kWarpAreas)};
QueueValue v_IMAGE_WARP_HORZ_[] = {WARP_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kWarpHorz)};
QueueValue v_IMAGE_WARP_VERT_[] = {WARP_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kWarpVert)};
QueueValue v_IMAGE_WARP_MASK_[] = {WARP_VALUE(QV_CHOICE, masking, WARP_MASKNONE, 0, 3, kWarpMasks)};
// 255 is the default, the top of the range, as for the other transparency values bound to the
// option block.
QueueValue v_IMAGE_WARP_TRANS_[] = {WARP_VALUE(QV_INT, transparency, 255, 0, 255, nullptr)};
// The default is 6430, the id of NORMAL and BLEND.
QueueValue v_IMAGE_WARP_CALC_[] = {WARP_VALUE(QV_CHOICE, calculateMode, 6430, 0, 9, kWarpCalc)};
QueueValue v_IMAGE_WARP_SHADE_[] = {WARP_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kWarpShade)};
QueueValue v_IMAGE_WARP_TYPE_[] = {WARP_VALUE(QV_CHOICE, shadeType, WARP_PHONG, 0, 2, kWarpShades)};
// The light's horizontal angle, then the vertical one, up to 90 to either side; it starts at 20
// and 0.
QueueValue v_IMAGE_WARP_ANGLE_[] = {WARP_VALUE(QV_INT, lightAngleH, 20, -90, 90, nullptr),
                                    WARP_VALUE(QV_INT, lightAngleV, 0, -90, 90, nullptr)};
// Fill light first, then main light. The defaults 30 and 70 add up to 100, but nothing in the
// limits requires that.
QueueValue v_IMAGE_WARP_LIGHT_[] = {WARP_VALUE(QV_INT, fill, 30, 0, 999, nullptr), WARP_VALUE(QV_INT, main, 70, 0, 999, nullptr)};
// The highlight's strength, then its gloss. The gloss has a lower limit of 10, so it cannot reach
// 0.
QueueValue v_IMAGE_WARP_HILIT_[] = {WARP_VALUE(QV_INT, highlightValue, 20, 0, 999, nullptr),
                                    WARP_VALUE(QV_INT, gloss, 500, 10, 999, nullptr)};
// High comes before low here, the reverse of the low and high pairs used by the effects.
QueueValue v_IMAGE_WARP_DEPTH_[] = {WARP_VALUE(QV_INT, depthHigh, 100, 0, 999, nullptr),
                                    WARP_VALUE(QV_INT, depthLow, 100, 0, 999, nullptr)};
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
// Fourteen methods under the same words, in the same order, as kMonoMethods, but with the trace's
// own constants.
const QueueChoice kTraceMethods[] = {
    {"MAX", 0, TRACE_MAX}, {"AVG", 0, TRACE_AVERAGE}, {"LUM", 0, TRACE_LUMINANCE}, {"RED", 0, TRACE_RED},
    {"GRN", 0, TRACE_GREEN}, {"BLU", 0, TRACE_BLUE}, {"HUE", 0, TRACE_HUE}, {"LIT", 0, TRACE_LIGHTNESS},
    {"SAT", 0, TRACE_SATURATION}, {"CYA", 0, TRACE_CYAN}, {"MAG", 0, TRACE_MAGENTA}, {"YEL", 0, TRACE_YELLOW},
    {"BLK", 0, TRACE_BLACK}, {"ALPHA", 0, TRACE_ALPHA}, {}};
const QueueChoice kTraceAreas[] = {{"FULL", 0, TRACE_FULL}, {"WINDOW", 0, TRACE_WINDOW}, {}};
const QueueChoice kTraceCurves[] = {{"LINE", 0, TRACE_LINE}, {"BEZIER", 0, TRACE_BEZIER}, {}};
// MERGEPTS= and TRACE= are bits of trace.flags. They are written out singly, as the macros used
// for such pairs above are already undefined.
const QueueChoice kTraceMerge[] = {{"NO", 0, (int64_t)(uint32_t)~TRACE_MERGEPOINTS}, {"YES", 0, TRACE_MERGEPOINTS}, {}};
const QueueChoice kTraceStart[] = {{"NO", 0, (int64_t)(uint32_t)~TRACE_START}, {"YES", 0, TRACE_START}, {}};
// A bare row for a field of the trace block, in the manner of WARP_VALUE.
#define TRACE_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, trace.field), {def, min, max}, {}, choices}
// Starts at ALPHA, the last word, while the monochrome effect starts at the average.
QueueValue v_IMAGE_TRACE_METHOD_[] = {TRACE_VALUE(QV_CHOICE, method, TRACE_ALPHA, 0, 13, kTraceMethods)};
// The lowest and highest level that count. By default the upper half of the scale, 127 to 255, is
// taken.
QueueValue v_IMAGE_TRACE_RANGE_[] = {TRACE_VALUE(QV_INT, low, 127, 0, 255, nullptr), TRACE_VALUE(QV_INT, high, 255, 0, 255, nullptr)};
QueueValue v_IMAGE_TRACE_AREA_[] = {TRACE_VALUE(QV_CHOICE, area, TRACE_FULL, 0, 1, kTraceAreas)};
// Four window coordinates. The default -1 lies below the lower limit of 0, so a window that was
// never given can be told from one that starts at 0.
QueueValue v_IMAGE_TRACE_WIN_[] = {
    TRACE_VALUE(QV_INT, window[0], -1, 0, 32768, nullptr), TRACE_VALUE(QV_INT, window[1], -1, 0, 32768, nullptr),
    TRACE_VALUE(QV_INT, window[2], -1, 0, 32768, nullptr), TRACE_VALUE(QV_INT, window[3], -1, 0, 32768, nullptr)};
QueueValue v_IMAGE_TRACE_CURVE_[] = {TRACE_VALUE(QV_CHOICE, curve, TRACE_LINE, 0, 1, kTraceCurves)};
// The tolerance's limits are set with the other real numbers' (InitQueueParamLimits).
QueueValue v_IMAGE_TRACE_TOLERANCE_[] = {TRACE_VALUE(QV_DOUBLE, tolerance, 0, 0, 0, nullptr)};
// In degrees up to 359, together with the number of segments on the next row, which may be 0.
QueueValue v_IMAGE_TRACE_INFLANGLE_[] = {TRACE_VALUE(QV_INT, inflectionAngle, 45, 0, 359, nullptr)};
QueueValue v_IMAGE_TRACE_INFLSEGS_[] = {TRACE_VALUE(QV_INT, inflectionSegments, 3, 0, 999, nullptr)};
QueueValue v_IMAGE_TRACE_MERGEPTS_[] = {TRACE_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kTraceMerge)};
// Keeps the wish to start as a flag among the options, so a line can set the values with or
// without it.
QueueValue v_IMAGE_TRACE_TRACE_[] = {TRACE_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kTraceStart)};
#undef TRACE_VALUE
// WIN= is the one keyword with four values. Its numbers are stored whether AREA= says WINDOW or
// FULL.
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
// Five modes, naming source and target, with DEFAULT first; the limits 0 to 4 are their positions.
const QueueChoice kLinkModes[] = {{"DEFAULT", 0, LINK_DEFAULT}, {"IMAGETOIMAGE", 0, LINK_IMAGETOIMAGE},
                                   {"IMAGETOALPHA", 0, LINK_IMAGETOALPHA}, {"ALPHATOALPHA", 0, LINK_ALPHATOALPHA},
                                   {"ALPHATOIMAGE", 0, LINK_ALPHATOIMAGE}, {}};
const QueueChoice kLinkResize[] = {{"ZOOM", 0, LINK_ZOOM}, {"TILE", 0, LINK_TILE}, {}};
QueueValue v_WINDOW_LINK_MODE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, windowLink.mode), {LINK_DEFAULT, 0, 4}, {}, kLinkModes}};
QueueValue v_WINDOW_LINK_RESIZE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, windowLink.resize), {LINK_ZOOM, 0, 1}, {}, kLinkResize}};
// The offset may be negative, up to 16384 either way, with the horizontal number first.
QueueValue v_WINDOW_LINK_OFFSET_[] = {
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, windowLink.offsetX), {0, -16384, 16384}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, windowLink.offsetY), {0, -16384, 16384}, {}, nullptr}};
// SOURCE= has no value array: the command's hook both reads it and writes it.
QueueParam p_WINDOW_LINK[] = {
    {"SOURCE=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {"MODE=", 0, 1, v_WINDOW_LINK_MODE_, 0},
    {"RESIZE=", 0, 1, v_WINDOW_LINK_RESIZE_, 0},
    {"OFFSET=", 0, 2, v_WINDOW_LINK_OFFSET_, 0},
    {}};
// What point of the image is taken: the given one, the centre or a corner. CORNER= matters for the
// last of these, yet is stored in any case.
const QueueChoice kPunchSource[] = {{"PUNCH", 0, PUNCH_AT_POINT}, {"CENTER", 0, PUNCH_AT_CENTER}, {"CORNER", 0, PUNCH_AT_CORNER}, {}};
// The corners go clockwise from the upper left. The default of CORNER= is the lower left one, the
// last word.
const QueueChoice kPunchCorner[] = {{"ULC", 0, PUNCH_UPPERLEFT}, {"URC", 0, PUNCH_UPPERRIGHT}, {"LRC", 0, PUNCH_LOWERRIGHT}, {"LLC", 0, PUNCH_LOWERLEFT}, {}};
const QueueChoice kPunchLinks[] = {{"NO", 0, (int64_t)(uint32_t)~PUNCH_LINKS}, {"YES", 0, PUNCH_LINKS}, {}};
const QueueChoice kPunchPaste[] = {{"NO", 0, (int64_t)(uint32_t)~PUNCH_PASTE}, {"YES", 0, PUNCH_PASTE}, {}};
// The limits are those of the int type itself, so a point outside the image is accepted here and
// any check is left to the command.
QueueValue v_WINDOW_PUNCH_PUNCH_[] = {
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.x), {0, INT_MIN, INT_MAX}, {}, nullptr},
    {QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.y), {0, INT_MIN, INT_MAX}, {}, nullptr}};
QueueValue v_WINDOW_PUNCH_REGISTER_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.source), {PUNCH_AT_POINT, 0, 2}, {}, kPunchSource}};
QueueValue v_WINDOW_PUNCH_CORNER_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.corner), {PUNCH_LOWERLEFT, 0, 3}, {}, kPunchCorner}};
// LINK= and PASTE= are two bits of punch.flags, both off by default.
QueueValue v_WINDOW_PUNCH_LINK_[] = {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.flags), {0, 0, 1}, {}, kPunchLinks}};
QueueValue v_WINDOW_PUNCH_PASTE_[] = {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, punch.flags), {0, 0, 1}, {}, kPunchPaste}};
QueueParam p_WINDOW_PUNCH[] = {
    {"PUNCH=", 0, 2, v_WINDOW_PUNCH_PUNCH_, 0},
    {"REGISTER=", 0, 1, v_WINDOW_PUNCH_REGISTER_, 0},
    {"CORNER=", 0, 1, v_WINDOW_PUNCH_CORNER_, 0},
    {"LINK=", 0, 1, v_WINDOW_PUNCH_LINK_, 0},
    {"PASTE=", 0, 1, v_WINDOW_PUNCH_PASTE_, 0},
    {}};
// The window to select is no fixed option, so the hook both parses and formats the keyword.
QueueParam p_WINDOW_SELECT[] = {
    {"WINDOW=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {}};
// The VISIBLE= keywords of the SHOW: commands edit one global each. Brushes, status bar, toolbox,
// toolbar, colour bar and layers start as visible; the lasso editor, the task manager and the
// densitometer start as hidden.
QueueValue v_SHOW_BRUSHES_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_BrushToolboxVisible, 0, {1, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_BRUSHES[] = {
    {"VISIBLE=", 0, 1, v_SHOW_BRUSHES_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_LASSOEDIT_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_LassoEditVisible, 0, {0, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_LASSOEDIT[] = {
    {"VISIBLE=", 0, 1, v_SHOW_LASSOEDIT_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_STATUSBAR_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_StatusWindowVisible, 0, {1, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_STATUSBAR[] = {
    {"VISIBLE=", 0, 1, v_SHOW_STATUSBAR_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_TOOLBOX_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_ToolboxVisible, 0, {1, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_TOOLBOX[] = {
    {"VISIBLE=", 0, 1, v_SHOW_TOOLBOX_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_TOOLBAR_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_ToolbarActive, 0, {1, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_TOOLBAR[] = {
    {"VISIBLE=", 0, 1, v_SHOW_TOOLBAR_VISIBLE_, 0},
    {}};
// Starts hidden. Its command row has a hook, as do those of the status bar and the densitometer;
// the other SHOW: rows with VISIBLE= have none.
QueueValue v_SHOW_TASKMAN_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_TaskManagerVisible, 0, {0, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_TASKMAN[] = {
    {"VISIBLE=", 0, 1, v_SHOW_TASKMAN_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_COLORBAR_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_PaletteWindowVisible, 0, {1, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_COLORBAR[] = {
    {"VISIBLE=", 0, 1, v_SHOW_COLORBAR_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_DENSITOMETER_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_DensitometerVisible, 0, {0, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_DENSITOMETER[] = {
    {"VISIBLE=", 0, 1, v_SHOW_DENSITOMETER_VISIBLE_, 0},
    {}};
QueueValue v_SHOW_LAYERS_VISIBLE_[] = {{QV_CHOICE, 0, (void *)&g_LayersToolboxVisible, 0, {1, 0, 1}, {}, kNoYes}};
QueueParam p_SHOW_LAYERS[] = {
    {"VISIBLE=", 0, 1, v_SHOW_LAYERS_VISIBLE_, 0},
    {}};
// A known keyword without a value, as in the three tool and text lists that follow and the two
// short APPLY: lists after them.
QueueParam p_HELP_FIND[] = {
    {"TOPIC=", 0, 0, nullptr, 0},
    {}};
QueueParam p_TOOLS_MAGIC[] = {
    {"LIMIT=", 0, 0, nullptr, 0},
    {"ANTIALIAS=", 0, 0, nullptr, 0},
    {"DELAYAA=", 0, 0, nullptr, 0},
    {}};
QueueParam p_TEXT_OPTIONS[] = {
    {"FONT=", 0, 0, nullptr, 0},
    {"SIZE=", 0, 0, nullptr, 0},
    {"WIDTH=", 0, 0, nullptr, 0},
    {"ALIGN=", 0, 0, nullptr, 0},
    {"TRACK=", 0, 0, nullptr, 0},
    {"SPACE=", 0, 0, nullptr, 0},
    {"BOLD=", 0, 0, nullptr, 0},
    {"ITAL=", 0, 0, nullptr, 0},
    {}};
QueueParam p_APPLY_TRANSPARENCY[] = {
    {"TRANS=", 0, 0, nullptr, 0},
    {}};
QueueParam p_APPLY_SOFTNESS[] = {
    {"SOFT=", 0, 0, nullptr, 0},
    {}};
// What the shadow falls on. NONE is the default, so the remaining values have no shadow to act on
// until CAST= is given.
const QueueChoice kShadowCast[] = {{"NONE", 0, SHADOW_NONE}, {"BACK", 0, SHADOW_BACK}, {"OBJECTS", 0, SHADOW_OBJECTS}, {}};
const QueueChoice kShadowAngleOnly[] = {
    {"NO", 0, (int64_t)(uint32_t)~SHADOW_ANGLEONLY}, {"YES", 0, SHADOW_ANGLEONLY}, {}};
// The field belongs to the shadow block of APPLY:SHADOW. The effect EFX:SHADOW uses dropShadow, so
// equal keywords such as SOFT= and COLOR= do not touch each other.
#define SHADOW_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, shadow.field), {def, min, max}, {}, choices}
QueueValue v_APPLY_SHADOW_CAST_[] = {SHADOW_VALUE(QV_CHOICE, cast, SHADOW_NONE, 0, 2, kShadowCast)};
// A single distance, as the direction comes from ANGLE=; EFX:SHADOW gives a horizontal and a
// vertical drop instead.
QueueValue v_APPLY_SHADOW_OFFSET_[] = {SHADOW_VALUE(QV_INT, offset, 10, 0, 9999, nullptr)};
// The angle's limits are set with the other real numbers' (InitQueueParamLimits).
QueueValue v_APPLY_SHADOW_ANGLE_[] = {SHADOW_VALUE(QV_DOUBLE, angle, 0, 0, 0, nullptr)};
QueueValue v_APPLY_SHADOW_TRANS_[] = {SHADOW_VALUE(QV_INT, transparency, 255, 0, 255, nullptr)};
// Its maximum is a fixed 127 without QVF_MAXPTR, so this softness does not follow the MAXEFX=
// setting.
QueueValue v_APPLY_SHADOW_SOFT_[] = {SHADOW_VALUE(QV_INT, softness, 2, 0, 127, nullptr)};
// Three parts of the one colour field that the four CMYK rows below also edit.
QueueValue v_APPLY_SHADOW_COLOR_[] = {SHADOW_VALUE(QV_RED, color, 0, 0, 255, nullptr), SHADOW_VALUE(QV_GREEN, color, 0, 0, 255, nullptr),
                                      SHADOW_VALUE(QV_BLUE, color, 0, 0, 255, nullptr)};
QueueValue v_APPLY_SHADOW_CMYK_[] = {SHADOW_VALUE(QV_CYAN, color, 0, 0, 255, nullptr), SHADOW_VALUE(QV_MAGENTA, color, 0, 0, 255, nullptr),
                                     SHADOW_VALUE(QV_YELLOW, color, 0, 0, 255, nullptr), SHADOW_VALUE(QV_BLACK, color, 0, 0, 255, nullptr)};
QueueValue v_APPLY_SHADOW_ANGLEONLY_[] = {SHADOW_VALUE(QV_FLAGBIT, flags, 0, 0, 1, kShadowAngleOnly)};
#undef SHADOW_VALUE
// ANGLEONLY= is kept as a bit in shadow.flags; the other keywords have fields of their own or
// share the colour.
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
// The ramp's patches come in pairs, an RGB and a CMYK word for each of five. They are known words
// only, with no values bound.
QueueParam p_APPLY_RAMPS[] = {
    {"TYPE=", 0, 0, nullptr, 0},
    {"MODE=", 0, 0, nullptr, 0},
    {"ANGLE=", 0, 0, nullptr, 0},
    {"PATCH1=", 0, 0, nullptr, 0},
    {"PCMYK1=", 0, 0, nullptr, 0},
    {"PATCH2=", 0, 0, nullptr, 0},
    {"PCMYK2=", 0, 0, nullptr, 0},
    {"PATCH3=", 0, 0, nullptr, 0},
    {"PCMYK3=", 0, 0, nullptr, 0},
    {"PATCH4=", 0, 0, nullptr, 0},
    {"PCMYK4=", 0, 0, nullptr, 0},
    {"PATCH5=", 0, 0, nullptr, 0},
    {"PCMYK5=", 0, 0, nullptr, 0},
    {"CENTER=", 0, 0, nullptr, 0},
    {"RANGE=", 0, 0, nullptr, 0},
    {}};
// The same four words as kWarpMasks with constants of their own, so the two lists are not
// exchangeable.
const QueueChoice kBitmapMask[] = {{"NONE", 0, BITMAP_MASK_NONE}, {"CLEAR", 0, BITMAP_MASK_CLEAR}, {"ALPHA", 0, BITMAP_MASK_ALPHA}, {"MATTE", 0, BITMAP_MASK_MATTE}, {}};
// BLEND is another word for NORMAL.
const QueueChoice kBitmapCalc[] = {{"NORMAL", 0, 6430}, {"ADD", 0, 6431}, {"DARKER", 0, 6432}, {"DIFF", 0, 6433}, {"DOUBLE", 0, 6434}, {"LIGHTER", 0, 6435}, {"MULTIPLY", 0, 6436}, {"SUB-S", 0, 6437}, {"SUB-T", 0, 6438}, {"BLEND", 0, 6430}, {}};
// 1TO1= and REFRESH= are separate bits of bitmap.flags, so the mask stored for NO clears its own
// bit only.
const QueueChoice kBitmapOneToOne[] = {{"NO", 0, (int64_t)(uint32_t)~BITMAP_ONETOONE}, {"YES", 0, BITMAP_ONETOONE}, {}};
const QueueChoice kBitmapRefresh[] = {{"NO", 0, (int64_t)(uint32_t)~BITMAP_REFRESH}, {"YES", 0, BITMAP_REFRESH}, {}};
// The fill's bitmap has its own name, type and page in the bitmap block; choosing it leaves
// FILE:OPEN's fileName alone.
QueueValue v_APPLY_BITMAP_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.fileName), {0, 0, 259}, {}, nullptr}};
QueueValue v_APPLY_BITMAP_TYPE_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.format), {-1, 0, 53}, {}, kFileTypes}};
// The page number counts from 0 and has no upper limit except that of the type; whether the file
// has such a page is not known here.
QueueValue v_APPLY_BITMAP_IMAGE_[] = {{QV_INT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.page), {0, 0, INT_MAX}, {}, nullptr}};
QueueValue v_APPLY_BITMAP_MASK_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.mask), {BITMAP_MASK_NONE, 0, 3}, {}, kBitmapMask}};
// The default is an id, 6430, and the limits are the ten positions of kBitmapCalc, BLEND included.
QueueValue v_APPLY_BITMAP_CALC_[] = {{QV_CHOICE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.calc), {6430, 0, 9}, {}, kBitmapCalc}};
QueueValue v_APPLY_BITMAP_1TO1_[] = {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.flags), {0, 0, 1}, {}, kBitmapOneToOne}};
QueueValue v_APPLY_BITMAP_REFRESH_[] = {{QV_FLAGBIT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, bitmap.flags), {0, 0, 1}, {}, kBitmapRefresh}};
// PW= alone is unbound in this list; it is recognised and changes nothing.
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
// With OVAL as the default style, edges have a shape as soon as the command is used; NONE has to
// be asked for.
const QueueChoice kEdgeStyles[] = {{"NONE", 0, EDGE_NONE}, {"OVAL", 0, EDGE_OVAL}, {"RECT", 0, EDGE_RECT}, {}};
const QueueChoice kEdgePlaces[] = {{"OVER", 0, EDGE_OVER}, {"UNDER", 0, EDGE_UNDER}, {}};
// A bare row for the edges block. SOFT= does not use it, since the macro has no place for the
// address of a changing limit.
#define EDGE_VALUE(type, field, def, min, max, choices) {type, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, edges.field), {def, min, max}, {}, choices}
QueueValue v_APPLY_EDGES_STYLE_[] = {EDGE_VALUE(QV_CHOICE, style, EDGE_OVAL, 0, 2, kEdgeStyles)};
QueueValue v_APPLY_EDGES_ANGLE_[] = {EDGE_VALUE(QV_INT, angle, 0, 0, 359, nullptr)};
// Both sizes start at 2 and cannot be less than 1.
QueueValue v_APPLY_EDGES_SIZE_[] = {EDGE_VALUE(QV_INT, sizeX, 2, 1, 9999, nullptr), EDGE_VALUE(QV_INT, sizeY, 2, 1, 9999, nullptr)};
QueueValue v_APPLY_EDGES_PLACE_[] = {EDGE_VALUE(QV_CHOICE, place, EDGE_OVER, 0, 1, kEdgePlaces)};
// 255 is the top of the range, where this value starts.
QueueValue v_APPLY_EDGES_TRANS_[] = {EDGE_VALUE(QV_INT, transparency, 255, 0, 255, nullptr)};
// The softness reaches the largest effect size the preferences allow.
QueueValue v_APPLY_EDGES_SOFT_[] = {
    {QV_INT, QVF_MAXPTR | QVF_INOPTIONS, nullptr, offsetof(OptionBlock, edges.softness), {0, 0, 127}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}};
#undef EDGE_VALUE
// SIZE= is the one keyword here with two values; the place, OVER or UNDER, starts as OVER.
QueueParam p_APPLY_EDGES[] = {
    {"STYLE=", 0, 1, v_APPLY_EDGES_STYLE_, 0},
    {"ANGLE=", 0, 1, v_APPLY_EDGES_ANGLE_, 0},
    {"SIZE=", 0, 2, v_APPLY_EDGES_SIZE_, 0},
    {"PLACE=", 0, 1, v_APPLY_EDGES_PLACE_, 0},
    {"TRANS=", 0, 1, v_APPLY_EDGES_TRANS_, 0},
    {"SOFT=", 0, 1, v_APPLY_EDGES_SOFT_, 0},
    {}};
// Three types on one colour, as with the mask colour of the preferences, but in the option block.
// The primary, secondary and canvas colours each have their own field and the same two keywords.
QueueValue v_COLOR_PRIMARY_RGB_[] = {{QV_RED, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, primary), {0, 0, 255}, {}, nullptr}, {QV_GREEN, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, primary), {0, 0, 255}, {}, nullptr}, {QV_BLUE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, primary), {0, 0, 255}, {}, nullptr}};
QueueValue v_COLOR_PRIMARY_CMYK_[] = {{QV_CYAN, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, primary), {0, 0, 255}, {}, nullptr}, {QV_MAGENTA, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, primary), {0, 0, 255}, {}, nullptr}, {QV_YELLOW, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, primary), {0, 0, 255}, {}, nullptr}, {QV_BLACK, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, primary), {0, 0, 255}, {}, nullptr}};
// RGB= and CMYK= edit one field, so a line needs just one of them.
QueueParam p_COLOR_PRIMARY[] = {
    {"RGB=", 0, 3, v_COLOR_PRIMARY_RGB_, 0},
    {"CMYK=", 0, 4, v_COLOR_PRIMARY_CMYK_, 0},
    {}};
QueueValue v_COLOR_SECONDARY_RGB_[] = {{QV_RED, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, secondary), {0, 0, 255}, {}, nullptr}, {QV_GREEN, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, secondary), {0, 0, 255}, {}, nullptr}, {QV_BLUE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, secondary), {0, 0, 255}, {}, nullptr}};
QueueValue v_COLOR_SECONDARY_CMYK_[] = {{QV_CYAN, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, secondary), {0, 0, 255}, {}, nullptr}, {QV_MAGENTA, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, secondary), {0, 0, 255}, {}, nullptr}, {QV_YELLOW, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, secondary), {0, 0, 255}, {}, nullptr}, {QV_BLACK, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, secondary), {0, 0, 255}, {}, nullptr}};
QueueParam p_COLOR_SECONDARY[] = {
    {"RGB=", 0, 3, v_COLOR_SECONDARY_RGB_, 0},
    {"CMYK=", 0, 4, v_COLOR_SECONDARY_CMYK_, 0},
    {}};
QueueValue v_COLOR_CANVAS_RGB_[] = {{QV_RED, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, canvas), {0, 0, 255}, {}, nullptr}, {QV_GREEN, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, canvas), {0, 0, 255}, {}, nullptr}, {QV_BLUE, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, canvas), {0, 0, 255}, {}, nullptr}};
QueueValue v_COLOR_CANVAS_CMYK_[] = {{QV_CYAN, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, canvas), {0, 0, 255}, {}, nullptr}, {QV_MAGENTA, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, canvas), {0, 0, 255}, {}, nullptr}, {QV_YELLOW, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, canvas), {0, 0, 255}, {}, nullptr}, {QV_BLACK, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, canvas), {0, 0, 255}, {}, nullptr}};
// The canvas colour set here is also the background that the CANVAS words of the effects refer to.
QueueParam p_COLOR_CANVAS[] = {
    {"RGB=", 0, 3, v_COLOR_CANVAS_RGB_, 0},
    {"CMYK=", 0, 4, v_COLOR_CANVAS_CMYK_, 0},
    {}};
// Brush option flags: NO clears just the keyword's bits, YES sets them.
#define BRUSH_FLAG(bits) {{"NO", 0, (int64_t)(uint32_t)~(uint32_t)(bits)}, {"YES", 0, (bits)}, {}}
// COLORCYCLE= covers three bits at once: YES sets 7 and NO is 0xFFFFFFF8, clearing whichever of
// the three was set. ALPHACYCLE= is the next bit, 8, of the same g_BrushCycle. The other four
// pairs belong to g_BrushOptionsFlag, where their bits 0x80, 0x100, 0x400 and 0x800 do not
// overlap.
const QueueChoice kBrushPrsurDens[] = BRUSH_FLAG(0x80), kBrushDecrDens[] = BRUSH_FLAG(0x800),
                  kBrushPrsurSize[] = BRUSH_FLAG(0x100), kBrushDecrSize[] = BRUSH_FLAG(0x400),
                  kBrushColorCycle[] = BRUSH_FLAG(7), kBrushAlphaCycle[] = BRUSH_FLAG(8);
#undef BRUSH_FLAG
// The stored numbers start at 1 and the positions at 0, so the default 1 of the two cursor rows is
// SHAPE while their limits are 0 to 2.
const QueueChoice kBrushCursor[] = {{"SHAPE", 0, 1}, {"CROSS", 0, 2}, {"RECT", 0, 3}, {}};
QueueValue v_BRUSH_OPTIONS_PRSURDENSITY_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushOptionsFlag, 0, {0, 0, 1}, {}, kBrushPrsurDens}};
QueueValue v_BRUSH_OPTIONS_DECRDENS_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushOptionsFlag, 0, {0, 0, 1}, {}, kBrushDecrDens}};
// A response of 100 is the default, with a lower limit of 1; SIZERESP= has the same range for the
// size.
QueueValue v_BRUSH_OPTIONS_DENSRESP_[] = {{QV_INT, 0, (void *)&g_BrushPrsurDensResp, 0, {100, 1, 999}, {}, nullptr}};
QueueValue v_BRUSH_OPTIONS_PRSURSIZE_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushOptionsFlag, 0, {0, 0, 1}, {}, kBrushPrsurSize}};
QueueValue v_BRUSH_OPTIONS_DECRSIZE_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushOptionsFlag, 0, {0, 0, 1}, {}, kBrushDecrSize}};
QueueValue v_BRUSH_OPTIONS_SIZERESP_[] = {{QV_INT, 0, (void *)&g_BrushPrsurSizeResp, 0, {100, 1, 999}, {}, nullptr}};
QueueValue v_BRUSH_OPTIONS_LINESPACING_[] = {{QV_INT, 0, (void *)&g_BrushLineSpacing, 0, {5, 0, 10000}, {}, nullptr}};
// This radius is the ceiling of BRUSH:SIZE, which reads it through its address. Changing it widens
// or narrows that keyword's range without touching its row.
QueueValue v_BRUSH_OPTIONS_MAXSIZE_[] = {{QV_INT, 0, (void *)&g_MaxBrushRadius, 0, {63, 0, 10000}, {}, nullptr}};
QueueValue v_BRUSH_OPTIONS_COLORCYCLE_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushCycle, 0, {0, 0, 1}, {}, kBrushColorCycle}};
QueueValue v_BRUSH_OPTIONS_ALPHACYCLE_[] = {{QV_FLAGBIT, 0, (void *)&g_BrushCycle, 0, {0, 0, 1}, {}, kBrushAlphaCycle}};
QueueValue v_BRUSH_OPTIONS_SOFTCURSOR_[] = {{QV_CHOICE, 0, (void *)&g_BrushCursorSoft, 0, {1, 0, 2}, {}, kBrushCursor}};
QueueValue v_BRUSH_OPTIONS_HARDCURSOR_[] = {{QV_CHOICE, 0, (void *)&g_BrushCursorHard, 0, {1, 0, 2}, {}, kBrushCursor}};
// The last two keywords, CUSTCURSOR= and MINPRESSURE=, are known but unbound. PRSURDENSITY=,
// DECRDENS=, PRSURSIZE= and DECRSIZE= are flags of one word and can be combined.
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
// One signed number covers both directions, from -255 to 255, and the default is 10.
QueueValue v_BRUSH_DODGE_VALUE_[] = {{QV_INT, 0, (void *)&g_DodgeLimit, 0, {10, -255, 255}, {}, nullptr}};
QueueParam p_BRUSH_DODGE[] = {
    {"VALUE=", 0, 1, v_BRUSH_DODGE_VALUE_, 0},
    {}};
// A slot number from 0 to 99. The range does not say whether a slot has a brush in it.
QueueValue v_BRUSH_CUSTOM_INDEX_[] = {{QV_INT, 0, (void *)&g_customBrushSlot, 0, {0, 0, 99}, {}, nullptr}};
QueueParam p_BRUSH_CUSTOM[] = {
    {"INDEX=", 0, 1, v_BRUSH_CUSTOM_INDEX_, 0},
    {}};
QueueValue v_BRUSH_CONNECT_CONNECT_[] = {{QV_CHOICE, 0, (void *)&g_BrushConnect, 0, {0, 0, 1}, {}, kNoYes}};
QueueParam p_BRUSH_CONNECT[] = {
    {"CONNECT=", 0, 1, v_BRUSH_CONNECT_CONNECT_, 0},
    {}};
QueueValue v_BRUSH_LINE_LINE_[] = {{QV_CHOICE, 0, (void *)&g_BrushLine, 0, {0, 0, 1}, {}, kNoYes}};
QueueParam p_BRUSH_LINE[] = {
    {"LINE=", 0, 1, v_BRUSH_LINE_LINE_, 0},
    {}};
// The written maximum is 0 because it is not meant to be used: QVF_MAXPTR puts g_MaxBrushRadius in
// its place. Dropping the flag would leave 0 as the only size allowed.
QueueValue v_BRUSH_SIZE_SIZE_[] = {
    {QV_INT, QVF_MAXPTR, (void *)&g_BrushSize, 0, {7, 0, 0}, {nullptr, nullptr, &g_MaxBrushRadius}, nullptr}};
QueueParam p_BRUSH_SIZE[] = {
    {"SIZE=", 0, 1, v_BRUSH_SIZE_SIZE_, 0},
    {}};
// The keyword is ENABLED= here, while the connect and line commands repeat their own name as the
// keyword.
QueueValue v_BRUSH_APPLY1X_ENABLED_[] = {{QV_CHOICE, 0, (void *)&g_ApplyBrushOneTime, 0, {0, 0, 1}, {}, kNoYes}};
QueueParam p_BRUSH_APPLY1X[] = {
    {"ENABLED=", 0, 1, v_BRUSH_APPLY1X_ENABLED_, 0},
    {}};
QueueValue v_BRUSHES_FILENAME_[] = {{QV_TEXT, 0, (void *)g_brushFileName, 0, {0, 0, 259}, {}, nullptr}};
// Load, append and save share one global file name; the save list marks it for writing and the
// other two for reading.
QueueParam p_BRUSHES_LOAD[] = {
    {"FILENAME=", 0, 1, v_BRUSHES_FILENAME_, QP_READFILE},
    {}};
QueueParam p_BRUSHES_APPEND[] = {
    {"FILENAME=", 0, 1, v_BRUSHES_FILENAME_, QP_READFILE},
    {}};
QueueParam p_BRUSHES_SAVE[] = {
    {"FILENAME=", 0, 1, v_BRUSHES_FILENAME_, QP_WRITEFILE},
    {}};
// A tolerance from 0 to 255 kept in a global. LIMIT= of TOOLS:MAGIC is a different keyword and has
// no value bound.
QueueValue v_FILLS_SMART_LIMIT_[] = {{QV_INT, 0, (void *)&g_SmartLimit, 0, {40, 0, 255}, {}, nullptr}};
QueueParam p_FILLS_SMART[] = {
    {"LIMIT=", 0, 1, v_FILLS_SMART_LIMIT_, 0},
    {}};
// Which side of the lasso is filled; INSIDE is 0 and the default.
const QueueChoice kLassoFill[] = {{"INSIDE", 0, 0}, {"OUTSIDE", 0, 1}, {}};
QueueValue v_LASSO_OPTIONS_FILL_[] = {{QV_CHOICE, 0, (void *)&g_LassoFillMode, 0, {0, 0, 1}, {}, kLassoFill}};
QueueValue v_LASSO_OPTIONS_ANTIALIAS_[] = {{QV_CHOICE, 0, (void *)&g_LassoAntiAlias, 0, {0, 0, 1}, {}, kNoYes}};
// As with the brush size, the written maximum 0 is a filler and the real limit is read from
// g_MaxEfxSize.
QueueValue v_LASSO_OPTIONS_SOFTNESS_[] = {
    {QV_INT, QVF_MAXPTR, (void *)&g_LassoSoftness, 0, {0, 0, 0}, {nullptr, nullptr, &g_MaxEfxSize}, nullptr}};
QueueParam p_LASSO_OPTIONS[] = {
    {"FILL=", 0, 1, v_LASSO_OPTIONS_FILL_, 0},
    {"ANTIALIAS=", 0, 1, v_LASSO_OPTIONS_ANTIALIAS_, 0},
    {"SOFTNESS=", 0, 1, v_LASSO_OPTIONS_SOFTNESS_, 0},
    {}};
// The lasso's file name lies in the option block, while the brushes' file name is a global. Load,
// merge, save and save selected use this one array.
QueueValue v_LASSO_FILENAME_[] = {{QV_TEXT, QVF_INOPTIONS, nullptr, offsetof(OptionBlock, lassoFileName), {0, 0, 259}, {}, nullptr}};
QueueParam p_LASSO_LOAD[] = {
    {"FILENAME=", 0, 1, v_LASSO_FILENAME_, QP_READFILE},
    {}};
QueueParam p_LASSO_MERGE[] = {
    {"FILENAME=", 0, 1, v_LASSO_FILENAME_, QP_READFILE},
    {}};
QueueParam p_LASSO_SAVE[] = {
    {"FILENAME=", 0, 1, v_LASSO_FILENAME_, QP_WRITEFILE},
    {}};
QueueParam p_LASSO_SAVE_SELECTED[] = {
    {"FILENAME=", 0, 1, v_LASSO_FILENAME_, QP_WRITEFILE},
    {}};
// Four lists on neighbouring ids: the top display has 2931 to 2934, the bottom one 2935 to 2938,
// the coordinates 2939 to 2943 and the methods 2945 to 2947. The OFF of one list is therefore not
// the OFF of another.
const QueueChoice kDensTop[] = {{"OFF", 0, 2931}, {"RGB", 0, 2932}, {"HLS", 0, 2933}, {"CMYK", 0, 2934}, {}};
const QueueChoice kDensBottom[] = {{"OFF", 0, 2935}, {"RGB", 0, 2936}, {"HLS", 0, 2937}, {"CMYK", 0, 2938}, {}};
const QueueChoice kDensCoords[] = {{"OFF", 0, 2939}, {"PIXELS", 0, 2940}, {"INCHES", 0, 2941}, {"MM", 0, 2942},
                                   {"POINTS", 0, 2943}, {}};
const QueueChoice kDensMethod[] = {{"AVERAGE", 0, 2945}, {"MEDIAN", 0, 2946}, {"FREQUENT", 0, 2947}, {}};
QueueValue v_DENSITOMETER_OPTIONS_TOP_[] = {{QV_CHOICE, 0, (void *)&g_DensitometerDisplayTop, 0, {1, 0, 3}, {}, kDensTop}};
QueueValue v_DENSITOMETER_OPTIONS_BOTTOM_[] = {{QV_CHOICE, 0, (void *)&g_DensitometerDisplayBottom, 0, {0, 0, 3}, {}, kDensBottom}};
QueueValue v_DENSITOMETER_OPTIONS_COORDS_[] = {{QV_CHOICE, 0, (void *)&g_DensitometerDisplayCoords, 0, {1, 0, 4}, {}, kDensCoords}};
QueueValue v_DENSITOMETER_OPTIONS_METHOD_[] = {{QV_CHOICE, 0, (void *)&g_DensitometerMethod, 0, {0, 0, 2}, {}, kDensMethod}};
// 0 is allowed for the radius and is its default.
QueueValue v_DENSITOMETER_OPTIONS_RADIUS_[] = {{QV_INT, 0, (void *)&g_DensitometerRadius, 0, {0, 0, 255}, {}, nullptr}};
QueueParam p_DENSITOMETER_OPTIONS[] = {
    {"TOP=", 0, 1, v_DENSITOMETER_OPTIONS_TOP_, 0},
    {"BOTTOM=", 0, 1, v_DENSITOMETER_OPTIONS_BOTTOM_, 0},
    {"COORDS=", 0, 1, v_DENSITOMETER_OPTIONS_COORDS_, 0},
    {"METHOD=", 0, 1, v_DENSITOMETER_OPTIONS_METHOD_, 0},
    {"RADIUS=", 0, 1, v_DENSITOMETER_OPTIONS_RADIUS_, 0},
    {}};
// The plug-in's name has no option behind it; parsing and writing are marked as a hook's work.
QueueParam p_EXEC_PLUGIN[] = {
    {"NAME=", 0, 0, nullptr, QP_HOOKPARSES | QP_HOOKFORMATS},
    {}};
// The four texts lie in one record but have different lengths: 259 for the program and its
// arguments, 258 for the path and 47 for the flags. The limits have to stay below the size of the
// arrays, which must also hold the closing zero.
QueueValue v_EXEC_USER_PROG_[] = {{QV_TEXT, 0, (void *)&g_userProgram.program, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_EXEC_USER_ARGS_[] = {{QV_TEXT, 0, (void *)&g_userProgram.args, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_EXEC_USER_PATH_[] = {{QV_TEXT, 0, (void *)&g_userProgram.path, 0, {0, 0, 258}, {}, nullptr}};
QueueValue v_EXEC_USER_FLAGS_[] = {{QV_TEXT, 0, (void *)&g_userProgram.flags, 0, {0, 0, 47}, {}, nullptr}};
// PROG= and PATH= are marked as paths; ARGS= and FLAGS= are free text and carry no flag.
QueueParam p_EXEC_USER[] = {
    {"PROG=", 0, 1, v_EXEC_USER_PROG_, QP_PATH},
    {"ARGS=", 0, 1, v_EXEC_USER_ARGS_, 0},
    {"PATH=", 0, 1, v_EXEC_USER_PATH_, QP_PATH},
    {"FLAGS=", 0, 1, v_EXEC_USER_FLAGS_, 0},
    {}};
// Reads from the path the object file commands use, so objects saved under a name can be rendered
// from it without a second option.
QueueParam p_RENDER_OBJECTS[] = {
    {"FILENAME=", 0, 1, v_OBJECTS_FILENAME_, QP_READFILE},
    {}};
// Three ids, with ASK as the default. NO is 7353 and not 0, so the variable cannot be tested as a
// yes or no.
const QueueChoice kLayersDelete[] = {{"ASK", 0, 7351}, {"YES", 0, 7352}, {"NO", 0, 7353}, {}};
QueueValue v_LAYERS_OPTIONS_DELETE_[] = {{QV_CHOICE, 0, (void *)&g_LayersDeleteOption, 0, {7351, 0, 2}, {}, kLayersDelete}};
QueueParam p_LAYERS_OPTIONS[] = {
    {"DELETE=", 0, 1, v_LAYERS_OPTIONS_DELETE_, 0},
    {}};
// The folders the file dialogs of each kind start in.
QueueValue v_FILE_PATH_IMAGES_[] = {{QV_TEXT, 0, (void *)&g_ImageFilePath, 0, {0, 0, 259}, {}, nullptr}};
// One global for each kind of file, with the same limit of 259. The arrays differ in nothing but
// the address, so a wrong one would show only in use.
QueueValue v_FILE_PATH_OBJECTS_[] = {{QV_TEXT, 0, (void *)&g_ObjectFilePath, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_PATH_LASSOS_[] = {{QV_TEXT, 0, (void *)&g_LassoFilePath, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_PATH_IMPORTS_[] = {{QV_TEXT, 0, (void *)&g_ImportFilePath, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_PATH_LUTS_[] = {{QV_TEXT, 0, (void *)&g_LutFilePath, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_PATH_PALETTES_[] = {{QV_TEXT, 0, (void *)&g_PaletteFilePath, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_PATH_BRUSHES_[] = {{QV_TEXT, 0, (void *)&g_BrushFilePath, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_PATH_MESHES_[] = {{QV_TEXT, 0, (void *)&g_WarpFilePath, 0, {0, 0, 259}, {}, nullptr}};
QueueValue v_FILE_PATH_QUEUES_[] = {{QV_TEXT, 0, (void *)&g_QueueFilePath, 0, {0, 0, 259}, {}, nullptr}};
// Nine folders, all marked QP_PATH. The command has the id 0 in the table and a second name,
// unlike most rows.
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
// Known words without values, in mixed case like those of the other file keywords near the end of
// the table.
QueueParam p_FILE_THUMBNAILS[] = {
    {"Type=", 0, 0, nullptr, 0},
    {"ReadOnly=", 0, 0, nullptr, 0},
    {"FastOpen=", 0, 0, nullptr, 0},
    {"AutoUpdate=", 0, 0, nullptr, 0},
    {"WriteCatalog=", 0, 0, nullptr, 0},
    {"ReadOnlyBox=", 0, 0, nullptr, 0},
    {"FastOpenBox=", 0, 0, nullptr, 0},
    {"UseAsSpillBox=", 0, 0, nullptr, 0},
    {}};
// The type the image file dialogs offer first.
QueueValue v_FILE_TYPE_TYPE_[] = {{QV_CHOICE, 0, (void *)&g_FileTypeSelect, 0, {-3, 0, 53}, {}, kFileTypes}};
// Its value starts at -3, the number of the word ALL, where the open and save types start at -1.
// It is a global, so it is a setting and not part of one command's options.
QueueParam p_FILE_TYPE[] = {
    {"Type=", 0, 1, v_FILE_TYPE_TYPE_, 0},
    {}};
// Known but unbound, and listed for a command that also has the id 0.
QueueParam p_FLIP_HINGE[] = {
    {"Horz=", 0, 0, nullptr, 0},
    {"Vert=", 0, 0, nullptr, 0},
    {}};
// The Targa extension area that new Targa files are written with.
QueueValue v_FILE_TGAINFO_AUTHOR_[] = {{QV_TEXT, 0, (void *)&g_TGAextInfoAuthor, 0, {0, 0, 40}, {}, nullptr}};
// The lengths follow the Targa extension area, whose author and job fields have 41 bytes and whose
// four comment lines have 81 bytes each, the closing zero included. Longer limits would not fit
// the file's fixed fields.
QueueValue v_FILE_TGAINFO_JOBID_[] = {{QV_TEXT, 0, (void *)&g_TGAextInfoJobID, 0, {0, 0, 40}, {}, nullptr}};
QueueValue v_FILE_TGAINFO_COMMENT1_[] = {{QV_TEXT, 0, (void *)&g_TGAextInfoComment1, 0, {0, 0, 80}, {}, nullptr}};
QueueValue v_FILE_TGAINFO_COMMENT2_[] = {{QV_TEXT, 0, (void *)&g_TGAextInfoComment2, 0, {0, 0, 80}, {}, nullptr}};
QueueValue v_FILE_TGAINFO_COMMENT3_[] = {{QV_TEXT, 0, (void *)&g_TGAextInfoComment3, 0, {0, 0, 80}, {}, nullptr}};
QueueValue v_FILE_TGAINFO_COMMENT4_[] = {{QV_TEXT, 0, (void *)&g_TGAextInfoComment4, 0, {0, 0, 80}, {}, nullptr}};
// Starts as YES. The texts above are stored whatever this switch says.
QueueValue v_FILE_TGAINFO_SAVEINFO_[] = {{QV_CHOICE, 0, (void *)&g_TGAextInfoFlag, 0, {1, 0, 1}, {}, kNoYes}};
// The four comment lines are four keywords, so a line of text may be changed without repeating the
// others.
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

// A row gives the command's token, its id, an optional hook, its keyword list or null, the QC_
// flags, a zero and an optional second name. The hook gets a say where the table is not enough,
// such as for QP_HOOKPARSES keywords. Four rows have the id 0 and are marked QC_SECONDNAME:
// FILE:PATH, FILE:TYPE, FLIP:HINGE and FILE:TGAINFO; they cannot be told apart by id, only by
// name. The empty row ends the table, so new commands go before it.
const QueueCommand g_queueRows[] = {
    {"FILE:NEW", 6000, FileNewQueueHook, p_FILE_NEW, 0, 0, nullptr},
    {"FILE:OPEN", 6001, QueueFileOpen, p_FILE_OPEN, 0, 0, nullptr},
    {"FILE:SAVE", 6005, QueueFileSave, p_FILE_SAVE, 0, 0, nullptr},
    {"FILE:SAVE-AS", 6006, QueueFileSave, p_FILE_SAVE_AS, 0, 0, nullptr},
    {"FILE:NEW-OBJS", 6049, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:SAVE-OBJS", 6016, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:SAVE-OBJSAS", 6017, nullptr, p_FILE_SAVE_OBJSAS, 0, 0, nullptr},
    {"FILE:SAVE-SELOBJS", 6046, nullptr, p_FILE_SAVE_SELOBJS, 0, 0, nullptr},
    {"FILE:OPEN-OBJS", 6002, nullptr, p_FILE_OPEN_OBJS, 0, 0, nullptr},
    {"FILE:MERGE-OBJS", 6048, nullptr, p_FILE_MERGE_OBJS, 0, 0, nullptr},
    {"FILE:IMPORT-AI", 6045, nullptr, p_FILE_IMPORT_AI, 0, 0, nullptr},
    {"FILE:CLIPBOARD-LOAD", 6060, ClipboardFileQueueHook, p_FILE_CLIPBOARD_LOAD, 0, 0, nullptr},
    {"FILE:CLIPBOARD-SAVE", 6061, QueueFileSave, p_FILE_CLIPBOARD_SAVE, 0, 0, nullptr},
    {"FILE:CLIPBOARD-CLEAR", 6062, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:CLIPBOARD-COPYSYS", 6063, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:CLIPBOARD-SYSCOPY", 6064, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:PAGE-SETUP", 6069, PageSetupQueueHook, p_FILE_PAGE_SETUP, 0, 0, nullptr},
    {"FILE:PRINT", 6010, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:PRINT-SETUP", 6011, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:EXIT", 6013, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:CLOSE", 6003, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:ALPHA-SAVE", 6050, FileAlphaSaveQueueHook, p_FILE_ALPHA_SAVE, 0, 0, nullptr},
    {"FILE:ALPHA-LOAD", 6051, FileAlphaLoadQueueHook, p_FILE_ALPHA_LOAD, 0, 0, nullptr},
    {"FILE:ALPHA-MERGE", 6052, FileAlphaLoadQueueHook, p_FILE_ALPHA_MERGE, 0, 0, nullptr},
    {"FILE:ALPHA-SUBTRACT", 6053, FileAlphaLoadQueueHook, p_FILE_ALPHA_SUBTRACT, 0, 0, nullptr},
    {"FILE:ALPHA-INTERSECT", 6054, FileAlphaLoadQueueHook, p_FILE_ALPHA_INTERSECT, 0, 0, nullptr},
    {"FILE:OPEN-LAST", 9000, nullptr, nullptr, 0, 0, nullptr},
    {"PREFERENCES:LAST", 6020, nullptr, nullptr, 0, 0, nullptr},
    {"PREFERENCES:DISPLAY", 6022, nullptr, p_PREFERENCES_DISPLAY, 0, 0, nullptr},
    {"PREFERENCES:SYSTEM", 6023, nullptr, p_PREFERENCES_SYSTEM, 0, 0, nullptr},
    {"PREFERENCES:VMM", 6024, nullptr, p_PREFERENCES_VMM, 0, 0, nullptr},
    {"PREFERENCES:PLUGINS", 6025, nullptr, p_PREFERENCES_PLUGINS, 0, 0, nullptr},
    {"PREFERENCES:COLOR", 6028, nullptr, p_PREFERENCES_COLOR, 0, 0, nullptr},
    {"PREFERENCES:WARN", 6031, nullptr, p_PREFERENCES_WARN, 0, 0, nullptr},
    {"PREFERENCES:OBJECTS", 6027, nullptr, p_PREFERENCES_OBJECTS, 0, 0, nullptr},
    {"PREFERENCES:PERSONALITY", 6021, nullptr, p_PREFERENCES_PERSONALITY, 0, 0, nullptr},
    {"PREFERENCES:CALIB", 6030, QueuePreferencesCalib, p_PREFERENCES_CALIB, 0, 0, nullptr},
    {"PREFERENCES:CMYK", 6032, QueuePreferencesCMYK, p_PREFERENCES_CMYK, 0, 0, nullptr},
    {"EDIT:UNDO", 6100, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:REDO", 6101, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:UNDO-SUSPEND", 6126, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:UNDO-RESUME", 6128, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:UNDO-FLUSH", 6127, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:CUT", 6102, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:COPY", 6103, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:COPY-SYSTEM", 6140, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:DUPE", 6105, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:CLEAR", 6106, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:CROP", 6107, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:PASTE", 6120, nullptr, p_EDIT_PASTE, 0, 0, nullptr},
    {"EDIT:APPLY-TOOL", 6109, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:APPLY-FULL", 6110, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:APPLY-UNDO", 6118, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:APPLY-UNDOFULL", 6119, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:CANCEL", 6125, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:SELECT-ALL", 6111, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:DESELECT-ALL", 6112, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:SELECT-NEXT", 6113, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:SELECT-PREV", 6114, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:TEXT", 6115, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:PREVIEW", 6702, nullptr, nullptr, 0, 0, nullptr},
    {"EDIT:FINAL", 6703, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:PAGE", 6200, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:1:1", 6201, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:ZOOM-IN", 6235, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:ZOOM-OUT", 6236, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:FULL", 6237, nullptr, nullptr, QC_FRAME, 0, nullptr},
    {"VIEW:GRID", 6238, nullptr, p_VIEW_GRID, 0, 0, nullptr},
    {"VIEW:RULERS", 6239, nullptr, p_VIEW_RULERS, QC_FRAME, 0, nullptr},
    {"VIEW:LAYOUT", 6701, nullptr, nullptr, 0, 0, nullptr},
    {"VIEW:OUTLINE", 6700, nullptr, nullptr, 0, 0, nullptr},
    {"EFX:GLOW", 6300, nullptr, p_EFX_GLOW, 0, 0, nullptr},
    {"EFX:EMBOSS", 6301, nullptr, p_EFX_EMBOSS, 0, 0, nullptr},
    {"EFX:SHADOW", 6302, nullptr, p_EFX_SHADOW, 0, 0, nullptr},
    {"EFX:IMAGE-CONTROL", 6304, EfxImageControlQueueHook, p_EFX_IMAGE_CONTROL, 0, 0, nullptr},
    {"EFX:REMAP", 6305, nullptr, p_EFX_REMAP, 0, 0, nullptr},
    {"EFX:HI-CON", 6306, nullptr, p_EFX_HI_CON, 0, 0, nullptr},
    {"EFX:POSTERIZE", 6307, nullptr, p_EFX_POSTERIZE, 0, 0, nullptr},
    {"EFX:MONOCHROME", 6308, nullptr, p_EFX_MONOCHROME, 0, 0, nullptr},
    {"EFX:PIXELLATE", 6309, nullptr, p_EFX_PIXELLATE, 0, 0, nullptr},
    {"EFX:POINTILLIZE", 6310, nullptr, p_EFX_POINTILLIZE, 0, 0, nullptr},
    {"EFX:MOSAIC", 6311, nullptr, p_EFX_MOSAIC, 0, 0, nullptr},
    {"EFX:DISPLACE", 6312, EfxDisplaceQueueHook, p_EFX_DISPLACE, 0, 0, nullptr},
    {"EFX:MOTION", 6313, nullptr, p_EFX_MOTION, 0, 0, nullptr},
    {"FILTER:BLUR", 6320, nullptr, p_FILTER_BLUR, 0, 0, nullptr},
    {"FILTER:SHARPEN", 6321, nullptr, p_FILTER_SHARPEN, 0, 0, nullptr},
    {"FILTER:UNSHARP", 6322, nullptr, p_FILTER_UNSHARP, 0, 0, nullptr},
    {"FILTER:EXPLODE", 6323, nullptr, p_FILTER_EXPLODE, 0, 0, nullptr},
    {"FILTER:SMEAR", 6324, nullptr, p_FILTER_SMEAR, 0, 0, nullptr},
    {"FILTER:EDGES", 6325, nullptr, p_FILTER_EDGES, 0, 0, nullptr},
    {"FILTER:OIL", 6326, nullptr, p_FILTER_OIL, 0, 0, nullptr},
    {"FILTER:RELIEF", 6327, nullptr, p_FILTER_RELIEF, 0, 0, nullptr},
    {"FILTER:CUSTOM", 6328, FilterCustomQueueHook, p_FILTER_CUSTOM, 0, 0, nullptr},
    {"IMAGE:ALPHA-MASK", 6400, ImageAlphaMaskQueueHook, p_IMAGE_ALPHA_MASK, 0, 0, nullptr},
    {"IMAGE:COLOR-PLANE", 6401, ImageColorPlaneQueueHook, p_IMAGE_COLOR_PLANE, 0, 0, nullptr},
    {"IMAGE:RESIZE/ROTATE", 6402, nullptr, p_IMAGE_RESIZE_ROTATE, 0, 0, nullptr},
    {"IMAGE:WARP", 6410, nullptr, p_IMAGE_WARP, 0, 0, nullptr},
    {"IMAGE:SHADE", 6404, nullptr, p_IMAGE_SHADE, 0, 0, nullptr},
    {"IMAGE:TRACE", 6406, QueueImageTrace, p_IMAGE_TRACE, 0, 0, nullptr},
    {"CALCULATE:NORMAL", 6430, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:ADD", 6431, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:DARKER", 6432, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:DIFFERENCE", 6433, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:DOUBLE", 6434, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:LIGHTER", 6435, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:MULTIPLY", 6436, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:SUBTRACT-SOURCE", 6437, nullptr, nullptr, 0, 0, nullptr},
    {"CALCULATE:SUBTRACT-TARGET", 6438, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:FRONT", 6600, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:BACK", 6601, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:PULL", 6602, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:PUSH", 6603, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:GROUP", 6604, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:UNGROUP", 6605, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:JOIN", 6606, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:BREAK", 6607, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:UNION", 6608, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:CROP", 6609, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:DRILL", 6611, nullptr, nullptr, 0, 0, nullptr},
    {"ARRANGE:UNCROP", 6610, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:LINK", 6500, WindowLinkQueueHook, p_WINDOW_LINK, 0, 0, nullptr},
    {"WINDOW:UN-LINK", 6501, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:PUNCH", 6521, nullptr, p_WINDOW_PUNCH, 0, 0, nullptr},
    {"WINDOW:TILE", 6502, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:CASCADE", 6503, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:ARRANGE", 6504, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:CLOSEALL", 6505, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:RESTORE", 6516, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:REFRESH", 6160, nullptr, nullptr, 0, 0, nullptr},
    {"WINDOW:SELECT", 6517, QueueWindowSelect, p_WINDOW_SELECT, 0, 0, nullptr},
    {"WINDOW:NEXT", 6519, QueueWindowNextPrev, nullptr, 0, 0, nullptr},
    {"WINDOW:PREVIOUS", 6520, QueueWindowNextPrev, nullptr, 0, 0, nullptr},
    {"SHOW:BRUSHES", 6506, nullptr, p_SHOW_BRUSHES, 0, 0, nullptr},
    {"SHOW:LASSOEDIT", 6510, nullptr, p_SHOW_LASSOEDIT, 0, 0, nullptr},
    {"SHOW:STATUSBAR", 6512, ShowStatusbarQueueHook, p_SHOW_STATUSBAR, QC_FRAME, 0, nullptr},
    {"SHOW:TOOLBOX", 6511, nullptr, p_SHOW_TOOLBOX, 0, 0, nullptr},
    {"SHOW:TOOLBAR", 6509, nullptr, p_SHOW_TOOLBAR, QC_FRAME, 0, nullptr},
    {"SHOW:TASKMAN", 6513, ShowTaskmanQueueHook, p_SHOW_TASKMAN, 0, 0, nullptr},
    {"SHOW:COLORBAR", 6507, nullptr, p_SHOW_COLORBAR, QC_FRAME, 0, nullptr},
    {"SHOW:DENSITOMETER", 6508, DensitometerShowQueueHook, p_SHOW_DENSITOMETER, 0, 0, nullptr},
    {"SHOW:LAYERS", 6518, nullptr, p_SHOW_LAYERS, 0, 0, nullptr},
    {"SHOW:IMAGEINFO", 6514, nullptr, nullptr, 0, 0, nullptr},
    {"HELP:ABOUT", 6806, nullptr, nullptr, QC_FRAME, 0, nullptr},
    {"HELP:CONTENTS", 6801, nullptr, nullptr, 0, 0, nullptr},
    {"HELP:SEARCH", 6802, nullptr, nullptr, 0, 0, nullptr},
    {"HELP:FIND", 6804, nullptr, p_HELP_FIND, 0, 0, nullptr},
    {"HELP:ONHELP", 6803, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:MOVER", 2101, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:ZOOM", 2103, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:EYEDROPPER", 2102, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:BRUSH", 2104, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:MAGIC", 2117, nullptr, p_TOOLS_MAGIC, 0, 0, nullptr},
    {"TOOLS:FILLS", 2105, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:NODES", 2121, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:PICK", 2120, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:OVAL", 2106, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:DRAW", 2122, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:RECT", 2108, nullptr, nullptr, 0, 0, nullptr},
    {"TOOLS:TEXT", 2109, nullptr, nullptr, 0, 0, nullptr},
    {"TEXT:OPTIONS", 2132, nullptr, p_TEXT_OPTIONS, 0, 0, nullptr},
    {"APPLY:TRANSPARENCY", 2521, nullptr, p_APPLY_TRANSPARENCY, 0, 0, nullptr},
    {"APPLY:SOFTNESS", 2531, nullptr, p_APPLY_SOFTNESS, 0, 0, nullptr},
    {"APPLY:SHADOW", 2533, nullptr, p_APPLY_SHADOW, 0, 0, nullptr},
    {"APPLY:COLOR", 2110, nullptr, nullptr, 0, 0, nullptr},
    {"APPLY:RAMPS", 2111, nullptr, p_APPLY_RAMPS, 0, 0, nullptr},
    {"APPLY:EFX", 2112, nullptr, nullptr, 0, 0, nullptr},
    {"APPLY:BITMAP", 2125, nullptr, p_APPLY_BITMAP, 0, 0, nullptr},
    {"APPLY:NONE", 2126, nullptr, nullptr, 0, 0, nullptr},
    {"APPLY:EDGES", 2123, nullptr, p_APPLY_EDGES, 0, 0, nullptr},
    {"COLOR:PRIMARY", 2115, nullptr, p_COLOR_PRIMARY, 0, 0, nullptr},
    {"COLOR:SECONDARY", 2116, nullptr, p_COLOR_SECONDARY, 0, 0, nullptr},
    {"COLOR:CANVAS", 2114, nullptr, p_COLOR_CANVAS, 0, 0, nullptr},
    {"MASK:INVERT", 30906, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:WIPE", 30907, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:ERASE", 30908, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:USE", 2128, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:BUILD", 2129, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:OFF", 30901, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:INSIDE", 30904, nullptr, nullptr, 0, 0, nullptr},
    {"MASK:OUTSIDE", 30905, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:OPTIONS", 2713, nullptr, p_BRUSH_OPTIONS, 0, 0, nullptr},
    {"BRUSH:PAINT", 2301, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:CLONE", 2302, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:GET", 2303, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:PULL", 2304, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:SMUDGE", 2309, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:DODGE", 2305, nullptr, p_BRUSH_DODGE, 0, 0, nullptr},
    {"BRUSH:SOFT", 2703, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:HARD", 2704, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSH:CUSTOM", 2720, nullptr, p_BRUSH_CUSTOM, 0, 0, nullptr},
    {"BRUSH:CONNECT", 3300, nullptr, p_BRUSH_CONNECT, 0, 0, nullptr},
    {"BRUSH:LINE", 3302, nullptr, p_BRUSH_LINE, 0, 0, nullptr},
    {"BRUSH:SIZE", 2706, nullptr, p_BRUSH_SIZE, 0, 0, nullptr},
    {"BRUSH:APPLY1X", 2307, nullptr, p_BRUSH_APPLY1X, 0, 0, nullptr},
    {"BRUSHES:NEW", 2707, nullptr, nullptr, 0, 0, nullptr},
    {"BRUSHES:LOAD", 2708, nullptr, p_BRUSHES_LOAD, 0, 0, nullptr},
    {"BRUSHES:APPEND", 2712, nullptr, p_BRUSHES_APPEND, 0, 0, nullptr},
    {"BRUSHES:SAVE", 2709, nullptr, p_BRUSHES_SAVE, 0, 0, nullptr},
    {"FILLS:SEED", 2501, nullptr, nullptr, 0, 0, nullptr},
    {"FILLS:BORDER", 2502, nullptr, nullptr, 0, 0, nullptr},
    {"FILLS:SMART", 2503, nullptr, p_FILLS_SMART, 0, 0, nullptr},
    {"MAGIC:GROW", 2513, nullptr, nullptr, 0, 0, nullptr},
    {"MAGIC:SHRINK", 2514, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:OPTIONS", 2601, nullptr, p_LASSO_OPTIONS, 0, 0, nullptr},
    {"LASSO:LOAD", 31106, nullptr, p_LASSO_LOAD, 0, 0, nullptr},
    {"LASSO:MERGE", 31108, nullptr, p_LASSO_MERGE, 0, 0, nullptr},
    {"LASSO:SAVE", 31107, nullptr, p_LASSO_SAVE, 0, 0, nullptr},
    {"LASSO:SAVE-SELECTED", 31109, nullptr, p_LASSO_SAVE_SELECTED, 0, 0, nullptr},
    {"LASSO:UNDO", 2605, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:CUT", 2606, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:COPY", 2607, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:PASTE", 2608, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:DUPE", 2609, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:CLEAR", 2610, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:NEW", 2611, nullptr, nullptr, 0, 0, nullptr},
    {"LASSO:LAST", 2612, nullptr, nullptr, 0, 0, nullptr},
    {"DENSITOMETER:OPTIONS", 2926, nullptr, p_DENSITOMETER_OPTIONS, 0, 0, nullptr},
    {"EXEC:PLUGIN", 6900, nullptr, p_EXEC_PLUGIN, 0, 0, nullptr},
    {"EXEC:USER", 6150, nullptr, p_EXEC_USER, 0, 0, nullptr},
    {"RENDER:OBJECTS", 6415, nullptr, p_RENDER_OBJECTS, 0, 0, nullptr},
    {"LAYERS:OPTIONS", 7310, nullptr, p_LAYERS_OPTIONS, 0, 0, nullptr},
    {"FILE:DRAW", 6014, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:PAINT", 6015, nullptr, nullptr, 0, 0, nullptr},
    {"FILE:PATH", 0, nullptr, p_FILE_PATH, QC_SECONDNAME, 0, "FilePath"},
    {"FILE:THUMBNAILS", 6081, nullptr, p_FILE_THUMBNAILS, 0, 0, nullptr},
    {"FILE:TYPE", 0, nullptr, p_FILE_TYPE, QC_SECONDNAME, 0, "FileType"},
    {"FLIP:HORZ", 6190, nullptr, nullptr, 0, 0, nullptr},
    {"FLIP:VERT", 6191, nullptr, nullptr, 0, 0, nullptr},
    {"FLIP:HINGE", 0, nullptr, p_FLIP_HINGE, QC_SECONDNAME, 0, "FlipHinge"},
    {"FILE:TGAINFO", 0, nullptr, p_FILE_TGAINFO, QC_SECONDNAME, 0, "FileTgaInfo"},
    {},
};
// Stops the build when a row is added or lost without changing the number on purpose; the 231
// includes the empty row at the end.
static_assert(sizeof g_queueRows / sizeof g_queueRows[0] == 231, "230 command rows and the end");
