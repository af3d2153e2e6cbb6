/*
 * Edits a record of the session's mode apart from its owner and proposes it on Commit. An
 * initialiser must run first: it picks the record type in the variant and clears Changed, which
 * SetSessionStep sets and Commit tests.
 */
#include "gamedata/online/SessionDataEdit.h"

#include <type_traits>

namespace GameData {

namespace {

template <class Record>
void InitSessionEdit(SessionDataEdit& edit, Record* owner) {
  edit.Owner = owner;
  // Replaces whatever record an earlier edit held. Its fields start at their defaults, and the
  // owner's step is then copied in.
  Record& data = edit.Data.emplace<Record>();
  edit.Changed = false;
  if (owner != nullptr) data.SessionStep = owner->SessionStep;
}

}  // namespace

void SessionDataEdit::InitQuickRaceSessionEntry(ONLINE::OLQuickRaceSessionData* owner) { InitSessionEdit(*this, owner); }
void SessionDataEdit::InitSprintSeasonSessionEntry(ONLINE::OLSprintSeasonSessionData* owner) {
  InitSessionEdit(*this, owner);
}
void SessionDataEdit::InitOnlineSessionEntry(ONLINE::OLChampionshipSessionData* owner) { InitSessionEdit(*this, owner); }

ONLINE::OLCommonRaceSessionData* SessionDataEdit::GetData() {
  return std::visit(
      [](auto& record) -> ONLINE::OLCommonRaceSessionData* {
        // Decided at compile time, as the empty alternative has no base to convert to.
        if constexpr (std::is_same_v<std::decay_t<decltype(record)>, std::monostate>) {
          return nullptr;
        } else {
          return &record;
        }
      },
      Data);
}

void SessionDataEdit::SetSessionStep(KIV::uint8 step) {
  ONLINE::OLCommonRaceSessionData* data = GetData();
  // Setting step 3 over 3 leaves Changed alone, so nothing is proposed.
  if (data == nullptr || data->SessionStep == step) return;
  data->SessionStep = step;
  Changed = true;
}

bool SessionDataEdit::Commit() {
  ONLINE::OLCommonRaceSessionData* data = GetData();
  if (!Changed || Owner == nullptr || data == nullptr) return false;
  Owner->ProposeChange(data);
  return true;
}

}  // namespace GameData
