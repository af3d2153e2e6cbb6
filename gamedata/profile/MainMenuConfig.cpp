/*
 * Builds, publishes and takes down the root object of the saved profile. The constructor applies
 * defaults, registers the object and several of its members by address, creates the race observer
 * and fills the custom rider; the destructor withdraws those addresses while the members are still
 * alive. After a load, OnPostLoad works out the values that depend on loaded ones or on the
 * database. The changed flags are cleared at the end of construction, after a load and after a
 * save, which gives HasChangedOptions its reference point.
 */
#include "gamedata/profile/MainMenuConfig.h"

#include <cstddef>
#include <cstring>

#include "career/stats/RaceStatsObserver.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/MyRQDefaults.h"
#include "db/records/OptionRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataLog.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/common/SavedMembers.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"

namespace GameData {

namespace {

// The same constants serve AddEntry and RemoveEntry, so an entry is always withdrawn under the
// name it was published with.
constexpr const char* kMainMenuConfigEntry = "Save.MainMenuConfig";
constexpr const char* kOptionsEntry = "UI.Options";
constexpr const char* kProfileEntry = "MyZE";

// A narrow (Latin-1) default name into a 64-character field: at most 63 characters and the terminator.
void WidenDefaultName(char16_t (&field)[DynamicPilot::kTextSize], const KIV::TString<char>& text) {
  const char* narrow = text.c_str();
  int n = 0;
  // A null text ends the loop at once and leaves an empty field. One place is kept back, so the
  // terminator written below always fits.
  for (; narrow != nullptr && n < DynamicPilot::kTextSize - 1 && narrow[n] != '\0'; ++n) {
    // The step through unsigned char keeps Latin-1 letters right: byte 0xE9 becomes U+00E9,
    // whereas a signed char would be sign-extended to U+FFE9.
    field[n] = static_cast<char16_t>(static_cast<unsigned char>(narrow[n]));
  }
  field[n] = u'\0';
}

}  // namespace

MainMenuConfig::MainMenuConfig(CVEKSettings* settings) {
  // The class description is shared by all instances, so a function-local static flags its members
  // once, at the first construction; the comma expression only supplies a value to store.
  [[maybe_unused]] static const bool s_flagged = (FlagSavedMembers(GetMetadata()), true);
  m_OLCustomData.m_OlSelectedPilots.PilotsArray.Reserve(16);
  m_VoiceOverData.ClearSituations();
  m_VoiceOverData.ResetItems();
  // The buffer has no initialiser of its own and is saved byte for byte; without this,
  // indeterminate memory would end up in the profile.
  std::memset(SafeBuffer, 0, sizeof(SafeBuffer));
  FirstTimeDone = false;
  // Without database defaults the options keep the values they were constructed with.
  if (const DB::DefaultRaceOptionsContextList* defaults = DB::GetDefaultOptions()) {
    m_Options.ApplyDefaults(*defaults, 0);
    m_Options.ApplyDefaults(*defaults, 1);
  }
  // The registries receive raw addresses of this object and its members, so it must stay where it
  // is until the destructor has run; copying is deleted for the class.
  KIV::MetadataRegistry::AddEntry(kMainMenuConfigEntry, this, GetMetadata());
  KIV::MetadataRegistry::AddEntry(kOptionsEntry, &m_Options, Options::GetMetadata());
  dblib::GetStatisticsRegistry().Register(ZEPHStats::kStatsContainerName, &m_ZEPHStats,
                                          ZEPHStats::StatsContainer::GetMetadata());
  // The race record and the tracks' ten best laps, where the race's end finds them: one list per
  // track of the database (a loaded profile brings its own).
  for (int i = 0; i < DB::GetTrackCount(); ++i) {
    const DB::Track* track = DB::GetTrackAt(static_cast<KIV::uint32>(i));
    // A null track gets no list, so positions in TrackRecords can differ from database indexes.
    // Find a list by its Id, which is the track's key as a 64-bit number.
    if (track == nullptr) continue;
    GameStats::SingleTrackRecordStats list;
    list.Id = track->m_Key.ToUInt64();
    m_RecordsStats.TrackRecords.PushBack(list);
  }
  dblib::GetStatisticsRegistry().Register("GameStats::StatsContainer", &m_GameStats,
                                          GameStats::StatsContainer::GetMetadata());
  dblib::GetStatisticsRegistry().Register("GameStats::TracksRecordStats", &m_RecordsStats,
                                          GameStats::TracksRecordStats::GetMetadata());
  dblib::ObserverRegistry& observers = dblib::GetObserverRegistry();
  // The factory has to be known before Create can be asked for this class id. The cast relies on
  // that id standing for RaceStatsObserver::Create.
  observers.Register(RaceStatsObserver::GetClassId(), &RaceStatsObserver::Create);
  m_pRaceStatsObserver = static_cast<RaceStatsObserver*>(observers.Create(RaceStatsObserver::GetClassId()));
  m_Options.SetControllerConfig(settings);
  // Further set-up steps belong above the two clears that follow: a step after them that marks an
  // option changed would make a fresh profile report changes.
  InitProfileData();
  // Construction is not a change the player made.
  m_Options.ClearChanged();
  m_RaceOptions.ClearChanged();
}

MainMenuConfig::~MainMenuConfig() {
  // Done in the destructor's body because the members are destroyed right after it; the registry
  // would otherwise hold addresses of dead objects.
  dblib::GetStatisticsRegistry().Unregister(&m_ZEPHStats);
  dblib::GetStatisticsRegistry().Unregister(&m_RecordsStats);
  dblib::GetStatisticsRegistry().Unregister(&m_GameStats);
  // The observer goes back to the registry that made it and is not deleted here.
  if (m_pRaceStatsObserver != nullptr) dblib::GetObserverRegistry().Destroy(m_pRaceStatsObserver);
  m_pRaceStatsObserver = nullptr;
  if (m_bPilotsRegistered) UnregisterDynamicPilotArray(&m_MyZEProfileData.GetCustomPilotList());
  KIV::MetadataRegistry::RemoveEntry(kOptionsEntry);
  KIV::MetadataRegistry::RemoveEntry(kMainMenuConfigEntry);
  KIV::MetadataRegistry::RemoveEntry(kProfileEntry);
}

void MainMenuConfig::InitProfileData() {
  KIV::MetadataRegistry::AddEntry(kProfileEntry, &m_MyZEProfileData, MyZEProfileData::GetMetadata());
  DynamicPilot& pilot = m_MyZEProfileData.GetCustomPilot();
  if (const DB::MyRQDefaults* defaults = DB::GetMyRQDefaults()) {
    pilot.SetTeamKey(defaults->m_Team);
    // The vehicle is not a default of its own but is looked up from the team; OnPostLoad repeats
    // this for a loaded team.
    pilot.SetVehicleId(GetTeamVehicleId(defaults->m_Team));
    pilot.SetNationKey(defaults->m_Nation);
    pilot.SetPortrait(defaults->m_Portrait);
    pilot.SetAge(defaults->m_Age);
    pilot.SetHeight(defaults->m_Height);
    pilot.SetRidingStyleId(defaults->m_RidingStyle);
    pilot.Key = defaults->m_Key;
    pilot.SetFont(defaults->m_Font);
    pilot.SetColor(defaults->m_Color);
    pilot.SetEngineerKey(defaults->m_Engineer);
    pilot.SetPersonalManager(defaults->m_PersonalManager);
    pilot.SetRaceNumber(defaults->m_Number);
    WidenDefaultName(pilot.Name, defaults->m_CustomName);
    WidenDefaultName(pilot.Surname, defaults->m_CustomSurname);
    WidenDefaultName(pilot.NickName, defaults->m_CustomNickname);
    WidenDefaultName(pilot.ShortName, defaults->m_CustomShortname);
    // The four name fields were written directly, so the texts built from them are refreshed once
    // the last one is in place.
    pilot.RefreshNameTexts();
  } else {
    GameDataLog().Warning("no custom-rider defaults: the custom rider keeps its constructed values");
  }
  // This method is public and may run again; the flag keeps the list from being registered twice
  // and tells the destructor whether there is something to unregister.
  if (!m_bPilotsRegistered) {
    RegisterDynamicPilotArray(&m_MyZEProfileData.GetCustomPilotList());
    m_bPilotsRegistered = true;
  }
}

bool MainMenuConfig::OnPostSave() {
  // The state just saved becomes the one later changes are measured against.
  m_RaceOptions.ClearChanged();
  m_Options.ClearChanged();
  return false;
}

void MainMenuConfig::OnPostLoad() {
  m_Options.ApplyWheelOptions(0);
  m_Options.ApplySoundOptions();
  // Cleared after the two apply calls, so that nothing they do to the options counts as a change
  // by the player.
  m_Options.ClearChanged();
  m_RaceOptions.ClearChanged();
  if (m_pRaceStatsObserver != nullptr) m_pRaceStatsObserver->RecomputeAllTotals();
  m_HVRRallyStats.RecomputeAll();
  m_HVRChampStats.OnPostLoad();
  DynamicPilot& pilot = m_MyZEProfileData.GetCustomPilot();
  // A saved font the database does not list has no faces: his suit would be written with none.
  const DB::MyRQDefaults* defaults = DB::GetMyRQDefaults();
  // The font is replaced only when the saved one is unknown and the default one is listed. If
  // neither is listed, the saved value stays, since the default would have no faces either.
  if (DB::FindRiderFont(pilot.Font) == nullptr && defaults != nullptr && DB::FindRiderFont(defaults->m_Font) != nullptr) {
    GameDataLog().Warning("the profile's custom rider \"Font\" %016llx is not a rider font: he takes the default one",
                          static_cast<unsigned long long>(pilot.Font.ToUInt64()));
    pilot.SetFont(defaults->m_Font);
  }
  pilot.RefreshImages();
  pilot.RefreshNameTexts();
  // Derived again from the loaded team, so the vehicle follows the current database and not the
  // value stored in the profile.
  pilot.SetVehicleId(GetTeamVehicleId(pilot.GetTeamId()));
  // The index stays below GetCount, so GetAt cannot return null here. Slots loaded as empty get
  // their placeholder name in this pass.
  for (int i = 0; i < m_DynamicPresetAddon.GetCount(); ++i) m_DynamicPresetAddon.GetAt(i)->UpdateDisplayName();
}

// The configuration is not standard-layout; g++ gives its member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* MainMenuConfig::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using T = MainMenuConfig;
  // Actions are offered under these strings, so renaming a method is harmless but changing a
  // string breaks callers that ask for it. The 3 passed below must match the length of the list.
  static KIV::Metadata::ActionImpl<T> s_postLoad("OnPostLoad", &T::OnPostLoad);
  static KIV::Metadata::ActionImpl<T> s_postSave("OnPostSave", &T::OnPostSave);
  static KIV::Metadata::ActionImpl<T> s_preSave("OnPreSave", &T::OnPreSave);
  static const KIV::Metadata::Action* const s_list[] = {&s_postLoad, &s_postSave, &s_preSave};
  static KIV::Metadata::ActionContainer<T> s_actions(s_list, 3);
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::MainMenuConfig", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  // The sixteen MakeProperty calls below fill this array exactly, and p is not checked against its
  // end: a new property needs a larger array.
  static KIV::Metadata::Property s_properties[16];
  // The static property array is filled only on the first build; later calls go straight to the
  // finished class.
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    // Each property ties a quoted name to a member's offset and size. The name need not match the
    // C++ one: "Options" stands for m_Options.
    MakeProperty<GUInt8[kSafeBufferSize]>(*p++, "SafeBuffer", offsetof(T, SafeBuffer), sizeof(SafeBuffer), false);
    MakeProperty<Options>(*p++, "Options", offsetof(T, m_Options), sizeof(Options), false);
    MakeProperty<RaceOptions>(*p++, "RaceOptions", offsetof(T, m_RaceOptions), sizeof(RaceOptions), false);
    MakeProperty<RaceOptionsContextSettingsSet>(*p++, "RaceOptionsContextSettings",
                                                offsetof(T, m_RaceOptionsContextSettings),
                                                sizeof(RaceOptionsContextSettingsSet), false);
    MakeProperty<PlayerChoice>(*p++, "PlayerChoice", offsetof(T, m_PlayerChoice), sizeof(PlayerChoice), false);
    MakeProperty<DynamicPresetAddon>(*p++, "DynamicPresetAddon", offsetof(T, m_DynamicPresetAddon),
                                     sizeof(DynamicPresetAddon), false);
    MakeProperty<DynamicPhotoAfxPresetAddon>(*p++, "DynamicPhotoAfxPresetAddon", offsetof(T, m_DynamicPhotoAfxPresetAddon),
                                             sizeof(DynamicPhotoAfxPresetAddon), false);
    MakeProperty<UIPlayerSelections>(*p++, "UIPlayerSelections", offsetof(T, m_UIPlayerSelections),
                                     sizeof(UIPlayerSelections), false);
    // The statistics are saved with the profile, as every member is (FlagSavedMembers).
    MakeProperty<GameStats::StatsContainer>(*p++, "GameStats", offsetof(T, m_GameStats), sizeof(GameStats::StatsContainer),
                                            false);
    MakeProperty<ZEPHStats::StatsContainer>(*p++, "ZEPHStats", offsetof(T, m_ZEPHStats), sizeof(ZEPHStats::StatsContainer),
                                            false);
    MakeProperty<GameStats::TracksRecordStats>(*p++, "RecordsStats", offsetof(T, m_RecordsStats),
                                               sizeof(GameStats::TracksRecordStats), false);
    MakeProperty<PlayerCustomData>(*p++, "CustomData", offsetof(T, m_CustomData), sizeof(PlayerCustomData), false);
    MakeProperty<OLCustomData>(*p++, "OLCustomData", offsetof(T, m_OLCustomData), sizeof(OLCustomData), false);
    MakeProperty<GBool>(*p++, "FirstTimeDone", offsetof(T, FirstTimeDone), sizeof(GBool), false);
    MakeProperty<MyZEProfileData>(*p++, "MyZEProfileData", offsetof(T, m_MyZEProfileData), sizeof(MyZEProfileData),
                                  false);
    MakeProperty<VoiceOverData>(*p++, "VoiceOverData", offsetof(T, m_VoiceOverData), sizeof(VoiceOverData), false);
    // The count is taken from how far p has moved, so it follows the calls above without a number
    // to maintain.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

#pragma GCC diagnostic pop

namespace {
// Initialising this pointer builds the class description during static initialisation instead of
// at first use; the pointer itself is not read here.
[[maybe_unused]] const KIV::Metadata::Class* const g_MainMenuConfigClass = MainMenuConfig::GetMetadata();
}  // namespace

}  // namespace GameData
