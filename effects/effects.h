// Masks and effects: the operations other subsystems call (window links,
// which the image memory clears when an image goes, and the effects' options
// dialogs). Until the subsystem is built, effects/noeffects.cpp answers.
#pragma once
#include "core/memory/imagerec.h"

// ---- Window links

// Window links: on 1 makes or updates the link the record describes; on 0
// removes it (frees the record and retitles the target window).
int SetWindowLink(WindowLinkRecord *link, int on);
// The pane of the link's source image, or null.
HWND WindowLinkSource(const WindowLinkRecord *link);

// ---- Options dialogs

// The options dialog of an effect or filter command over an image pane: 1 on
// OK, anything else leaves the current effect as it was.
int EffectOptionsDialog(HWND pane, int command);
