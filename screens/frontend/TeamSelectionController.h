#pragma once
// TeamSelectionController: the page on which the player picks the custom rider's team in the current
// category. Both data views ("TeamSelectionDV", the list with the teams' short names, and
// "TeamSelectionContentDV", the panel with their full names) show the roster's teams with their bike,
// performance and unlock state, and the custom rider ("RiderInfo"). Confirming an unlocked item of
// "TeamList" makes it the custom rider's team and remembers it for the category; "GOTO_SHOWROOM"
// opens the showroom on an unlocked team with the custom rider, and coming back shows that team.
#include "screens/common/PageContract.h"

class TeamSelectionController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "TeamSelectionController"

  explicit TeamSelectionController(const ViewControllerCreationArgs& args);
  ~TeamSelectionController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  int GetCurrentIndex() const { return m_iCurrentIndex; }

 private:
  void FillView(const char* viewName, bool shortNames);
  void FillRiderInfo(Widgets::DataView::IModel* view);
  void MarkSeen(int index);
  int TeamRowCount() const;
  void OnItemChanged(Widgets::ListEventParam& param);
  void OnItemSelected(Widgets::ListEventParam& param);

  int m_iCurrentIndex = 0;
  Screens::ListHandler<TeamSelectionController> m_ItemSelected;
  Screens::ListHandler<TeamSelectionController> m_ItemChanged;
};
