// The Targa driver: the driver table's columns for Targa files (format 0)
// and mask files (format 99, 8-bit grey Targa), the program-wide header
// template of the TGAextInfo settings, and the routines other subsystems use
// to read a Targa file's header or its extension-area text by path.
#pragma once
#include "core/runtime/runtime.h"
#include "codecs/tgacodec.h"

struct FormatDriver;
struct ImageRecord;
extern const FormatDriver g_tgaDriver;

// The program-wide header block that every new Targa file starts from: the
// TGAextInfo settings (author, four comment lines, job name, the
// extension-area flag). On the user-interface thread or under the dialog lock.
void GetTgaTemplate(TgaHeaderBlock *block);
// The template takes a sheet's texts and extension-area flag (and with them
// the TGAextInfo settings). Same thread rules.
void SetTgaTemplate(const TgaHeaderBlock *block);
// The header block in an open Targa image's driver state, or null. Touched
// on the user-interface thread under the image-memory lock, while no task
// holds the image.
TgaHeaderBlock *TgaImageBlock(ImageRecord *record);
// Columns first..last of image row `row` of an open Targa image read through
// `file`, a handle of the caller's own on the image's file, with no state of
// the driver's changed: threads each with a handle read at once. A null dest
// asks only whether the image's rows can be read so. 0 or an error code.
int TgaReadImageRowsFrom(ImageRecord *record, HANDLE file, uint8_t *dest, int first, int last, int row);

// A save-options block's last word (Extra) may carry a header block of the
// Targa save options sheet: allocated with new, taken over and freed by the
// writer, which clears the word.

// What the program stamps into an extension area now: date and time, the
// frame's title, the program's file version, the key colour, the aspect pair
// given and the monitor gamma.
void FillTgaStamp(TgaStamp *stamp, int aspectNum, int aspectDen);

// Appends the file's author, job name and comment lines (each non-empty one
// and "\n") to text, never past room bytes; a file that cannot be opened adds
// nothing. Returns the new length.
size_t GetTgaInfoText(const char *path, char *text, size_t room);
// Opens the file read-only, reads its 18 header bytes and its image id (id:
// 256 bytes, or null to skip the id) and leaves the file right after the id.
// The open handle (the caller closes it with CloseFileHandle), or
// INVALID_HANDLE_VALUE when the file cannot be opened or is too short.
HANDLE TgaReadHeader(const char *path, TgaHeader *header, uint8_t *id);
