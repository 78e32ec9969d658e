// Stand-in of the print dialog of an image until the file dialogs are built:
// printing and print setup say they are not available yet.
#include "formats/filedialogs.h"
#include "core/commands/notavailable.h"
#include "resources/resource.h"

int ImagePrintDialog(HWND, int setup) { return CommandNotAvailable(setup ? CMD_FilePrintSetup : CMD_FilePrint); }
