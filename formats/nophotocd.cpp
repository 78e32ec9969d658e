// Stand-in of the Photo CD importer until it is built: it holds no mutex to
// close. The importer replaces this file.
#include "formats/photocd.h"

void ClosePhotoCDMutex() {}
