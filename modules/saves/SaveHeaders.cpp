/*
 * Fills, checks and describes the headers stored with quick-race and championship saves. Before a
 * save, OnPreSave copies the player's choice from the bound configuration into the header through
 * FillFromChoice. When a header is judged, IsValid asks whether its rider and team still exist in
 * the database and whether the content it depends on is present. The GetMetadata functions
 * describe the members to the save system, each building its parent's description first; the array
 * at the end of the file triggers all three during static initialisation.
 */
#include "modules/saves/SaveHeaders.h"

#include <cstddef>

#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/common/SavedMembers.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "savesystem/dlc/ContentHelper.h"

namespace SaveGame {

const ClassID DLCDependentSaveHeader::s_ClassID("DLCDependentSaveHeader", &BaseSaveHeader::s_ClassID);

namespace {

// These ids must stay above the array at the end of the file: its initialiser builds metadata that
// reads the two header kinds, and objects in one file are initialised from top to bottom.
const CObjectId kQuickRaceHeaderKind("QuickRaceSaveHeader");
const CObjectId kChampHeaderKind("ChampSaveHeader");
const CObjectId kOfficialChampionship("Official_Championship");

bool IsPackageMounted(const CObjectId& package) {
  // Nothing is mounted before the helper exists.
  if (!PCContentHelper::HasInstance()) return false;
  const PCContentHelper* helper = PCContentHelper::GetInstance();
  for (int i = 0; i < helper->GetMountedCount(); ++i) {
    if (helper->GetMounted(i).GetId() == package) return true;
  }
  return false;
}

// The header fields both kinds take from the configuration's choice before a save.
template <class Header>
void FillFromChoice(Header& header, const GameData::PlayerChoice& choice, const CObjectId& weekendSet) {
  // Works on any header type with these member names, as the rider and weekend fields are declared
  // by the concrete headers and not by their shared base.
  header.ClearDependencies();
  header.SetToNow();
  header.PilotHash = choice.GetPilotId(0);
  header.WeekendHash = choice.WeekendId;
  header.TrackId = choice.TrackId;
  header.SessionId = choice.CurrentWeekendSessionId;
  // PilotHash has to be set before this line, which reads it back. If the rider is unknown, TeamId
  // keeps its earlier value; IsSavedRiderValid then refuses the header because of the rider,
  // whatever the team.
  if (GameData::FindPilot(header.PilotHash) != nullptr) header.TeamId = GameData::GetPilotTeamId(header.PilotHash);
  header.WeekendSetId = weekendSet;
}

}  // namespace

DLCDependentSaveHeader::DLCDependentSaveHeader() { ClearDependencies(); }

// Always leaves exactly kDependencies entries, each holding the same filler id that IsValid
// accepts as an unused place.
void DLCDependentSaveHeader::ClearDependencies() {
  DLCDependency.Clear();
  DLCDependency.Resize(kDependencies);
  for (CObjectId& entry : DLCDependency) entry = CObjectId("");
  DependencyNum = 0;
}

// Checks every entry, whatever DependencyNum says, and one bad entry is enough to refuse the
// header. Known content must be the default content or be mounted; an id the database does not
// know passes only if it is the filler id. So a header naming one mounted package and one known
// but unmounted package is invalid.
bool DLCDependentSaveHeader::IsValid() const {
  for (const CObjectId& entry : DLCDependency) {
    if (DB::FindDataContent(entry) != nullptr) {
      if (entry != DB::DefaultContentId() && !IsPackageMounted(entry)) return false;
    } else if (entry != CObjectId("")) {
      return false;
    }
  }
  return true;
}

// The tests run from rider to team to category. A team that exists but has no category record in
// Official_Championship is refused, for quick-race headers as well. The rider's membership of that
// team is not compared.
bool IsSavedRiderValid(const CObjectId& pilotId, const CObjectId& teamId) {
  if (GameData::FindPilot(pilotId) == nullptr) return false;
  if (DB::FindTeam(teamId) == nullptr) return false;
  return GameData::FindCategoryRecordOfTeamInGameMode(kOfficialChampionship, teamId) != nullptr;
}

const CObjectId& QuickRaceSaveHeader::GetHeaderClassID() const { return kQuickRaceHeaderKind; }

// Both halves are needed: the base class knows only the content dependencies, and the rider test
// knows nothing of them.
bool QuickRaceSaveHeader::IsValid() const {
  return IsSavedRiderValid(PilotHash, TeamId) && DLCDependentSaveHeader::IsValid();
}

// Without a configuration or a started weekend the header is left as it is, including its time and
// dependencies.
void QuickRaceSaveHeader::OnPreSave() {
  if (m_pConfig == nullptr || !IsStarted) return;
  FillFromChoice(*this, m_pConfig->m_PlayerChoice, m_pConfig->m_oRaceOptions.WeekendSession);
}

const CObjectId& ChampSaveHeader::GetHeaderClassID() const { return kChampHeaderKind; }

bool ChampSaveHeader::IsValid() const { return IsSavedRiderValid(PilotHash, TeamId) && DLCDependentSaveHeader::IsValid(); }

// Follows the quick-race rule, then adds the season's progress. Slot is not touched, so whoever
// assigns it does so separately.
void ChampSaveHeader::OnPreSave() {
  if (m_pConfig == nullptr || !IsStarted) return;
  FillFromChoice(*this, m_pConfig->m_PlayerChoice, m_pConfig->m_oRaceOptions.WeekendSession);
  NumWeekends = static_cast<KIV::int32>(m_pConfig->GetWeekendCount());
  CurrentWeekendIndex = m_pConfig->GetCurrentEventIndex();
}

// The headers are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DLCDependentSaveHeader::GetMetadata() {
  using H = DLCDependentSaveHeader;
  // The 2 matches the number of properties added below and has to change with them. The class is
  // marked not creatable, so only the derived headers supply an instancer.
  return DescribeClass<H, 2, kNotCreatable>(
      {"DLCDependentSaveHeader", BaseSaveHeader::GetMetadata(), CObjectId::ValueOfName("DLCDependentSaveHeader"),
       "ClassID"},
      [](ClassProperties& p) {
        p.AddArray<CObjectId>("DLCDependency", offsetof(H, DLCDependency), sizeof(H::DLCDependency));
        p.Add<GInt>("DependencyNum", offsetof(H, DependencyNum), sizeof(GInt));
      });
}

