// Save options: the adjustment of the save-options block to its format, the
// small options dialogs (bits, photometrics, dithering, TIFF and alpha
// compression, JPEG quality, CMYK planes), the Targa sheet with its Options
// and Information pages, and the Information page the image information
// sheet shares.
#include "formats/dialogs/saveopts.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "core/windows/saveswap.h"
#include "formats/files/fileio.h"
#include "formats/drivers/tgadriver.h"
#include "resources/resource.h"
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// The radio ids must stay consecutive and in this order: CheckRadioButton clears a whole id range,
// and depth and colour are computed from the distance between ids. Renumbering them here means
// renumbering the templates and checking the arithmetic in FillControls and TakeControl.
enum {
  kTifNone = 32101,
  kTifLzw = 32102,
  kBits8 = 32103,
  kBits16 = 32104,
  kBits24 = 32105,
  kBits32 = 32106,
  kGrey = 32107,
  kColor = 32108,
  kDitherNone = 32109,
  kDitherFixed = 32110,
  kDitherDiffuse = 32111,
  kQualitySlider = 32112,
  kTgaNo = 32113,
  kTgaYes = 32114,
  kQualityEdit = 32115,
  kAlphaNo = 32116,
  kAlphaYes = 32117,
  kCmykOnly = 32118,
  kCmykAlpha = 32119,
  kIncludeInfo = 15907,
  kAuthor = 15901,
  kJob = 15906,
  kHelp = 6820,
  kNoDialog = 0,
};

// What a dialog edits: the program-wide copy of the block, under the dialog lock.
FileFormatRecord s_work;

// Where each template was last, for the program's run.
struct Placed {
  // An all-zero rect means the template has not been placed yet in this run, and the Targa page
  // tests for that with right > left.
  int id;
  RECT rect;
};
Placed s_placed[] = {{IDD_SAVEOPTIONS, {}},     {IDD_TIFSAVEOPTIONS, {}}, {IDD_SAVEOPTIONSNOBITS, {}},
                     {IDD_JPEGQUALITY, {}},     {IDD_TGASAVEOPTIONS, {}}, {IDD_ALPHASAVEOPTIONS, {}},
                     {IDD_CMYKSAVEOPTIONS, {}}, {IDD_TGAINFOPAGE, {}}};

// Never returns null, so callers write through the result unchecked. An id missing from the table
// shares the first entry's rectangle, so a new template needs its own row in s_placed.
RECT *PlaceOf(int id) {
  for (Placed &p : s_placed)
    if (p.id == id) return &p.rect;
  return &s_placed[0].rect;
}

// The sheet's shared state: its pages see the same block and header.
struct SheetState {
  // A working copy: clicks on the Options page change this one, and the caller's block is assigned
  // from it only after OK.
  FileFormatRecord so;
  TgaHeaderBlock block;
  TgaInfoPageData info;
  bool dras = false;
  bool applied = false;    // OK reached the Options page
  bool fromState = false;  // the block is the open image's own
};

// Enables or greys a control; it does not hide it. An id the dialog lacks gives a null handle, on
// which EnableWindow merely fails, so one routine can serve several templates.
void Show(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on); }

