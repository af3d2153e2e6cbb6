#include "widgets/controls/Image.h"

#include <cstring>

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
const ClassID& Image::StaticClassId() { return ImageClassId(); }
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

}  // namespace Widgets
