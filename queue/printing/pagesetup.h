// The page-setup block: how an image lands on the printed page. One layout
// serves the thread's page-setup options in the option block (which queue
// lines fill and new images copy) and each image's own copy. Lengths are inches.
#pragma once
#include "platform/win.h"
#include <cstdint>

enum : int32_t {
  PAGE_CENTERX = 0x1,
  PAGE_CENTERY = 0x2,
  PAGE_CROPMARKS = 0x4,
  PAGE_CAPTION = 0x8,
  PAGE_GRAYSCALE = 0x10,
  PAGE_BORDER = 0x20,
  PAGE_FITPAGE = 0x40,
  PAGE_CAPTIONABOVE = 0x80,
  PAGE_NATURAL = 0x100,
  PAGE_RAWCMYK = 0x200,
};
enum { PAGE_INCHES = 1973, PAGE_MILLIMETERS = 1974, PAGE_POINTS = 1975 };
enum { PAGE_ALIGNLEFT = 27017, PAGE_ALIGNCENTER = 27018, PAGE_ALIGNRIGHT = 27019 };

struct PageSetupInfo {
  double margins[2];  // left (both sides), top (top and bottom)
  double size[2];     // printed width, height; 0 is derived from the other
  int32_t units;      // PAGE_INCHES, PAGE_MILLIMETERS or PAGE_POINTS, as the dialog shows lengths
  int16_t aspect[2];  // vertical, horizontal aspect of a pixel in percent
  char caption[256];  // with tokens
  double spacing;     // between image and caption
  int32_t align;      // PAGE_ALIGN*
  LOGFONTA font;      // caption font
  int32_t fontSize;   // decipoints
  int32_t reserved1;
  double cropMarks[2];  // width, height of a mark
  double grayScale[2];  // width, height of the bar
  int32_t graySteps;
  int32_t borderWidth;  // device pixels
  int32_t color;        // 0x00BBGGRR, border and caption
  int32_t reserved2;
  double percent;  // of the natural size
  int32_t flags;   // PAGE_*
  int32_t reserved3;
};
static_assert(sizeof(LOGFONTA) == 60, "the caption font is a 60-byte LOGFONT");
static_assert(sizeof(PageSetupInfo) == 440, "PageSetupInfo has a fixed layout");

// What printing keeps on an image (ImageRecord::PageSetup, made by
// AllocPageSetup and freed with the image): its page setup, and while it
// prints the printer's device context, which the print task owns and deletes.
struct PageSetupRecord {
  PageSetupInfo info;
  HDC printer;
  volatile LONG printing;  // from PrintImage until the task's finish
};
