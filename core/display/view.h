// View mapping of an image window: the page (fit) zoom, the table of zoom
// ratios, the index maps from pane columns and rows to image columns and
// rows, the conversions between window, view and image points and rectangles,
// scrolling and the scroll bars, and two in-place row resamplers.
// Window coordinates run down from the pane's top; view coordinates run up
// from its bottom row (view y = VisY1 - window y). User-interface thread only.
#pragma once
#include "core/memory/imagerec.h"
#include "core/util/docunits.h"

// ---- The zoom ratio table, shared by the menu, the zoom keys and the command state

struct ZoomRatio {
  uint16_t num, den;  // num pane pixels show den image pixels
};
enum { ZOOM_SLOTS = 20, ZOOM_RATIOS = 19 };
extern ZoomRatio g_zoomTable[ZOOM_SLOTS];
extern int g_zoomCount;  // 19, 20 with the page ratio inserted, less after trimming
extern int g_zoomIndex;  // the active window's ratio

// ---- Set-up

// The page zoom from the MDI client's size (FitXNum, FitXDen, PageWidth,
// PageHeight); with reset also makes it current and resets the visible
// rectangle, maps' counts and shifts, origin and image edges. A minimised or
// tiny frame still gives a page of at least one pixel.
void InitViewGeometry(ImageRecord *record, int reset);
// Rebuilds MapX and MapY for the visible rectangle; shifts to 0.
void BuildZoomMaps(ImageRecord *record);
// For axis a and i < counts[a]: maps[a][i] = min((starts[a] + i) x den / num, maxima[a]),
// never below 0, rounded to the nearest (+ num / 2) only when not enlarging.
// ratios: num and den of x, then of y.
void ScaleRowSpans(const int counts[2], const int maxima[2], const int ratios[4], const int starts[2],
                   uint32_t *maps[2]);
// The largest w x h not above the given ones with the image's proportions,
// corrected for the screen's and the image's pixel aspects; scales optional.
void FitImageToArea(int width, int height, int *w, int *h, double screenAspect, double imageAspect, double *scaleX,
                    double *scaleY);
// The visible rectangle for a pane client of width x height, the origin kept
// inside the image, the scroll bars and the maps: the view's part of laying
// out an image window.
void SetViewSize(HWND pane, ImageRecord *record, int width, int height);
// Zoomed size of the image at the current ratios.
int ZoomedWidth(const ImageRecord *record);
int ZoomedHeight(const ImageRecord *record);

// ---- Zoom

// ViewPage 6200, View1to1 6201, the submenu's 6205 + index, ViewZoomIn 6235,
// ViewZoomOut 6236, about a window point of the pane; any other command
// re-applies the current ratio. 1 when the zoom changed.
int ZoomCommand(HWND pane, int command, int index, POINT point);
// Rebuilds the table for the window (page ratio in, too-small ratios out),
// finds the current index and refills the View menu's "Select" submenu.
void BuildZoomMenu(HWND pane, HMENU menu);
// The table index the zoom tool asks for with a dragged rectangle (a click:
// one step in, or out with Shift); -1 on failure.
int ZoomRatioForRect(HWND pane, const RECT *rect);
int GetZoomIndex(int *last);

// ---- Conversions (read-only on the record)

// Through the maps, else the ratio formula: 1 when the maps covered the point.
int ViewToImagePoint(const ImageRecord *r, const POINT *view, POINT *image);
int WindowToImagePoint(const ImageRecord *r, const POINT *window, POINT *image);
int WindowToImageInPlace(const ImageRecord *r, POINT *p);
// A window rectangle (right and bottom exclusive) to an image rectangle with
// inclusive corners (left, bottom) and (right, top): 0 when a corner was outside.
int WindowToImageRect(const ImageRecord *r, const RECT *window, RECT *image);
// Image to view through the maps, else the formula: 1 when the maps covered it.
int ImageToWindowSpan(const ImageRecord *r, const POINT *image, POINT *view);
void ImageToWindowInPlace(const ImageRecord *r, POINT *p);

// ---- Document units (core/util/docunits.h)

// The same on a point of the record's image: image to document (Zoom) and back.
void ZoomPoint(const ImageRecord *r, int32_t *x, int32_t *y);
void UnzoomPoint(const ImageRecord *r, int32_t *x, int32_t *y);

// ---- Scrolling

// WM_HSCROLL / WM_VSCROLL of the pane (codes 0-4; the thumb's position is the
// bar's 32-bit track position). 1 when the view moved.
int ScrollImageView(HWND pane, UINT message, int code, int position);
// Shows or hides each bar and sets its range and position: 1 when shown.
int SetImageHScrollRange(HWND pane, ImageRecord *record);
int SetImageVScrollRange(HWND pane, ImageRecord *record);

// ---- Row resampling in place (nearest neighbour)

// step and fraction (1/256) of source per destination pixel (shrink) or
// destination per source pixel (stretch); bytesPerPixel below 1 means 4.
void ShrinkRow(uint8_t *row, int sourceCount, int destCount, int step, int fraction, int bytesPerPixel);
void StretchRow(uint8_t *row, int sourceCount, int destCount, int step, int fraction, int bytesPerPixel);
