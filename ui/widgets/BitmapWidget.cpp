/*
 * Draws a sprite that is looked up by id and held until the id changes or the widget dies. Bind
 * settles the id, the held entry and, where none was given, the size; Draw then turns rectangle,
 * window and mirroring into four prepared vertices and keeps them for later frames. The free
 * functions for refreshing, measuring and drawing a sprite do not depend on the widget.
 */
#include "ui/widgets/BitmapWidget.h"

#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/render/RenderObjects.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/textures/Resources.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/widgets/SameBits.h"

namespace UI {

// Compares ids and not the pointer, so a lookup that found nothing is not repeated while wanted
// stays the same. The old entry is given back under its old id, hence before loaded is
// overwritten.
void RefreshSprite(const CObjectId& wanted, CObjectId& loaded, SpriteEntry*& sprite) {
  if (wanted == loaded) return;
  Resources* resources = Resources::GetInstance();
  if (sprite != nullptr && resources != nullptr) resources->ReleaseTexture(loaded);
  sprite = nullptr;
  loaded = wanted;
  if (resources != nullptr && !wanted.IsEmpty()) sprite = resources->FindSprite(wanted);
}

// Measures the mapped left and top edges of the unit square in texels. In a 256 by 128 texture, a
// turned sprite whose downward edge maps to (0.25, 0) and whose rightward edge maps to (0, 0.25)
// is 64 high and 32 wide. Without a texture the result is zero.
KIV::GVector3 SpriteTexelSize(const SpriteEntry& sprite) {
  const KIV::ITexture* texture = sprite.GetTexture();
  const float W = texture != nullptr ? static_cast<float>(texture->GetWidth()) : 0.0f;
  const float H = texture != nullptr ? static_cast<float>(texture->GetHeight()) : 0.0f;
  const KIV::GVector2 origin = sprite.MapTexCoord(0.0f, 0.0f);
  const KIV::GVector2 down = sprite.MapTexCoord(0.0f, 1.0f);
  const KIV::GVector2 right = sprite.MapTexCoord(1.0f, 0.0f);
  const float height = std::hypot((down.x - origin.x) * W, (down.y - origin.y) * H);
  const float width = std::hypot((right.x - origin.x) * W, (right.y - origin.y) * H);
  return KIV::GVector3{width, height, 0.0f};
}

namespace {

// The four corners DrawSpriteQuad draws, prepared.
void PrepareSpriteQuad(const SpriteEntry& sprite, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                       float v1, PreparedVertex corners[4]) {
  // Positions and texture coordinates must list the corners in the same order, as they are paired
  // by index.
  const KIV::GVector3 positions[4] = {{x0, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}};
  const KIV::GVector2 t[4] = {sprite.MapTexCoord(u0, v0), sprite.MapTexCoord(u0, v1), sprite.MapTexCoord(u1, v0),
                              sprite.MapTexCoord(u1, v1)};
  for (int c = 0; c < 4; ++c) {
    const float uv[2] = {t[c].x, t[c].y};
    corners[c] = PrepareVertex(positions[c].x, positions[c].y, positions[c].z, uv);
  }
}

}  // namespace

void DrawSpriteQuad(MT_Renderer* renderer, const SpriteEntry& sprite, float x0, float y0, float x1, float y1, float u0,
                    float v0, float u1, float v1, const KIV::GColor& colour) {
  if (renderer == nullptr) return;
  PreparedVertex corners[4];
  PrepareSpriteQuad(sprite, x0, y0, x1, y1, u0, v0, u1, v1, corners);
  renderer->DrawPreparedQuad(corners, colour, sprite.GetTexture());
}

const KIV::uint64& BitmapWidget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("BitmapWidget");
  return s_id;
}
const KIV::uint64& BitmapWidget::GetClassId() const { return StaticClassId(); }

BitmapWidget::~BitmapWidget() {
  Resources* resources = Resources::GetInstance();
  // Released under the id the sprite was looked up with; Bitmap may have changed since the last
  // bind.
  if (m_pSprite != nullptr && resources != nullptr) resources->ReleaseTexture(m_LoadedBitmap);
  m_pSprite = nullptr;
}

