#pragma once
// Image: a clip shown whole (its own class for look-ups by class); Bitmap: a clip whose shape is
// filled with a texture or sprite library chosen by name.
#include "movieplayer/textures/TextureRef.h"
#include "movieplayer/views/ZL_ZDrawInterface.h"
#include "widgets/core/Widget.h"

namespace UI {
struct SpriteEntry;
}
class CZL_ZShape;
class ShapeMesh;

namespace Widgets {

class Image : public Widget {
 public:
  using Widget::Widget;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
};

// ClippedImage: an image shown up to a percentage of its shape in x, y or both; 1 shows it whole,
// 0 collapses it onto the fixed edge ("DirectionY" chooses the fixed edge of y).
class ClippedImage : public Image {
 public:
  // Draws the clipped mesh in place of the clip's shape (answers false: the shape is not drawn).
  class ClippedImageDraw : public CZL_ZDrawInterface {
   public:
    explicit ClippedImageDraw(ClippedImage* owner) : m_pOwner(owner) {}
    bool PreDraw(float dt) override;
    void PostDraw(float) override {}

   private:
    ClippedImage* m_pOwner;
  };

  enum Direction : KIV::uint8 { kNone = 0, kY = 1, kX = 2, kXY = 3 };
  ClippedImage(const char* name, View* ownerView);
  ~ClippedImage() override;
  CZL_ZDrawInterface* GetDrawInterface() override { return &m_draw; }
  bool LinkPlacedObj(CZL_ZPlacedObj* object) override;
  void UnlinkPlacedObj() override;
  // Rebuilds the clipped mesh from the clip's shape when the shape or the percentages changed.
  void OnFrame(float dt) override;
  bool WantsFrameCalls() override { return true; }
  // The mesh drawn in place of the shape (empty before the first frame or without a shape).
  const ShapeMesh& GetMesh() const { return *m_pMesh; }
  void DrawMesh();
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // "Y", "X", "XY" or "YX" (exact case); other texts are ignored.
  void SetStretchDirection(const char* text);
  void SetDirectionY(bool anchor) { m_anchor = anchor; }
  void SetPercentage(const KIV::GVector2& percentage);
  KIV::uint8 GetDirection() const { return m_direction; }
  // The part of the shape's rectangle shown at the current percentages.
  void ClipRect(const ZRect& shape, ZRect* out) const;
  // The model values "Percentage" (x, y) and "StretchDirection" (the anchor flag).
  void RegisterBindableProperties() override;
  bool OnPercentageData(DataView::IModel* model);
  bool OnAnchorData(DataView::IModel* model);
  const KIV::GVector2& GetPercentage() const { return m_percentage; }

 private:
  void RebuildMesh();

  ClippedImageDraw m_draw;
  ShapeMesh* m_pMesh;
  const CZL_ZShape* m_pSource = nullptr;
  KIV::GVector2 m_percentage{1.0f, 1.0f};
  KIV::uint8 m_direction = kNone;
  bool m_anchor = false;
  bool m_changed = true;
};

class Bitmap : public Widget {
 public:
  // The clip's draw hook: the shape is drawn with the bitmap's texture, or not at all.
  class BitmapDraw : public CZL_ZDrawInterface {
   public:
    explicit BitmapDraw(Bitmap* owner) : m_pOwner(owner) {}
    bool PreDraw(float dt) override;
    void PostDraw(float) override {}

   private:
    Bitmap* m_pOwner;
  };

  Bitmap(const char* name, View* ownerView) : Widget(name, ownerView), m_draw(this) {}
  CZL_ZDrawInterface* GetDrawInterface() override { return &m_draw; }
  // The texture is asked for once per binding, from the movie's texture manager.
  void OnPlacedObjInit() override;
  void UnlinkPlacedObj() override;
  // What the draw hook decides: true when the shape is drawn.
  bool DrawShape();
  // The texture drawn last (the placeholder when the null texture was drawn).
  const UI::SpriteEntry* GetDrawnTexture() const { return m_pDrawn; }
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

  // The texture id is the name's hash (the empty id for an empty name).
  void SetImageByName(const char* name);
  void SetImageById(const CObjectId& id);
  const CObjectId& GetTextureId() const { return m_textureId; }
  // True: SetScale scales the clip. False: SetScale resizes the shape's quad instead (the texture
  // keeps its pixels per unit at the left and top edges); switching back restores the quad.
  void SetStretchImage(bool on);
  bool IsStretchImage() const { return m_stretch; }
  void SetScale(float x, float y) override;
  bool IsQuadResized() const { return m_quadResized; }
  // Whether a shape without a texture is drawn with the null placeholder: the "CONFIG" section's
  // "ENABLE_UI_NULL_TEXTURE_DRAW" of the program's INI file, on when the key is missing.
  static bool NullTextureDrawEnabled();
  // 1 on, 0 off, -1 (the start) the program's settings decide.
  static void SetNullTextureDraw(int on);

 private:
  BitmapDraw m_draw;
  TextureRef m_texture;
  const UI::SpriteEntry* m_pDrawn = nullptr;
  CObjectId m_textureId;
  void ApplyStretch();

  KIV::GVector2 m_scale{1.0f, 1.0f};
  bool m_stretch = true;
  bool m_requested = false;
  bool m_quadResized = false;
};

// A name ending in ".lib" (any case, at least four characters) is a sprite library.
bool IsSpriteLibraryName(const char* name);

const ClassID& ImageClassId();
const ClassID& BitmapClassId();
const ClassID& ClippedImageClassId();
const CObjectId& TextureChangedId();

}  // namespace Widgets
