// Pages of multi-page library files: the page chooser that the load starter
// and file probes call, and the Multiple Page Image dialog (32160) that asks
// which page to open.
#include "core/app/app.h"
#include "core/app/frame.h"
#include "formats/library/importlibcalls.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"

namespace {

// Finds out which page of a library file to open. ChooseImagePage counts the pages with the
// library's mutex held, but gives it up before the dialog runs, so other threads can use the
// library while the user decides. One int travels through the dialog both ways: the page count
// goes in and the chosen page comes back in its place.
enum : int { IDC_PAGESPIN = 32161, IDC_PAGETEXT = 32162 };
RECT s_pageRect;  // where the dialog was last, for this run of the program

INT_PTR CALLBACK MultiPageProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      const int count = *(int *)lp;
      char text[160];
      FormatText(text, sizeof text, GetResString(IDS_ASK_IMAGEPAGE), count);
      SetDlgItemTextA(dlg, IDC_PAGETEXT, text);
      HWND spin = GetDlgItem(dlg, IDC_PAGESPIN);
      // A count below 1 still gives the range 1 to 1.
      int32_t limits[2] = {1, count > 1 ? count : 1}, one = 1;
      SendMessageA(spin, NCM_WHOLE, 4, (LPARAM)limits);
      SendMessageA(spin, NCM_SETVALUE, 4, (LPARAM)&one);
      PlaceWindow(dlg, &s_pageRect);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          int *value = (int *)GetWindowLongPtrA(dlg, DWLP_USER);
          const int32_t *v = (const int32_t *)SendMessageA(GetDlgItem(dlg, IDC_PAGESPIN), NCM_GETVALUE, 4, 0);
          if (value) *value = v ? *v : 1;
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        case 6820: ShowHelpContext((UINT)-1); return TRUE;
      }
      break;
    case WM_DESTROY: GetWindowRect(dlg, &s_pageRect); break;
  }
  return FALSE;
}

}  // namespace

INT_PTR MultiPageDialog(HWND owner, int *value) {
  // Held until the dialog closes, so one thread at a time uses s_pageRect.
  Locked<CritSec> lock(g_dialogLock);
  return RunDialogParam(g_instance, IDD_MULTIPAGE, owner, MultiPageProc, (LPARAM)value);
}

int ChooseImagePage(const char *path, int *page, int ask) {
  const AccuCalls *lib = BindImportLib();
  int pages = 0;
  if (lib && path) {
    HANDLE mutex = CreateImportLibMutex(nullptr);
    if (mutex && WaitForImportLib(mutex)) {
      pages = lib->pages(path);
      ReleaseMutex(mutex);
    }
  }
  // A missing library, a failed wait and a count of 0 or 1 all end here as a single page.
  if (pages < 2) {
    if (page) *page = 0;
    return 0;
  }
  if (!ask) return 1;
  int value = pages;
  if (MultiPageDialog(g_frame, &value) != IDOK) return -1;
  // An answer outside the count falls back to the first page. Of 5 pages, answer 5 gives page 4
  // and answer 9 gives page 0.
  if (value < 1 || value > pages) value = 1;
  if (page) *page = value - 1;
  return 1;
}