Widget* BitmapWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<BitmapWidget>();
  if (target == nullptr) return nullptr;
  // The held sprite is not copied: the clone looks up its own at its next bind, so each widget
  // gives back only what it obtained itself. A target of another kind takes just the widget
  // fields.
  if (BitmapWidget* copy = dynamic_cast<BitmapWidget*>(target); copy != nullptr) {
    copy->Bitmap = Bitmap;
    copy->MirrorX = MirrorX;
    copy->MirrorY = MirrorY;
  }
  return Widget::Clone(target);
}

void BitmapWidget::Bind(const KIV::MetadataRegistryContext* context) {
  // Comes before the query, so an id the query yields below is looked up at the following bind.
  RefreshSprite(Bitmap, m_LoadedBitmap, m_pSprite);
  if (TextureNameQuery.IsSet()) {
    KIV::MetadataQueryResult result;
    if (TextureNameQuery.Execute(result, context) && result.GetNumOfResults() > 0) {
      const KIV::Metadata::Property* property = result.GetProperty();
      const void* value = result.GetVoidPtr(0);
      // The raw value may be cast only when the property's handler is the one for ids; a result of
      // another type is read as text and made into an id.
      if (property != nullptr && value != nullptr &&
          property->GetTypeHandler() == KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance()) {
        Bitmap = *static_cast<const CObjectId*>(value);
      } else {
        char text[512];
        if (QueryResultText(result, text, sizeof text)) Bitmap = CObjectId(text);
      }
    }
  }
  // Once a size is set, later sprites leave it alone. While no sprite or texture is there, the
  // size stays zero and each bind tries again.
  if (m_pSprite != nullptr && Size.x == 0.0f && Size.y == 0.0f && Size.z == 0.0f) Size = SpriteTexelSize(*m_pSprite);
}

void BitmapWidget::Draw(MT_Renderer* renderer) {
  if (m_pSprite == nullptr || renderer == nullptr) return;
  float uL = m_WindowTopLeft.x, vT = m_WindowTopLeft.y;
  float uR = m_WindowBottomRight.x, vB = m_WindowBottomRight.y;
  // Mirroring swaps the window's edges and leaves the rectangle as it is: with the full window,
  // MirrorX makes u run from 1 to 0.
  if (MirrorX) std::swap(uL, uR);
  if (MirrorY) std::swap(vT, vB);
  const KIV::GMatrix& uv = m_pSprite->GetUVMatrix();
  // The y axis points up, so the bottom edge is Position.y - Size.y.
  const QuadInputs inputs{{Position.x, Position.y, Position.x + Size.x, Position.y - Size.y, uL, vT, uR, vB},
                          {uv.m[0][0], uv.m[1][0], uv.m[3][0], uv.m[0][1], uv.m[1][1], uv.m[3][1]}};
  // The sprite (or another one made where it was) may map anew: its mapping is part of the inputs.
  if (!m_bQuadValid || !SameBits(inputs, m_QuadInputs)) {
    PrepareSpriteQuad(*m_pSprite, inputs.rect[0], inputs.rect[1], inputs.rect[2], inputs.rect[3], uL, vT, uR, vB, m_Quad);
    m_QuadInputs = inputs;
    m_bQuadValid = true;
  }
  // Colour and texture are handed over at each draw, so a change in either needs no new quad.
  renderer->DrawPreparedQuad(m_Quad, Color, m_pSprite->GetTexture());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BitmapWidget::GetMetadata() {
  using B = BitmapWidget;
  // The second template argument equals the number of properties added in the lambda, here four.
  return DescribeClass<B, 4>({"BitmapWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Bitmap", offsetof(B, Bitmap), sizeof(CObjectId));
    p.Add<GBool>("MirrorX", offsetof(B, MirrorX), sizeof(GBool));
    p.Add<GBool>("MirrorY", offsetof(B, MirrorY), sizeof(GBool));
    p.Add<Query>("TextureNameQuery", offsetof(B, TextureNameQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
  });
}

#pragma GCC diagnostic pop

}  // namespace UI
