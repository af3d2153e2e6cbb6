#pragma once
// The championship's standings page: each rider's place, points, gap in points to the leader and
// the way he moved since the standings before the last weekend counted, into the "Sources" array
// of "ResultsDataView"; the page also names the leader ("PilotNameWonChamp"), so the title page
// is this page too. Everything is done on entry; the page takes no action of its own.
#include <functional>

#include "flow/controllers/ViewController.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/race/ParticipantId.h"
#include "kiv/core/GrowableArray.h"

class IPlayerChoices;
class IResultsModule;
class IParticipantsModule;

namespace ChampStandings {

// The largest standings a page shows.
constexpr int kMaxRows = 32;

struct Row {
  ParticipantId participant = GetEmptyParticipant();
  bool player = false;
  const char* state = "";
  KIV::uint32 points = 0;
  // The row's points less the leader's (0 or negative); the leader's row shows no gap.
  bool hasGap = false;
  KIV::int32 gap = 0;
  // 1 moved up, 0 held, -1 moved down; not shown for a rider new to the standings or when no
  // previous standings are compared.
  bool hasMove = false;
  KIV::int32 move = 0;
};
using Rows = KIV::CGrowableArray<Row>;
using PlayerTest = std::function<bool(const ParticipantId&)>;

// One row per championship item of the current standings, in their order.
void BuildRows(const GameData::EventResult& current, const GameData::EventResult* previous, const PlayerTest& isPlayer,
               Rows& out);

}  // namespace ChampStandings

class ChampRaceResultController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "ChampRaceResultController"
  explicit ChampRaceResultController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // Reads "ShowOnFirstChampionshipRace", "ShowCurrentChampResults", "IsOnline" and "IsInPause",
  // then fills the header and the standings.
  void OnEnter() override;

  // The last weekend whose points the standings hold: back in the menus between weekends the
  // season already points at the weekend to come, whose points are not in yet.
  static int LastCountedEvent(IResultsModule& results);

  const GameData::EventResult& GetCurrentStandings() const { return m_current; }
  const GameData::EventResult& GetPreviousStandings() const { return m_previous; }
  const ChampStandings::Rows& GetRows() const { return m_Rows; }
  bool ComparesPrevious() const { return !m_noPrevious; }

 private:
  void WriteHeader();
  void FillRows();

  IPlayerChoices* m_pChoices = nullptr;
  IResultsModule* m_pResults = nullptr;
  IParticipantsModule* m_pParticipants = nullptr;
  GameData::EventResult m_current;
  GameData::EventResult m_previous;
  bool m_noPrevious = true;
  bool m_showOnFirstRace = false;
  bool m_showCurrent = false;
  bool m_online = false;
  bool m_inPause = false;
  int m_counted = -1;
  ChampStandings::Rows m_Rows;
};