// The controls from the block, and which of them can be chosen now.
void FillControls(HWND dlg, const FileFormatRecord &so, int kind) {
  const int depth = so.MaxBits;
  // Any non-zero Color selects the colour button, since the two buttons can only express grey or
  // not grey.
  const int color = so.Color == 0 ? 0 : 1;
  // Depth maps to its button by distance: 24 gives 32102 + 3 = 32105, kBits24. A CMYK depth of 40
  // lies outside the range and leaves these buttons as they are.
  if (depth >= 8 && depth <= 32) CheckRadioButton(dlg, kBits8, kBits32, kTifLzw + depth / 8);
  CheckRadioButton(dlg, kGrey, kColor, kGrey + color);
  CheckRadioButton(dlg, kTifNone, kTifLzw, so.Quality & SO_LZW ? kTifLzw : kTifNone);
  CheckRadioButton(dlg, kTgaNo, kTgaYes, so.Quality & SO_COMPRESSED ? kTgaYes : kTgaNo);
  CheckRadioButton(dlg, kAlphaNo, kAlphaYes, so.Quality & SO_COMPRESSED ? kAlphaYes : kAlphaNo);
  CheckRadioButton(dlg, kCmykOnly, kCmykAlpha, depth >= 40 ? kCmykAlpha : kCmykOnly);
  const bool dither = so.Reserved[1] != 0;
  if (kind == IDD_TGASAVEOPTIONS) {
    // At 8 bits Fixed or Diffusion, at 16 None or Diffusion, above that None.
    int shown = depth == 8    ? (dither ? kDitherDiffuse : kDitherFixed)
                : depth == 16 ? (dither ? kDitherDiffuse : kDitherNone)
                              : kDitherNone;
    CheckRadioButton(dlg, kDitherNone, kDitherDiffuse, shown);
    // Grey at 8 bits greys out all three dithering buttons, though the stored dithering value is
    // kept and shows again when colour is chosen.
    const bool grey = depth == 8 && color == 0;
    Show(dlg, kDitherFixed, depth == 8 && !grey);
    Show(dlg, kDitherDiffuse, (depth == 8 || depth == 16) && !grey);
    Show(dlg, kDitherNone, depth == 16 && !grey);
    Show(dlg, kGrey, depth == 8);
    Show(dlg, kColor, depth == 8);
    return;
  }
  // Outside the Targa sheet the dithering value only distinguishes Fixed from Diffusion, so None
  // is never shown as selected here, even after a click on it.
  CheckRadioButton(dlg, kDitherNone, kDitherDiffuse, dither ? kDitherDiffuse : kDitherFixed);
  const bool eight = depth == 8;
  Show(dlg, kGrey, eight);
  Show(dlg, kColor, eight);
  for (int id : {kDitherNone, kDitherFixed, kDitherDiffuse}) Show(dlg, id, eight && color == 1);
}

// A click on one of the controls into the block; false when it is none of them.
bool TakeControl(HWND dlg, int id, FileFormatRecord &so) {
  // The inverse of the mapping in FillControls: kBits16 gives 8 * (32104 - 32102) = 16. Only the
  // block changes here; callers run FillControls after a true result, because a new depth or
  // colour changes which other controls are enabled.
  if (id >= kBits8 && id <= kBits32)
    so.MaxBits = 8 * (id - kTifLzw);
  else if (id == kGrey || id == kColor)
    so.Color = id - kGrey;
  else if (id == kDitherNone || id == kDitherFixed)
    so.Reserved[1] = 0;
  else if (id == kDitherDiffuse)
    so.Reserved[1] = 1;
  else if (id == kTifNone)
    so.Quality = 0;
  else if (id == kTifLzw)
    so.Quality = SO_COMPRESSED | SO_LZW;
  else if (id == kTgaNo || id == kAlphaNo)
    so.Quality = 0;
  else if (id == kTgaYes || id == kAlphaYes)
    so.Quality = SO_COMPRESSED;
  else if (id == kCmykOnly)
    so.MaxBits = 32;
  else if (id == kCmykAlpha)
    so.MaxBits = 40;
  else
    return false;
  (void)dlg;
  return true;
}

// Setting the text makes the edit send EN_CHANGE at once, so callers must hold DialogState::ready
// false during the call, or the change is handled as typing.
void SetQualityEdit(HWND dlg, int quality) {
  char text[16];
  FormatText(text, sizeof text, "%d", quality);
  SetDlgItemTextA(dlg, kQualityEdit, text);
}

// Lives on the stack of ImageSaveOptions for as long as the dialog runs; the dialog keeps only a
// pointer to it.
struct DialogState {
  int kind;
  bool ready;  // the edit's own changes while filling are not the user's
};

