#pragma once
// UI::BitmapWidget: draws one sprite of the UI texture manager over the widget's rectangle. The sprite
// is named by Bitmap or, from the next bind on, by what TextureNameQuery yields; a widget read without
// a size takes its sprite's size in texels. Its quad is prepared again only when the rectangle, the
// window or the sprite's mapping changed.
#include "genericlib/math/GVector.h"
#include "ui/render/PreparedVertex.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/Widget.h"

namespace UI {

class SpriteEntry;

class BitmapWidget : public Widget {
 public:
  BitmapWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~BitmapWidget() override;
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(MT_Renderer* renderer) override;

  SpriteEntry* GetSprite() const { return m_pSprite; }
  const CObjectId& GetLoadedBitmap() const { return m_LoadedBitmap; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  CObjectId Bitmap;
  KIV::GBool MirrorX = false;
  KIV::GBool MirrorY = false;
  Query TextureNameQuery;

 private:
  CObjectId m_LoadedBitmap;
  SpriteEntry* m_pSprite = nullptr;
  KIV::GVector2 m_WindowTopLeft{0.0f, 0.0f};
  KIV::GVector2 m_WindowBottomRight{1.0f, 1.0f};
  // What the kept quad was prepared from: the rectangle and window, then the six terms of the
  // sprite's mapping; compared bit for bit.
  struct QuadInputs {
    float rect[8];
    float mapping[6];
  };
  static_assert(sizeof(QuadInputs) == 14 * sizeof(float), "no padding between the fields compared");
  QuadInputs m_QuadInputs{};
  PreparedVertex m_Quad[4]{};
  bool m_bQuadValid = false;
};

// Sprite refresh shared by the sprite widgets: when wanted differs from loaded, the held entry is
// given back and the wanted one is looked up (it may stay null).
void RefreshSprite(const CObjectId& wanted, CObjectId& loaded, SpriteEntry*& sprite);
// The size in texels of a sprite's unit square, measured through its transform (so a sprite stored
// turned in its page gives its upright size).
KIV::GVector3 SpriteTexelSize(const SpriteEntry& sprite);
// One textured quad: corners top-left, bottom-left, top-right, bottom-right of the rectangle from
// (x0, y0) down to (x1, y1), with the sprite texture coordinates of the window (u0, v0)-(u1, v1).
void DrawSpriteQuad(MT_Renderer* renderer, const SpriteEntry& sprite, float x0, float y0, float x1, float y1, float u0,
                    float v0, float u1, float v1, const KIV::GColor& colour);

}  // namespace UI
