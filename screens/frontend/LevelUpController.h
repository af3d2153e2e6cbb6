#pragma once
// LevelUpController: the recap after a session ("LevelUpDV"): a line per experience rule of the
// profile's context with its reason, points and parameter (the place, the laps ...), the bar's steps
// over every level crossed, and the items each new level unlocked. "SKIP" jumps to the end of the
// bar's animation, "LEVELED_UP" shows the unlocks of the step the view reached. Leaving the page marks
// the unlocks notified, so the next recap does not show them again.
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

class IMyZEProfile;
namespace DB {
struct ConditionActionSet;
}

class LevelUpController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "LevelUpController"
  explicit LevelUpController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void OnExit() override;

  KIV::uint32 GetStepCount() const { return m_stepCount; }
  // The unlocks shown up to and including the step; 0 past the last step.
  int GetUnlockedCount(KIV::uint32 step) const { return step < m_stepCount ? m_unlockedCounts[static_cast<int>(step)] : 0; }

 private:
  void FillRecapLines(Widgets::DataView::IModel* view, IMyZEProfile& profile);
  void WriteLineParameter(Widgets::DataView::IModel* line, const DB::ConditionActionSet& action);
  void FillUnlocks(Widgets::DataView::IModel* view, IMyZEProfile& profile, KIV::int32 firstLevel);
  void WriteMaxUnlockedItems(Widgets::DataView::IModel* view);

  KIV::uint32 m_stepCount = 0;
  // For each step, the unlocks shown up to and including it.
  KIV::CGrowableArray<KIV::int32> m_unlockedCounts;
};
