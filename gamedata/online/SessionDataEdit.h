#pragma once
// GameData::SessionDataEdit: the host's change of the session data, made on the stack: a copy of the
// current record of the mode, edited, then committed, which proposes the copy to the owner only
// when a value differs.
#include <variant>

#include "gamedata/online/OLSessionData.h"

namespace GameData {

struct SessionDataEdit {
  // The owner is stored; Data becomes a record of the mode with the owner's step (when there is an
  // owner); Changed is cleared.
  void InitQuickRaceSessionEntry(ONLINE::OLQuickRaceSessionData* owner);
  void InitSprintSeasonSessionEntry(ONLINE::OLSprintSeasonSessionData* owner);
  void InitOnlineSessionEntry(ONLINE::OLChampionshipSessionData* owner);

  // The edited record; null before an initialiser ran.
  ONLINE::OLCommonRaceSessionData* GetData();
  // Sets Changed when the step differs.
  void SetSessionStep(KIV::uint8 step);
  // With Changed set and an owner: the owner's ProposeChange with Data. True when proposed.
  bool Commit();

  ONLINE::OLCommonRaceSessionData* Owner = nullptr;
  std::variant<std::monostate, ONLINE::OLQuickRaceSessionData, ONLINE::OLChampionshipSessionData,
               ONLINE::OLSprintSeasonSessionData>
      Data;
  bool Changed = false;
};

}  // namespace GameData
