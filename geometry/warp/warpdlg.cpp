// Warp Options (31600): the source area, the grid of a new mesh or the last
// one, the warp's directions, masking, opacity and calculate mode, shading,
// and mesh files loaded and saved. The dialog works on a copy of the mesh
// with arrays of its own. User-interface thread, under the dialog lock.
#include "geometry/geometry.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "effects/ramps/shadedlg.h"
#include "paint/paint.h"
#include "platform/zaraz/numericvalue.h"
#include "resources/resource.h"
#include <cstring>

// Edits a mesh's warp settings in a modal dialog and gives them back only when the user accepts.
// WarpOptionsDialog duplicates the caller's mesh into s_copy and runs the dialog. Each control
// change then goes through Command straight into s_copy, while ShowState carries s_copy back to
// the controls. On acceptance the settings return to the caller together with whichever arrays
// still fit them. The state is static, so g_dialogLock is held from the first copy to the last.
// Area and masking store button ids as their values, which this check makes possible.
static_assert(IDC_WARP_FULL == WARP_FULL && IDC_WARP_CLIPBOARD == WARP_CLIPBOARD && IDC_WARP_NONE == WARP_MASKNONE &&
                  IDC_WARP_MATTE == WARP_MASKMATTE,
              "the buttons' ids are the settings' values");

namespace {

// Valid only while the dialog runs: after it closes, the array pointers left here may belong to
// the caller, and the next opening overwrites them.
WarpMesh s_copy;
bool s_loaded;   // a mesh file was loaded into the copy
bool s_filling;  // the controls are being set: their notifications change nothing
RECT s_place;

bool ToolUp() { return ThreadOptions().words[OB_SUBMODE] == SUBMODE_WARP; }

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

// A grid has one more point than cells each way: 3 columns by 2 rows make 4 * 3 = 12 points.
size_t PointCount(const WarpMesh &m) { return (size_t)(m.columns + 1) * (size_t)(m.rows + 1); }

void ShowState(HWND dlg) {
  WarpMesh &m = s_copy;
  // Setting a control can send WM_COMMAND back at once; the dialog procedure drops those
  // notifications while this is up, so half-shown values never reach s_copy.
  s_filling = true;
  const bool tool = ToolUp(), clip = ClipboardHoldsImage() != 0;
  // Without a clipboard image that button is disabled below, so the choice itself falls back to
  // the full image.
  if (!clip && m.area == WARP_CLIPBOARD) m.area = WARP_FULL;
  CheckRadioButton(dlg, IDC_WARP_FULL, IDC_WARP_CLIPBOARD, m.area);
  Enable(dlg, IDC_WARP_FULL, !tool);
  Enable(dlg, IDC_WARP_WINDOW, !tool);
  Enable(dlg, IDC_WARP_CLIPBOARD, !tool && clip);
  // The last mesh can be chosen only when its points are marked as set and the records exist.
  const bool last = (m.flags & WARP_LASTMESH) != 0, set = (m.flags & WARP_POINTSSET) && m.pointInfo;
  CheckRadioButton(dlg, IDC_WARP_NEW, IDC_WARP_LAST, last ? IDC_WARP_LAST : IDC_WARP_NEW);
  Enable(dlg, IDC_WARP_NEW, !tool);
  Enable(dlg, IDC_WARP_LAST, !tool && set);
  Enable(dlg, IDC_WARP_LOAD, !tool);
  Enable(dlg, IDC_WARP_SAVE, m.points != nullptr);
  // Columns and rows are open only for a new mesh, and with the tool up only until that mesh is on
  // the window.
  const bool grid = !last && !(tool && (m.flags & (WARP_LASTMESH | WARP_ONWINDOW)));
  // While the mesh is on the window its grid is what it shows.
  if (!(m.flags & WARP_ONWINDOW)) {
    SetWholeSpin(dlg, IDC_WARP_COLUMNS, 1, 999, m.columns);
    SetWholeSpin(dlg, IDC_WARP_ROWS, 1, 999, m.rows);
  }
  Enable(dlg, IDC_WARP_COLUMNS, grid);
  Enable(dlg, IDC_WARP_ROWS, grid);
  CheckDlgButton(dlg, IDC_WARP_PROXY, (m.flags & WARP_TRANSPARENTPROXY) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_WARP_HORZ, (m.flags & WARP_HORZ) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_WARP_VERT, (m.flags & WARP_VERT) ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dlg, IDC_WARP_NONE, IDC_WARP_MATTE, m.masking);
  SetWholeSpin(dlg, IDC_WARP_TRANSPARENCY, 0, 255, m.transparency);
  // The list index is the command's distance from CMD_CalculateNormal, which holds only while the
  // list keeps the order in which Fill adds it.
  SendDlgItemMessageA(dlg, IDC_WARP_CALC, CB_SETCURSEL, (WPARAM)(m.calculateMode - CMD_CalculateNormal), 0);
  CheckRadioButton(dlg, IDC_WARP_SHADEON, IDC_WARP_SHADEOFF,
                   (m.flags & WARP_SHADE) ? IDC_WARP_SHADEON : IDC_WARP_SHADEOFF);
  s_filling = false;
}

void Fill(HWND dlg) {
  HWND combo = GetDlgItem(dlg, IDC_WARP_CALC);
  for (int c = CMD_CalculateNormal; c <= CMD_CalculateSubtractTarget; ++c) {
    // The command list's text is "Name: label".
    const char *text = GetResString((UINT)c), *label = strstr(text, ": ");
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)(label ? label + 2 : text));
  }
  // A mode outside the list would give ShowState an index with no entry, so it is put right first.
  if (s_copy.calculateMode < CMD_CalculateNormal || s_copy.calculateMode > CMD_CalculateSubtractTarget)
    s_copy.calculateMode = CMD_CalculateNormal;
  ShowState(dlg);
}

