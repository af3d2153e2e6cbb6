#pragma once
// The introduction panel of a career weekend ("MotorhomeIntroDV"): whether the coming event is
// before or after its race ("CurrentRaceText", "IsNewSesson" for the first weekend of a season not
// yet raced), the round number ("RoundText") and the weekend's track ("TrackName"). Filled when the
// page opens and again on "REFRESH_DATA", from the career's season, queries and player-choices modules
// of the page's macro controller (without all three the panel only commits its view).
#include "screens/common/PageContract.h"

class MotorhomeIntroController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "MotorhomeIntroController"
  static constexpr const char* kDataView = "MotorhomeIntroDV";

  explicit MotorhomeIntroController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // The panel from the career; false without the view or the career's modules.
  bool Fill();
};
