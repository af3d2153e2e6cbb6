/*
 * Builds the matrix that carries the sprite's unit square into its page rectangle, holds the
 * texture by a counted reference, and applies the matrix to points.
 */
#include "ui/textures/SpriteEntry.h"

#include "kiv/render/RenderObjects.h"

namespace UI {

SpriteEntry::SpriteEntry(const KIV::CObjectId& id, KIV::ITexture* texture, const KIV::GVector2& topLeft,
                         const KIV::GVector2& bottomRight, bool rotated, bool skinned)
    : m_id(id), m_uv(KIV::GMatrix::IDENTITY), m_texture(texture), m_skinned(skinned) {
  if (m_texture != nullptr) m_texture->AddRef();
  const float du = bottomRight.x - topLeft.x;
  const float dv = bottomRight.y - topLeft.y;
  // Here x runs down the page and y runs leftwards: the rectangle (0.25, 0.5)-(0.5, 1) maps (0,0)
  // to (0.5, 0.5), (1,0) to (0.5, 1) and (0,1) to (0.25, 0.5).
  if (rotated) {
    m_uv.m[0][0] = 0.0f;
    m_uv.m[0][1] = dv;
    m_uv.m[1][0] = -du;
    m_uv.m[1][1] = 0.0f;
    m_uv.m[3][0] = bottomRight.x;
    m_uv.m[3][1] = topLeft.y;
  } else {
    m_uv.m[0][0] = du;
    m_uv.m[0][1] = 0.0f;
    m_uv.m[1][0] = 0.0f;
    m_uv.m[1][1] = dv;
    m_uv.m[3][0] = topLeft.x;
    m_uv.m[3][1] = topLeft.y;
  }
}

SpriteEntry::~SpriteEntry() { KIV::SafeRelease(m_texture); }

KIV::GVector2 SpriteEntry::TransformUV(const KIV::GVector2& p) const {
  return {m_uv.m[0][0] * p.x + m_uv.m[1][0] * p.y + m_uv.m[3][0], m_uv.m[0][1] * p.x + m_uv.m[1][1] * p.y + m_uv.m[3][1]};
}

}  // namespace UI
