#pragma once
// The session result pages: the race's classification (RaceResultController, which also chooses
// where the game goes after the race), and the qualifying and free-practice lap lists
// (QualifyResultController, FreeRaceResultController, which follow the live timing through
// "Race/UpdateResults"). Each writes the rows of ResultRows into the "Sources" array of its page's
// "ResultsDataView".
#include "flow/controllers/ViewController.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "screens/results/ResultRows.h"

const ClassID& RaceResultControllerClassId();   // "RaceResultController", parent "ViewController"
const ClassID& QualifyResultControllerClassId();  // "QualifyResultController", parent "ViewController"
const ClassID& FreeRaceResultControllerClassId();  // "FreeRaceResultController", parent "ViewController"

class RaceResultController : public ViewController {
 public:
  explicit RaceResultController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return RaceResultControllerClassId(); }
  // Reads "IsInBox", "IsQuickRace" and "IsInChamp", fills the header and the classification.
  void OnEnter() override;
  // "PROCEED": "PROCEED" in a championship, "GP_RESULTS" in a quick race of several race sessions,
  // else "PROCEED_XP". "REPLAY": "REPLAY" when the page offers the race's replay ("IsReplayAvailable").
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // The rows of a result (the race's classification), and the winning player index they give
  // (0 when the first row is the rider of local player 0, else -1).
  void FillRows(const GameData::EventResult& result);
  const ResultRows::Rows& GetRows() const { return m_Rows; }
  KIV::int32 GetWinningPlayerIndex() const { return m_iWinningPlayer; }
  bool IsInBox() const { return m_bInBox; }
  bool IsQuickRace() const { return m_bQuickRace; }
  bool IsInChamp() const { return m_bInChamp; }
  bool IsReplayAvailable() const { return m_bReplayAvailable; }

 private:
  // In the box: the grid of the running session, or the classification of an earlier one.
  void FillBoxRows();

  bool m_bInBox = false;
  bool m_bQuickRace = false;
  bool m_bInChamp = false;
  bool m_bReplayAvailable = false;
  CObjectId m_SelectedSession;
  KIV::int32 m_iWinningPlayer = -1;
  ResultRows::Rows m_Rows;
};

// The qualifying and free-practice pages share their reading and rows.
class LapResultController : public ViewController {
 public:
  LapResultController(const ViewControllerCreationArgs& args, bool qualifying);
  ~LapResultController() override;
  void OnEnter() override;
  // "GO_BACK" sends "BACK"; the qualifying page's "PROCEED" raises "RaceAchievement/PolePosition"
  // when local player 0 heads the list outside the box.
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // The rows of the loaded result for the race's participants.
  void FillRows();
  GameData::EventResult& GetResult() { return m_Result; }
  const ResultRows::Rows& GetRows() const { return m_Rows; }
  bool HasPole() const { return m_bPole; }
  bool UsesFrameState() const { return m_bFrameState; }

 private:
  void OnUpdateResults();
  void LoadResult(bool current);

  bool m_bQualifying;
  bool m_bFrameState = true;
  bool m_bInBox = false;
  bool m_bPole = false;
  KIV::CGrowableArray<ParticipantId> m_Participants;
  GameData::EventResult m_Result;
  CObjectId m_SelectedSession;
  ResultRows::Rows m_Rows;
  RegistryMethodHandler<LapResultController, void> m_UpdateHandler;
};

class QualifyResultController : public LapResultController {
 public:
  explicit QualifyResultController(const ViewControllerCreationArgs& args) : LapResultController(args, true) {}
  const ClassID& GetClassID() const override { return QualifyResultControllerClassId(); }
};

class FreeRaceResultController : public LapResultController {
 public:
  explicit FreeRaceResultController(const ViewControllerCreationArgs& args) : LapResultController(args, false) {}
  const ClassID& GetClassID() const override { return FreeRaceResultControllerClassId(); }
};

class CFSMFactory;
void RegisterResultScreenControllers(CFSMFactory* factory);
