// The floating paste's preview over the image window.
#include <algorithm>
#include "core/display/view.h"
#include "core/status/status.h"
#include "paint/paint.h"

void StartProxyPaste(const PasteFrame *, const RECT *, ImageRecord *image) {
  // No preview yet: the frame's outline alone shows where the paste goes.
  if (image && image->Pane) StatusPrintf(image->Pane, "Choose 'Apply Tool' to Paste, <Esc> to Quit");
}

int ApplyProxyPaste() { return 0; }

void CenterPasteFrame(HWND window, PasteOptions *paste, int force) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !paste) return;
  RECT client;
  if (!GetClientRect(window, &client)) return;
  POINT a{client.left, client.top}, b{client.right - 1, client.bottom - 1};
  WindowToImageInPlace(r, &a);
  WindowToImageInPlace(r, &b);
  // Image points count rows from the bottom; the paste's location from the top.
  const int left = std::max<int>(0, std::min(a.x, b.x));
  const int right = std::min<int>(r->Width - 1, std::max(a.x, b.x));
  const int top = std::max<int>(0, r->Height - 1 - std::max(a.y, b.y));
  const int bottom = std::min<int>(r->Height - 1, r->Height - 1 - std::min(a.y, b.y));
  const int seenW = right - left + 1, seenH = bottom - top + 1;
  const bool missesX = paste->locationX > right || paste->locationX + paste->width - 1 < left;
  const bool missesY = paste->locationY > bottom || paste->locationY + paste->height - 1 < top;
  if (!force && !missesX && !missesY) return;
  paste->locationX = paste->width <= seenW ? left + (seenW - paste->width) / 2 : left;
  paste->locationY = paste->height <= seenH ? top + (seenH - paste->height) / 2 : top;
}
