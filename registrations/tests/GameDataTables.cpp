/*
 * Builds the "gamedata" table, a list of rows that pair an expected name with the address of a
 * live object: identifiers, a string, log contexts, class identifiers with their parents, and
 * reflected classes. The declarations at the top give the rows access to pointer arrays, whose
 * slots are matched by index to a class's GetMetadata function. Nothing is compared here;
 * GameDataTable only hands out the rows, and the catalogue test passes the table's address to
 * Check together with the other areas. The index, name and function in a row must therefore change
 * together.
 */
#include "Tables.h"

#include "db/DBLog.h"
#include "gamedata/GameDataLog.h"
#include "kiv/core/LogContext.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLGameModeConf.h"
#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/DateRecords.h"
#include "db/records/KitRecords.h"
#include "db/records/ProfileRecords.h"
#include "gamedata/common/RaceLimits.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/Standings.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/online/OLCustomData.h"
#include "online/LoginModule.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/BaseGameModeSessionModule.h"
#include "online/session/ChampionshipSessionDataSessionModule.h"
#include "online/session/ChampionshipSessionModule.h"
#include "online/session/PlayerGameDataSessionModule.h"
#include "online/session/QuickRaceSessionDataSessionModule.h"
#include "online/session/QuickRaceSessionModule.h"
#include "online/session/SpectatorDataTrackerSessionModule.h"
#include "online/session/SprintSeasonSessionDataSessionModule.h"
#include "online/session/SprintSeasonSessionModule.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/RTTModule.h"
#include "online/session/SessionDataSynchronizerSessionModule.h"
#include "online/session/TimerClockModule.h"
#include "online/session/TimerModule.h"
#include "online/session/VotingModule.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeatherConditions.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamedata/profile/DynamicPhotoAfxPreset.h"
#include "gamedata/profile/DynamicPilot.h"
#include "gamedata/profile/DynamicPreset.h"
#include "gamedata/profile/DynamicRoster.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/profile/PhantomDataSlots.h"
#include "gamedata/profile/PhantomVehicleInfoAddOn.h"
#include "gamedata/profile/PlayerCustomData.h"
#include "gamedata/profile/VoiceOverData.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/results/LapResults.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "net/BitStream.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializable.h"
#include "savesystem/stream/Serializer.h"
#include "vehicle/VehicleCfg.h"
#include "gamedata/GameDataIds.h"
#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerMagazineModule.h"
#include "career/CareerMailsModule.h"
#include "career/CareerMetadataOwner.h"
#include "career/CareerRewardsModule.h"
#include "career/CareerSaveCheckpointStateBehaviour.h"
#include "screens/online/OL_HideDisconnectedPlayerBehaviour.h"
#include "modules/game/MarketPlaceModule.h"
#include "savesystem/behaviours/BaseBehaviour.h"
#include "savesystem/behaviours/PhotoCheckSpaceBehaviour.h"
#include "career/CareerSaveHeader.h"
#include "career/CareerSaveModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "career/CareerTeamsModule.h"
#include "career/CareerSocialNetworkModule.h"
#include "career/PhotoSavedParams.h"

