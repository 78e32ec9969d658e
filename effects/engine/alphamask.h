// Alpha masks: the handlers of the mask file and mask edit commands, and the
// rule by which a mask file's byte m combines with an alpha byte a.
#pragma once
#include "core/commands/commandtable.h"

// Load gives m; merge, subtract and intersect their formulas.
int CombineMaskByte(int command, int m, int a);
// File > Alpha Save, Load, Merge, Subtract and Intersect.
int FileAlphaCmd(CommandCall &call);
// Invert, Wipe (to the image's mask level), Erase and Show.
int MaskEditCmd(CommandCall &call);
// Image > Alpha Mask: the Alpha Mask Options dialog over the image's mask mode.
int AlphaMaskDialogCmd(CommandCall &call);
// Brings an open Alpha Mask Options dialog up to date after a mask task on
// record's image (null: whatever image it shows): the action the dialog
// started is over, so its buttons come back and the image gets back the mask
// level it had before the action.
void SyncAlphaMaskDialog(ImageRecord *record);
