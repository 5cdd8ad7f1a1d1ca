#pragma once
// Edge hit-testing for a frameless window, which has no system frame to grab for resizing.

#include <optional>

namespace velmora {

enum class ResizeEdge { NorthWest, North, NorthEast, West, East, SouthWest, South, SouthEast };

// The edge or corner under the point (x, y) of a window of `width` × `height`, when the point lies within
// `border` pixels of the window's outline; nothing inside that band or outside the window. Corners take a band
// twice as wide along each side so they are easy to hit.
std::optional<ResizeEdge> resize_edge_at(double x, double y, int width, int height, int border);

}  // namespace velmora