// Builds the description on the first call and returns the same object afterwards. Everything it
// points to is static because the returned class keeps being used after the function ends.
KIV::Metadata::Class* QuickRaceSaveHeader::GetMetadata() {
  // constinit makes the build state ready before any dynamic initialiser runs, which matters
  // because this function is itself called from one.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using H = QuickRaceSaveHeader;
  // Registers OnPreSave under its name, so it can be reached through the metadata without knowing
  // the header's type.
  static KIV::Metadata::ActionImpl<H> s_preSave("OnPreSave", &H::OnPreSave);
  static const KIV::Metadata::Action* const s_list[] = {&s_preSave};
  static KIV::Metadata::ActionContainer<H> s_actions(s_list, 1);
  static KIV::Metadata::InstancerImpl<H> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(H), nullptr, 0, "QuickRaceSaveHeader", DLCDependentSaveHeader::GetMetadata(),
                                      kQuickRaceHeaderKind.ToUInt64(), "ClassID", &s_instancer, &s_actions);
  // The size must cover each MakeProperty call below: seven calls fill seven places, and an eighth
  // member needs a larger array.
  static KIV::Metadata::Property s_properties[7];
  // Only the call that does the building fills the table; later calls skip it, so the properties
  // are neither added nor flagged twice.
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GBool>(*p++, "IsStarted", offsetof(H, IsStarted), sizeof(GBool), false);
    MakeProperty<CObjectId>(*p++, "PilotHash", offsetof(H, PilotHash), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "TeamId", offsetof(H, TeamId), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "WeekendHash", offsetof(H, WeekendHash), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "TrackId", offsetof(H, TrackId), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "SessionId", offsetof(H, SessionId), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "WeekendSetId", offsetof(H, WeekendSetId), sizeof(CObjectId), false);
    // The count comes from how far p has moved, here 7, so it follows the calls above. The
    // properties are attached before FlagSavedMembers goes over the class.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
    // Its members, and those of the headers it derives from, are what the save holds.
    GameData::FlagSavedMembers(&s_class);
  }
  return &s_class;
}

// Same construction as for the quick-race header, with statics of its own. A championship header
// also stores its slot and the season's progress.
KIV::Metadata::Class* ChampSaveHeader::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using H = ChampSaveHeader;
  static KIV::Metadata::ActionImpl<H> s_preSave("OnPreSave", &H::OnPreSave);
  static const KIV::Metadata::Action* const s_list[] = {&s_preSave};
  static KIV::Metadata::ActionContainer<H> s_actions(s_list, 1);
  static KIV::Metadata::InstancerImpl<H> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(H), nullptr, 0, "ChampSaveHeader", DLCDependentSaveHeader::GetMetadata(),
                                      kChampHeaderKind.ToUInt64(), "ClassID", &s_instancer, &s_actions);
  // Ten places for the ten calls below; both numbers have to grow together.
  static KIV::Metadata::Property s_properties[10];
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<CObjectId>(*p++, "PilotHash", offsetof(H, PilotHash), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "TeamId", offsetof(H, TeamId), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "WeekendHash", offsetof(H, WeekendHash), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "TrackId", offsetof(H, TrackId), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "SessionId", offsetof(H, SessionId), sizeof(CObjectId), false);
    MakeProperty<CObjectId>(*p++, "WeekendSetId", offsetof(H, WeekendSetId), sizeof(CObjectId), false);
    MakeProperty<GInt>(*p++, "CurrentWeekendIndex", offsetof(H, CurrentWeekendIndex), sizeof(GInt), false);
    MakeProperty<GInt>(*p++, "NumWeekends", offsetof(H, NumWeekends), sizeof(GInt), false);
    MakeProperty<GBool>(*p++, "IsStarted", offsetof(H, IsStarted), sizeof(GBool), false);
    MakeProperty<GInt>(*p++, "Slot", offsetof(H, Slot), sizeof(GInt), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
    // Its members, and those of the headers it derives from, are what the save holds.
    GameData::FlagSavedMembers(&s_class);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace SaveGame

// Built at start-up: the save system reads stored headers through them.
static const KIV::Metadata::Class* const s_forcedSaveHeaders[] = {SaveGame::DLCDependentSaveHeader::GetMetadata(),
                                                                  SaveGame::QuickRaceSaveHeader::GetMetadata(),
                                                                  SaveGame::ChampSaveHeader::GetMetadata()};
