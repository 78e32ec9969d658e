// Test plug-ins of our own, one module with several descriptions (ztest.rc):
// an invert filter, filters that divide by zero, write through a null
// pointer and sleep past a short request time-out, an acquire module
// delivering a gradient in bands, or in rectangles reaching past the image,
// with its bad cases (too wide, plane map entry 5, a buffer above the limit,
// rows beyond the buffer it asked for), an export module writing the rows it
// receives to EXPORT.PPM beside the module, and a file-format module reading
// and writing binary PPM files under ".PPX". The many-module build (ZMANY)
// exports every entry point as the invert filter.
#include "platform/plugins/pluginapi.h"
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

HINSTANCE s_module;
// Null, and read at run time: a store through it really is made.
int *volatile s_nowhere;
std::vector<uint8_t> s_rows;
int s_nextRow;

enum { kGradientWidth = 37, kGradientHeight = 23, kBand = 8 };

// The gradient the acquire module delivers (tests compute the same formula).
void GradientPixel(int x, int y, uint8_t *rgb) {
  rgb[0] = (uint8_t)(x * 255 / (kGradientWidth - 1));
  rgb[1] = (uint8_t)(y * 255 / (kGradientHeight - 1));
  rgb[2] = (uint8_t)((x + y) * 3 & 255);
}

// Invert in bands of 5 rows, so that the host's continue loop runs. A fourth
// plane (the mask, handed over while it is being built) gets a gradient
// from 0 at the left edge to 255 at the right instead.
void Invert(int16_t selector, PIFilterRecord *f, int16_t *result, int bandRows = 5, int pauseMs = 0) {
  *result = 0;
  if (selector == FLT_CONTINUE && pauseMs) Sleep(pauseMs);
  if (selector == FLT_START) s_nextRow = f->filterRect.top;
  if (selector == FLT_CONTINUE && f->outData) {
    const int rows = f->outRect.bottom - f->outRect.top, bytes = f->outRowBytes;
    const int planes = f->outHiPlane - f->outLoPlane + 1, last = f->imageSize.h > 1 ? f->imageSize.h - 1 : 1;
    const uint8_t *in = (const uint8_t *)f->inData;
    uint8_t *out = (uint8_t *)f->outData;
    for (int y = 0; y < rows; y++)
      for (int i = 0; i < bytes; i++) {
        const int x = f->outRect.left + i / planes;
        out[y * bytes + i] = (uint8_t)(f->outLoPlane + i % planes == 3 ? x * 255 / last : 255 - in[y * bytes + i]);
      }
  }
  if (selector == FLT_START || selector == FLT_CONTINUE) {
    if (s_nextRow >= f->filterRect.bottom) {
      f->inRect = f->outRect = PIRect{0, 0, 0, 0};
      return;
    }
    PIRect band = f->filterRect;
    band.top = (int16_t)s_nextRow;
    band.bottom = (int16_t)(s_nextRow + bandRows < f->filterRect.bottom ? s_nextRow + bandRows : f->filterRect.bottom);
    s_nextRow = band.bottom;
    f->inRect = f->outRect = band;
    f->inLoPlane = f->outLoPlane = 0;
    f->inHiPlane = f->outHiPlane = (int16_t)(f->planes - 1);
  }
}

