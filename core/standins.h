// Routines whose owners are not built yet answer through honest stand-ins:
// they do nothing, or say plainly that the feature is not available yet.
// Every stand-in lives in standins.cpp, grouped by the module that will own it.
#pragma once
#include "core/app/app.h"

// Tells the user that a command's feature is not available yet; returns 0.
int CommandNotAvailable(int command);

// The new-image dialog: until it exists, the request is the new-image
// settings (NewImagePixels, NewImageDpi) on the canvas colour, without asking.
// 1 when there is a request.
struct NewImageRequest;
int AskNewImage(NewImageRequest *request);
