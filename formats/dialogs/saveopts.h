// Save options: before an image is written in one of the program's own
// formats, the save-options block (a copy of the target's registry record) is
// fitted to what the format can hold and, for most formats, the user picks
// depth, colour, dithering, compression or quality; Targa files get a sheet
// with an Information page that edits the extension-area texts.
// User-interface thread only; ImageSaveOptions holds the dialog lock.
#pragma once
#include "core/runtime/runtime.h"
#include "formats/files/registry.h"
#include "codecs/tgacodec.h"

struct ImageRecord;

// The words of the block as the save options use them (word numbers from 0):
// 2 MaxBits the depth to write (8, 16, 24, 32 or 40), 3 Color (0 grey, 1
// colour, 2 CMYK), 4 Quality the compression bits (1 compressed, 2 LZW: TIFF
// 0 or 3, Targa and masks 0 or 1), 5 Reserved[0] the JPEG quality (1-100), 6
// Reserved[1] dithering at 8 and 16 bits (1 diffusion), 9 Flags (SO_MASKFILE:
// a mask file, handled as format 99), 10 Extra (after a Targa sheet's OK: a
// TgaHeaderBlock allocated with new, which the Targa writer takes over).
enum : uint32_t { SO_MASKFILE = 0x8 };
enum : int32_t { SO_COMPRESSED = 1, SO_LZW = 2 };
inline int32_t &SaveJpegQuality(FileFormatRecord &so) { return so.Reserved[0]; }
inline int32_t SaveJpegQuality(const FileFormatRecord &so) { return so.Reserved[0]; }
inline int32_t &SaveDithering(FileFormatRecord &so) { return so.Reserved[1]; }
inline int32_t SaveDithering(const FileFormatRecord &so) { return so.Reserved[1]; }

// Fits the block to what its format can hold, as the format's dialog would
// before showing it; the dialog the format asks with (0 none).
int FitSaveOptions(FileFormatRecord *so);

// Fits the block to its format and asks what the format's dialog asks: 1 when
// accepted (also when nothing was asked), 2 when the user cancelled; the
// caller's block changes only on 1. image: the image being saved, or null.
int ImageSaveOptions(ImageRecord *image, FileFormatRecord *so);

// The Targa sheet "TGA Save Options" (pages Options and Information): 1 or 2.
int TgaSaveOptionsSheet(ImageRecord *image, FileFormatRecord *so);

// The Information page's texts: author, the four comment lines and the job
// (15901-15906); with extended also the read-only fields 15910-15915.
void FillTgaInfoPage(HWND page, const TgaHeaderBlock *block, int extended);
void ReadTgaInfoPage(HWND page, TgaHeaderBlock *block);
void EnableTgaInfoFields(HWND page, int on);
void SetTgaInfoReadOnly(HWND page);
// The Information page's procedure: its PROPSHEETPAGE's lParam is a
// TgaInfoPageData.
struct TgaInfoPageData {
  TgaHeaderBlock *block;  // shown, and edited unless readOnly
  int readOnly;           // a file's texts: shown only, the sheet's Cancel reads Close
  int changed;            // set when OK found texts that differ from the block's first ones
  HWND page;              // the page while it is up, else null
};
INT_PTR CALLBACK ImageInfoPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
