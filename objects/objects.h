// Vector objects: the operations other subsystems call.
#pragma once
#include "core/runtime/options.h"

struct ImageRecord;

void ObjApplyPreferences();
void ShowLayersPalette();
void HideLayersPalette();
void DestroyLayersPalette();
LRESULT ObjChildMessage(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
extern int TextTypingActive;

// The image's object layers: create 1 allocates them (0 on failure), 0 frees.
int InitImageLayers(ImageRecord *record, int create);
// Frees the image's object-layer record; nothing when it has none.
void ObjFreeLayer(ImageRecord *record);