// Kept pointers and forcing arrays of the reflected game data records and database dates, defined without a header
// declaration.
namespace GameData {
// Points at the first of at least three consecutive identifiers: the table takes [0] as SoftSlick,
// [1] as HardSlick and [2] as Wet. It is called once for each of these rows, and each row receives
// an address inside the array, so the array has to stay in place for as long as the table is used.
// The name Wet also stands in a later row, for GameDataIds::kOpponentTimesWet, so a fault that
// names Wet can belong to either row.
const CObjectId* TyreCompoundIds();
// The extern is needed: a const object at namespace scope otherwise has internal linkage, and an
// array with neither bound nor initializer is no valid definition. The open bound leaves the type
// incomplete, so sizeof cannot count the slots and nothing checks an index at compile time; the
// rows use 0 to 6. Slot 2 goes with the nested RaceOptionsContextSettings and slot 3 with the
// RaceOptionsContextSettingsSet around it. If the definition swapped these two, each row would
// pair one class's slot with the other class's GetMetadata.
extern const KIV::Metadata::Class* const g_OptionClasses[];
// Slots 0 to 5. The rows of the first five end in a second name that leaves out the enclosing
// class: GameData::Options::SoundOptions, slot 0, is also given as "GameData::SoundOptions". The
// nullptr before that name fills the position of the class identifier, so the string lands in the
// fifth argument; without the nullptr it would stand in the fourth. Slot 5 is GameData::Options
// itself, whose row needs no second name and stops after the function.
extern const KIV::Metadata::Class* const g_PlayerOptionClasses[];
// Slots 0 to 2: QuickRaceConfig, RealEventsConfig, ChampionshipConfig. The two consts do different
// work: the first forbids changing a class description through the pointer, the second forbids
// putting another pointer into a slot after initialization. A slot therefore gets its value from
// the definition's initializer, and a class is added by extending that initializer. Adding it at
// the end keeps the present indices valid, while adding it in front would shift all three rows.
extern const KIV::Metadata::Class* const g_GameModeClasses[];
// Slots 0 to 2, with the two nested types, WeatherData and TimePeriodWeatherPair, ahead of the
// WeatherConditions class that encloses them. The same inner-before-outer order is found in
// several arrays here, but it is not a rule to count on: the index written in the row decides the
// pairing, so read it from the definition and not from the nesting.
extern const KIV::Metadata::Class* const g_WeatherClasses[];
// Slots 0 to 6, with three kinds of row. Slots 0 to 2 are the add-on classes and pass their
// s_ClassID as a fourth argument. Slots 3 and 5 are nested pair types whose C++ names end in
// Struct, while the second name in their rows does not: ParticipantPairStruct is also given as
// "GameData::ParticipantsList::ParticipantPair". Slots 4 and 6, Participant and ParticipantsList,
// pass neither. When one of the pair types is renamed, the row name, the function and the second
// name each need a look of their own.
extern const KIV::Metadata::Class* const g_ParticipantClasses[];
// Slots 0 to 2: DynamicRosterItem, DynamicRoster, DynamicRosterAddon. Each row takes the address
// of a slot, as in &g_DynamicRosterClasses[1], and not the pointer stored there. Forming that
// address reads nothing from the array, so it does not depend on whether the slot has been filled
// yet. Dropping the & would pass the class pointer itself, which has one level of indirection
// less.
extern const KIV::Metadata::Class* const g_DynamicRosterClasses[];
// Slots 0 to 3. UnlockableItem at slot 0 has just its qualified name, while XPStats, XPEarned and
// MyZEProfileData at 1 to 3 have a second name without "GameData::". The first string still
// carries the namespace, so the two differ on purpose in these rows: "GameData::XPStats" in front,
// "XPStats" at the end. Making them equal for the sake of tidiness would change what the row
// states.
extern const KIV::Metadata::Class* const g_ProfileClasses[];
// Slots 0 to 4. LastUploadRecord at 0 comes before PlayerUploadedRecords at 1, then follow
// PlayerCustomData, PilotTuple and DynamicDate. Only the last has a second name, "DynamicDate",
// without the namespace. The neighbouring rows show that this varies inside one array, so the
// style of one row must not be copied to the next without checking the class.
extern const KIV::Metadata::Class* const g_PlayerRecordClasses[];
// A single slot, yet still declared as an array, so the row writes [0] as the longer ones do. Its
// row is the only one in the table that fills both optional positions: the address of
// PhantomVehicleInfoAddOn::s_ClassID as fourth argument and the unqualified
// "PhantomVehicleInfoAddOn" as fifth. It serves as the pattern for a class that has an identifier
// and a differing second name.
extern const KIV::Metadata::Class* const g_PhantomAddOnClasses[];
// One slot, for DynamicPilot, whose second name drops the namespace. Unlike the phantom add-on it
// passes nullptr for the class identifier, as the rows with a second name but no identifier do.
// The declaration must stay an array even with one element: declared as a plain pointer, the name
// would refer to an object of another type than the one defined, and the linker is not bound to
// report the mismatch.
extern const KIV::Metadata::Class* const g_PilotClasses[];
// Slots 0 to 5: the single VoiceOverItem, the four groups for main menu, career, track preview and
// cut scene, and last VoiceOverData. The four group names are alike in form, so a swapped index is
// easy to overlook when reading. Slot 2, for instance, belongs to CareerVoiceOverData and slot 3
// to TrackPreviewVoiceOverData; name, index and function have to agree in each row.
extern const KIV::Metadata::Class* const g_VoiceOverClasses[];
// Slots 0 to 3: CustomIdealSettingPair, then the nested DynamicPresetData, its enclosing
// DynamicPreset, and DynamicPresetAddon. The nested class is written with its full path,
// "GameData::DynamicPreset::DynamicPresetData", and has no shorter second name, in contrast to the
// nested classes of GameData::Options. Whether a nested class has one is thus a property of that
// class and cannot be told from the nesting.
extern const KIV::Metadata::Class* const g_PresetClasses[];
// Slots 0 and 1, DynamicPhotoAfxPreset and its add-on. They are kept apart from g_PresetClasses,
// whose indices start at 0 as well, so the array name is as much a part of the pairing as the
// number: [1] means DynamicPhotoAfxPresetAddon here and DynamicPresetData there.
extern const KIV::Metadata::Class* const g_PhotoPresetClasses[];
// Slots 0 to 2: Header, PhantomDataStruct and the enclosing PhantomDataSlots. PhantomDataStruct
// keeps the ending Struct and its row gives no second name, whereas the two participant pair types
// lose that ending in theirs. The ending alone therefore says nothing about how a class is to be
// listed.
extern const KIV::Metadata::Class* const g_PhantomSlotClasses[];
// Slots 0 to 5, each base directly before what derives from it: BaseFreeRaceContainer then
// FreePracticeContainer, BaseQualifyingContainer then UniqueQualifyingContainer then
// OLUniqueQualifyingContainer, and TimeAttackContainer last. The metadata rows pass no class
// identifier. These classes have their identifiers in GameData::ContainerClass, checked by
// separate ClassIdentifier rows that also state the parent, so a new container of this kind is
// described in two places in the table.
extern const KIV::Metadata::Class* const g_TimedSessionClasses[];
// Slots 0 to 3: BaseQuickRaceContainer, QuickRaceContainer, Race1Container, Race2Container. The
// class identifier rows know two more of this family, OnlineQuickRaceContainer and
// SprintSeasonRaceContainer, which have no metadata row in this table. The two groups of rows
// therefore do not match one to one, and a count taken from one must not be used as the bound of
// the other.
extern const KIV::Metadata::Class* const g_QuickRaceClasses[];
// Slots 0 and 1: the nested Config, then ChampionshipContainer. Config here is a member type of
// the container and differs from GameData::ChampionshipConfig, which sits in slot 2 of
// g_GameModeClasses. The names are close enough to confuse, and both would compile in either row,
// since every GetMetadata named here is a function of its own class.
extern const KIV::Metadata::Class* const g_ChampionshipClasses[];
// Slots 0 to 5, made of three groups: EventParticipants with the enclosing EventContainer at 0 and
// 1, EventConfig alone at 2, and EventContainerItem, EventContainerItemList and EventPool at 3 to
// 5. EventContainer and EventConfig also appear as class identifiers, both as roots with {nullptr}
// for a parent. EventConfig is thus not part of the EventContainer family, although its identifier
// is a member of ContainerClass too.
extern const KIV::Metadata::Class* const g_EventClasses[];
// Slots 0 and 1. Mind the spelling: OlSelectedPilots has a small l, while OLCustomData beside it
// has a capital one. The compiler catches a wrong spelling in the function, but the name string in
// the same row is plain text and a slip there shows up only when the table is checked.
extern const KIV::Metadata::Class* const g_OnlineCustomClasses[];
// Slots 0 to 13. The rows of 0 to 10 are the ItemResults family and pass s_ClassID; EventResult,
// SectorTime and LapResults at 11 to 13 do not. The order differs from that of the class
// identifier rows: ChampItemResults comes second there but has slot 9 here, and WeekendItemResults
// has slot 10. Deriving an index from the other list would therefore point a row at the wrong
// class.
extern const KIV::Metadata::Class* const g_ResultClasses[];
// Slots 0 to 11. Slots 1 to 3 take their function and identifier from RaceHistoryItemBase, which
// offers a separate getter and identifier for each: GetQuickRaceMetadata goes with
// s_QuickRaceClassID, and so on for BaseQualifying and BaseFreeRace. Both must be of the same kind
// in a row. Slots 4 to 8 use their own class again, and 9 to 11, the two row types and
// EventHistory, have no identifier. The OnlineQuickRace and OLUniqueQualifying items have
// identifier rows but no slot here.
extern const KIV::Metadata::Class* const g_HistoryClasses[];
// Slots 0 to 14, the longest of these arrays as the rows use it. Slots 1 and 2, the two event
// parameter types nested in CareerPlayerData, have a second name that loses the namespace but
// keeps the class: "CareerPlayerData::TeamChangedEventParams". Slots 6 and 7, nested in
// CareerSeason, have none. CareerConfig closes the array at 14, so an entry inserted before it
// moves that row's index to 15 along with the others behind the insertion.
extern const KIV::Metadata::Class* const g_CareerClasses[];
}  // namespace GameData
namespace TextNews {
// One slot, for TextNews::CareerMetadataOwner. The declaration has to stand in TextNews because
// the namespace is part of a variable's identity: declared in GameData, it would name a different
// object, and the link would fail for want of a definition. Its row follows directly after those
// of g_CareerClasses in the table, but belongs to this array and so starts again at 0.
extern const KIV::Metadata::Class* const g_CareerTextNewsClasses[];
}  // namespace TextNews
// Declared outside the namespaces because CDB_Date, slot 0, and CDB_Weekday, slot 1, are used
// without a qualifier too. From inside Registrations an unqualified name is looked up outward to
// the global scope, so the rows find it as it stands. A variable of the same name added to
// Registrations would hide this one without an error at the declaration.
extern const KIV::Metadata::Class* const g_DateRecordClasses[];
// A single pointer and not an array, so the row writes &g_CareerSaveHeaderClass without an index.
// The result has the same type as the address of an array slot, a pointer to a const pointer to a
// const class, which is why both forms fit the same argument of ForcedMetadata. The pointer is
// global although the class lives in SaveGame; the row's first name is
// "SaveGame::CareerSaveHeader" and its second leaves out that namespace.
extern const KIV::Metadata::Class* const g_CareerSaveHeaderClass;
// Like the save header's pointer, this one is taken by its address and has no index. The class is
// global as well, so "PhotoSavedParams" is already the unqualified name and the row needs neither
// nullptr nor a second string after the function.
extern const KIV::Metadata::Class* const g_PhotoSavedParamsClass;

