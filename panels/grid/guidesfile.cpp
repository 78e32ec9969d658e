// Guides files (.GUD) on disk: loading or merging one into a guides record
// with the questions a cut list or another image size ask, writing one
// (an existing file replaced only once the new one is complete), their file
// dialog, and the default guides file ZAN.GUD in the program folder, read at
// start-up and written (or deleted when there are no guides) at exit.
// User-interface thread.
#include "panels/panels.h"
#include "panels/grid/guidescalc.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "formats/dialogs/filedialogs.h"
#include "resources/resource.h"
#include <string>
#include <vector>

char g_guidesFileName[260];

namespace {

// A guides file holds at most 512 numbers; anything past this is not read.
constexpr DWORD kMostRead = 1 << 20;

int AskUser(UINT text, UINT style) {
  return ErrorBox(nullptr, GetResString(IDS_RULERGUIDES), style | MB_ICONQUESTION, "%s", GetResString(text));
}

}  // namespace

int ReadGuidesFile(HWND window, GuidesRecord *g, const char *path, int mode) {
  if (!g || !path) return ZE_SYSTEM;
  HANDLE h = OpenFileHandle(path, 0, ZS_DENYNONE_READ);
  if (h == INVALID_HANDLE_VALUE) return SaveLastError(ZE_SYSTEM), ZE_SYSTEM;
  std::vector<uint8_t> bytes(kMostRead);
  const DWORD got = ReadFileBytes(h, bytes.data(), kMostRead);
  CloseFileHandle(h);
  GuidesFile f;
  if (ParseGuidesFile(bytes.data(), got, &f) != 0) return ZE_UNSUPPORTED;
  int32_t start[2], fit[2], placed[2];
  const bool cut = FitGuides(*g, f, mode == IDC_RULER_MERGE, start, fit);
  if (cut && (!QueuePlaying() || QueueShowsDialog()) && AskUser(IDS_GUIDES_MERGEPARTLY, MB_YESNO) != IDYES)
    return ZE_REPORTED;
  const ImageRecord *r = WindowRecord(window);
  bool rescale = false;
  if (r && (f.size[0] != r->Width || f.size[1] != r->Height)) {
    int answer;
    if (QueueSkipsDialog())
      answer = (g->RulerFlag & GUIDES_QUEUE_RESIZE) ? IDYES : IDNO;
    else
      answer = AskUser(IDS_GUIDES_RESIZE, MB_YESNOCANCEL);
    if (answer == IDCANCEL) return ZE_REPORTED;
    rescale = answer == IDYES;
    // A size below 1 cannot be scaled from: the file is refused whole.
    if (rescale && (f.size[0] < 1 || f.size[1] < 1)) return ZE_UNSUPPORTED;
  }
  PlaceGuides(g, f, start, fit, placed);
  if (r) {
    if (rescale) RescaleGuideRanges(g, r->Width, r->Height, start, placed);
    g->imageSize[0] = r->Width, g->imageSize[1] = r->Height;
  }
  return 0;
}

int WriteGuidesFile(const GuidesRecord *g, const char *path) {
  if (!g || !path) return ZE_SYSTEM;
  const std::string text = FormatGuidesFile(*g);
  if (text.empty()) return 0;
  const std::string temporary = std::string(path) + ".$$$";
  HANDLE h = OpenFileHandle(temporary.c_str(), ZF_WRONLY | ZF_CREAT | ZF_TRUNC, 0);
  if (h == INVALID_HANDLE_VALUE) return SaveLastError(ZE_SYSTEM), ZE_SYSTEM;
  const bool written = WriteFileBytes(h, text.data(), (DWORD)text.size()) == text.size();
  if (!written) SaveLastError(ZE_SYSTEM);
  CloseFileHandle(h);
  if (!written || !MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    if (written) SaveLastError(ZE_SYSTEM);
    DeleteFileA(temporary.c_str());
    return ZE_SYSTEM;
  }
  return 0;
}

int GuidesFileDialog(HWND owner, char *path, int button) {
  const bool save = button == IDC_RULER_SAVE;
  static const char filter[] = "Guides Files (*.GUD)\0*.gud\0All Files (*.*)\0*.*\0";
  char folder[MAX_PATH];
  CopyText(folder, sizeof folder, PathFolder(g_ObjectFilePath).c_str());
  int index = 1;
  return FileDialog(owner, path, folder, "gud", save ? FDLG_SAVE : FDLG_OPEN,
                    GetResString(save ? IDS_SAVEGUIDES : IDS_LOADGUIDES), filter, &index) == 1;
}

// The default guides file: the product word with ".GUD", in the program's folder.
std::string DefaultGuidesPath() { return std::string(g_programFolder) + GetResString(IDS_TEMPPREFIX) + ".GUD"; }

void LoadSaveDefaultGuides(int load) {
  const std::string path = DefaultGuidesPath();
  GuidesRecord &d = GuidesDefaults();
  if (load) {
    // A missing or foreign file leaves the defaults without guides.
    if (ReadGuidesFile(nullptr, &d, path.c_str(), 0) != 0) ClearGuides(&d);
    StoreGuidesDefaults(d);
    return;
  }
  if (d.count[0] > 0 || d.count[1] > 0)
    WriteGuidesFile(&d, path.c_str());
  else
    DeleteFileA(path.c_str());
}
