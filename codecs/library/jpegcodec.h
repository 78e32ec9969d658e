// JPEG reader and writer of the image-format library (code 13), portable (no
// windows.h). Reads baseline, extended sequential and progressive Huffman
// files of 8-bit samples (grey, YCbCr, RGB, Adobe CMYK and YCCK) at full size
// or through the DCT's scaled decode; writes baseline JFIF files. Any thread;
// no state survives a call.
#pragma once
#include "codecs/library/libcodec.h"

// Rows go to the sink top first: grey, red-green-blue, or CMYK with 0 no ink.
// opt->maxWidth/maxHeight pick the smallest of 1/8, 1/4, 1/2 and full size
// that is at least that large.
int JpegRead(const CodecIO &in, const LibReadOptions *opt, LibImageSink *sink);
// Grey (one component) or colour at 4:2:0, quality 1..100 (0: 75), optimised
// Huffman tables for pictures small enough to keep their coefficients.
int JpegWrite(const CodecIO &out, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *opt);
bool JpegProbe(const uint8_t *head, size_t n, int64_t fileSize);