namespace Registrations {

// Hands out the rows for this area; a fault in one is expected to start with "gamedata/" and the
// row's name. A class identifier row lists the direct parent and not the whole line:
// Race1ItemResults names QuickRaceItemResults, which in its own row names ItemResults. A root is
// written {nullptr}, as for ItemResults, because an empty list counts as a fault in the catalogue
// tests. Where a class has several parents the order counts as well. Moving a class to another
// base thus means changing its row, while the rows below it stay.
const Table& GameDataTable() {
  // Built on the first call, once, even if threads arrive together. The functions TyreCompoundIds,
  // GameDataLog, RaceOptionsLog, DatabaseLog, RaceStatsInfoLog and ConsistencyLog run at that
  // moment, whereas the GetMetadata functions are handed over uncalled. Array rows again depend on
  // the index: kPlayers[0] to [3] are Player0 to Player3, but in kCustomPilots slot 0 is
  // CUSTOM_PILOT and the remote pilots start at 1, so REMOTE_CUSTOM_PILOT11 is slot 11 of twelve.
  static const Table table{
      "gamedata",
      {
          Identifier("SoftSlick", &GameData::TyreCompoundIds()[0]),
          Identifier("HardSlick", &GameData::TyreCompoundIds()[1]),
          Identifier("Wet", &GameData::TyreCompoundIds()[2]),
          Identifier("Player0", &GameDataIds::kPlayers[0]),
          Identifier("Player1", &GameDataIds::kPlayers[1]),
          Identifier("Player2", &GameDataIds::kPlayers[2]),
          Identifier("Player3", &GameDataIds::kPlayers[3]),
          Identifier("CUSTOM_PILOT", &GameDataIds::kCustomPilots[0]),
          Identifier("REMOTE_CUSTOM_PILOT1", &GameDataIds::kCustomPilots[1]),
          Identifier("REMOTE_CUSTOM_PILOT2", &GameDataIds::kCustomPilots[2]),
          Identifier("REMOTE_CUSTOM_PILOT3", &GameDataIds::kCustomPilots[3]),
          Identifier("REMOTE_CUSTOM_PILOT4", &GameDataIds::kCustomPilots[4]),
          Identifier("REMOTE_CUSTOM_PILOT5", &GameDataIds::kCustomPilots[5]),
          Identifier("REMOTE_CUSTOM_PILOT6", &GameDataIds::kCustomPilots[6]),
          Identifier("REMOTE_CUSTOM_PILOT7", &GameDataIds::kCustomPilots[7]),
          Identifier("REMOTE_CUSTOM_PILOT8", &GameDataIds::kCustomPilots[8]),
          Identifier("REMOTE_CUSTOM_PILOT9", &GameDataIds::kCustomPilots[9]),
          Identifier("REMOTE_CUSTOM_PILOT10", &GameDataIds::kCustomPilots[10]),
          Identifier("REMOTE_CUSTOM_PILOT11", &GameDataIds::kCustomPilots[11]),
          Identifier("INVALID_PILOT", &GameDataIds::kInvalidPilot),
          Identifier("NO_TEAM", &GameDataIds::kNoTeam),
          Identifier("GFX_Tarvex_No_Team", &GameDataIds::kNoTeamEntity),
          Identifier("MX1", &GameDataIds::kMX1),
          Identifier("MX2", &GameDataIds::kMX2),
          Identifier("MX1_ELITE", &GameDataIds::kMX1Elite),
          Identifier("Any", &GameDataIds::kAnyCategory),
          Identifier("Official_QuickRace", &GameDataIds::kOfficialQuickRace),
          Identifier("SplitScreen", &GameDataIds::kSplitScreen),
          Identifier("Career", &GameDataIds::kCareer),
          Identifier("TimeAttack", &GameDataIds::kTimeAttack),
          Identifier("RealEvents", &GameDataIds::kRealEvents),
          Identifier("OfficialQuickRaceContext", &GameDataIds::kOfficialQuickRaceContext),
          Identifier("SplitScreenContext", &GameDataIds::kSplitScreenContext),
          Identifier("TimeAttackContext", &GameDataIds::kTimeAttackContext),
          Identifier("RealEventsContext", &GameDataIds::kRealEventsContext),
          Identifier("SESSION_SET_SINGLE_RACE", &GameDataIds::kSessionSetSingleRace),
          Identifier("Official_Championship", &GameDataIds::kOfficialChampionship),
          Identifier("Online_QuickRace", &GameDataIds::kOnlineQuickRace),
          Identifier("Online_Championship", &GameDataIds::kOnlineChampionship),
          Identifier("Online_Season", &GameDataIds::kOnlineSeason),
          Identifier("RANDOM_TRACK", &GameDataIds::kRandomTrack),
          Identifier("INVALID_TRACK", &GameDataIds::kInvalidTrack),
          Identifier("FrontTyres", &GameDataIds::kFrontTyres),
          Identifier("RearTyres", &GameDataIds::kRearTyres),
          Identifier("Pilot", &GameDataIds::kUnlockablePilot),
          Identifier("Track", &GameDataIds::kUnlockableTrack),
          Identifier("Team", &GameDataIds::kUnlockableTeam),
          Identifier("Video", &GameDataIds::kUnlockableVideo),
          Identifier("Picture", &GameDataIds::kUnlockablePicture),
          Identifier("Helmet", &GameDataIds::kUnlockableHelmet),
          Identifier("TyreDecay", &GameDataIds::kTyreDecay),
          Identifier("DistanceFactor", &GameDataIds::kDistanceFactor),
          Identifier("TechnicalProblem", &GameDataIds::kTechnicalProblem),
          Identifier("TeamReliability", &GameDataIds::kTeamReliability),
          Identifier("AutomaticTransmission", &GameDataIds::kAutomaticTransmission),
          Identifier("JoinedBrakes", &GameDataIds::kJoinedBrakes),
          Identifier("AutoRider", &GameDataIds::kAutoRider),
          Identifier("SteeringAssistance", &GameDataIds::kSteeringAssistance),
          Identifier("SixAxisEnabled", &GameDataIds::kSixAxisEnabled),
          Identifier("SixAxisSensibility", &GameDataIds::kSixAxisSensibility),
          Identifier("MoveSensibility", &GameDataIds::kMoveSensibility),
          Identifier("Autobrake", &GameDataIds::kAutobrake),
          Identifier("RANDOM", &GameDataIds::kRandom),
          Identifier("INVALID_EVENT", &GameDataIds::kInvalidEvent),
          Identifier("InvalidLobbyMode", &GameDataIds::kInvalidLobbyMode),
          Identifier("sunny", &GameDataIds::kSunny),
          Identifier("Dry", &GameDataIds::kOpponentTimesDry),
          Identifier("Wet", &GameDataIds::kOpponentTimesWet),
          String("Race/HumanPlacedOnGate", &GameData::kHumanPlacedOnGateEvent),
          LogContext("/GAME/GAMEDATA", &GameData::GameDataLog()),
          LogContext("/GAMEDATA/RACEOPTIONS", &GameData::RaceOptionsLog()),
          LogContext("/DB", &DB::DatabaseLog()),
          LogContext("/DB/RaceStatsInfo", &DB::RaceStatsInfoLog()),
          LogContext("/DB/Consistency", &DB::ConsistencyLog()),
          ClassIdentifier("ItemResults", &GameData::ItemResults::s_ClassID, {nullptr}),
          ClassIdentifier("ChampItemResults", &GameData::ChampItemResults::s_ClassID, {&GameData::ItemResults::s_ClassID}),
          ClassIdentifier("QuickRaceItemResults", &GameData::QuickRaceItemResults::s_ClassID, {&GameData::ItemResults::s_ClassID}),
          ClassIdentifier("BaseQualifyingItemResults", &GameData::BaseQualifyingItemResults::s_ClassID, {&GameData::ItemResults::s_ClassID}),
          ClassIdentifier("BaseFreeRaceItemResults", &GameData::BaseFreeRaceItemResults::s_ClassID, {&GameData::ItemResults::s_ClassID}),
          ClassIdentifier("WeekendItemResults", &GameData::WeekendItemResults::s_ClassID, {&GameData::ItemResults::s_ClassID}),
          ClassIdentifier("TimeAttackItemResults", &GameData::TimeAttackItemResults::s_ClassID, {&GameData::ItemResults::s_ClassID}),
          ClassIdentifier("Race1ItemResults", &GameData::Race1ItemResults::s_ClassID, {&GameData::QuickRaceItemResults::s_ClassID}),
          ClassIdentifier("Race2ItemResults", &GameData::Race2ItemResults::s_ClassID, {&GameData::QuickRaceItemResults::s_ClassID}),
          ClassIdentifier("UniqueQualifyingItemResults", &GameData::UniqueQualifyingItemResults::s_ClassID, {&GameData::BaseQualifyingItemResults::s_ClassID}),
          ClassIdentifier("FreePracticeItemResults", &GameData::FreePracticeItemResults::s_ClassID, {&GameData::BaseFreeRaceItemResults::s_ClassID}),
          ClassIdentifier("EventHistoryItem", &GameData::EventHistoryItem::s_ClassID, {nullptr}),
          ClassIdentifier("QuickRaceHistoryItem", &GameData::RaceHistoryItemBase::s_QuickRaceClassID, {&GameData::EventHistoryItem::s_ClassID}),
          ClassIdentifier("BaseQualifyingHistoryItem", &GameData::RaceHistoryItemBase::s_BaseQualifyingClassID, {&GameData::EventHistoryItem::s_ClassID}),
          ClassIdentifier("BaseFreeRaceHistoryItem", &GameData::RaceHistoryItemBase::s_BaseFreeRaceClassID, {&GameData::EventHistoryItem::s_ClassID}),
          ClassIdentifier("OnlineQuickRaceHistoryItem", &GameData::OnlineQuickRaceHistoryItem::s_ClassID, {&GameData::EventHistoryItem::s_ClassID}),
          ClassIdentifier("WeekendHistoryItem", &GameData::WeekendHistoryItem::s_ClassID, {&GameData::EventHistoryItem::s_ClassID}),
          ClassIdentifier("UniqueQualifyingHistoryItem", &GameData::UniqueQualifyingHistoryItem::s_ClassID, {&GameData::RaceHistoryItemBase::s_BaseQualifyingClassID}),
          ClassIdentifier("OLUniqueQualifyingHistoryItem", &GameData::OLUniqueQualifyingHistoryItem::s_ClassID, {&GameData::RaceHistoryItemBase::s_BaseQualifyingClassID}),
          ClassIdentifier("FreePracticeHistoryItem", &GameData::FreePracticeHistoryItem::s_ClassID, {&GameData::RaceHistoryItemBase::s_BaseFreeRaceClassID}),
          ClassIdentifier("Race1HistoryItem", &GameData::Race1HistoryItem::s_ClassID, {&GameData::RaceHistoryItemBase::s_QuickRaceClassID}),
          ClassIdentifier("Race2HistoryItem", &GameData::Race2HistoryItem::s_ClassID, {&GameData::RaceHistoryItemBase::s_QuickRaceClassID}),
          ClassIdentifier("EventContainer", &GameData::ContainerClass::EventContainer, {nullptr}),
          ClassIdentifier("RaceEventContainer", &GameData::ContainerClass::RaceEventContainer, {&GameData::ContainerClass::EventContainer}),
          ClassIdentifier("ChampionshipContainer", &GameData::ContainerClass::ChampionshipContainer, {&GameData::ContainerClass::EventContainer}),
          ClassIdentifier("WeekendContainer", &GameData::ContainerClass::WeekendContainer, {&GameData::ContainerClass::EventContainer}),
          ClassIdentifier("BaseQuickRaceContainer", &GameData::ContainerClass::BaseQuickRaceContainer, {&GameData::ContainerClass::RaceEventContainer}),
          ClassIdentifier("BaseQualifyingContainer", &GameData::ContainerClass::BaseQualifyingContainer, {&GameData::ContainerClass::RaceEventContainer}),
          ClassIdentifier("BaseFreeRaceContainer", &GameData::ContainerClass::BaseFreeRaceContainer, {&GameData::ContainerClass::RaceEventContainer}),
          ClassIdentifier("TimeAttackContainer", &GameData::ContainerClass::TimeAttackContainer, {&GameData::ContainerClass::RaceEventContainer}),
          ClassIdentifier("QuickRaceContainer", &GameData::ContainerClass::QuickRaceContainer, {&GameData::ContainerClass::BaseQuickRaceContainer}),
          ClassIdentifier("OnlineQuickRaceContainer", &GameData::ContainerClass::OnlineQuickRaceContainer, {&GameData::ContainerClass::BaseQuickRaceContainer}),
          ClassIdentifier("Race1Container", &GameData::ContainerClass::Race1Container, {&GameData::ContainerClass::QuickRaceContainer}),
          ClassIdentifier("Race2Container", &GameData::ContainerClass::Race2Container, {&GameData::ContainerClass::QuickRaceContainer}),
          ClassIdentifier("SprintSeasonRaceContainer", &GameData::ContainerClass::SprintSeasonRaceContainer, {&GameData::ContainerClass::OnlineQuickRaceContainer}),
          ClassIdentifier("UniqueQualifyingContainer", &GameData::ContainerClass::UniqueQualifyingContainer, {&GameData::ContainerClass::BaseQualifyingContainer}),
          ClassIdentifier("OLUniqueQualifyingContainer", &GameData::ContainerClass::OLUniqueQualifyingContainer, {&GameData::ContainerClass::UniqueQualifyingContainer}),
          ClassIdentifier("FreePracticeContainer", &GameData::ContainerClass::FreePracticeContainer, {&GameData::ContainerClass::BaseFreeRaceContainer}),
          ClassIdentifier("EventConfig", &GameData::ContainerClass::EventConfig, {nullptr}),
          ClassIdentifier("OLGameModeConf", &GameData::OLGameModeConf::s_ClassID, {nullptr}),
          ClassIdentifier("OLPlayerDataAddOn", &ONLINE::OLPlayerDataAddOn::s_ClassID, {&GameData::VehicleInfoAddOn::s_ClassID}),
          ClassIdentifier("ILoginModule", &ONLINE::ILoginModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("LoginModule", &ONLINE::LoginModule::s_ClassID, {&ONLINE::ILoginModule::s_ClassID}),
          // The online session's modules and states.
          ClassIdentifier("ISessionModule", &ONLINE::ISessionModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("IGameModeSessionModule", &ONLINE::IGameModeSessionModule::s_ClassID,
                          {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("ITimerModule", &ONLINE::ITimerModule::s_ClassID, {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("TimerModule", &ONLINE::TimerModule::s_ClassID, {&ONLINE::ITimerModule::s_ClassID}),
          ClassIdentifier("ITimerClockModule", &ONLINE::ITimerClockModule::s_ClassID, {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("TimerClockModule", &ONLINE::TimerClockModule::s_ClassID,
                          {&ONLINE::ITimerClockModule::s_ClassID}),
          ClassIdentifier("IPlayerDataSessionModule", &ONLINE::IPlayerDataSessionModule::s_ClassID,
                          {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("PlayerDataSessionModule", &ONLINE::PlayerDataSessionModule::s_ClassID,
                          {&ONLINE::IPlayerDataSessionModule::s_ClassID}),
          ClassIdentifier("IRTTModule", &ONLINE::IRTTModule::s_ClassID, {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("RTTModule", &ONLINE::RTTModule::s_ClassID, {&ONLINE::IRTTModule::s_ClassID}),
          ClassIdentifier("ISessionDataSynchronizerSessionModule",
                          &ONLINE::ISessionDataSynchronizerSessionModule::s_ClassID,
                          {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("SessionDataSynchronizerSessionModule",
                          &ONLINE::SessionDataSynchronizerSessionModule::s_ClassID,
                          {&ONLINE::ISessionDataSynchronizerSessionModule::s_ClassID}),
          ClassIdentifier("BaseGameModeSessionModule", &ONLINE::BaseGameModeSessionModule::s_ClassID,
                          {&ONLINE::IGameModeSessionModule::s_ClassID}),
          ClassIdentifier("QuickRaceSessionModule", &ONLINE::QuickRaceSessionModule::s_ClassID,
                          {&ONLINE::BaseGameModeSessionModule::s_ClassID}),
          ClassIdentifier("ChampionshipSessionModule", &ONLINE::ChampionshipSessionModule::s_ClassID,
                          {&ONLINE::BaseGameModeSessionModule::s_ClassID}),
          ClassIdentifier("SprintSeasonSessionModule", &ONLINE::SprintSeasonSessionModule::s_ClassID,
                          {&ONLINE::BaseGameModeSessionModule::s_ClassID}),
          ClassIdentifier("IPlayerGameDataSessionModule", &ONLINE::IPlayerGameDataSessionModule::s_ClassID,
                          {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("PlayerGameDataSessionModule", &ONLINE::PlayerGameDataSessionModule::s_ClassID,
                          {&ONLINE::IPlayerGameDataSessionModule::s_ClassID}),
          ClassIdentifier("ISpectatorDataTrackerSessionModule", &ONLINE::ISpectatorDataTrackerSessionModule::s_ClassID,
                          {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("SpectatorDataTrackerSessionModule", &ONLINE::SpectatorDataTrackerSessionModule::s_ClassID,
                          {&ONLINE::ISpectatorDataTrackerSessionModule::s_ClassID}),
          ClassIdentifier("ISessionDataSessionModule", &ONLINE::ISessionDataSessionModule::s_ClassID,
                          {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("SessionDataSessionModule", &ONLINE::SessionDataSessionModule::s_ClassID,
                          {&ONLINE::ISessionDataSessionModule::s_ClassID}),
          ClassIdentifier("QuickRaceSessionDataSessionModule", &ONLINE::QuickRaceSessionDataSessionModule::s_ClassID,
                          {&ONLINE::SessionDataSessionModule::s_ClassID}),
          ClassIdentifier("ChampionshipSessionDataSessionModule",
                          &ONLINE::ChampionshipSessionDataSessionModule::s_ClassID,
                          {&ONLINE::SessionDataSessionModule::s_ClassID}),
          ClassIdentifier("SprintSeasonSessionDataSessionModule",
                          &ONLINE::SprintSeasonSessionDataSessionModule::s_ClassID,
                          {&ONLINE::SessionDataSessionModule::s_ClassID}),
          ClassIdentifier("IVotingModule", &ONLINE::IVotingModule::s_ClassID, {&ONLINE::ISessionModule::s_ClassID}),
          ClassIdentifier("VotingModule", &ONLINE::VotingModule::s_ClassID, {&ONLINE::IVotingModule::s_ClassID}),
          ClassIdentifier("OnlineSessionBase::SessionState", &ONLINE::OnlineSessionBase::SessionState::s_ClassID,
                          {nullptr}),
          ClassIdentifier("OLParticipantInfoAddOn", &GameData::OLParticipantInfoAddOn::s_ClassID, {&GameData::BaseParticipantInfoAddOn::s_ClassID}),
          ForcedMetadata("GameData::RaceOptions", &GameData::g_OptionClasses[0], &GameData::RaceOptions::GetMetadata),
          ForcedMetadata("GameData::RaceOptionsSettings", &GameData::g_OptionClasses[1], &GameData::RaceOptionsSettings::GetMetadata),
          ForcedMetadata("GameData::RaceOptionsContextSettingsSet::RaceOptionsContextSettings", &GameData::g_OptionClasses[2], &GameData::RaceOptionsContextSettingsSet::RaceOptionsContextSettings::GetMetadata),
          ForcedMetadata("GameData::RaceOptionsContextSettingsSet", &GameData::g_OptionClasses[3], &GameData::RaceOptionsContextSettingsSet::GetMetadata),
          ForcedMetadata("GameData::ParticipantStartingPos", &GameData::g_OptionClasses[4], &GameData::ParticipantStartingPos::GetMetadata),
          ForcedMetadata("GameData::PlayerChoice", &GameData::g_OptionClasses[5], &GameData::PlayerChoice::GetMetadata),
          ForcedMetadata("GameData::UIPlayerSelections", &GameData::g_OptionClasses[6], &GameData::UIPlayerSelections::GetMetadata),
          ForcedMetadata("GameData::Options::SoundOptions", &GameData::g_PlayerOptionClasses[0], &GameData::Options::SoundOptions::GetMetadata,
                         nullptr, "GameData::SoundOptions"),
          ForcedMetadata("GameData::Options::WheelOptions", &GameData::g_PlayerOptionClasses[1], &GameData::Options::WheelOptions::GetMetadata,
                         nullptr, "GameData::WheelOptions"),
          ForcedMetadata("GameData::Options::VideoOptions", &GameData::g_PlayerOptionClasses[2], &GameData::Options::VideoOptions::GetMetadata,
                         nullptr, "GameData::VideoOptions"),
          ForcedMetadata("GameData::Options::RidingHelps", &GameData::g_PlayerOptionClasses[3], &GameData::Options::RidingHelps::GetMetadata,
                         nullptr, "GameData::RidingHelps"),
          ForcedMetadata("GameData::Options::PlayerOptions", &GameData::g_PlayerOptionClasses[4], &GameData::Options::PlayerOptions::GetMetadata,
                         nullptr, "GameData::PlayerOptions"),
          ForcedMetadata("GameData::Options", &GameData::g_PlayerOptionClasses[5], &GameData::Options::GetMetadata),
          ForcedMetadata("GameData::QuickRaceConfig", &GameData::g_GameModeClasses[0], &GameData::QuickRaceConfig::GetMetadata),
          ForcedMetadata("GameData::RealEventsConfig", &GameData::g_GameModeClasses[1], &GameData::RealEventsConfig::GetMetadata),
          ForcedMetadata("GameData::ChampionshipConfig", &GameData::g_GameModeClasses[2], &GameData::ChampionshipConfig::GetMetadata),
          ForcedMetadata("GameData::CareerSeasonEventInfo", &GameData::g_CareerClasses[0], &GameData::CareerSeasonEventInfo::GetMetadata),
          ForcedMetadata("GameData::CareerPlayerData::TeamChangedEventParams", &GameData::g_CareerClasses[1], &GameData::CareerPlayerData::TeamChangedEventParams::GetMetadata,
                         nullptr, "CareerPlayerData::TeamChangedEventParams"),
          ForcedMetadata("GameData::CareerPlayerData::CategoryChangedEventParams", &GameData::g_CareerClasses[2], &GameData::CareerPlayerData::CategoryChangedEventParams::GetMetadata,
                         nullptr, "CareerPlayerData::CategoryChangedEventParams"),
          ForcedMetadata("GameData::CareerPlayerData", &GameData::g_CareerClasses[3], &GameData::CareerPlayerData::GetMetadata),
          ForcedMetadata("GameData::CareerTeamState", &GameData::g_CareerClasses[4], &GameData::CareerTeamState::GetMetadata),
          ForcedMetadata("GameData::CareerTeamsData", &GameData::g_CareerClasses[5], &GameData::CareerTeamsData::GetMetadata),
          ForcedMetadata("GameData::CareerSeason::CareerChampionshipData", &GameData::g_CareerClasses[6], &GameData::CareerSeason::CareerChampionshipData::GetMetadata),
          ForcedMetadata("GameData::CareerSeason::TransferWindowsEventIndex", &GameData::g_CareerClasses[7], &GameData::CareerSeason::TransferWindowsEventIndex::GetMetadata),
          ForcedMetadata("GameData::CareerSeason", &GameData::g_CareerClasses[8], &GameData::CareerSeason::GetMetadata),
          ForcedMetadata("GameData::CareerFSMParameter", &GameData::g_CareerClasses[9], &GameData::CareerFSMParameter::GetMetadata),
          ForcedMetadata("GameData::CareerSaveCheckpointData", &GameData::g_CareerClasses[10], &GameData::CareerSaveCheckpointData::GetMetadata),
          ForcedMetadata("GameData::CareerMagazineData", &GameData::g_CareerClasses[11], &GameData::CareerMagazineData::GetMetadata),
          ForcedMetadata("GameData::CareerMailsData", &GameData::g_CareerClasses[12], &GameData::CareerMailsData::GetMetadata),
          ForcedMetadata("GameData::CareerSocialNetworkData", &GameData::g_CareerClasses[13], &GameData::CareerSocialNetworkData::GetMetadata),
          ForcedMetadata("GameData::CareerConfig", &GameData::g_CareerClasses[14], &GameData::CareerConfig::GetMetadata),
          ForcedMetadata("TextNews::CareerMetadataOwner", &TextNews::g_CareerTextNewsClasses[0], &TextNews::CareerMetadataOwner::GetMetadata),
          ForcedMetadata("GameData::WeatherConditions::WeatherData", &GameData::g_WeatherClasses[0], &GameData::WeatherConditions::WeatherData::GetMetadata),
          ForcedMetadata("GameData::WeatherConditions::TimePeriodWeatherPair", &GameData::g_WeatherClasses[1], &GameData::WeatherConditions::TimePeriodWeatherPair::GetMetadata),
          ForcedMetadata("GameData::WeatherConditions", &GameData::g_WeatherClasses[2], &GameData::WeatherConditions::GetMetadata),
          ForcedMetadata("GameData::ParticipantAddOn", &GameData::g_ParticipantClasses[0], &GameData::ParticipantAddOn::GetMetadata,
                         &GameData::ParticipantAddOn::s_ClassID),
          ForcedMetadata("GameData::VehicleInfoAddOn", &GameData::g_ParticipantClasses[1], &GameData::VehicleInfoAddOn::GetMetadata,
                         &GameData::VehicleInfoAddOn::s_ClassID),
          ForcedMetadata("GameData::DefaultVehicleInfoAddOn", &GameData::g_ParticipantClasses[2], &GameData::DefaultVehicleInfoAddOn::GetMetadata,
                         &GameData::DefaultVehicleInfoAddOn::s_ClassID),
          ForcedMetadata("GameData::Participant::ParticipantAddOnPairStruct", &GameData::g_ParticipantClasses[3], &GameData::Participant::ParticipantAddOnPairStruct::GetMetadata,
                         nullptr, "GameData::Participant::ParticipantAddOnPair"),
          ForcedMetadata("GameData::Participant", &GameData::g_ParticipantClasses[4], &GameData::Participant::GetMetadata),
          ForcedMetadata("GameData::ParticipantsList::ParticipantPairStruct", &GameData::g_ParticipantClasses[5], &GameData::ParticipantsList::ParticipantPairStruct::GetMetadata,
                         nullptr, "GameData::ParticipantsList::ParticipantPair"),
          ForcedMetadata("GameData::ParticipantsList", &GameData::g_ParticipantClasses[6], &GameData::ParticipantsList::GetMetadata),
          ForcedMetadata("GameData::DynamicRosterItem", &GameData::g_DynamicRosterClasses[0], &GameData::DynamicRosterItem::GetMetadata),
          ForcedMetadata("GameData::DynamicRoster", &GameData::g_DynamicRosterClasses[1], &GameData::DynamicRoster::GetMetadata),
          ForcedMetadata("GameData::DynamicRosterAddon", &GameData::g_DynamicRosterClasses[2], &GameData::DynamicRosterAddon::GetMetadata),
          ForcedMetadata("GameData::UnlockableItem", &GameData::g_ProfileClasses[0], &GameData::UnlockableItem::GetMetadata),
          ForcedMetadata("GameData::XPStats", &GameData::g_ProfileClasses[1], &GameData::XPStats::GetMetadata,
                         nullptr, "XPStats"),
          ForcedMetadata("GameData::XPEarned", &GameData::g_ProfileClasses[2], &GameData::XPEarned::GetMetadata,
                         nullptr, "XPEarned"),
          ForcedMetadata("GameData::MyZEProfileData", &GameData::g_ProfileClasses[3], &GameData::MyZEProfileData::GetMetadata,
                         nullptr, "MyZEProfileData"),
          ForcedMetadata("GameData::LastUploadRecord", &GameData::g_PlayerRecordClasses[0], &GameData::LastUploadRecord::GetMetadata),
          ForcedMetadata("GameData::PlayerUploadedRecords", &GameData::g_PlayerRecordClasses[1], &GameData::PlayerUploadedRecords::GetMetadata),
          ForcedMetadata("GameData::PlayerCustomData", &GameData::g_PlayerRecordClasses[2], &GameData::PlayerCustomData::GetMetadata),
          ForcedMetadata("GameData::PilotTuple", &GameData::g_PlayerRecordClasses[3], &GameData::PilotTuple::GetMetadata),
          ForcedMetadata("GameData::DynamicDate", &GameData::g_PlayerRecordClasses[4], &GameData::DynamicDate::GetMetadata,
                         nullptr, "DynamicDate"),
          ForcedMetadata("GameData::PhantomVehicleInfoAddOn", &GameData::g_PhantomAddOnClasses[0], &GameData::PhantomVehicleInfoAddOn::GetMetadata,
                         &GameData::PhantomVehicleInfoAddOn::s_ClassID, "PhantomVehicleInfoAddOn"),
          ForcedMetadata("GameData::DynamicPilot", &GameData::g_PilotClasses[0], &GameData::DynamicPilot::GetMetadata,
                         nullptr, "DynamicPilot"),
          ForcedMetadata("GameData::VoiceOverItem", &GameData::g_VoiceOverClasses[0], &GameData::VoiceOverItem::GetMetadata),
          ForcedMetadata("GameData::MainMenuVoiceOverData", &GameData::g_VoiceOverClasses[1], &GameData::MainMenuVoiceOverData::GetMetadata),
          ForcedMetadata("GameData::CareerVoiceOverData", &GameData::g_VoiceOverClasses[2], &GameData::CareerVoiceOverData::GetMetadata),
          ForcedMetadata("GameData::TrackPreviewVoiceOverData", &GameData::g_VoiceOverClasses[3], &GameData::TrackPreviewVoiceOverData::GetMetadata),
          ForcedMetadata("GameData::CutSceneVoiceOverData", &GameData::g_VoiceOverClasses[4], &GameData::CutSceneVoiceOverData::GetMetadata),
          ForcedMetadata("GameData::VoiceOverData", &GameData::g_VoiceOverClasses[5], &GameData::VoiceOverData::GetMetadata),
          ForcedMetadata("GameData::CustomIdealSettingPair", &GameData::g_PresetClasses[0], &GameData::CustomIdealSettingPair::GetMetadata),
          ForcedMetadata("GameData::DynamicPreset::DynamicPresetData", &GameData::g_PresetClasses[1], &GameData::DynamicPreset::DynamicPresetData::GetMetadata),
          ForcedMetadata("GameData::DynamicPreset", &GameData::g_PresetClasses[2], &GameData::DynamicPreset::GetMetadata),
          ForcedMetadata("GameData::DynamicPresetAddon", &GameData::g_PresetClasses[3], &GameData::DynamicPresetAddon::GetMetadata),
          ForcedMetadata("GameData::DynamicPhotoAfxPreset", &GameData::g_PhotoPresetClasses[0], &GameData::DynamicPhotoAfxPreset::GetMetadata),
          ForcedMetadata("GameData::DynamicPhotoAfxPresetAddon", &GameData::g_PhotoPresetClasses[1], &GameData::DynamicPhotoAfxPresetAddon::GetMetadata),
          ForcedMetadata("GameData::PhantomDataSlots::Header", &GameData::g_PhantomSlotClasses[0], &GameData::PhantomDataSlots::Header::GetMetadata),
          ForcedMetadata("GameData::PhantomDataSlots::PhantomDataStruct", &GameData::g_PhantomSlotClasses[1], &GameData::PhantomDataSlots::PhantomDataStruct::GetMetadata),
          ForcedMetadata("GameData::PhantomDataSlots", &GameData::g_PhantomSlotClasses[2], &GameData::PhantomDataSlots::GetMetadata),
          ForcedMetadata("GameData::BaseFreeRaceContainer", &GameData::g_TimedSessionClasses[0], &GameData::BaseFreeRaceContainer::GetMetadata),
          ForcedMetadata("GameData::FreePracticeContainer", &GameData::g_TimedSessionClasses[1], &GameData::FreePracticeContainer::GetMetadata),
          ForcedMetadata("GameData::BaseQualifyingContainer", &GameData::g_TimedSessionClasses[2], &GameData::BaseQualifyingContainer::GetMetadata),
          ForcedMetadata("GameData::UniqueQualifyingContainer", &GameData::g_TimedSessionClasses[3], &GameData::UniqueQualifyingContainer::GetMetadata),
          ForcedMetadata("GameData::OLUniqueQualifyingContainer", &GameData::g_TimedSessionClasses[4], &GameData::OLUniqueQualifyingContainer::GetMetadata),
          ForcedMetadata("GameData::TimeAttackContainer", &GameData::g_TimedSessionClasses[5], &GameData::TimeAttackContainer::GetMetadata),
          ForcedMetadata("GameData::BaseQuickRaceContainer", &GameData::g_QuickRaceClasses[0], &GameData::BaseQuickRaceContainer::GetMetadata),
          ForcedMetadata("GameData::QuickRaceContainer", &GameData::g_QuickRaceClasses[1], &GameData::QuickRaceContainer::GetMetadata),
          ForcedMetadata("GameData::Race1Container", &GameData::g_QuickRaceClasses[2], &GameData::Race1Container::GetMetadata),
          ForcedMetadata("GameData::Race2Container", &GameData::g_QuickRaceClasses[3], &GameData::Race2Container::GetMetadata),
          ForcedMetadata("GameData::ChampionshipContainer::Config", &GameData::g_ChampionshipClasses[0], &GameData::ChampionshipContainer::Config::GetMetadata),
          ForcedMetadata("GameData::ChampionshipContainer", &GameData::g_ChampionshipClasses[1], &GameData::ChampionshipContainer::GetMetadata),
          ForcedMetadata("GameData::EventContainer::EventParticipants", &GameData::g_EventClasses[0], &GameData::EventContainer::EventParticipants::GetMetadata),
          ForcedMetadata("GameData::EventContainer", &GameData::g_EventClasses[1], &GameData::EventContainer::GetMetadata),
          ForcedMetadata("GameData::EventConfig", &GameData::g_EventClasses[2], &GameData::EventConfig::GetMetadata),
          ForcedMetadata("GameData::EventPool::EventContainerItem", &GameData::g_EventClasses[3], &GameData::EventPool::EventContainerItem::GetMetadata),
          ForcedMetadata("GameData::EventPool::EventContainerItemList", &GameData::g_EventClasses[4], &GameData::EventPool::EventContainerItemList::GetMetadata),
          ForcedMetadata("GameData::EventPool", &GameData::g_EventClasses[5], &GameData::EventPool::GetMetadata),
          ForcedMetadata("GameData::OlSelectedPilots", &GameData::g_OnlineCustomClasses[0], &GameData::OlSelectedPilots::GetMetadata),
          ForcedMetadata("GameData::OLCustomData", &GameData::g_OnlineCustomClasses[1], &GameData::OLCustomData::GetMetadata),
          ForcedMetadata("GameData::ItemResults", &GameData::g_ResultClasses[0], &GameData::ItemResults::GetMetadata,
                         &GameData::ItemResults::s_ClassID),
          ForcedMetadata("GameData::QuickRaceItemResults", &GameData::g_ResultClasses[1], &GameData::QuickRaceItemResults::GetMetadata,
                         &GameData::QuickRaceItemResults::s_ClassID),
          ForcedMetadata("GameData::Race1ItemResults", &GameData::g_ResultClasses[2], &GameData::Race1ItemResults::GetMetadata,
                         &GameData::Race1ItemResults::s_ClassID),
          ForcedMetadata("GameData::Race2ItemResults", &GameData::g_ResultClasses[3], &GameData::Race2ItemResults::GetMetadata,
                         &GameData::Race2ItemResults::s_ClassID),
          ForcedMetadata("GameData::BaseQualifyingItemResults", &GameData::g_ResultClasses[4], &GameData::BaseQualifyingItemResults::GetMetadata,
                         &GameData::BaseQualifyingItemResults::s_ClassID),
          ForcedMetadata("GameData::UniqueQualifyingItemResults", &GameData::g_ResultClasses[5], &GameData::UniqueQualifyingItemResults::GetMetadata,
                         &GameData::UniqueQualifyingItemResults::s_ClassID),
          ForcedMetadata("GameData::BaseFreeRaceItemResults", &GameData::g_ResultClasses[6], &GameData::BaseFreeRaceItemResults::GetMetadata,
                         &GameData::BaseFreeRaceItemResults::s_ClassID),
          ForcedMetadata("GameData::FreePracticeItemResults", &GameData::g_ResultClasses[7], &GameData::FreePracticeItemResults::GetMetadata,
                         &GameData::FreePracticeItemResults::s_ClassID),
          ForcedMetadata("GameData::TimeAttackItemResults", &GameData::g_ResultClasses[8], &GameData::TimeAttackItemResults::GetMetadata,
                         &GameData::TimeAttackItemResults::s_ClassID),
          ForcedMetadata("GameData::ChampItemResults", &GameData::g_ResultClasses[9], &GameData::ChampItemResults::GetMetadata,
                         &GameData::ChampItemResults::s_ClassID),
          ForcedMetadata("GameData::WeekendItemResults", &GameData::g_ResultClasses[10], &GameData::WeekendItemResults::GetMetadata,
                         &GameData::WeekendItemResults::s_ClassID),
          ForcedMetadata("GameData::EventResult", &GameData::g_ResultClasses[11], &GameData::EventResult::GetMetadata),
          ForcedMetadata("GameData::SectorTime", &GameData::g_ResultClasses[12], &GameData::SectorTime::GetMetadata),
          ForcedMetadata("GameData::LapResults", &GameData::g_ResultClasses[13], &GameData::LapResults::GetMetadata),
          ForcedMetadata("GameData::EventHistoryItem", &GameData::g_HistoryClasses[0], &GameData::EventHistoryItem::GetMetadata,
                         &GameData::EventHistoryItem::s_ClassID),
          ForcedMetadata("GameData::QuickRaceHistoryItem", &GameData::g_HistoryClasses[1], &GameData::RaceHistoryItemBase::GetQuickRaceMetadata,
                         &GameData::RaceHistoryItemBase::s_QuickRaceClassID),
          ForcedMetadata("GameData::BaseQualifyingHistoryItem", &GameData::g_HistoryClasses[2], &GameData::RaceHistoryItemBase::GetBaseQualifyingMetadata,
                         &GameData::RaceHistoryItemBase::s_BaseQualifyingClassID),
          ForcedMetadata("GameData::BaseFreeRaceHistoryItem", &GameData::g_HistoryClasses[3], &GameData::RaceHistoryItemBase::GetBaseFreeRaceMetadata,
                         &GameData::RaceHistoryItemBase::s_BaseFreeRaceClassID),
          ForcedMetadata("GameData::UniqueQualifyingHistoryItem", &GameData::g_HistoryClasses[4], &GameData::UniqueQualifyingHistoryItem::GetMetadata,
                         &GameData::UniqueQualifyingHistoryItem::s_ClassID),
          ForcedMetadata("GameData::FreePracticeHistoryItem", &GameData::g_HistoryClasses[5], &GameData::FreePracticeHistoryItem::GetMetadata,
                         &GameData::FreePracticeHistoryItem::s_ClassID),
          ForcedMetadata("GameData::Race1HistoryItem", &GameData::g_HistoryClasses[6], &GameData::Race1HistoryItem::GetMetadata,
                         &GameData::Race1HistoryItem::s_ClassID),
          ForcedMetadata("GameData::Race2HistoryItem", &GameData::g_HistoryClasses[7], &GameData::Race2HistoryItem::GetMetadata,
                         &GameData::Race2HistoryItem::s_ClassID),
          ForcedMetadata("GameData::WeekendHistoryItem", &GameData::g_HistoryClasses[8], &GameData::WeekendHistoryItem::GetMetadata,
                         &GameData::WeekendHistoryItem::s_ClassID),
          ForcedMetadata("GameData::EventHistory::ItemRepositoryRow", &GameData::g_HistoryClasses[9], &GameData::EventHistory::ItemRepositoryRow::GetMetadata),
          ForcedMetadata("GameData::EventHistory::HistoryRow", &GameData::g_HistoryClasses[10], &GameData::EventHistory::HistoryRow::GetMetadata),
          ForcedMetadata("GameData::EventHistory", &GameData::g_HistoryClasses[11], &GameData::EventHistory::GetMetadata),
          ForcedMetadata("CDB_Date", &g_DateRecordClasses[0], &CDB_Date::GetMetadata),
          ForcedMetadata("CDB_Weekday", &g_DateRecordClasses[1], &CDB_Weekday::GetMetadata),
          // The career's save header and photo parameters, and its engine's module classes.
          ForcedMetadata("SaveGame::CareerSaveHeader", &g_CareerSaveHeaderClass, &SaveGame::CareerSaveHeader::GetMetadata,
                         nullptr, "CareerSaveHeader"),
          ForcedMetadata("PhotoSavedParams", &g_PhotoSavedParamsClass, &PhotoSavedParams::GetMetadata),
          ClassIdentifier("ICareerSeasonInfoModule", &ICareerSeasonInfoModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("CareerSeasonInfoModule", &CareerSeasonInfoModule::s_ClassID, {&ICareerSeasonInfoModule::s_ClassID}),
          ClassIdentifier("ICareerDynamicQueriesModule", &ICareerDynamicQueriesModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("CareerDynamicQueriesModule", &CareerDynamicQueriesModule::s_ClassID,
                          {&ICareerDynamicQueriesModule::s_ClassID}),
          ClassIdentifier("ICareerSaveModule", &ICareerSaveModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("CareerSaveModule", &CareerSaveModule::s_ClassID, {&ICareerSaveModule::s_ClassID}),
          ClassIdentifier("ICareerMagazineModule", &ICareerMagazineModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("CareerMagazineModule", &CareerMagazineModule::s_ClassID, {&ICareerMagazineModule::s_ClassID}),
          ClassIdentifier("ICareerMailsModule", &ICareerMailsModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("CareerMailsModule", &CareerMailsModule::s_ClassID, {&ICareerMailsModule::s_ClassID}),
          ClassIdentifier("ICareerTeamsModule", &ICareerTeamsModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("CareerTeamsModule", &CareerTeamsModule::s_ClassID, {&ICareerTeamsModule::s_ClassID}),
          ClassIdentifier("ICareerRewardsModule", &ICareerRewardsModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("CareerRewardsModule", &CareerRewardsModule::s_ClassID, {&ICareerRewardsModule::s_ClassID}),
          ClassIdentifier("ICareerSocialNetworkModule", &ICareerSocialNetworkModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("CareerSocialNetworkModule", &CareerSocialNetworkModule::s_ClassID,
                          {&ICareerSocialNetworkModule::s_ClassID}),
          ClassIdentifier("CareerSaveCheckpointStateBehaviour", &CareerSaveCheckpointStateBehaviour::s_ClassID,
                          {&StateBehaviour::s_ClassID}),
          ClassIdentifier("OL_HideDisconnectedPlayerBehaviour", &OL_HideDisconnectedPlayerBehaviour::s_ClassID,
                          {&StateBehaviour::s_ClassID}),
          // Built before their parents in start-up order; they hold the parents by reference.
          ClassIdentifier("MarketPlaceModule", &GameComponentLib::MarketPlaceModule::s_ClassID, {&IMarketPlaceModule::s_ClassID}),
          ClassIdentifier("PhotoCheckSpaceBehaviour", &PhotoCheckSpaceBehaviour::s_ClassID,
                          {&SaveSystem::BaseBehaviour::s_ClassID}),
      }};
  // The static storage makes this reference, and the address that callers take of it for Check,
  // valid after the function returns. Later calls give the same object without building the rows
  // again. Being const and shared, the table cannot be adapted by one test for its own ends; the
  // fixtures build local tables for that.
  return table;
}

}  // namespace Registrations