INT_PTR CALLBACK ImageSaveOptionsDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer. Messages such as WM_MOVE can arrive before that,
  // which is why the other cases test d.
  DialogState *d = (DialogState *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      d = (DialogState *)lParam;
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      FillControls(dlg, s_work, d->kind);
      if (d->kind == IDD_JPEGQUALITY) {
        // The value is clamped and written back before the controls are filled, so OK without
        // touching anything still yields a quality from 1 to 100: a stored 0 becomes 1, 250
        // becomes 100.
        const int q = std::clamp<int>(s_work.Reserved[0], 1, 100);
        s_work.Reserved[0] = q;
        SendDlgItemMessageA(dlg, kQualitySlider, TBM_SETRANGE, TRUE, MAKELPARAM(1, 100));
        SendDlgItemMessageA(dlg, kQualitySlider, TBM_SETPOS, TRUE, q);
        SetQualityEdit(dlg, q);
      }
      PlaceWindow(dlg, PlaceOf(d->kind));
      // Set last, so that neither the filling of the edit nor the move made by PlaceWindow is
      // taken for the user's own action.
      d->ready = true;
      return TRUE;
    }
    case WM_HSCROLL:
      if (d && (HWND)lParam == GetDlgItem(dlg, kQualitySlider)) {
        // The slider is the source here: its position goes to the block first, then to the edit.
        // Clearing ready stops the edit's notification from setting the slider again in the middle
        // of a drag.
        s_work.Reserved[0] = (int32_t)SendMessageA((HWND)lParam, TBM_GETPOS, 0, 0);
        d->ready = false;
        SetQualityEdit(dlg, s_work.Reserved[0]);
        d->ready = true;
        return TRUE;
      }
      break;
    case WM_MOVE:
      if (d && d->ready) GetWindowRect(dlg, PlaceOf(d->kind));
      break;
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wParam);
      if (id == kQualityEdit && HIWORD(wParam) == EN_CHANGE && d->ready) {
        BOOL ok = FALSE;
        int q = (int)GetDlgItemInt(dlg, kQualityEdit, &ok, FALSE);
        // Empty or out-of-range text leaves the last good value in force. Typing 8, 85, 850 stores
        // 8, then 85, and the 850 is ignored, so OK would then return 85.
        if (ok && q >= 1 && q <= 100) {
          s_work.Reserved[0] = q;
          SendDlgItemMessageA(dlg, kQualitySlider, TBM_SETPOS, TRUE, q);
        }
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        GetWindowRect(dlg, PlaceOf(d->kind));
        // Cancel needs no undo: the edits are in s_work, which ImageSaveOptions copies to the
        // caller only when the result is 1.
        EndDialog(dlg, id == IDOK ? 1 : 2);
        return TRUE;
      }
      if (id == kHelp) {
        ShowHelpContext(g_helpContext);
        return TRUE;
      }
      if (HIWORD(wParam) == BN_CLICKED && TakeControl(dlg, id, s_work)) {
        FillControls(dlg, s_work, d->kind);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// ---- The Targa sheet

SheetState *PageState(HWND page) { return (SheetState *)GetWindowLongPtrA(page, DWLP_USER); }

INT_PTR CALLBACK TgaOptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  SheetState *s = PageState(page);
  switch (message) {
    case WM_INITDIALOG: {
      // A property page receives its PROPSHEETPAGE in lParam, not the creator's pointer directly,
      // so the shared state is one step further in.
      s = (SheetState *)((const PROPSHEETPAGEA *)lParam)->lParam;
      SetWindowLongPtrA(page, DWLP_USER, (LONG_PTR)s);
      FillControls(page, s->so, IDD_TGASAVEOPTIONS);
      CheckDlgButton(page, kIncludeInfo, s->block.extFlag ? BST_CHECKED : BST_UNCHECKED);
      // The single-page variant leaves only the choice between 24 and 32 bits open. This must
      // follow FillControls, which enables several of the same controls by depth.
      if (s->dras) {
        for (int id :
             {kBits8, kBits16, kTgaNo, kTgaYes, kIncludeInfo, kGrey, kColor, kDitherNone, kDitherFixed, kDitherDiffuse})
          Show(page, id, false);
      }
      HWND sheet = GetParent(page);
      RECT *place = PlaceOf(IDD_TGASAVEOPTIONS);
      // Only the remembered corner is used; the size stays the sheet's present one. A place at
      // 100,50 with a sheet of 400 by 300 gives 100,50,500,350.
      if (place->right > place->left) {
        RECT now, at;
        GetWindowRect(sheet, &now);
        at = {place->left, place->top, place->left + now.right - now.left, place->top + now.bottom - now.top};
        PlaceWindow(sheet, &at);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) break;
      if (LOWORD(wParam) == kIncludeInfo) {
        s->block.extFlag = IsDlgButtonChecked(page, kIncludeInfo) == BST_CHECKED ? 1 : 0;
        // The Information page is created when first shown, so its handle may still be null. In
        // that case its own WM_INITDIALOG reads extFlag from the shared block and sets the fields
        // to match.
        if (s->info.page) EnableTgaInfoFields(s->info.page, s->block.extFlag);
        return TRUE;
      }
      if (HIWORD(wParam) == BN_CLICKED && TakeControl(page, LOWORD(wParam), s->so)) {
        FillControls(page, s->so, IDD_TGASAVEOPTIONS);
        // FillControls has just enabled these again according to depth and colour, so the
        // restriction has to be repeated after each click.
        if (s->dras)
          for (int id : {kGrey, kColor, kDitherNone, kDitherFixed, kDitherDiffuse}) Show(page, id, false);
        return TRUE;
      }
      break;
    case WM_NOTIFY: {
      const NMHDR *n = (const NMHDR *)lParam;
      if (n->code == PSN_HELP) ShowHelpContext(g_helpContext);
      // The place is remembered on OK and on Cancel alike, while the sheet window still exists.
      if (n->code == PSN_APPLY || n->code == PSN_RESET) GetWindowRect(GetParent(page), PlaceOf(IDD_TGASAVEOPTIONS));
      if (n->code == PSN_APPLY && s) s->applied = true;
      break;
    }
  }
  return FALSE;
}

// The shared page's own state, beside the header block it shows.
struct InfoPageState {
  TgaInfoPageData *data;
  TgaHeaderBlock first;  // the texts as the page showed them first
};

// Compares the six editable texts exactly, case included. The extension flag is left out, so
// switching it alone does not count as a changed text.
bool SameTexts(const TgaHeaderBlock &a, const TgaHeaderBlock &b) {
  if (strcmp(a.author, b.author) || strcmp(a.jobName, b.jobName)) return false;
  for (int i = 0; i < 4; i++)
    if (strcmp(a.comments[i], b.comments[i])) return false;
  return true;
}

int RunTgaSheet(ImageRecord *image, SheetState *s) {
  PROPSHEETPAGEA pages[2] = {};
  for (PROPSHEETPAGEA &p : pages) {
    p.dwSize = sizeof p;
    p.dwFlags = PSP_USETITLE | PSP_HASHELP;
    p.hInstance = g_instance;
    p.lParam = (LPARAM)s;
  }
  pages[0].pszTemplate = MAKEINTRESOURCEA(IDD_TGASAVEOPTIONS);
  pages[0].pszTitle = "Options";
  pages[0].pfnDlgProc = TgaOptionsPageProc;
  pages[1].pszTemplate = MAKEINTRESOURCEA(IDD_TGAINFOPAGE);
  pages[1].pszTitle = "Information";
  pages[1].pfnDlgProc = ImageInfoPageProc;
  // The Information page gets its own data type instead of the SheetState, because the image
  // information sheet uses the same procedure. Both point at the same header block, which is how
  // the two pages stay in step.
  pages[1].lParam = (LPARAM)&s->info;
  s->info.block = &s->block;
  s->info.readOnly = 0;
  PROPSHEETHEADERA h = {};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP;
  h.hwndParent = image ? image->Pane : nullptr;  // the sheet is owned by the frame above it
  h.hInstance = g_instance;
  h.pszCaption = s->dras ? GetResString(IDS_DRASSAVEOPTIONS) : "TGA Save Options";
  // With one page the sheet reads only pages[0]; the second entry is filled in but not used.
  h.nPages = s->dras ? 1 : 2;
  h.ppsp = pages;
  // OK is known by the Options page's apply: the sheet's own result counts
  // only pages that said they changed something.
  return RunPropertySheet(&h, s->dras ? CMD_FileSaveAs : IDD_TGASAVEOPTIONS) >= 0 && s->applied ? 1 : 2;
}

// The header block of a Targa file on disk (its extension-area flag telling
// whether the file has one), or false.
bool ReadFileBlock(const char *path, TgaHeaderBlock *b) {
  UniqueHandle h(path && path[0] ? OpenFileHandle(path, 0, ZS_DENYNONE_READ | ZS_DENYNONE_WRITE)
                                 : INVALID_HANDLE_VALUE);
  if (!h) return false;
  FileIO f{h.get()};
  CodecReader in;
  in.init(f.io(), 4096);
  // A failed footer read returns false, and the caller then keeps the template block it already
  // has.
  if (TgaReadFooter(in, b) != ZE_OK) return false;
  b->extFlag = b->extOffset != 0;
  return true;
}

}  // namespace

