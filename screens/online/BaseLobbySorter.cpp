/*
 * Orders two lobby participants by trying three criteria in turn. The two Less overrides differ
 * just in the container and item class they hand to Compare, which holds the whole order. Compare
 * takes the online event from the body's macro controller and asks the LobbyResults functions
 * whether unique qualifying has completed, which decides the results list to rank by. Nothing is
 * cached, so each comparison reads the event tree, the results and the player records afresh.
 */
#include "screens/online/BaseLobbySorter.h"

#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseLobbyBodyController.h"
#include "screens/online/OnlineLobbyAccess.h"

namespace LobbyResults {

bool IsQualifyingCompleted(GameData::EventContainer* current) {
  return current != nullptr && GameData::IsEventCompleted(current, GameData::ContainerClass::OLUniqueQualifyingContainer);
}

GameData::EventContainer* FindQualifying(GameData::EventContainer* current) {
  // Each turn tests the container's ended child, then steps to its child in progress. If the
  // current container has no ended child, but its EventInProgress has an ended qualifying, the
  // second turn returns that one.
  for (GameData::EventContainer* c = current; c != nullptr; c = c->EventInProgress) {
    if (c->EventEnded != nullptr && c->EventEnded->IsA(GameData::ContainerClass::OLUniqueQualifyingContainer)) {
      return c->EventEnded;
    }
  }
  return nullptr;
}

GameData::EventResult* FindQualifyingResults(GameData::EventContainer* current) {
  GameData::EventContainer* qualifying = FindQualifying(current);
  // A qualifying container found without Results is no use for ranking, so the search by container
  // class serves that case as well as the case of no container.
  if (qualifying != nullptr && qualifying->Results != nullptr) return qualifying->Results;
  return GameData::FindEventResult(current, GameData::ContainerClass::OLUniqueQualifyingContainer);
}

}  // namespace LobbyResults

namespace {

// The participant's item when it is of the expected class.
const GameData::ItemResults* SorterItemOf(const GameData::EventResult* results, const ParticipantId& id, const ClassID& itemClass) {
  const GameData::ItemResults* item = results != nullptr ? results->FindParticipant(id) : nullptr;
  return item != nullptr && item->IsA(itemClass) ? item : nullptr;
}

// The level of the participant's player record; false when it has none.
bool SorterLevelOf(const OL_BaseLobbyBodyController* body, const ParticipantId& id, KIV::uint8& level) {
  // The body is dereferenced unchecked, so callers test it first. On false, level keeps the value
  // it came in with.
  const GameData::Participant* participant = body->FindParticipant(id);
  const auto* addOn = participant != nullptr ? participant->FindAddOn<ONLINE::OLPlayerDataAddOn>() : nullptr;
  if (addOn == nullptr) return false;
  const ONLINE::PlayerDataRef record = addOn->GetPlayerData();
  if (!record) return false;
  level = record->Level;
  return true;
}

}  // namespace

bool BaseLobbySorter::Compare(const ParticipantId& a, const ParticipantId& b, const ClassID& decisiveContainer,
                              const ClassID& decisiveItem) const {
  CMacroController* macro = m_pBody != nullptr ? m_pBody->GetMacroController() : nullptr;
  GameData::EventContainer* current = Screens::GetOnlineCurrentEvent(Screens::FindPageModule<IOnlineModule>(macro));
  if (current != nullptr) {
    // This one flag picks both the results list and the item class. The two must change together,
    // or the class test in SorterItemOf would reject the items of the chosen list.
    const bool qualified = LobbyResults::IsQualifyingCompleted(current);
    const GameData::EventResult* results = qualified ? LobbyResults::FindQualifyingResults(current)
                                                     : GameData::FindEventResult(current, decisiveContainer);
    const ClassID& itemClass = qualified ? GameData::UniqueQualifyingItemResults::s_ClassID : decisiveItem;
    const bool hasA = SorterItemOf(results, a, itemClass) != nullptr;
    const bool hasB = SorterItemOf(results, b, itemClass) != nullptr;
    // Both flags true implies results is not null, as SorterItemOf finds nothing in a null list.
    // Index 0 goes before index 3.
    if (hasA && hasB) return results->IndexOfParticipant(a) < results->IndexOfParticipant(b);
    // With one result between the two, its owner goes first: hasA true and hasB false gives true,
    // the reverse gives false.
    if (hasA != hasB) return hasA;
  }
  KIV::uint8 levelA = 0;
  KIV::uint8 levelB = 0;
  if (m_pBody != nullptr && SorterLevelOf(m_pBody, a, levelA) && SorterLevelOf(m_pBody, b, levelB) && levelA != levelB) {
    return levelA > levelB;
  }
  // Comparing a participant with himself ends in false on every path, as a sort predicate must.
  return a.GetGuid() < b.GetGuid();
}

bool QRLobbySorter::Less(const ParticipantId& a, const ParticipantId& b) const {
  return Compare(a, b, GameData::ContainerClass::OnlineQuickRaceContainer, GameData::QuickRaceItemResults::s_ClassID);
}

bool ChampionshipLobbySorter::Less(const ParticipantId& a, const ParticipantId& b) const {
  return Compare(a, b, GameData::ContainerClass::ChampionshipContainer, GameData::ChampItemResults::s_ClassID);
}
