// Stand-in of the metafile importer until it is built: no file reads as a
// metafile. The importer replaces this file.
#include "formats/metafile.h"

int MetafileFileInfo(const char *, ImageFileInfo *) { return ZE_NODRIVER; }