void FillTgaInfoPage(HWND page, const TgaHeaderBlock *b, int extended) {
  for (const InfoRow &t : TgaInfoPageTexts(*b)) {
    // The row labels hold control ids as decimal text, not words to display. Ids up to 15906 are
    // filled in either case, the higher ones only when extended is set.
    const int id = atoi(t.label.c_str());
    if (id <= kJob || extended) SetDlgItemTextA(page, id, t.value.c_str());
  }
}

void ReadTgaInfoPage(HWND page, TgaHeaderBlock *b) {
  // The counts include the terminating null: 40 characters for author and job, 80 for each comment
  // line. They match the EM_LIMITTEXT values set when the page opens and must not exceed the
  // block's arrays.
  GetDlgItemTextA(page, kAuthor, b->author, 41);
  for (int i = 0; i < 4; i++) GetDlgItemTextA(page, kAuthor + 1 + i, b->comments[i], 81);
  GetDlgItemTextA(page, kJob, b->jobName, 41);
}

void EnableTgaInfoFields(HWND page, int on) {
  for (int id = kAuthor; id <= kJob; id++) EnableWindow(GetDlgItem(page, id), on != 0);
}

void SetTgaInfoReadOnly(HWND page) {
  for (int id = kAuthor; id <= kJob; id++) SendDlgItemMessageA(page, id, EM_SETREADONLY, TRUE, 0);
}

