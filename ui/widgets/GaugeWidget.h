#pragma once
// UI::GaugeWidget: a horizontal bar of two sprites split at the fill fraction Value (the foreground
// on the filled side), fed by ValueQuery / MaxValue. UI::DiscGaugeWidget shows the same two sprites
// as circular sectors between MinAngle and MaxAngle (radians, counter-clockwise from +x).
#include "genericlib/math/GVector.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/Widget.h"

namespace UI {

class SpriteEntry;

class GaugeWidget : public Widget {
 public:
  GaugeWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~GaugeWidget() override;
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(MT_Renderer* renderer) override;

  SpriteEntry* GetForegroundSprite() const { return m_pForeground; }
  SpriteEntry* GetBackgroundSprite() const { return m_pBackground; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  CObjectId Foreground;
  CObjectId Background;
  Query ValueQuery;
  KIV::GReal Value = 0.0f;
  KIV::GReal MaxValue = 1.0f;
  KIV::GBool FlippedX = false;

 protected:
  CObjectId m_LoadedForeground;
  CObjectId m_LoadedBackground;
  SpriteEntry* m_pBackground = nullptr;
  SpriteEntry* m_pForeground = nullptr;
};

class DiscGaugeWidget : public GaugeWidget {
 public:
  DiscGaugeWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~DiscGaugeWidget() override = default;
  Widget* Clone(Widget* target) const override;
  void Draw(MT_Renderer* renderer) override;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GVector2 Center{0.5f, 0.5f};
  KIV::GReal MinAngle = 0.0f;
  KIV::GReal MaxAngle = 6.2831855f;
  KIV::GBool StartFromCenter = false;

 private:
  void DrawSector(MT_Renderer* renderer, const SpriteEntry& sprite, float a0, float a1) const;
};

}  // namespace UI
