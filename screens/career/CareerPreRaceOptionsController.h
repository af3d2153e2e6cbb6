#pragma once
// The page before a career race ("CareerPreRaceOptionContentDV"): the category, the event's track
// (or the generic championship picture), the career rider and his bike, the race options, the riding
// helps and the season's objectives. Moving to another line of the options list restarts the view's
// animations.
#include "screens/common/PageContract.h"

class CareerPreRaceOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerPreRaceOptionsController"
  static constexpr const char* kDataView = "CareerPreRaceOptionContentDV";
  static constexpr const char* kOptionList = "PreRaceOptionChanged";

  explicit CareerPreRaceOptionsController(const ViewControllerCreationArgs& args);
  ~CareerPreRaceOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }

  bool Fill();

 private:
  void OnItemChanged(Widgets::ListEventParam& param);
  void LoadTextureDirectly(const KIV::TString<char>& image);

  Screens::ListHandler<CareerPreRaceOptionsController> m_ItemChanged;
};
