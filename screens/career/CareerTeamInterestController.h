#pragma once
// How much each team of a category wants the player ("TeamInterestDV"): one row of "Teams" per
// career team of the category, "Interest" the player's reputation against the team's hiring
// reputation in percent. Selecting a row shows that team and its riders ("CurrentTeam").
#include "screens/common/PageContract.h"

class CareerTeamInterestController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerTeamInterestController"
  static constexpr const char* kDataView = "TeamInterestDV";
  // Rows from this one on are off the bars' animation and show their state at once.
  static constexpr unsigned kFirstRowShownAtOnce = 9;

  explicit CareerTeamInterestController(const ViewControllerCreationArgs& args);
  ~CareerTeamInterestController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool Fill();
  // The interest in percent of a team whose hiring reputation is hiring (-1: none) for a reputation.
  static float Interest(KIV::int32 hiring, KIV::int64 reputation);

 private:
  void OnItemSelected(Widgets::ListEventParam& param);
  void LoadTextureDirectly(const KIV::TString<char>& image);

  bool m_bInterpolationHandled = false;
  Screens::ListHandler<CareerTeamInterestController> m_ItemSelected;
};
