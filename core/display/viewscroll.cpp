// Scrolling an image pane: the scroll bars' ranges and positions, and moving
// the view by lines, pages and the thumb, with the window contents and the
// screen cache moved along so that only the uncovered strip is drawn again.
#include "core/display/view.h"
#include "core/display/display.h"
#include "core/settings/settings.h"
#include <algorithm>

namespace {

// The thumb's position. The message carries only 16 bits, which wrap beyond
// 32,767 (an 8:1 view of a wide image); the bar's own 32-bit track position
// is used whenever it is the one the message speaks of.
int ThumbPosition(HWND pane, int bar, int position) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  if (pane && GetScrollInfo(pane, bar, &si) && ((si.nTrackPos ^ position) & 0xFFFF) == 0) return si.nTrackPos;
  // Not from the bar's own tracking: the vertical range lies below 0.
  return bar == SB_VERT ? (int)(int16_t)position : position & 0xFFFF;
}

void SetBar(HWND pane, int bar, bool show, int lo, int hi, int pos) {
  if (!pane) return;
  if (show) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    si.nMin = lo, si.nMax = hi, si.nPos = pos;
    SetScrollInfo(pane, bar, &si, TRUE);
  }
  ShowScrollBar(pane, bar, show);
}

}  // namespace

int SetImageHScrollRange(HWND pane, ImageRecord *r) {
  const int zw = r->ImageX1 - r->OriginX + 1, vis = r->VisX1 - r->VisX0 + 1;
  const bool show = !g_fullScreen && (zw > vis || r->OriginX < 0);
  SetBar(pane, SB_HORZ, show, 0, std::max(zw - vis, -r->OriginX), -r->OriginX);
  if (show)
    r->ImageState |= IS_HSCROLL;
  else
    r->ImageState &= ~IS_HSCROLL;
  return show;
}

int SetImageVScrollRange(HWND pane, ImageRecord *r) {
  const int zh = r->ImageY1 - r->OriginY + 1, vis = r->VisY1 - r->VisY0 + 1;
  const bool show = !g_fullScreen && (zh > vis || r->OriginY < 0);
  // View y runs upward: the range lies below 0 and the thumb is at the top
  // when the top of the image is shown.
  SetBar(pane, SB_VERT, show, std::min(vis - zh, r->OriginY), 0, r->OriginY);
  if (show)
    r->ImageState |= IS_VSCROLL;
  else
    r->ImageState &= ~IS_VSCROLL;
  return show;
}

int ScrollImageView(HWND pane, UINT message, int code, int position) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 0;
  const bool horizontal = message == WM_HSCROLL;
  const int visW = r->VisX1 - r->VisX0 + 1, visH = r->VisY1 - r->VisY0 + 1;
  const int stepDiv = std::max(g_ScrollStep, 1);
  const int lineX = std::max(visW / stepDiv, 1), lineY = std::max(visH / stepDiv, 1);
  int d;
  switch (code) {
    case SB_LINEUP: d = horizontal ? -lineX : lineY; break;
    case SB_LINEDOWN: d = horizontal ? lineX : -lineY; break;
    case SB_PAGEUP: d = horizontal ? -visW : visH; break;
    case SB_PAGEDOWN: d = horizontal ? visW : -visH; break;
    case SB_THUMBPOSITION: {
      const int p = ThumbPosition(pane, horizontal ? SB_HORZ : SB_VERT, position);
      d = horizontal ? p + r->OriginX : r->OriginY - p;
      break;
    }
    default: return 0;
  }
  // The image's first column or row never moves inside the pane, nor its last.
  const int origin = horizontal ? r->OriginX : r->OriginY;
  const int edge = horizontal ? r->ImageX1 - r->VisX1 : r->ImageY1 - r->VisY1;
  if (d < 0)
    d = std::max(d, std::min(origin, 0));
  else if (d > 0)
    d = std::min(d, std::max(edge, 0));
  if (d == 0) return 0;

  // Scroll the pixels in place only when the cache (or, without one, the
  // window) holds every one of them: a strip still waiting to be drawn
  // would move with them.
  const int state = SetScreenCacheState(r, SCS_ASK);
  const bool inPlace =
      (state == SC_VALID || state == -1) && code != SB_THUMBPOSITION && abs(d) < (horizontal ? visW : visH);
  int dx = 0, dy = 0;
  if (horizontal) {
    r->OriginX -= d, r->ImageX1 -= d, r->MapShiftX += d, dx = -d;
    SetScrollPos(pane, SB_HORZ, -r->OriginX, TRUE);
  } else {
    r->OriginY -= d, r->ImageY1 -= d, r->MapShiftY += d, dy = d;
    SetScrollPos(pane, SB_VERT, r->OriginY, TRUE);
  }
  BuildZoomMaps(r);
  const UINT redraw = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW;
  if (inPlace) {
    RECT uncovered = {};
    ScrollWindowEx(pane, dx, dy, nullptr, nullptr, nullptr, &uncovered, 0);
    ScrollScreenCache(r, dx, dy);
    RedrawWindow(pane, &uncovered, nullptr, redraw);
  } else {
    InvalidateScreenCache(r);
    RedrawWindow(pane, nullptr, nullptr, redraw);
  }
  return 1;
}