void Acquire(int16_t selector, PIAcquireRecord *a, int16_t *result, int variant) {
  *result = 0;
  if (selector == ACQ_START) {
    if (variant == 7) Sleep(8000);  // holds the plug-in server longer than the slow gradient runs
    a->imageMode = PI_MODERGB;
    a->imageSize.h = (int16_t)(variant == 1 ? 16385 : kGradientWidth);
    a->imageSize.v = kGradientHeight;
    a->depth = 8;
    a->planes = 3;
    a->imageHRes = a->imageVRes = 150 << 16;
    if (variant == 2) a->planeMap[1] = 5;
    if (variant == 3) a->maxData = 0xFF0001;
    if (variant == 5) a->maxData = 64;
    s_nextRow = 0;
    s_rows.assign((size_t)kGradientWidth * 3 * kBand, 0);
  } else if (selector == ACQ_CONTINUE && variant == 4) {
    // The whole gradient in two rectangles that reach past every edge.
    if (s_nextRow >= kGradientHeight) {
      a->data = nullptr;
      return;
    }
    const int top = s_nextRow ? 12 : -4, bottom = s_nextRow ? kGradientHeight + 5 : 12, left = -3,
              right = kGradientWidth + 6;
    const int width = right - left;
    s_rows.assign((size_t)width * 3 * (bottom - top), 0);
    for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++)
        if (y >= 0 && y < kGradientHeight && x >= 0 && x < kGradientWidth)
          GradientPixel(x, y, &s_rows[((size_t)(y - top) * width + (x - left)) * 3]);
    a->theRect = PIRect{(int16_t)top, (int16_t)left, (int16_t)bottom, (int16_t)right};
    a->loPlane = 0, a->hiPlane = 2;
    a->colBytes = 3, a->rowBytes = width * 3, a->planeBytes = 1;
    a->data = s_rows.data();
    s_nextRow = bottom;
  } else if (selector == ACQ_CONTINUE) {
    if (s_nextRow >= kGradientHeight) {
      a->data = nullptr;
      return;
    }
    // The slow gradient: one row a call, a quarter of a second each.
    const int band = variant == 6 ? 1 : kBand;
    if (variant == 6) Sleep(250);
    const int top = s_nextRow, bottom = top + band < kGradientHeight ? top + band : kGradientHeight;
    for (int y = top; y < bottom; y++)
      for (int x = 0; x < kGradientWidth; x++)
        GradientPixel(x, y, &s_rows[((size_t)(y - top) * kGradientWidth + x) * 3]);
    a->theRect = PIRect{(int16_t)top, 0, (int16_t)bottom, kGradientWidth};
    a->loPlane = 0, a->hiPlane = 2;
    a->colBytes = 3, a->rowBytes = kGradientWidth * 3, a->planeBytes = 1;
    a->data = s_rows.data();
    s_nextRow = bottom;
  }
}

std::string BesideModule(const char *name) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(s_module, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of("\\/") + 1) + name;
}

void Export(int16_t selector, PIExportRecord *e, int16_t *result) {
  *result = 0;
  if (selector == EXP_START) {
    e->theRect = PIRect{0, 0, e->imageSize.v, e->imageSize.h};
    e->loPlane = 0, e->hiPlane = 2;
  } else if (selector == EXP_CONTINUE) {
    FILE *f = fopen(BesideModule("EXPORT.PPM").c_str(), "wb");
    if (!f) {
      *result = PI_WRITEERR;
      return;
    }
    const int w = e->theRect.right - e->theRect.left, h = e->theRect.bottom - e->theRect.top;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    fwrite(e->data, 1, (size_t)w * 3 * h, f);
    fclose(f);
    e->theRect = PIRect{0, 0, 0, 0};
  }
}

bool ReadAll(HANDLE h, void *to, DWORD size) {
  DWORD got = 0;
  return ReadFile(h, to, size, &got, nullptr) && got == size;
}

void Format(int16_t selector, PIFormatRecord *f, int16_t *result) {
  *result = 0;
  HANDLE file = (HANDLE)f->dataFork;
  if (selector == FMT_READSTART) {
    char header[64] = {};
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    DWORD got = 0;
    ReadFile(file, header, sizeof header - 1, &got, nullptr);
    int w = 0, h = 0, max = 0, used = 0;
    if (sscanf(header, "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255 || w <= 0 || h <= 0) {
      *result = PI_FORMATCANNOTREAD;
      return;
    }
    SetFilePointer(file, used + 1, nullptr, FILE_BEGIN);
    s_rows.assign((size_t)w * h * 3, 0);
    if (!ReadAll(file, s_rows.data(), (DWORD)s_rows.size())) {
      *result = PI_FORMATCANNOTREAD;
      return;
    }
    f->imageMode = PI_MODERGB;
    f->imageSize.h = (int16_t)w, f->imageSize.v = (int16_t)h;
    f->depth = 8, f->planes = 3;
    s_nextRow = 0;
  } else if (selector == FMT_WRITESTART) {
    s_rows.assign((size_t)f->imageSize.h * f->imageSize.v * 3, 0);
    f->theRect = PIRect{0, 0, f->imageSize.v, f->imageSize.h};
    f->loPlane = 0, f->hiPlane = 2;
    f->colBytes = 3, f->rowBytes = f->imageSize.h * 3, f->planeBytes = 1;
    f->data = s_rows.data();
  } else if (selector == FMT_WRITECONTINUE) {
    char header[64];
    const int n = snprintf(header, sizeof header, "P6\n%d %d\n255\n", f->imageSize.h, f->imageSize.v);
    DWORD put = 0, put2 = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (!WriteFile(file, header, (DWORD)n, &put, nullptr) ||
        !WriteFile(file, s_rows.data(), (DWORD)s_rows.size(), &put2, nullptr) || put2 != s_rows.size())
      *result = PI_WRITEERR;
    SetEndOfFile(file);
    f->data = nullptr;
  } else if (selector == FMT_READCONTINUE) {
    if (s_nextRow) {
      f->data = nullptr;
      return;
    }
    f->theRect = PIRect{0, 0, f->imageSize.v, f->imageSize.h};
    f->loPlane = 0, f->hiPlane = 2;
    f->colBytes = 3, f->rowBytes = f->imageSize.h * 3, f->planeBytes = 1;
    f->data = s_rows.data();
    s_nextRow = 1;
  }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void *) {
  if (reason == DLL_PROCESS_ATTACH) s_module = module;
  return TRUE;
}

#ifdef ZMANY
// Every description's entry point (the module's .def names them all).
void ManyEntry(int16_t selector, void *record, intptr_t *, int16_t *result) {
  Invert(selector, (PIFilterRecord *)record, result);
}
#define ENTRY(n)                                                                                          \
  [[maybe_unused]] static void ENTRYPOINT##n(int16_t selector, [[maybe_unused]] void *record, intptr_t *, \
                                             int16_t *result)
