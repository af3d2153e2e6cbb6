#pragma once
// GameData::OLTrackDominationGameModeConf: the game data of the online track domination. It has no
// event tree, pool, results, session information or computer riders: only the base's players (a
// player who leaves goes at once, as no event keeps him) and the session's player choice. The
// choice is the online kind, which the base hands out; its online part (weekends by category) has
// nothing to act on here.
#include "gamedata/online/OLGameModeConf.h"
#include "gamedata/options/PlayerChoice.h"

namespace GameData {

class OLTrackDominationGameModeConf : public OLGameModeConf {
 public:
  static const ClassID s_ClassID;  // "OLTrackDominationGameModeConf", parent "OLGameModeConf"

  OLTrackDominationGameModeConf() = default;
  ~OLTrackDominationGameModeConf() override = default;

  const ClassID& GetClassId() const override { return s_ClassID; }
  void Activate() override {}
  void SpareHook() override {}
  void OnEventFinished(bool aborted) override { (void)aborted; }
  void MarkEventForRewind(KIV::int32 value, bool ignored) override {
    (void)value;
    (void)ignored;
  }
  OLPlayerChoice* GetPlayerChoice() override { return &m_oPlayerChoice; }
  // Nothing here writes the cell: the mode runs no event.
  RaceEvent** GetCurrentRaceEventCell() override { return &m_aCurrentEventCell; }
  void EndEvent() override {}
  void ReleaseEvent() override {}

 private:
  RaceEvent* m_aCurrentEventCell = nullptr;
  OLPlayerChoice m_oPlayerChoice;
};

}  // namespace GameData
