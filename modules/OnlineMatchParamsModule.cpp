/*
 * Translates between a match description, which holds raw numbers, and the option lists on screen,
 * which hold indexes. Fillers registered per option id supply the numbers behind each list entry,
 * and both directions go through them. SelectCurrentIndexes reads the description and sets the
 * view's current indexes, while WriteSwitches takes the indexes chosen in the view's switches and
 * stores their numbers back. Both do nothing until a match is set, and an option without a filler
 * is skipped either way.
 */
#include "modules/OnlineMatchParamsModule.h"

#include <cstdio>
#include <cstring>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "kiv/core/LogContext.h"
#include "online/MatchData.h"
#include "screens/online/MatchParamsDataView.h"
#include "screens/online/OL_MatchParamsDataViewOptionFiller.h"

const ClassID OnlineMatchParamsModule::s_ClassID("OnlineMatchParamsModule", &IOnlineMatchParamsModule::s_ClassID);

namespace {

// Same bits as a signed -1, so a -1 from the description compares equal after the cast to
// unsigned.
constexpr KIV::uint32 kAnyValue = 0xFFFFFFFFu;

// The function-local static is built on first use, so logging does not depend on the order in
// which globals are initialised.
const KIV::LogContext& MatchParamsLog() {
  static const KIV::LogContext log("/UI/ONLINE/MATCHPARAMS");
  return log;
}

// The option index a switch's path names: its middle part of exactly three ("Options/<index>/
// ValuesList"); -1 for any other path.
int OptionIndexOfPath(const char* path) {
  if (path == nullptr) return -1;
  const char* first = std::strchr(path, '/');
  const char* second = first != nullptr ? std::strchr(first + 1, '/') : nullptr;
  if (first == nullptr || second == nullptr || std::strchr(second + 1, '/') != nullptr) return -1;
  // Rejects an empty middle part and more than five digits, which keeps the index at 99999 or
  // below so the sum cannot overflow. For "Options/12/ValuesList" the slashes are 3 apart, and the
  // loop gives 1, then 12.
  if (second == first + 1 || second - first > 6) return -1;
  int index = 0;
  for (const char* c = first + 1; c != second; ++c) {
    if (*c < '0' || *c > '9') return -1;
    index = index * 10 + (*c - '0');
  }
  return index;
}

}  // namespace

CObjectId GetOnlineGameModeIdForCode(KIV::int32 code) {
  KIV::uint32 value = static_cast<KIV::uint32>(code);
  // Two numberings are accepted: 0 and 1 become 101 and 102. A code of -1 is far above 100 once
  // unsigned, so it passes unshifted to the "not important" check.
  if (value <= 100) value += 101;
  if (value == 101) return CObjectId("OnlineQuickRace");
  if (value == 102) return CObjectId("OnlineChampionship");
  if (value == kAnyValue) return CObjectId(OL_MatchParamsSearchFilterFillerDecorator::kNotImportantId);
  return CObjectId();
}

KIV::int32 GetOnlineGameModeCodeForId(const CObjectId& gameMode) {
  if (gameMode == CObjectId("OnlineQuickRace")) return 101;
  if (gameMode == CObjectId("OnlineChampionship")) return 102;
  if (gameMode == CObjectId(OL_MatchParamsSearchFilterFillerDecorator::kNotImportantId)) return -1;
  return 0;
}

OnlineMatchParamsModule::~OnlineMatchParamsModule() { Reset(); }

// The fillers are owned here and deleted; the match is only borrowed, so its pointer is just
// dropped.
void OnlineMatchParamsModule::Reset() {
  m_pMatch = nullptr;
  for (Entry& entry : m_aFillers) delete entry.filler;
  m_aFillers.Clear();
}

// Takes ownership of the filler, keeping at most one per option. A null filler removes the
// option's entry. Replacing or removing deletes the old filler, so pointers obtained earlier from
// GetFiller go stale.
void OnlineMatchParamsModule::RegisterFiller(const CObjectId& option, OL_MatchParamsDataViewOptionFiller* filler) {
  for (int i = 0; i < m_aFillers.Count(); ++i) {
    if (m_aFillers[i].option != option) continue;
    // Registering the same pointer again must stop here, or the delete below would destroy the
    // filler being kept.
    if (m_aFillers[i].filler == filler) return;
    delete m_aFillers[i].filler;
    if (filler != nullptr) {
      m_aFillers[i].filler = filler;
    } else {
      m_aFillers.EraseAt(i);
    }
    return;
  }
  // If the table cannot take the entry, the filler is deleted, since the caller has already handed
  // it over.
  if (filler != nullptr && !m_aFillers.PushBack(Entry{option, filler})) delete filler;
}

OL_MatchParamsDataViewOptionFiller* OnlineMatchParamsModule::GetFiller(const CObjectId& option) const {
  for (const Entry& entry : m_aFillers) {
    if (entry.option == option) return entry.filler;
  }
  return nullptr;
}