INT_PTR CALLBACK ImageInfoPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  InfoPageState *st = (InfoPageState *)GetWindowLongPtrA(page, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      TgaInfoPageData *d = (TgaInfoPageData *)((const PROPSHEETPAGEA *)lParam)->lParam;
      // The initial texts are copied before any edit, since leaving the page overwrites the block
      // and the comparison on OK needs the original.
      st = new (std::nothrow) InfoPageState{d, d && d->block ? *d->block : TgaHeaderBlock{}};
      SetWindowLongPtrA(page, DWLP_USER, (LONG_PTR)st);
      if (!st || !d || !d->block) return TRUE;
      d->page = page;
      FillTgaInfoPage(page, d->block, 1);
      if (d->readOnly) {
        SetTgaInfoReadOnly(page);
        // Nothing here is edited: the sheet closes.
        PostMessageA(GetParent(page), PSM_CANCELTOCLOSE, 0, 0);
      } else {
        for (int id = kAuthor; id <= kJob; id++) {
          SendDlgItemMessageA(page, id, EM_SETREADONLY, FALSE, 0);
          SendDlgItemMessageA(page, id, EM_LIMITTEXT, id == kAuthor || id == kJob ? 40 : 80, 0);
        }
        // The Targa sheet's Options page turns the fields on and off.
        EnableTgaInfoFields(page, d->block->extFlag);
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      const NMHDR *n = (const NMHDR *)lParam;
      if (!st || !st->data || !st->data->block) break;
      if (n->code == PSN_HELP) ShowHelpContext(g_helpContext);
      // Leaving the page already stores the texts in the shared block, so they survive a switch to
      // Options. The changed mark is computed only on OK, against the texts the page opened with.
      if ((n->code == PSN_KILLACTIVE || n->code == PSN_APPLY) && !st->data->readOnly) {
        ReadTgaInfoPage(page, st->data->block);
        if (n->code == PSN_APPLY) st->data->changed = !SameTexts(st->first, *st->data->block);
      }
      break;
    }
    case WM_DESTROY:
      // Clearing the handle keeps the Options page from addressing a destroyed window. The page
      // state is owned here and freed once; deleting null is harmless if its allocation failed.
      if (st && st->data) st->data->page = nullptr;
      delete st;
      SetWindowLongPtrA(page, DWLP_USER, 0);
      break;
  }
  return FALSE;
}

