/*
 * Maps a point to a resize edge, testing corners before sides because a corner point also lies in
 * a side's band.
 */
#include "webview/resize_edge.h"

namespace velmora {

std::optional<ResizeEdge> resize_edge_at(double x, double y, int width, int height, int border) {
  if (x < 0 || y < 0 || x >= width || y >= height || border <= 0) return std::nullopt;
  // With a border of 5 a corner reaches 10 pixels, so in a window 100 wide (8, 1) is NorthWest and
  // (10, 1) is North.
  const int corner = border * 2;
  const bool left = x < border, right = x >= width - border;
  const bool top = y < border, bottom = y >= height - border;
  const bool near_left = x < corner, near_right = x >= width - corner;
  const bool near_top = y < corner, near_bottom = y >= height - corner;
  // Where a tiny window makes corners overlap, the first match in this order wins.
  if ((top && near_left) || (left && near_top)) return ResizeEdge::NorthWest;
  if ((top && near_right) || (right && near_top)) return ResizeEdge::NorthEast;
  if ((bottom && near_left) || (left && near_bottom)) return ResizeEdge::SouthWest;
  if ((bottom && near_right) || (right && near_bottom)) return ResizeEdge::SouthEast;
  if (top) return ResizeEdge::North;
  if (bottom) return ResizeEdge::South;
  if (left) return ResizeEdge::West;
  if (right) return ResizeEdge::East;
  return std::nullopt;
}

}  // namespace velmora
