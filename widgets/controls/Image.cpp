#include "widgets/controls/Image.h"

#include <cstring>

#include "movieplayer/characters/ZL_ZCharacter.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

namespace {
int g_nullTextureDraw = -1;  // -1: not set by the program, the default (on) holds
}

const ClassID& ImageClassId() {
  static const ClassID s_id("Image", &WidgetClassId());
  return s_id;
}
const ClassID& BitmapClassId() {
  static const ClassID s_id("Bitmap", &WidgetClassId());
  return s_id;
}
const CObjectId& TextureChangedId() {
  static const CObjectId s_id("TextureChanged");
  return s_id;
}
const ClassID& ClippedImageClassId() {
  static const ClassID s_id("ClippedImage", &ImageClassId());
  return s_id;
}
const ClassID& Image::StaticClassId() { return ImageClassId(); }
const ClassID& ClippedImage::StaticClassId() { return ClippedImageClassId(); }

void ClippedImage::SetStretchDirection(const char* text) {
  if (text == nullptr) return;
  if (std::strcmp(text, "Y") == 0) {
    m_direction = kY;
  } else if (std::strcmp(text, "X") == 0) {
    m_direction = kX;
  } else if (std::strcmp(text, "XY") == 0 || std::strcmp(text, "YX") == 0) {
    m_direction = kXY;
  }
}

void ClippedImage::SetPercentage(const KIV::GVector2& percentage) {
  m_percentage = percentage;
  m_changed = true;
}

void ClippedImage::ClipRect(const ZRect& shape, ZRect* out) const {
  if (out == nullptr) return;
  *out = shape;
  const auto clamp01 = [](float v) { return v == v ? (v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) : 1.0f; };
  if ((m_direction & kX) != 0) out->x1 = shape.x0 + (shape.x1 - shape.x0) * clamp01(m_percentage.x);
  if ((m_direction & kY) != 0) {
    const float cut = (1.0f - clamp01(m_percentage.y)) * (shape.y1 - shape.y0);
    if (m_anchor) {
      out->y1 = shape.y1 - cut;
    } else {
      out->y0 = shape.y0 + cut;
    }
  }
}
const ClassID& Bitmap::StaticClassId() { return BitmapClassId(); }

bool IsSpriteLibraryName(const char* name) {
  if (name == nullptr) return false;
  const std::size_t n = std::strlen(name);
  return n >= 4 && KIV::TString<char>(name + n - 4).EqualsNoCase(".lib");
}

void Bitmap::SetImageByName(const char* name) { m_textureId = DataView::IModel::KeyOf(name != nullptr && name[0] != '\0' ? name : nullptr); }

DataView::IModelBinder* Bitmap::CreateProperty(const CObjectId& id) {
  static const CObjectId s_image("Image"), s_stretch("StretchImage");
  if (id == s_image) {
    auto* p = new DataView::UIInterfaceProperty<const char*>("Image");
    p->BindSetter(this, &Bitmap::SetImageByName);
    return p;
  }
  if (id == s_stretch) {
    auto* p = new DataView::UIInterfaceProperty<bool>("StretchImage");
    p->BindSetter(this, &Bitmap::SetStretchImage);
    return p;
  }
  return Widget::CreateProperty(id);
}

bool Bitmap::NullTextureDrawEnabled() { return g_nullTextureDraw != 0; }
void Bitmap::SetNullTextureDraw(bool on) { g_nullTextureDraw = on ? 1 : 0; }

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_imageIdsBuilt = (ImageClassId(), ClippedImageClassId(), BitmapClassId(), TextureChangedId(), true);
}  // namespace

}  // namespace Widgets