int TgaSaveOptionsSheet(ImageRecord *image, FileFormatRecord *so) {
  // The parentheses zero the members without initialisers, among them info.page, which the Options
  // page tests before the Information page exists.
  SheetState *s = new (std::nothrow) SheetState();
  if (!s) {
    ReportError(ZE_NOMEM, image ? image->FileName : nullptr);
    return 2;
  }
  s->so = *so;
  // The image's own Targa block when it came from a Targa file, else the template.
  GetTgaTemplate(&s->block);
  const bool targa = image && image->FormatId == FMT_TARGA;
  if (targa) {
    WithIdleImage(
        image,
        [](ImageRecord *r, void *c) {
          SheetState *st = (SheetState *)c;
          if (const TgaHeaderBlock *own = TgaImageBlock(r)) st->block = *own, st->fromState = true;
        },
        s);
  }
  const bool fromState = s->fromState;
  if (targa && !fromState && (image->ImageState & IS_HASFILE)) {
    TgaHeaderBlock own{};
    if (ReadFileBlock(image->FilePath, &own)) s->block = own;
  }
  int rc = RunTgaSheet(image, s);
  if (rc == 1) {
    SetTgaTemplate(&s->block);
    // The image's own block keeps the texts for its next save.
    if (fromState)
      WithIdleImage(
          image,
          [](ImageRecord *r, void *c) {
            const TgaHeaderBlock &edited = ((SheetState *)c)->block;
            // The block is looked up again, not remembered from the first call, because the image
            // may have changed while the sheet was open. Only texts and flag are copied; the other
            // header fields stay the image's own.
            if (TgaHeaderBlock *own = TgaImageBlock(r)) {
              CopyText(own->author, sizeof own->author, edited.author);
              for (int i = 0; i < 4; i++) CopyText(own->comments[i], sizeof own->comments[i], edited.comments[i]);
              CopyText(own->jobName, sizeof own->jobName, edited.jobName);
              own->extFlag = edited.extFlag;
            }
          },
          s);
    TgaHeaderBlock *edited = new (std::nothrow) TgaHeaderBlock(s->block);
    *so = s->so;
    // The caller's block receives a separate copy, since s is deleted below. If the allocation
    // fails Extra is null and the result is still 1.
    so->Extra = edited;
  }
  delete s;
  return rc;
}

