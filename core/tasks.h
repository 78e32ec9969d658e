// Background tasks and the task manager.
#pragma once
#include "core/imagerec.h"

void ShowTaskManager();
void HideTaskManager();
void CloseTaskManager();
int IsAnyImageBusy(ImageRecord *except);
