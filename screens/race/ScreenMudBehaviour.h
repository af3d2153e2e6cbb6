#pragma once
// ScreenMudBehaviour: mud splashes on the race screen. The owner is a container whose children are
// the splash sprites (cloned up to NumMuds from the first ones). Mud falls at MudDropRate per second
// times the value of Parameter (times Parameter2's when it has one); each splash lands at a random
// size, angle and distance around Center and fades by one unit of alpha per frame.
#include "genericlib/math/GVector.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "ui/behaviours/WidgetBehaviours.h"
#include "ui/widgets/Query.h"

namespace UI {
class Container;
}

class ScreenMudBehaviour : public UI::WidgetParameterBehaviour {
 public:
  // More sprites than this are never made, whatever the page asks.
  static constexpr int kMaxMuds = 256;
  // A splash below this alpha is hidden and free for the next drop.
  static constexpr int kHideAlpha = 4;

  ~ScreenMudBehaviour() override;
  const KIV::uint64& GetClassId() const override;
  void Attach(UI::Widget* widget) override;
  void Detach() override;
  void Update(float frameTime) override;

  // The value of each parameter, 0 while it is not found or is not a number.
  float GetParameterValue() const;
  float GetParameter2Value() const;
  bool IsParameter2Resolved() const { return m_bValue2; }
  float GetAccumulator() const { return m_Accumulator; }
  // Places the first hidden splash; false when every splash is showing.
  bool DropMud();

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  UI::Query Parameter2;
  KIV::GInt NumMuds = 10;
  KIV::GReal MudDropRate = 5.0f;
  KIV::GVector3 Center{0.5f, 0.5f, 0.0f};
  KIV::GReal MinDistance = 0.3f;
  KIV::GReal AngleFrom = 0.0f;
  KIV::GReal AngleTo = 6.2831855f;
  KIV::GReal SizeFrom = 0.25f;
  KIV::GReal SizeTo = 0.3f;

 private:
  UI::Container* Owner() const;
  void PrepareSprites();

  KIV::MetadataQueryResult m_Result2;
  float m_Value2 = 0.0f;
  bool m_bValue2 = false;
  float m_Accumulator = 0.0f;
};

extern KIV::Metadata::Class* const g_pScreenMudBehaviourMetadata;
