// ImageFlags: an image's format and storage bits, kept in its image record and
// reported by the codecs from a file's header. Portable: no windows.h.
#pragma once
#include <cstdint>

enum : uint32_t {
  IF_COMPRESSED = 0x1,
  IF_COLORMAPPED = 0x2,
  IF_RIGHTORIGIN = 0x4,  // horizontal origin at the right
  IF_TOPFIRST = 0x8,     // rows stored top row first
  IF_MONOCHROME = 0x100,
  IF_NOBACKING = 0x200,  // the file may not back the image
  IF_NOINPLACE = 0x400,  // the file cannot be written in place
  IF_FASTOPEN = 0x800,   // rows paged from the image's own file
  IF_CMYK = 0x2000,
  IF_LZW = 0x4000,             // the compression is LZW (with IF_COMPRESSED)
  IF_SAVEDNOBACKING = 0x8000,  // the saved file cannot back the image
  IF_EXTRASAVEOPT = 0x10000,
  IF_GREY = 0x20000,
  IF_READONLY = 0x40000,
  IF_MOREINFO = 0x100000,  // the file holds more than the record (Targa extension area)
};
