#include "ui/widgets/BitmapWidget.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/render/RenderObjects.h"
#include "ui/render/MT_Renderer.h"
#include "ui/textures/Resources.h"
#include "ui/textures/SpriteEntry.h"

namespace UI {

void RefreshSprite(const CObjectId& wanted, CObjectId& loaded, SpriteEntry*& sprite) {
  if (wanted == loaded) return;
  Resources* resources = Resources::GetInstance();
  if (sprite != nullptr && resources != nullptr) resources->ReleaseTexture(loaded);
  sprite = nullptr;
  loaded = wanted;
  if (resources != nullptr && !wanted.IsEmpty()) sprite = resources->FindSprite(wanted);
}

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

void DrawSpriteQuad(MT_Renderer* renderer, const SpriteEntry& sprite, float x0, float y0, float x1, float y1, float u0,
                    float v0, float u1, float v1, const KIV::GColor& colour) {
  if (renderer == nullptr) return;
  const KIV::GVector3 corners[4] = {{x0, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}};
  const KIV::GVector2 t[4] = {sprite.MapTexCoord(u0, v0), sprite.MapTexCoord(u0, v1), sprite.MapTexCoord(u1, v0),
                              sprite.MapTexCoord(u1, v1)};
  const float uvs[8] = {t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y, t[3].x, t[3].y};
  renderer->DrawQuad3D(corners, uvs, KIV::GVector3{0.0f, 0.0f, -1.0f}, colour, sprite.GetTexture());
}

const KIV::uint64& BitmapWidget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("BitmapWidget");
  return s_id;
}
const KIV::uint64& BitmapWidget::GetClassId() const { return StaticClassId(); }

BitmapWidget::~BitmapWidget() {
  Resources* resources = Resources::GetInstance();
  if (m_pSprite != nullptr && resources != nullptr) resources->ReleaseTexture(m_LoadedBitmap);
  m_pSprite = nullptr;
}

Widget* BitmapWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<BitmapWidget>();
  if (target == nullptr) return nullptr;
  if (BitmapWidget* copy = dynamic_cast<BitmapWidget*>(target); copy != nullptr) {
    copy->Bitmap = Bitmap;
    copy->MirrorX = MirrorX;
    copy->MirrorY = MirrorY;
  }
  return Widget::Clone(target);
}

void BitmapWidget::Bind(const KIV::MetadataRegistryContext* context) {
  RefreshSprite(Bitmap, m_LoadedBitmap, m_pSprite);
  if (TextureNameQuery.IsSet()) {
    KIV::MetadataQueryResult result;
    if (TextureNameQuery.Execute(result, context) && result.GetNumOfResults() > 0) {
      const KIV::Metadata::Property* property = result.GetProperty();
      const void* value = result.GetVoidPtr(0);
      if (property != nullptr && value != nullptr &&
          property->GetTypeHandler() == KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance()) {
        Bitmap = *static_cast<const CObjectId*>(value);
      } else {
        char text[512];
        if (QueryResultText(result, text, sizeof text)) Bitmap = CObjectId(text);
      }
    }
  }
  if (m_pSprite != nullptr && Size.x == 0.0f && Size.y == 0.0f && Size.z == 0.0f) Size = SpriteTexelSize(*m_pSprite);
}

void BitmapWidget::Draw(MT_Renderer* renderer) {
  if (m_pSprite == nullptr) return;
  float uL = m_WindowTopLeft.x, vT = m_WindowTopLeft.y;
  float uR = m_WindowBottomRight.x, vB = m_WindowBottomRight.y;
  if (MirrorX) std::swap(uL, uR);
  if (MirrorY) std::swap(vT, vB);
  DrawSpriteQuad(renderer, *m_pSprite, Position.x, Position.y, Position.x + Size.x, Position.y - Size.y, uL, vT, uR, vB,
                 Color);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BitmapWidget::GetMetadata() {
  using B = BitmapWidget;
  return DescribeClass<B, 4>({"BitmapWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Bitmap", offsetof(B, Bitmap), sizeof(CObjectId));
    p.Add<GBool>("MirrorX", offsetof(B, MirrorX), sizeof(GBool));
    p.Add<GBool>("MirrorY", offsetof(B, MirrorY), sizeof(GBool));
    p.Add<Query>("TextureNameQuery", offsetof(B, TextureNameQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
  });
}

#pragma GCC diagnostic pop

}  // namespace UI
