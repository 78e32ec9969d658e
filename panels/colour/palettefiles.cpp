// Palette files on disk: reading and writing them by path, the Load and Save
// buttons' file dialog, and command 2660, which reads the last one again.
// User-interface thread, except ReadPaletteFile and WritePaletteFile (any).
#include "panels/panels.h"
#include "panels/colour/palettefile.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "formats/dialogs/filedialogs.h"
#include "formats/files/fileio.h"
#include "queue/language/qlang.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <string>

namespace {

const char kPaletteFilter[] = "Full Palette (*.PAL)\0*.pal\0RGB Palette (*.COL)\0*.col\0All Files (*.*)\0*.*\0";
int s_filterIndex = 1;  // kept from one use of the dialog to the next

// The option block's spare name field that holds the palette file last
// loaded or saved, which command 2660 reads again.
char *PaletteFileName(OptionBlock &o) { return o.names[0]; }

}  // namespace

int ReadPaletteFile(const char *path, ColorSwatch *palette) {
  if (!path || !palette) return PALFILE_OPEN;
  FileIO f;
  f.handle = OpenFileHandle(path, 0, ZS_DENYNONE_READ | ZS_DENYNONE_WRITE);
  if (!f.open()) return PALFILE_OPEN;
  const int rc = DecodePaletteFile(f.io(), palette);
  CloseFileHandle(f.handle);
  // A file that is no palette has no system error of its own to show.
  if (rc == PALFILE_BAD && !f.error) SetLastError(ERROR_INVALID_DATA);
  return rc;
}

int WritePaletteFile(const char *path, const ColorSwatch *palette, int fileType) {
  if (!path || !palette) return PALFILE_OPEN;
  // The bytes are made before the file is touched, and a new file beside the
  // old one replaces it only when every byte was written.
  const std::vector<uint8_t> bytes = EncodePaletteFile(palette, PaletteFileIsRgb(path, fileType));
  if (bytes.empty()) return PALFILE_WRITE;
  return WriteFileReplacing(path, std::string(bytes.begin(), bytes.end())) ? 0 : PALFILE_OPEN;
}

int LoadSavePaletteFile(HWND owner, ColorSwatch *palette, int mode) {
  OptionBlock &o = ThreadOptions();
  const int chosen =
      FileDialog(owner, PaletteFileName(o), g_PaletteFilePath, "PAL", mode ? FDLG_SAVE : FDLG_OPEN,
                 GetResString(mode ? IDS_SAVECOLORPALETTE : IDS_LOADCOLORPALETTE), kPaletteFilter, &s_filterIndex);
  if (chosen != 1) return chosen;
  const int rc = mode ? WritePaletteFile(PaletteFileName(o), palette, s_filterIndex)
                      : ReadPaletteFile(PaletteFileName(o), palette);
  if (QueueContext *q = TC().queue; q && (q->flags & QF_RECORDING))
    QueueRecord(owner, q, nullptr, CMD_PaletteReload, 3);
  if (rc == 0) return 1;
  if (rc == PALFILE_WRITE && mode) {
    ReportError(ZE_NOMEM, PaletteFileName(o));
  } else {
    SaveLastError(ZE_SYSTEM);
    ReportError(ZE_SYSTEM, PaletteFileName(o));
  }
  return 2;
}

int CmdPaletteReload(CommandCall &) {
  // The palette of the calling thread: a queue's own copy while it plays.
  OptionBlock &o = ThreadOptions();
  if (PaletteFileName(o)[0] && ReadPaletteFile(PaletteFileName(o), o.palettePtr ? o.palettePtr : o.palette) == 0)
    RefreshColorBar();
  return 0;
}
