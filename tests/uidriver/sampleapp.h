// Names and numbers shared by the UI driver's sample program and the driver's
// own test: window classes, command ids, texts and exit codes.
#pragma once

#define SAMPLE_FRAMECLASS "UIDSAMPLEFRAME"
#define SAMPLE_PADCLASS "UIDSAMPLEPAD"
#define SAMPLE_TITLE "UI Driver Sample"
#define SAMPLE_SEMAPHORE "UIDSAMPLEONE"
#define SAMPLE_EXE "uidriver_sample.exe"
#define SAMPLE_ASK_CAPTION "Sample Question"
#define SAMPLE_ASK_TEXT "Keep the changes to the sample?"
#define SAMPLE_ENV "UIDSAMPLE_NOTE"  // logged as "env <value>" at start

enum : unsigned long { SAMPLE_COPYDATA_TAG = 0x53444955 };  // "UIDS"

enum : int {
  SAMPLE_LOG_ID = 1000,  // list box of everything the sample received
  SAMPLE_PAD_ID = 1001,  // the child that logs keys and mouse
  CMD_HOTKEY = 201,      // Ctrl+K
  CMD_REFRESH = 202,     // F5
  CMD_EXIT = 203,
  CMD_QUIT42 = 204,  // ends with SAMPLE_QUIT_CODE
  CMD_ASK_OKCANCEL = 211,
  CMD_ASK_YESNO = 212,
  CMD_TRACE = 213,    // one "sample trace <n>" debug trace line
  CMD_CHECKED = 214,  // a checked menu item
  CMD_GRAYED = 215,   // a grayed menu item
};

enum : int {
  SAMPLE_QUIT_CODE = 42,
  SAMPLE_HANDED_OVER = 3,  // a second start that gave its command line to the first
  SAMPLE_NO_FIRST = 4,     // a second start that found no first window
};

// The pad paints a red square over a blue ground, for pixel checks.
#define SAMPLE_SQUARE_COLOR RGB(200, 30, 30)
#define SAMPLE_GROUND_COLOR RGB(30, 60, 200)
enum : int { SAMPLE_SQUARE = 40 };  // side, at the pad's top left
