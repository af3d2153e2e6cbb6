#pragma once
// The rules of an offline race, set before it starts, through the race options module.
//
// RaceOptionsController ("RaceOptionsListDataView"): race length ("RaceLengthValues": percentage,
// forced laps and their count), the weekend's sessions ("RaceSessionValues", the sets the current
// choice offers) and the AI difficulty ("AiDifficultyValues"). Each race length shows its laps on
// the chosen track: the championship's laps scaled by the percentage, rounded up, at least 3.
//
// RealismOptionsController ("RealismOptionsListDV"): tyre wear, rewinds and disciplinary flags, and
// bike damage and technical problems, which are shown and count as changes but are kept nowhere.
// The focused option's description goes to "OptionInfoText".
//
// Both leave with "SAVE_OPTIONS" after writing their values when the player changed something, with
// "BACK" otherwise; "BACK_CONFIRM" leaves with "BACK" without writing. Leaving the realism page with
// "BACK_PRESSED" and changes raises the dialog "LEAVE_DIALOG" instead.
#include "kiv/core/GrowableArray.h"
#include "screens/options/OptionLists.h"

class RaceOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "RaceOptionsController"

  explicit RaceOptionsController(const ViewControllerCreationArgs& args);
  ~RaceOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool HasChanges();
  const KIV::CGrowableArray<CObjectId>& GetSessionSets() const { return m_SessionSets; }

 private:
  void OnListItemChanged(Widgets::ListEventParam& param);
  void Save();
  void FillLaps(Widgets::DataView::IArrayModel* lengths);

  KIV::CGrowableArray<CObjectId> m_SessionSets;
  Screens::ListHandler<RaceOptionsController> m_ItemChanged;
  CObjectId m_RaceLength;
  CObjectId m_RaceSessions;
  CObjectId m_AiDifficulty;
  Screens::OptionIndexMap m_Current;
  Screens::OptionIndexMap m_Initial;
};

class RealismOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "RealismOptionsController"

  explicit RealismOptionsController(const ViewControllerCreationArgs& args);
  ~RealismOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool HasChanges();

 private:
  void OnListItemChanged(Widgets::ListEventParam& param);
  void Save();

  Screens::OptionIndexMap m_Current;
  Screens::OptionIndexMap m_Initial;
  Screens::ListHandler<RealismOptionsController> m_ItemChanged;
  CObjectId m_Focus;
  CObjectId m_BikeDamage;
  CObjectId m_TyreWear;
  CObjectId m_TechProblems;
  CObjectId m_Rewinds;
  CObjectId m_DisciplinaryFlags;
};
