// Resize and rotate's settings and the arithmetic of its dialog: sizes from
// scales and back, inches and resolution, the locked proportion, the canvas
// around the turned source and its memory. Portable: no windows.h.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Resize and rotate (IMAGE:RESIZE/ROTATE, 6402)

// Sources, angle buttons and units: the dialog's control ids.
enum : int32_t {
  RR_SOURCE_FULL = 31801,
  RR_SOURCE_WINDOW = 31802,
  RR_SOURCE_CLIPBOARD = 31803,
  RR_SOURCE_FILE = 31804,
  RR_ANGLE_0 = 31811,
  RR_ANGLE_90 = 31812,
  RR_ANGLE_180 = 31813,
  RR_ANGLE_270 = 31814,
  RR_UNITS_PIXELS = 31832,
  RR_UNITS_INCHES = 31833,
  RR_UNITS_MM = 31834,
  RR_UNITS_POINTS = 31835,
};
enum : uint32_t {
  RR_LOCKPROPORTION = 0x1,
  RR_LOCKSIZE = 0x2,  // the pixel size stays: DPI follows the inches
  RR_DPIONLY = 0x4,   // only the resolution changes: no new image
  RR_CMYK = 0x8,      // the source is shown in CMYK
};
// The settings a dialog, the executor and a queue line share. Scales are
// percent, negative to mirror (X) or invert (Y); the angle in tenths of a
// degree; the region inclusive, rows from the top.
struct ResizeRotateSettings {
  int32_t source;
  int32_t region[4];
  int32_t sourceWidth, sourceHeight;
  int32_t previousWidth, previousHeight;
  double scaleX, scaleY;
  int32_t width, height;
  int32_t angleButton;
  int32_t angle;
  int32_t scaleQuality, rotateQuality;
  int32_t fileType;
  int32_t imageNumber;
  char fileName[260];
  int32_t fileWidth, fileHeight, fileKind;
  int32_t corners[4][2];
  int32_t box[4];
  int32_t borders[4];  // left, right, top, bottom
  int32_t canvasWidth, canvasHeight;
  int32_t dpi;
  double widthInches, heightInches;
  int32_t units;
  int32_t imageType, bytesPerPixel;
  uint32_t flags;
  int32_t proportion;  // pixel aspect in hundredths
  int32_t reserved;
};
static_assert(sizeof(ResizeRotateSettings) % 8 == 0 && offsetof(ResizeRotateSettings, scaleX) % 8 == 0,
              "a fixed record of 32-bit fields and doubles");

// Width (bit 1) and height (bit 2) from the scales: |scale| percent of the
// source, rounded, at least 1; then the inches.
void SizeFromScale(ResizeRotateSettings *s, int which);
// The scales (bits as above) from the size over the source, keeping the sign
// the scale had; nothing for a source of 0.
void ScaleFromSize(ResizeRotateSettings *s, int which);
void InchesFromSize(ResizeRotateSettings *s);
// The resolution from the width (1) or height (2) and its inches, at least 1.
void DPIFromInches(ResizeRotateSettings *s, int which);
// With the proportion locked: the height from the width (1) or the width
// from the height (2), keeping the sign it had, at least 1 in magnitude.
void KeepProportion(ResizeRotateSettings *s, int which);
// The turned corners and their box for the new size and angle, and the
// canvas around them with the borders.
void UpdateCanvas(ResizeRotateSettings *s);
// A canvas size asked for: the borders share the difference to the box.
void CenterBorders(ResizeRotateSettings *s, int32_t canvasWidth, int32_t canvasHeight);
// The canvas's memory in kilobytes, in whole blocks of blockSize bytes.
uint32_t CanvasKilobytes(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t blockSize);
// Back to one to one, no angle or borders, pixels, the resolution given.
void ResetResizeRotate(ResizeRotateSettings *s, int32_t dpi);
