#pragma once
// The television's top riders ("CareerTVDataView"): for each category of the game mode, its first
// four in the standings after the last ended event, with the gap to the leader and the move since
// the event before.
#include "screens/common/PageContract.h"

class CareerTVInfoController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerTVInfoController"
  static constexpr const char* kDataView = "CareerTVDataView";

  explicit CareerTVInfoController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~CareerTVInfoController() override { m_changed.Leave(); }
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnExit() override { m_changed.Leave(); }

  bool Fill();
  void OnItemChanged(Widgets::ListEventParam& param);

 private:
  Screens::ListHandler<CareerTVInfoController> m_changed;
};
