#pragma once
// CZL_ZBitmap: a character that names a sprite of the movie's sprite library; the bitmap fills of
// shapes draw it.
#include "genericlib/CObjectId.h"
#include "movieplayer/characters/ZL_ZCharacter.h"

namespace UI {
class SpriteEntry;
}

class CZL_ZBitmap : public CZL_ZCharacter {
 public:
  CZL_ZBitmap(CZL_ZCharacterMng* manager, KIV::uint32 id) : CZL_ZCharacter(manager, id, kBitmap) {}
  // Gives the texture back to the movie's texture manager.
  ~CZL_ZBitmap() override;

  // The reader's fields: the texture id, the entry found under it (one reference), the size.
  void Set(const KIV::CObjectId& textureId, UI::SpriteEntry* entry, KIV::uint16 width, KIV::uint16 height);

  bool NeedsFrame() override { return false; }
  bool IsDrawable() override { return false; }
  void Frame(CZL_ZPlacedObj*, float) override {}
  void Draw(CZL_ZPlacedObj*) override {}
  bool NeedsPostFrame() override { return false; }
  void PostFrame(CZL_ZPlacedObj*) override {}
  bool Intersection(const KIV::GMatrix&, const KIV::GVector3&, const KIV::GVector3&, KIV::GVector3*) override {
    return false;
  }
  bool Intersection(CZL_ZPlacedObj*, const KIV::GVector3&, const KIV::GVector3&, KIV::GVector3*) override {
    return false;
  }
  bool IsPointInside(CZL_ZPlacedObj*, const KIV::GVector2&) override { return false; }
  void GetMiddlePoint(const KIV::GMatrix&, KIV::GVector3*) override {}
  void GetMiddlePoint(CZL_ZPlacedObj*, KIV::GVector3*) override {}
  void GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) override {
    CommonBounds(object, ZRect(), out, extra);
  }

  const KIV::CObjectId& GetTextureId() const { return m_textureId; }
  UI::SpriteEntry* GetTexture() const { return m_pTexture; }
  KIV::uint16 GetWidth() const { return m_uWidth; }
  KIV::uint16 GetHeight() const { return m_uHeight; }

 private:
  KIV::CObjectId m_textureId;
  KIV::uint16 m_uWidth = 0;
  KIV::uint16 m_uHeight = 0;
  UI::SpriteEntry* m_pTexture = nullptr;
};
