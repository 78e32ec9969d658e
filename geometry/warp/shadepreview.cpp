// The Shade Options dialog's picture: a dome lit by the mesh's shading
// words, drawn by the warp's own shading into the picture box.
#include "geometry/geometry.h"
#include "geometry/warp/warp.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <vector>

void DrawWarpShadingPreview(WarpMesh *mesh, HWND dialog) {
  HWND box = GetDlgItem(dialog, IDC_SHADE_PICTURE);
  RECT rc;
  if (!mesh || !box || !GetClientRect(box, &rc)) return;
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  std::vector<uint8_t> top;
  RenderShadingPreview(mesh, width, height, top);
  if (top.empty()) return;
  // The box takes rows bottom first.
  std::vector<uint8_t> pixels(top.size());
  const size_t stride = (size_t)width * 4;
  for (int y = 0; y < height; y++)
    std::copy_n(&top[(size_t)y * stride], stride, &pixels[(size_t)(height - 1 - y) * stride]);
  PictureBoxImage picture = {};
  picture.flags = PBF_PIXELS;
  picture.pixels = pixels.data();
  picture.bitsPerPixel = 32;
  picture.width = width, picture.height = height;
  SendMessageA(box, PBM_SETPICTURE, 0, (LPARAM)&picture);
}
