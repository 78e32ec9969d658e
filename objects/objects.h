// Vector objects: the operations other subsystems call.
#pragma once
#include "core/options.h"

struct ImageRecord;

void ObjApplyPreferences();
void ShowLayersPalette();
void HideLayersPalette();
void DestroyLayersPalette();
LRESULT ObjChildMessage(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
extern int TextTypingActive;
