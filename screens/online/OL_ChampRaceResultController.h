/*
 * Declares a page that holds two standings tables side by side, the current one and the one it is
 * compared with, along with the modules that feed them.
 */
#pragma once
// OL_ChampRaceResultController: the online championship's standings after a race, with each rider's
// points, his gap to the leader and his move since the standings before.
#include "flow/controllers/ViewController.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/race/ParticipantId.h"
#include "screens/common/PageContract.h"

// Held by pointer only, so the declarations are enough here.
class IPlayerChoices;
class IInRaceResults;
class IParticipantsModule;

class OL_ChampRaceResultController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OL_ChampRaceResultController", parent ViewController
  static constexpr const char* kDataView = "OL_ResultsDataView";
  // The capacity both tables are initialised with.
  static constexpr int kMaxRows = 32;

  explicit OL_ChampRaceResultController(const ViewControllerCreationArgs& args);
  ~OL_ChampRaceResultController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool HasPreviousStandings() const { return !m_bNoPrevious; }
  const ParticipantId& GetHighlighted() const { return m_Highlighted; }

 private:
  void WriteHeader();
  void WriteRows();
  void OnListEvent(Widgets::ListEventParam& event);

  // Borrowed from the page's macro controller in OnEnter; null before that, and not deleted here.
  IPlayerChoices* m_pChoices = nullptr;
  IInRaceResults* m_pResults = nullptr;
  IParticipantsModule* m_pParticipants = nullptr;
  GameData::EventResult m_Current;
  GameData::EventResult m_Previous;
  bool m_bShowOnFirstRace = false;
  bool m_bShowCurrent = false;
  // Starts true, so HasPreviousStandings is false until OnEnter has requested the earlier table.
  bool m_bNoPrevious = true;
  // Stays the empty participant until a list event names a known one.
  ParticipantId m_Highlighted = GetEmptyParticipant();
  Screens::ListHandler<OL_ChampRaceResultController> m_ListHandler;
};