// On false, number is left untouched, so callers must check the result or preset it.
bool OnlineMatchParamsModule::GetOptionValue(const CObjectId& option, KIV::uint32 index, KIV::uint32& number) const {
  const OL_MatchParamsDataViewOptionFiller* filler = GetFiller(option);
  if (filler == nullptr || index >= filler->GetCount()) return false;
  Widgets::DataView::OptionValue value;
  if (!filler->FillValue(value, index)) return false;
  number = value.GetNumber();
  return true;
}

// Searches linearly and returns the first match if numbers repeat. A result of 0 can also mean no
// filler or no match, so it does not prove that the value was found.
KIV::uint32 OnlineMatchParamsModule::FindIndexOf(const CObjectId& option, KIV::uint32 number) const {
  const OL_MatchParamsDataViewOptionFiller* filler = GetFiller(option);
  if (filler == nullptr) return 0;
  // A description's -1 (any value) is the search list's "not important" entry.
  const KIV::uint32 wanted = number == kAnyValue ? OL_MatchParamsSearchFilterFillerDecorator::NotImportantNumber() : number;
  const KIV::uint32 count = filler->GetCount();
  for (KIV::uint32 i = 0; i < count; ++i) {
    KIV::uint32 value = 0;
    if (GetOptionValue(option, i, value) && value == wanted) return i;
  }
  return 0;
}

// Types and view options are paired by position: type i describes option i of the view. Listeners
// are notified even when no view exists, provided a match is set.
void OnlineMatchParamsModule::SelectCurrentIndexes(bool notify) {
  // Before a session has a description there is nothing to show, and nobody to tell.
  if (m_pMatch == nullptr) return;
  Widgets::DataView::MatchParamsDataView* view = Widgets::DataView::MatchParamsDataView::Find();
  if (view != nullptr) {
    const int types = DB::GetOLMatchParamsConfigOptionTypeCount();
    for (int i = 0; i < types; ++i) {
      const DB::OLMatchParamsConfigOptionType* type = DB::GetOLMatchParamsConfigOptionTypeAt(static_cast<KIV::uint32>(i));
      Widgets::DataView::OptionInfo* option = view->GetOption(static_cast<unsigned>(i));
      if (type == nullptr || option == nullptr || GetFiller(type->m_Key) == nullptr) continue;
      if (type->m_Key == CObjectId(kLobbyModeOption)) {
        CObjectId mode = GetOnlineGameModeIdForCode(m_pMatch->m_ValueB);
        // A code with no known mode falls back to the module's own game mode. List entries are
        // matched by the hash of the mode's id.
        if (mode == CObjectId()) mode = m_GameMode;
        option->currentIndex = FindIndexOf(type->m_Key, mode.GetHash());
      } else if (!type->m_MatchParamName.IsEmpty()) {
        // A parameter absent from the description reads as -1 and so selects the "not important"
        // entry.
        const KIV::uint32 value = static_cast<KIV::uint32>(m_pMatch->GetIntValue(type->m_MatchParamName.c_str(), -1));
        option->currentIndex = FindIndexOf(type->m_Key, value);
      }
    }
  }
  if (notify) Notify(0, 0);
}

void OnlineMatchParamsModule::WriteSwitches() {
  Widgets::DataView::MatchParamsDataView* view = Widgets::DataView::MatchParamsDataView::Find();
  if (view == nullptr || m_pMatch == nullptr) return;
  const unsigned switches = view->switches.GetCount();
  for (unsigned s = 0; s < switches; ++s) {
    const Widgets::DataView::SwitchInfo* info = view->GetSwitch(s);
    if (info == nullptr) continue;
    const int optionIndex = OptionIndexOfPath(info->optionDataViewPath.value.c_str());
    const DB::OLMatchParamsConfigOptionType* type =
        optionIndex >= 0 ? DB::GetOLMatchParamsConfigOptionTypeAt(static_cast<KIV::uint32>(optionIndex)) : nullptr;
    KIV::uint32 number = 0;
    // The order of these tests matters: type must be non-null before its key is read, and a
    // negative index must be refused before the cast turns it into a huge one.
    if (type == nullptr || info->currentIndex.value < 0 ||
        !GetOptionValue(type->m_Key, static_cast<KIV::uint32>(info->currentIndex.value), number)) {
      continue;
    }
    // Reverses the substitution made in FindIndexOf, and has to come before the branches below,
    // which both test or store the description's own any-value number.
    if (number == OL_MatchParamsSearchFilterFillerDecorator::NotImportantNumber()) number = kAnyValue;
    if (type->m_Key == CObjectId(kLobbyModeOption)) {
      const DB::NamedDescribed* mode = number == kAnyValue ? nullptr : DB::FindOLLobbyModeByNumber(number);
      m_pMatch->m_ValueB = number == kAnyValue ? -1 : GetOnlineGameModeCodeForId(mode != nullptr ? mode->m_Key : CObjectId());
    } else if (!type->m_MatchParamName.IsEmpty()) {
      // Only elements already in the description are updated; a missing one is logged and the
      // remaining switches are still written.
      KVElement* element = m_pMatch->FindElement(type->m_MatchParamName.c_str());
      if (element == nullptr) {
        MatchParamsLog().Warning("the match description has no element \"%s\" for the option: left unset",
                                 type->m_MatchParamName.c_str());
        continue;
      }
      element->value.SetUInt(number);
    }
  }
}