// A mesh file's name from the user: 1 with path filled.
int AskMeshFile(HWND dlg, bool save, char *path) {
  OPENFILENAMEA of = {};
  of.lStructSize = sizeof of;
  of.hwndOwner = dlg;
  // Label and pattern pairs end with an empty string; the literal's own terminator supplies that
  // last null.
  of.lpstrFilter = "Warp Meshes (*.MSH)\0*.msh\0All Files (*.*)\0*.*\0";
  of.nFilterIndex = 1;
  of.lpstrFile = path;
  of.nMaxFile = MAX_PATH;
  of.lpstrDefExt = "MSH";
  of.lpstrInitialDir = g_WarpFilePath[0] ? g_WarpFilePath : nullptr;
  of.lpstrTitle = GetResString(save ? IDS_SAVEWARPMESH : IDS_LOADWARPMESH);
  of.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER |
             (save ? (DWORD)OFN_OVERWRITEPROMPT : (DWORD)OFN_FILEMUSTEXIST);
  // The file dialog reads this buffer as the initial name, and Command passes it uninitialised.
  path[0] = 0;
  ModalScope modal;
  return (save ? GetSaveFileNameA(&of) : GetOpenFileNameA(&of)) ? 1 : 0;
}

bool Command(HWND dlg, int id, int code) {
  WarpMesh &m = s_copy;
  switch (id) {
    case IDC_WARP_FULL:
    case IDC_WARP_WINDOW:
    case IDC_WARP_CLIPBOARD: m.area = id; return true;
    case IDC_WARP_COLUMNS:
      if (code != NCN_CHANGED) return false;
      // Horz sets both, the rows shown with it.
      m.columns = m.rows = SpinWhole(dlg, id);
      s_filling = true;
      SetSpinValue(dlg, IDC_WARP_ROWS, m.rows);
      s_filling = false;
      return true;
    case IDC_WARP_ROWS:
      if (code != NCN_CHANGED) return false;
      m.rows = SpinWhole(dlg, id);
      return true;
    case IDC_WARP_PROXY: m.flags ^= WARP_TRANSPARENTPROXY; return true;
    case IDC_WARP_HORZ:
    case IDC_WARP_VERT: {
      // XORing the clicked bit out of the pair leaves the other direction's bit.
      const uint32_t bit = id == IDC_WARP_HORZ ? WARP_HORZ : WARP_VERT, other = WARP_HORZ ^ WARP_VERT ^ bit;
      m.flags = IsDlgButtonChecked(dlg, id) == BST_CHECKED ? m.flags | bit : m.flags & ~bit;
      // One direction at least.
      if (!(m.flags & (WARP_HORZ | WARP_VERT))) {
        m.flags |= other;
        CheckDlgButton(dlg, id == IDC_WARP_HORZ ? IDC_WARP_VERT : IDC_WARP_HORZ, BST_CHECKED);
      }
      return true;
    }
    case IDC_WARP_NONE:
    case IDC_WARP_CLEAR:
    case IDC_WARP_ALPHA:
    case IDC_WARP_MATTE: m.masking = id; return true;
    case IDC_WARP_TRANSPARENCY:
      if (code != NCN_CHANGED) return false;
      m.transparency = SpinWhole(dlg, id);
      return true;
    case IDC_WARP_CALC: {
      if (code != CBN_SELCHANGE) return false;
      const int at = (int)SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL answers -1 when nothing is selected, and the mode then stays.
      if (at >= 0) m.calculateMode = CMD_CalculateNormal + at;
      return true;
    }
    case IDC_WARP_NEW:
    case IDC_WARP_LAST:
      m.flags = id == IDC_WARP_LAST ? m.flags | WARP_LASTMESH : m.flags & ~WARP_LASTMESH;
      ShowState(dlg);
      return true;
    case IDC_WARP_LOAD:
    case IDC_WARP_SAVE: {
      char path[MAX_PATH];
      const bool save = id == IDC_WARP_SAVE;
      if (!AskMeshFile(dlg, save, path)) return true;
      // A failed load and any save both end here; only a successful load changes what the dialog
      // shows.
      if (WarpMeshFile(&m, path, save ? 1 : 0) != 0 || save) return true;
      // Tells WarpOptionsDialog to hand over the copy's arrays instead of keeping the caller's.
      s_loaded = true;
      m.flags |= WARP_LASTMESH;
      ShowState(dlg);
      return true;
    }
    case IDC_WARP_SHADEON:
    case IDC_WARP_SHADEOFF:
      m.flags = id == IDC_WARP_SHADEON ? m.flags | WARP_SHADE : m.flags & ~WARP_SHADE;
      return true;
    case IDC_WARP_SHADEOPTIONS:
      ImageShadeDialog(dlg, 0, &m);
      CheckRadioButton(dlg, IDC_WARP_SHADEON, IDC_WARP_SHADEOFF,
                       (m.flags & WARP_SHADE) ? IDC_WARP_SHADEON : IDC_WARP_SHADEOFF);
      return true;
    default: return false;
  }
}

