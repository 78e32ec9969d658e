// What the contact sheets' drawing and their dialogs share inside queue/:
// the layout's inputs from the options and a device, and the "Printing"
// dialog that shows while sheets go out and whose Cancel stops them.
#pragma once
#include "queue/sheets/thumbprint.h"
#include "queue/sheets/thumbprintlayout.h"

SheetSettings SheetSettingsOf(const ThumbPrintOptions *options);
// A printer's or a metafile reference's page; the screen (no physical page)
// gives the options' paper at the options' resolution.
SheetDevice SheetDeviceOf(HDC dc, const ThumbPrintOptions *options);
// The page's frame in hundredths of a millimetre.
RECT SheetFrame(const SheetDevice &device);

// The modeless "Printing" dialog (32600) over owner, which it disables, for
// its scope: "Now Printing: " and the folder, then each file's name shown.
struct SheetPrintingScope {
  SheetPrintingScope(HWND owner, const char *folder);
  ~SheetPrintingScope();
  void Show(const char *name);
  SheetPrintingScope(const SheetPrintingScope &) = delete;
  SheetPrintingScope &operator=(const SheetPrintingScope &) = delete;

 private:
  HWND owner_, dialog_;
};
// The dialog while it shows, for the message loops that must hand it its keys.
HWND SheetPrintingDialog();
// The printer's abort procedure: pumps messages, answers the continue flag.
BOOL CALLBACK SheetAbortProc(HDC printer, int code);
