#pragma once
// Image: a clip shown whole (its own class for look-ups by class); Bitmap: a clip whose shape is
// filled with a texture or sprite library chosen by name.
#include "widgets/core/Widget.h"

namespace Widgets {

class Image : public Widget {
 public:
  using Widget::Widget;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
};

class Bitmap : public Widget {
 public:
  Bitmap(const char* name, View* ownerView) : Widget(name, ownerView) {}
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

  // The texture id is the name's hash (the empty id for an empty name).
  void SetImageByName(const char* name);
  void SetImageById(const CObjectId& id) { m_textureId = id; }
  const CObjectId& GetTextureId() const { return m_textureId; }
  void SetStretchImage(bool on) { m_stretch = on; }
  bool IsStretchImage() const { return m_stretch; }
  // Whether a shape without a texture is drawn with the null placeholder: the "CONFIG" section's
  // "ENABLE_UI_NULL_TEXTURE_DRAW" of the program's INI file, on when the key is missing.
  static bool NullTextureDrawEnabled();
  static void SetNullTextureDraw(bool on);

 private:
  CObjectId m_textureId;
  bool m_stretch = true;
};

// A name ending in ".lib" (any case, at least four characters) is a sprite library.
bool IsSpriteLibraryName(const char* name);

const ClassID& ImageClassId();
const ClassID& BitmapClassId();

}  // namespace Widgets
