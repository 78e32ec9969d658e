// The floating paste as the pick tool's frame moves it: the paste-frame
// record (where and how the paste lands, image pixels from the top-left)
// and the frame of the proxy rectangle (object units, y up) that stands for
// it on the pane. Portable: no windows.h.
#pragma once
#include "objects/model/model.h"
#include "paint/paintrecs.h"

// The proxy rectangle's frame (a rectangle body of +-OBJ_RECTBODY) for the
// record, on an image of imageHeight rows whose object units are docScale
// (DocScaleOf) per 4096 pixels: the record's source size scaled by its
// percentages, turned by its angle and skewed by its skew about the centre
// of the box its place starts.
void PasteFrameToObjFrame(const PasteFrame *p, int32_t docScale, int32_t imageHeight, ObjFrame *out);
// The record from the proxy's frame: scales (current size over the source
// size), angle, skew, place (the top-left of the box the paste's corners
// span about the frame's centre) and corners. The source size stays.
void ObjFrameToPasteFrame(const ObjFrame *f, int32_t docScale, int32_t imageHeight, PasteFrame *p);
// The paste's size in pixels that the record's scales give its source.
void PasteFrameSize(const PasteFrame *p, int32_t size[2]);
