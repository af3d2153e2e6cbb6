/*
 * Remembers what the player last picked in the menus, in a selections record owned elsewhere. The
 * current context, a game mode id, decides which field of the record a category, rider, team or
 * track call reaches, so it must be set before those calls. The private member functions turn the
 * context into a pointer to that field, or null when the context remembers no such thing; setters
 * then do nothing and getters give the null id. Championship tracks, the online game mode and the
 * free key-value store do not depend on the context.
 */
#include "modules/choices/UIPlayerSelectionsModule.h"

#include "gamedata/GameDataIds.h"
#include "gamedata/options/PlayerChoice.h"
#include "kiv/core/LogContext.h"

const ClassID UIPlayerSelectionsModule::s_ClassID("UIPlayerSelectionsModule", &IUIPlayerSelectionsModule::s_ClassID);

namespace {

const KIV::LogContext& ChoicesLog() {
  static const KIV::LogContext log("/GAME/MODULES/CHOICES");
  return log;
}

// The game modes that the context is compared with; an id outside this group selects no field.
const CObjectId& kQuickRace = GameDataIds::kOfficialQuickRace;
const CObjectId& kTimeAttack = GameDataIds::kTimeAttack;
const CObjectId& kChampionship = GameDataIds::kOfficialChampionship;
const CObjectId& kOnlineQuickRace = GameDataIds::kOnlineQuickRace;
const CObjectId& kOnlineChampionship = GameDataIds::kOnlineChampionship;
const CObjectId& kOnlineSeason = GameDataIds::kOnlineSeason;
// The two categories whose rider and team are remembered (ZE1* and ZE2* members).
const CObjectId& kCategoryZE1 = GameDataIds::kMX1;
const CObjectId& kCategoryZE2 = GameDataIds::kMX2;

}  // namespace

// Returns the stored copy, not the argument, so the reference stays valid as long as the module
// does.
const CObjectId& UIPlayerSelectionsModule::SetCurrentContext(const CObjectId& id) {
  m_ContextId = id;
  return m_ContextId;
}

// Several modes share a field: a category chosen in quick race is also the one read in time
// attack, and the three online modes share another.
CObjectId* UIPlayerSelectionsModule::CategoryMember() {
  if (m_pSelections == nullptr) return nullptr;
  if (m_ContextId == kQuickRace || m_ContextId == kTimeAttack) return &m_pSelections->QuickRaceCategoryId;
  if (m_ContextId == kChampionship) return &m_pSelections->ChampionshipCategoryId;
  if (m_ContextId == kOnlineQuickRace || m_ContextId == kOnlineChampionship || m_ContextId == kOnlineSeason) {
    return &m_pSelections->OLCategoryId;
  }
  return nullptr;
}

// Narrower than CategoryMember: the championship contexts and the online season have no single
// track to remember, so they get null here.
CObjectId* UIPlayerSelectionsModule::TrackMember() {
  if (m_pSelections == nullptr) return nullptr;
  if (m_ContextId == kQuickRace || m_ContextId == kTimeAttack) return &m_pSelections->TrackId;
  if (m_ContextId == kOnlineQuickRace) return &m_pSelections->OLTrackId;
  return nullptr;
}

// The contexts that remember a category remember its rider and team too.
bool UIPlayerSelectionsModule::ContextUsesRiders() { return CategoryMember() != nullptr; }

// The context decides only whether riders are remembered, not which field is used. A rider set for
// ZE1 in quick race is thus also the ZE1 rider in an online season. The first test also covers a
// missing record, since CategoryMember is null then.
CObjectId* UIPlayerSelectionsModule::PilotMember(const CObjectId& categoryId) {
  if (!ContextUsesRiders()) return nullptr;
  if (categoryId == kCategoryZE1) return &m_pSelections->ZE1PilotId;
  if (categoryId == kCategoryZE2) return &m_pSelections->ZE2PilotId;
  return nullptr;
}

// Follows the same rule as PilotMember, with teams: one field per category, shared by the contexts
// that remember a category.
CObjectId* UIPlayerSelectionsModule::TeamMember(const CObjectId& categoryId) {
  if (!ContextUsesRiders()) return nullptr;
  if (categoryId == kCategoryZE1) return &m_pSelections->ZE1TeamId;
  if (categoryId == kCategoryZE2) return &m_pSelections->ZE2TeamId;
  return nullptr;
}

