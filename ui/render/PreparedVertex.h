#pragma once
// UI::PreparedVertex, apart from the vertex writers so that what keeps prepared vertices needs no
// half-float tables.
#include "kiv/core/Types.h"

namespace UI {

// The first 16 bytes of a vertex of the VertexManager layout (position, half texture coordinates):
// what a drawer that shows the same quads frame after frame keeps, the colour being added at each write.
struct PreparedVertex {
  float xyz[3];
  KIV::uint16 st[2];
};
static_assert(sizeof(PreparedVertex) == 16);

}  // namespace UI
