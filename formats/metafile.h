// Metafile import: the operations other modules call. Until the importer is
// built, formats/nometafile.cpp stands in and reads nothing.
#pragma once
#include "formats/drivers.h"

// ZE_OK, or ZE_UNSUPPORTED when the file cannot be read as a metafile (ZE_NODRIVER
// without the importer).
int MetafileFileInfo(const char *path, ImageFileInfo *info);