// In a context without a category field the id is dropped silently.
void UIPlayerSelectionsModule::SetCategory(const CObjectId& id) {
  if (CObjectId* member = CategoryMember()) *member = id;
}
const CObjectId& UIPlayerSelectionsModule::GetCategory() {
  const CObjectId* member = CategoryMember();
  return member != nullptr ? *member : ModuleNullId();
}

// The category is the one passed in, not the one remembered by SetCategory, so riders of both
// categories can be set without switching.
void UIPlayerSelectionsModule::SetPilot(const CObjectId& pilotId, const CObjectId& categoryId) {
  if (CObjectId* member = PilotMember(categoryId)) *member = pilotId;
}
const CObjectId& UIPlayerSelectionsModule::GetPilot(const CObjectId& categoryId) {
  const CObjectId* member = PilotMember(categoryId);
  return member != nullptr ? *member : ModuleNullId();
}

void UIPlayerSelectionsModule::SetTeam(const CObjectId& teamId, const CObjectId& categoryId) {
  if (CObjectId* member = TeamMember(categoryId)) *member = teamId;
}
const CObjectId& UIPlayerSelectionsModule::GetTeam(const CObjectId& categoryId) {
  const CObjectId* member = TeamMember(categoryId);
  return member != nullptr ? *member : ModuleNullId();
}

void UIPlayerSelectionsModule::SetTrack(const CObjectId& id) {
  if (CObjectId* member = TrackMember()) *member = id;
}
const CObjectId& UIPlayerSelectionsModule::GetTrack() {
  const CObjectId* member = TrackMember();
  return member != nullptr ? *member : ModuleNullId();
}

// Fills the stored list from the front and returns how many tracks were kept. The list's own size
// is the limit: with 10 places and 12 tracks given, the last 2 are dropped and 10 is returned.
int UIPlayerSelectionsModule::SetChampTracks(const KIV::CGrowableArray<CObjectId>& trackIds) {
  if (m_pSelections == nullptr) return 0;
  KIV::CGrowableArray<CObjectId>& stored = m_pSelections->ChampConfig;
  int count = trackIds.Count();
  if (count > stored.Count()) {
    ChoicesLog().Warning("the custom championship holds %d tracks: the last %d of the %d given are dropped",
                         stored.Count(), count - stored.Count(), count);
    count = stored.Count();
  }
  // Copying the list onto itself is skipped; the count is still updated.
  if (&trackIds != &stored) {
    for (int i = 0; i < count; ++i) stored[i] = trackIds[i];
  }
  // Places past the count keep older ids, so this count marks where the championship ends.
  m_pSelections->ChampTrackCount = count;
  return count;
}

void UIPlayerSelectionsModule::GetChampTracks(KIV::CGrowableArray<CObjectId>& out) {
  // Without a record, out is left as it was rather than emptied.
  if (m_pSelections == nullptr) return;
  const KIV::CGrowableArray<CObjectId>& stored = m_pSelections->ChampConfig;
  // A loaded count may disagree with the list: never read past its end.
  int count = m_pSelections->ChampTrackCount;
  // A count of -1 reads as no tracks, and one of 15 on a list of 10 reads as 10.
  if (count < 0) count = 0;
  if (count > stored.Count()) count = stored.Count();
  out.Clear();
  out.Reserve(count);
  for (int i = 0; i < count; ++i) out.PushBack(stored[i]);
}

void UIPlayerSelectionsModule::SetOLGameModeId(const CObjectId& id) {
  if (m_pSelections != nullptr) m_pSelections->OLGameModeId = id;
}
const CObjectId& UIPlayerSelectionsModule::GetOLGameModeId() {
  return m_pSelections != nullptr ? m_pSelections->OLGameModeId : ModuleNullId();
}

// Adds the value or replaces the one under the same id. These values live in m_Values, apart from
// the selections record, and so work without one.
void UIPlayerSelectionsModule::SetValue(const CObjectId& id, const KIV::GVariant& value) { m_Values[id] = value; }

// Gives 1 when the id was present and 0 when there was nothing to remove.
int UIPlayerSelectionsModule::RemoveValue(const CObjectId& id) { return m_Values.erase(id) != 0 ? 1 : 0; }

// On an unknown id, out keeps its content, so a preset default survives.
bool UIPlayerSelectionsModule::GetValue(const CObjectId& id, KIV::GVariant& out) {
  const auto found = m_Values.find(id);
  if (found == m_Values.end()) return false;
  out = found->second;
  return true;
}
