#pragma once
// UI::SpriteEntry: a named sprite of a texture manager: its texture (one reference held for the
// entry's life), the matrix that maps the sprite's unit square to texture coordinates, and the count
// of references handed out.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV {
class ITexture;
}

namespace UI {

class SpriteEntry {
 public:
  // (uL, vT) top-left and (uR, vB) bottom-right of the rectangle in its page; a rotated sprite is
  // stored turned by a quarter turn in the page.
  SpriteEntry(const KIV::CObjectId& id, KIV::ITexture* texture, const KIV::GVector2& topLeft,
              const KIV::GVector2& bottomRight, bool rotated, bool skinned);
  ~SpriteEntry();
  SpriteEntry(const SpriteEntry&) = delete;
  SpriteEntry& operator=(const SpriteEntry&) = delete;

  // (0,0) is the sprite's top-left corner, (1,1) its bottom-right one.
  KIV::GVector2 TransformUV(const KIV::GVector2& point) const;
  KIV::GVector2 MapTexCoord(float u, float v) const { return TransformUV({u, v}); }

  const KIV::CObjectId& GetId() const { return m_id; }
  KIV::ITexture* GetTexture() const { return m_texture; }
  const KIV::GMatrix& GetUVMatrix() const { return m_uv; }
  bool IsSkinned() const { return m_skinned; }
  KIV::int32 GetCount() const { return m_count; }

 private:
  friend class TextureManager;
  friend class TextureManagerAsyncLoader;

  KIV::CObjectId m_id;
  KIV::GMatrix m_uv;
  KIV::ITexture* m_texture;
  KIV::int32 m_count = 0;
  bool m_skinned;
};

}  // namespace UI
