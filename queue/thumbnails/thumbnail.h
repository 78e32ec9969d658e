// Thumbnails of image files, the per-folder catalogs that keep them, and the
// folder listings the browser and the contact sheets work from.
#pragma once
#include "platform/win.h"
#include <cstdint>

// One thumbnail in memory. Before making, width and height are the bound;
// after, the thumbnail's size.
struct ThumbnailRecord {
  int32_t width, height;
  int32_t reserved[2];   // always 0, stored as they are
  int32_t bitsPerPixel;  // 32 once made
  uint32_t *pixels;      // width x height blue, green, red, 0; rows as the image layer numbers them; owned
  const char *fileName;  // the full path, borrowed while making
  HWND pictureBox;       // the box that shows it, or none
  int32_t last;
};

enum : uint32_t { ThumbnailEntrySelected = 4 };

// A file of a listing, or a record of a catalog read from disk.
struct ThumbnailEntry {
  char *name;          // without folder; owned
  int32_t formatId;    // from the extension, in a listing
  FILETIME writeTime;  // of the image file when its thumbnail was stored
  ThumbnailRecord thumb;
  int64_t pixelOffset;  // in a catalog read from disk: where its 24-bit pixels are
  int32_t listIndex;    // in a view entry: the index of the same file in the entries
  uint32_t flags;       // ThumbnailEntrySelected
};

enum : uint32_t { CatalogDirty = 1 };

// A folder listing, or a catalog read from disk (which keeps its file open).
struct ThumbnailCatalog {
  uint32_t magic, headerSize, version, entrySize;  // as read from disk
  ThumbnailEntry *view;                            // the shown type's entries, or entries itself
  int32_t viewCount;
  ThumbnailEntry *entries;  // sorted by name, case-insensitively
  int32_t entryCount;
  HANDLE file;  // INVALID_HANDLE_VALUE when none
  uint32_t dataOffset;
  uint32_t flags;  // CatalogDirty
};

// Makes the thumbnail of an image file into the record (its bound set by the
// caller); 0, or a negative code (-1 when cancelled). Silent: the readers'
// messages are not shown; a failure that made nothing shows the record's
// box the no-thumbnail picture.
int MakeFileThumbnail(ThumbnailRecord *record, const char *path);
// Frees the record's pixels.
void FreeThumbnailPixels(ThumbnailRecord *record);
// 1 when the calling thread is asked to stop (an Esc key-up posted to it).
// Called once a row; the queue is looked at every 10 ms at most.
int ThumbnailAbortCheck();

struct ImageRecord;

// Samples an image opened by its driver into the record: the box (or the
// record's bound) fits the picture by the image's and the screen's aspects;
// the box shows the thumbnail filling in. 0, -1 cancelled, -3 memory, -4 no
// box, or the driver's code; the pixels made so far stay in the record.
int ReadThumbnailPixels(ThumbnailRecord *record, ImageRecord *image);
// Hands the record's pixels to its box (message 1424), or the no-thumbnail
// picture when it has none. Any thread; the box copies what it shows.
void ShowThumbnail(const ThumbnailRecord *record);
// The no-thumbnail picture at the box's client size (bottom row first, freed
// with MemFree), its size in *size; null when the box is no window.
uint32_t *RenderThumbnailBitmap(HWND box, SIZE *size);
// A new thumbnail buffer of width x height filled with the button face; null
// without memory. Freed with FreeThumbnailPixels (or MemFree).
uint32_t *NewThumbnailPixels(int width, int height);

// ---- Catalogs (one per folder, "!thmnail.cat"); user-interface thread.

// The folder's catalog read from disk (its file kept open), or null.
ThumbnailCatalog *OpenThumbnailCatalog(const char *folder);
// Frees a catalog read from disk: names, records, and closes its file.
void FreeThumbnailCatalog(ThumbnailCatalog *catalog);
// Frees a listing's view; with all, also every entry's name and pixels, the
// entries and the listing.
void FreeThumbnailListing(ThumbnailCatalog *listing, bool all);
// The record of that file name (case-insensitive), or null.
ThumbnailEntry *FindCatalogRecord(ThumbnailCatalog *catalog, const char *name);
// 1 when the record's pixels were read into the thumbnail (32-bit), else 0.
int ReadCatalogThumbnail(ThumbnailCatalog *catalog, const ThumbnailEntry *entry, ThumbnailRecord *out);
// 1 when the entry's stored time matches the file's last write (same minute,
// less than 6 seconds apart, local time).
int IsThumbnailFresh(const ThumbnailCatalog *listing, const ThumbnailEntry *entry, const char *path);
// The file's last-write time; 0 when it cannot be opened.
int GetFileWriteTime(const char *path, FILETIME *time);
// Where the folder's catalog is (path) and the folder holding it; mirrored
// folders are made when create is set.
void GetThumbnailCatalogPath(const ThumbnailCatalog *listing, const char *folder, char *path, char *catalogFolder,
                             bool forWriting, bool create);
