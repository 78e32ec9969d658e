// The Preferences window's parts shared by the window (prefs.cpp) and its
// pages (prefspages.cpp): the page table, the binding of a page's controls to
// their settings, and the calls a page makes around a modal box of its own.
// User-interface thread.
#pragma once
#include "panels/panels.h"
#include "panels/prefs/prefscalc.h"
#include "core/app/app.h"

// One page of the window, in tab order.
struct PrefsPage {
  const char *title;       // " Color ": one blank on each side
  const char *bitmapName;  // the tab picture
  HBITMAP bitmap;          // loaded while the window is open
  int dialog;
  DLGPROC proc;
  const int *controls;  // bound control ids, ended by 0
  int count;            // entries counting the 0
  int command;          // the command that opens the page
};
enum { PREFS_PAGES = 10 };
extern PrefsPage g_prefsPages[PREFS_PAGES];

// The bound controls of VUVO Advanced, run from the VMM page.
extern const int g_vuvoControls[];

// mode 1: fills every listed control present on the page from its pending
// text or its setting (spins also get the setting's limits) and focuses the
// first; mode 0: reads them back into pending texts.
void InitPrefsPage(const int *controls, HWND page, int mode);
// The text a control of the page shows for its setting (page null: only the
// text); "" for a control without a setting.
std::string ShowPrefsValue(HWND page, int control);
void ReadPrefsControl(HWND page, int control);
// Around a page's own modal box: 1 before (the host, the page and the frame
// disabled, the key hook out), 0 after.
void EnableFrameForModal(int on);
// The Tab ring over the current page's bound controls.
void SetPrefsTabRing(const int *list, int count);
// The help context the window keeps, for VUVO Advanced's Help.
UINT PrefsHelpContext();
