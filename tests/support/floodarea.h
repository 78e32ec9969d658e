// The reference of the fill tests: the 4-connected area of a seed under an
// inside test, breadth first, written out plainly. Header only.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace floodarea {

// 1 for each pixel of the w x h picture (row by row) in the area of (x, y).
inline std::vector<uint8_t> Area(int w, int h, int x, int y, const std::function<bool(int x, int y)> &inside) {
  std::vector<uint8_t> in((size_t)w * h, 0);
  if (!inside(x, y)) return in;
  std::deque<std::pair<int, int>> q{{x, y}};
  in[(size_t)y * w + x] = 1;
  while (!q.empty()) {
    auto [cx, cy] = q.front();
    q.pop_front();
    const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
    for (int k = 0; k < 4; k++) {
      const int nx = cx + dx[k], ny = cy + dy[k];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || in[(size_t)ny * w + nx] || !inside(nx, ny)) continue;
      in[(size_t)ny * w + nx] = 1;
      q.push_back({nx, ny});
    }
  }
  return in;
}

}  // namespace floodarea