// 1 when the folder's own catalog is not older than the mapped folder's, or
// is the only one.
int IsFolderCatalogNewer(const char *folder, const char *mapped);
// Writes the listing's thumbnails (and the old catalog's current ones for
// entries without) as the folder's catalog when the listing is dirty and
// save is set; without a listing (and with save) the catalog is deleted. A failure reports
// and keeps the old catalog. 1 when written. The old catalog's file is
// closed (it may be replaced).
int WriteCatalogFileFor(const char *folder, ThumbnailCatalog *listing, ThumbnailCatalog *old, bool save);

// ---- The Thumbnails Browser

// The caller's record of the browser (536 bytes); the dialog works on a copy.
struct ThumbnailsOptions {
  char selected[260];  // full path of the chosen file; empty when none
  char folder[260];
  int32_t type;          // FileFormatId shown, or -3 for all images
  int32_t chosenFormat;  // on Open: the format of the selected file
  uint32_t mask;         // FileFormatFlags offered
  uint32_t flags;        // TNO_*
};
static_assert(sizeof(ThumbnailsOptions) == 536, "the browser's record");
enum : uint32_t {
  TNO_AUTOUPDATE = 0x1,
  TNO_READONLY = 0x2,
  TNO_FASTOPEN = 0x4,
  TNO_SPILL = 0x8,
  TNO_SAVE = 0x10,
  TNO_FORCE = 0x20,
  TNO_HIDEREADONLY = 0x40,
  TNO_HIDEFASTOPEN = 0x80,
  TNO_HIDESPILL = 0x100,
  TNO_ADDMODE = 0x400,
};
enum : int32_t { TN_ALLIMAGES = -3 };
// ThumbnailFlag: previews in the Open dialogs; the browser in their place.
enum : int32_t { THUMBFLAG_PREVIEW = 0x1, THUMBFLAG_BROWSER = 0x200 };
// What File > Thumbnails offers.
constexpr uint32_t kThumbnailsMask = 0x3051;
// Sent to the browser's parent in add mode, lParam the file's full path.
enum : UINT { WM_THUMBNAILADD = 1533 };

// Runs the browser, modal on owner, under the dialog lock: 1 Open (the
// options name the file and its format), else 2.
int ThumbnailsBrowser(HWND owner, ThumbnailsOptions *options);
// The browser in place of a file chooser: path and folder (260 bytes each)
// in and out, the formats of mask offered, the option boxes of hide hidden
// for this call. 1 with the file and its format id, else 2.
int ChooseWithBrowser(HWND owner, uint32_t mask, uint32_t hide, char *path, char *folder, int *format);
// The full path of the file in picture box id (15320 + k) of the shown page,
// or "" (one static buffer): what the hover tips show.
const char *GetThumbnailPath(int id);
// The page thread that fills the 20 slots from view entry first; one at a
// time. Stop posts it the Esc key-up and waits for it.
void StartThumbnailThread(HWND dialog, ThumbnailsOptions *options, ThumbnailCatalog *listing, int first);
void StopThumbnailThread();
int IsThumbnailThreadRunning();
// Writes the catalog of the options' folder from the listing (see
// WriteCatalogFileFor), stopping the page thread first.
int WriteThumbnailCatalog(ThumbnailsOptions *options, ThumbnailCatalog *listing, ThumbnailCatalog *old);
// The thumbnail of view entry `index` into box `box`: the entry's own, a
// current one from the browser's old catalog, or (Auto Update) made. 0, -1
// cancelled, or the maker's failure.
int LoadPageThumbnail(HWND dialog, ThumbnailsOptions *options, ThumbnailCatalog *listing, int index, int box);
// Every entry of the view given a thumbnail (Force remakes them): 1 when all
// were done, 0 at the first failure or without a view.
int UpdateAllThumbnails(HWND dialog, ThumbnailsOptions *options, ThumbnailCatalog *listing, ThumbnailCatalog *old);