int FitSaveOptions(FileFormatRecord *so) {
  FileFormatRecord &w = *so;
  // The mask flag overrides the format, so a mask stored as BMP takes the FMT_MASK case, not the
  // BMP one.
  const int format = (w.Flags & SO_MASKFILE) ? FMT_MASK : w.FormatId;
  int dialog = kNoDialog;
  // Resets colour, compression and dithering but not the depth, which each case sets itself.
  auto plain24 = [&w]() { w.Color = 1, w.Quality = 0, w.Reserved[1] = 0; };
  switch (format) {
    case FMT_TARGA:
      w.Quality &= ~SO_LZW;
      dialog = IDD_TGASAVEOPTIONS;
      break;
    case FMT_TIFF:
      if (w.Color == 2) {
        // CMYK needs at least 32 bits: 24 is raised to 32, while 40 stays. Color becomes 1 here,
        // so a second fitting of the same block would take the other branch.
        w.MaxBits = std::max<int32_t>(w.MaxBits, 32);
        w.Quality = 0, w.Color = 1, w.Reserved[1] = 0;
        dialog = IDD_CMYKSAVEOPTIONS;
      } else {
        if (w.MaxBits == 16) w.MaxBits = 24;
        dialog = IDD_TIFSAVEOPTIONS;
      }
      break;
    case FMT_PCX:
    case FMT_BMP:
    case FMT_METAFILE:
    case FMT_DCX:
    case FMT_IFF:
    case FMT_CLP:
    case FMT_XWD:
    case FMT_SUNRASTER:
      if (w.MaxBits == 16 || w.MaxBits == 32) w.MaxBits = 24;
      dialog = IDD_SAVEOPTIONS;
      break;
    case FMT_JPEG:
      w.MaxBits = 24;
      plain24();
      // A quality already in range is kept. Otherwise the registry's default is used, clamped, or
      // 75 when the format is not registered.
      if (w.Reserved[0] < 1 || w.Reserved[0] > 100) {
        const int at = FindFormatById(FMT_JPEG);  // the format's default quality
        w.Reserved[0] = at >= 0 ? std::clamp<int32_t>(g_formatRegistry[at].Quality, 1, 100) : 75;
      }
      dialog = IDD_JPEGQUALITY;
      break;
    case FMT_GIF:
    case FMT_WPG:
    case FMT_GX2:
    case FMT_CUT:
      w.MaxBits = 8;
      dialog = IDD_SAVEOPTIONSNOBITS;
      break;
    case FMT_PICT:
    case FMT_EPS:
    case FMT_PSD:
      w.MaxBits = 24;
      plain24();
      break;
    case FMT_DRAS:
      w.MaxBits = std::max<int32_t>(w.MaxBits, 24);
      plain24();
      // The negative id tells ImageSaveOptions to run the one-page sheet and is not a template id
      // to open.
      dialog = -IDD_TGASAVEOPTIONS;  // the Targa page alone
      break;
    case FMT_MASK:
      w.MaxBits = 8, w.Color = 0;
      w.Quality &= ~SO_LZW;
      // A mask in a BMP file has no compression to ask about, so the result stays kNoDialog and
      // the save goes on without a question.
      if (w.FormatId != FMT_BMP) dialog = IDD_ALPHASAVEOPTIONS;
      break;
    default:
      w.MaxBits = 32;
      plain24();
      break;
  }
  return dialog;
}

int ImageSaveOptions(ImageRecord *image, FileFormatRecord *so) {
  if (!so) return 2;
  // Held until return, the dialog's whole run included, because s_work is a single program-wide
  // block.
  Locked<CritSec> lock(g_dialogLock);
  s_work = *so;
  FileFormatRecord &w = s_work;
  const int dialog = FitSaveOptions(&w);
  int rc = 1;
  if (dialog == IDD_TGASAVEOPTIONS) {
    rc = TgaSaveOptionsSheet(image, &w);
  } else if (dialog == -IDD_TGASAVEOPTIONS) {
    SheetState *s = new (std::nothrow) SheetState();
    if (!s) return 2;
    s->so = w;
    s->dras = true;
    rc = RunTgaSheet(image, s);
    if (rc == 1) w = s->so;
    delete s;
  } else if (dialog != kNoDialog) {
    DialogState d{dialog, false};
    HWND owner = image && image->Pane ? GetParent(image->Pane) : g_frame;
    // Any result other than 1 counts as cancelled, so the caller's block then stays as it was.
    rc = RunDialogParam(g_instance, (UINT)dialog, owner, ImageSaveOptionsDlgProc, (LPARAM)&d) == 1 ? 1 : 2;
  }
  if (rc == 1) *so = w;
  return rc;
}
