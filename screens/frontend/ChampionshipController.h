#pragma once
// The championship's calendar before the season starts: the category's small logo and, for each
// weekend of the category's championship, its track's name and nation. The page also hands the
// championship and its weekends to the player's choice, so the season then started is the
// official one of the category. It takes no action of its own.
#include "flow/controllers/ViewController.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/ObjectId.h"

class IPlayerChoices;
class IUIPlayerSelectionsModule;

class ChampionshipController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "ChampionshipController"
  explicit ChampionshipController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  // The weekends the page found in the championship, in calendar order (shown or not).
  const KIV::CGrowableArray<CObjectId>& GetWeekends() const { return m_Weekends; }
  // The weekends that got a row (their weekend and track are known).
  int GetShownCount() const { return m_Shown; }

 private:
  void Fill();

  IPlayerChoices* m_pChoices = nullptr;
  IUIPlayerSelectionsModule* m_pSelections = nullptr;
  KIV::CGrowableArray<CObjectId> m_Weekends;
  int m_Shown = 0;
};
