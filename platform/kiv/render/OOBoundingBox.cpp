/*
 * Fills an oriented box, by default a point at the origin; axes and half extents are stored as
 * passed, so the caller supplies unit axes.
 */
#include "kiv/render/OOBoundingBox.h"

namespace KIV {

COOBoundingBox::COOBoundingBox()
    : m_axes{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, m_extents{0.0f, 0.0f, 0.0f} {}

COOBoundingBox::COOBoundingBox(const GVector3& center, const GVector3& xAxis, const GVector3& yAxis,
                               const GVector3& zAxis, float xExtent, float yExtent, float zExtent)
    : m_center(center), m_axes{xAxis, yAxis, zAxis}, m_extents{xExtent, yExtent, zExtent} {}

}  // namespace KIV
