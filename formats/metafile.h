// Metafile import: the operations other modules call. Until the importer is
// built, formats/nometafile.cpp stands in and reads nothing.
#pragma once
#include "formats/drivers.h"

// 0, or -1 when the file cannot be read as a metafile.
int MetafileFileInfo(const char *path, ImageFileInfo *info);