INT_PTR CALLBACK WarpOptionsDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceWindow(dlg, &s_place);
      Fill(dlg);
      return TRUE;
    // The window still exists at this message, so its rectangle can be kept for the next opening.
    case WM_DESTROY: GetWindowRect(dlg, &s_place); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (OptionsDialogButton(dlg, id, IDD_WARP)) return TRUE;
      if (s_filling) return FALSE;
      return Command(dlg, id, HIWORD(wParam)) ? TRUE : FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

// Returns 1 when accepted, and 2 for a null mesh, arrays that could not be made or a dismissed
// dialog; in those cases the caller's mesh is not written.
int WarpOptionsDialog(HWND, WarpMesh *mesh) {
  if (!mesh) return 2;
  Locked<CritSec> lock(g_dialogLock);
  s_copy = *mesh;
  s_loaded = false;
  // The struct copy brought the caller's pointers along. They must go before WarpMeshOp works on
  // the copy, or both meshes would share one set of arrays.
  s_copy.pointInfo = nullptr, s_copy.points = nullptr, s_copy.selection = nullptr;
  if (mesh->points && mesh->pointInfo) {
    if (WarpMeshOp(&s_copy, nullptr, 0) != 0) return 2;
    const size_t n = PointCount(*mesh);
    memcpy(s_copy.points, mesh->points, n * sizeof *mesh->points);
    memcpy(s_copy.pointInfo, mesh->pointInfo, n * sizeof *mesh->pointInfo);
    for (size_t i = 0; i < n && mesh->selection; ++i) {
      const WarpPointInfo *p = mesh->selection[i];
      // Selection entries point into pointInfo, so each is moved to the same index in the copy's
      // records: one at record 7 becomes the copy's record 7. Null entries and those outside the
      // array become null.
      s_copy.selection[i] =
          p && p >= mesh->pointInfo && p < mesh->pointInfo + n ? s_copy.pointInfo + (p - mesh->pointInfo) : nullptr;
    }
  }
  const INT_PTR answer = RunDialogParam(g_instance, IDD_WARP, g_frame, WarpOptionsDlgProc, 0);
  if (answer != 1) {
    WarpMeshOp(&s_copy, nullptr, 3);
    return 2;
  }
  if (s_loaded) {
    // The caller's old arrays are freed here, and the assignment at the end passes the loaded ones
    // over to it.
    WarpMeshOp(mesh, nullptr, 3);
  } else {
    WarpMeshOp(&s_copy, nullptr, 3);
    // Without a load the caller's own arrays stay in use and only the settings travel back.
    s_copy.pointInfo = mesh->pointInfo, s_copy.points = mesh->points, s_copy.selection = mesh->selection;
    // For example, a 4 by 4 mesh holds 25 points, but 8 by 4 needs 45.
    if (s_copy.columns != mesh->columns || s_copy.rows != mesh->rows) {
      // The arrays hold the old grid: they cannot serve as the last mesh.
      WarpMeshOp(mesh, nullptr, 3);
      s_copy.pointInfo = nullptr, s_copy.points = nullptr, s_copy.selection = nullptr;
      s_copy.flags &= ~(WARP_POINTSSET | WARP_LASTMESH);
    }
  }
  *mesh = s_copy;
  return 1;
}
