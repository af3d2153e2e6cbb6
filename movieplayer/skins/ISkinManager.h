#pragma once
// ISkinManager: four colours that recolour what a skinned placed object draws; RGBTechniqueSkinManager
// is the one kind. A skin writes its first three colours into the technique record that the drawing
// code hands it (the record's kind and fourth colour stay).
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CZL_ZColorTable;
namespace UI {
struct ColorTransform;
}

class ISkinManager {
 public:
  virtual ~ISkinManager() = default;
  virtual void SetColors(const KIV::uint32 colours[4]) = 0;
  virtual void SetColorsByName(const KIV::CObjectId ids[4]) = 0;
  virtual void SetColor(KIV::uint32 colour) = 0;
  virtual void SetColorByName(const KIV::CObjectId& id) = 0;
  virtual void Reapply() = 0;
  virtual void GetColors(UI::ColorTransform* record) const = 0;

  // The player's default skin, used by placed objects without a skin of their own (null: none).
  static ISkinManager* GetDefaultSkin();
  static void SetDefaultSkin(ISkinManager* skin);
};

class RGBTechniqueSkinManager : public ISkinManager {
 public:
  RGBTechniqueSkinManager(CZL_ZColorTable* table, const KIV::CObjectId& skinId);

  void SetColors(const KIV::uint32 colours[4]) override;
  // Only when all four names are known: the four colours, and the table's "SKIN" entry the first.
  void SetColorsByName(const KIV::CObjectId ids[4]) override;
  void SetColor(KIV::uint32 colour) override;
  // A known name: all four colours, and the table's "SKIN" entry; an unknown one changes nothing.
  void SetColorByName(const KIV::CObjectId& id) override;
  void Reapply() override { SetColorByName(m_skinId); }
  void GetColors(UI::ColorTransform* record) const override;

  KIV::uint32 GetColor(int index) const { return m_colours[index]; }
  const KIV::CObjectId& GetSkinId() const { return m_skinId; }

 private:
  CZL_ZColorTable* m_pTable;
  KIV::uint32 m_colours[4] = {0, 0, 0, 0};
  KIV::CObjectId m_skinId;
  KIV::CObjectId m_techniqueId;
};
