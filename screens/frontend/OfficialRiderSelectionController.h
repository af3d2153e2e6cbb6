#pragma once
// OfficialRiderSelectionController: the page on which the player picks one of the official riders
// of the current category ("OfficialRiderSelListDataView" with the names, "OfficialRiderSelContentDataView"
// with bike, team, nation, performance, number and unlock level) and the riders' preview records of
// the 3D resources module ("Menu.MenuRiders"). Confirming an item of "RiderList" makes the rider the
// current player's rider for the next race and remembers it for the category; "GOTO_SHOWROOM" opens
// the showroom on an unlocked rider (the named value "ShowroomPilot"), and coming back selects it.
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"

struct MenuSelectionData;

class OfficialRiderSelectionController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OfficialRiderSelectionController"

  explicit OfficialRiderSelectionController(const ViewControllerCreationArgs& args);
  ~OfficialRiderSelectionController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  int GetCurrentIndex() const { return m_iCurrentIndex; }
  const KIV::CGrowableArray<CObjectId>& GetRiders() const { return m_Riders; }

 private:
  void Fill();
  void WriteCurrentIndex();
  void MarkSeen(int index);
  void OnItemChanged(Widgets::ListEventParam& param);
  void OnItemSelected(Widgets::ListEventParam& param);

  CObjectId m_Category{""};
  int m_iCurrentIndex = 0;
  KIV::CGrowableArray<CObjectId> m_Riders;
  IResources3dModule* m_pResources = nullptr;
  MenuSelectionData* m_pPreview = nullptr;
  Screens::ListHandler<OfficialRiderSelectionController> m_ItemChanged;
  Screens::ListHandler<OfficialRiderSelectionController> m_ItemSelected;
};
