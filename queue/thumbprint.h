// Contact sheets of a folder listing's selected pictures: on paper, in
// metafiles or on the clipboard.
#pragma once
#include "queue/thumbnail.h"

struct ThumbPrintOptions;

// The contact sheets' options as the settings hold them.
ThumbPrintOptions *CurrentThumbPrintOptions();
// Runs the options dialog on the listing's selected files; 2 when there is
// nothing to lay out, 1 on OK.
int ThumbnailsPrintDialog(HWND owner, ThumbPrintOptions *options, ThumbnailCatalog *listing);
