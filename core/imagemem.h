// Virtual image memory: the memory budget, the image and undo spill files.
#pragma once
#include "core/spill.h"

int AllocVIHeap();             // 1 when the image memory is sized and reserved
int CreateImageSpillFile();
int CreateUndoSpillFile();
void DeleteImageSpillFile();
void DeleteUndoSpillFile();