#else
#define ENTRY(n) \
  __declspec(dllexport) void ENTRYPOINT##n(int16_t selector, [[maybe_unused]] void *record, intptr_t *, int16_t *result)
#endif

ENTRY(1) {
  if (selector == PI_ABOUT) {
    // The about record's first word points at the platform data.
    const PIPlatformData *platform = (const PIPlatformData *)((PIAboutRecord *)record)->platformData;
    MessageBoxA((HWND)platform->hwnd, "Invert: a test filter of ZADIRI", "About Invert", MB_OK);
    *result = 0;
    return;
  }
  if (selector == FLT_START) {
    // What the host said of the image and the colours, for the test to read.
    const PIFilterRecord *f = (const PIFilterRecord *)record;
    if (FILE *out = fopen(BesideModule("FILTER.TXT").c_str(), "w")) {
      fprintf(out, "res %ld %ld fore %d %d %d %d back %d %d %d %d rgb %u %u %u %u %u %u\n", (long)f->imageHRes,
              (long)f->imageVRes, f->foreColor[0], f->foreColor[1], f->foreColor[2], f->foreColor[3], f->backColor[0],
              f->backColor[1], f->backColor[2], f->backColor[3], f->foreground.red, f->foreground.green,
              f->foreground.blue, f->background.red, f->background.green, f->background.blue);
      fclose(out);
    }
  }
  Invert(selector, (PIFilterRecord *)record, result);
}
ENTRY(2) {
  *result = 0;
  if (selector == FLT_START) {
    volatile int zero = 0;
    volatile int quotient = 7 / zero;
    (void)quotient;
  }
}
ENTRY(3) {
  *result = 0;
  if (selector == FLT_START || selector == PI_ABOUT) *s_nowhere = 7;
}
ENTRY(4) { Acquire(selector, (PIAcquireRecord *)record, result, 0); }
ENTRY(5) { Acquire(selector, (PIAcquireRecord *)record, result, 1); }
ENTRY(6) { Acquire(selector, (PIAcquireRecord *)record, result, 2); }
ENTRY(7) { Acquire(selector, (PIAcquireRecord *)record, result, 3); }
ENTRY(8) { Export(selector, (PIExportRecord *)record, result); }
ENTRY(9) { Format(selector, (PIFormatRecord *)record, result); }
ENTRY(11) { Acquire(selector, (PIAcquireRecord *)record, result, 4); }
ENTRY(12) { Acquire(selector, (PIAcquireRecord *)record, result, 5); }
ENTRY(13) { Acquire(selector, (PIAcquireRecord *)record, result, 6); }
ENTRY(14) { Acquire(selector, (PIAcquireRecord *)record, result, 7); }
// Inverts one row at a time, a quarter of a second each: time to press Esc.
ENTRY(15) { Invert(selector, (PIFilterRecord *)record, result, 1, 250); }
// Takes longer to start than a test's request time-out.
ENTRY(10) {
  *result = 0;
  if (selector == FLT_START) Sleep(8000);
}

}  // extern "C"
