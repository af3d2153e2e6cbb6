#pragma once
// The television's list of the game mode's categories ("TVInfoListDataView"). Choosing one keeps it
// among the player selections for the standings page; coming back reopens the list on it once.
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

class CareerTVInfoListController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerTVInfoListController"
  static constexpr const char* kDataView = "TVInfoListDataView";

  explicit CareerTVInfoListController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~CareerTVInfoListController() override { m_selected.Leave(); }
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnExit() override { m_selected.Leave(); }

  bool Fill();
  void OnItemSelected(Widgets::ListEventParam& param);

 private:
  // One per row, the null identifier for a category the database lacks.
  KIV::CGrowableArray<CObjectId> m_Categories;
  Screens::ListHandler<CareerTVInfoListController> m_selected;
};
