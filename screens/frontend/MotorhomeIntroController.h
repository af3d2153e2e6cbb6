#pragma once
// The introduction panel of a career weekend ("MotorhomeIntroDV"): whether the coming event is
// before or after its race ("CurrentRaceText", "IsNewSesson" for the first weekend of a season not
// yet raced), the round number ("RoundText") and the weekend's track ("TrackName"). Filled when the
// page opens and again on "REFRESH_DATA".
#include "screens/common/PageContract.h"

// What the panel reads of the running career season. The career's season and query modules are not
// part of the game yet: without a source the panel only commits its view.
class IMotorhomeIntroCareer {
 public:
  virtual ~IMotorhomeIntroCareer() = default;
  // The season's current round index (0 for the first).
  virtual int GetCurrentRound() = 0;
  // The last round whose weekend is completed: the current one, or the one before while the current
  // weekend is not completed.
  virtual int GetLastCompletedRound() = 0;
  virtual CObjectId GetCurrentWeekendId() = 0;
};

class MotorhomeIntroController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "MotorhomeIntroController"
  static constexpr const char* kDataView = "MotorhomeIntroDV";

  explicit MotorhomeIntroController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // The panel from the career; false without the view or a career source.
  bool Fill();
  static void SetCareerSource(IMotorhomeIntroCareer* source);
};
