// Stand-ins of the contact sheets until they are built: no options, and
// nothing laid out.
#include "queue/thumbprint.h"

ThumbPrintOptions *CurrentThumbPrintOptions() { return nullptr; }

int ThumbnailsPrintDialog(HWND, ThumbPrintOptions *, ThumbnailCatalog *) { return 2; }
