// Metafile import: the operations other modules call. Until the importer is
// built its stand-ins read nothing.
#pragma once
#include "formats/drivers.h"

// ZE_OK, or ZE_UNSUPPORTED when the file cannot be read as a metafile (ZE_NODRIVER
// without the importer).
int MetafileFileInfo(const char *path, ImageFileInfo *info);
