/*
 * Fills the race-side records (tracks, sessions, teams, vehicles, option presets, online bindings)
 * from XML elements and offers a few lookups in the ideal track times. Where a record has both,
 * attributes are read first; the children are then walked once, each offered to a chain of column
 * readers joined by || that stops at the first one returning true. Nested lists are built by
 * handing a sub-reader to a shared list helper, which is how ideal times go from track to category
 * to track condition to sector. Some tables keep their key in an attribute and others in a child
 * element, so the form used in each reader has to match its table.
 */
#include "db/records/RaceRecords.h"

#include "db/XmlColumns.h"
#include "db/records/SubLists.h"
#include "gamedata/GameDataIds.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// Appends a sub-record for every child with the tag (matched with case).
template <class T>
bool TakeListChild(OwnedList<T>& list, CZL_XmlElement* child, const char16_t* tag, void (*read)(T&, CZL_XmlElement*)) {
  // Another tag leaves the list untouched, and false lets the caller's chain go on to its next
  // reader.
  if (!TagIs(child, tag)) return false;
  // The read callback fills the new entry from the same child, so an entry's columns are looked up
  // on that child and not on its parent.
  AppendSubRecord(list.m_Entries, child, read);
  return true;
}

// The entry's own key is the track condition, which pairs each condition with the key of its ideal
// settings.
void ReadTrackIdealSettings(TrackIdealSettings& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_Key, element, u"TrackCondition_Key");
  ReadKeyAttribute(entry.m_IdealSettings, element, u"IdealSettings_Key");
}

// An item is keyed by its weekend session and carries two flags. All three are attributes, so no
// walk over children is needed.
void ReadOptionItem(OptionWeekendSessionSetItem& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_Key, element, u"WeekendSession_Key");
  ReadBoolAttribute(entry.m_GateSelRequired, element, u"IsGateSelRequired_Val");
  ReadBoolAttribute(entry.m_EndRaceCutSceneRequired, element, u"IsEndRaceCutSceneRequired_Val");
}

// The key is that of the previous session, not of the session that owns the filter. The two
// indices are stored as read; their order is not checked here.
void ReadParticipantsFilter(WeekendSessionParticipantsFilter& entry, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(entry.m_Key, child, u"PreviousWeekendSession_Key") ||
           ReadXmlIntIfNamed(entry.m_FromParticipantIndex, child, u"FromParticipantIndex_Val") ||
           ReadXmlIntIfNamed(entry.m_ToParticipantIndex, child, u"ToParticipantIndex_Val"));
  });
}

// Single columns and a nested list share one chain: each filter child adds an entry, and the key
// and skip flag may stand before, between or after them.
void ReadSessionConf(WeekendSessionConf& entry, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(entry.m_Key, child, u"WeekendSession_Key") ||
           TakeListChild(entry.m_Filters, child, u"WeekendSessionParticipantsFilter", &ReadParticipantsFilter) ||
           ReadBoolElement(entry.m_SkipEnabled, child, u"IsSkipEnabled"));
  });
}

// Pairs a time period with a weekend session, both given as child elements.
void ReadCalendarPeriod(WeekendSessionsTimePeriod& entry, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(entry.m_TimePeriod, child, u"TimePeriod_Key") ||
           ReadKeyElement(entry.m_WeekendSession, child, u"WeekendSession_Key"));
  });
}

// The team flag is an attribute but the roster key is a child element, so the two need different
// readers.
void ReadRosterEntry(RosterForRaceMembers& entry, CZL_XmlElement* element) {
  ReadBoolAttribute(entry.m_CheckOnTeam, element, u"CheckOnTeam_Val");
  ForEachChild(element, [&](CZL_XmlElement* child) { ReadKeyElement(entry.m_Key, child, u"Roster_Key"); });
}

// The innermost level of the ideal times: one sector number with its time.
void ReadSector(IdealTrackTimesSectorConf& entry, CZL_XmlElement* element) {
  ReadIntAttribute(entry.m_Sector, element, u"Sector_Val");
  // The time is the value of the element itself, not of a named attribute or child. The field's
  // present value is handed in as the argument and the result is stored back.
  entry.m_Time = element->GetFloat(entry.m_Time);
}

// The entry is keyed by track condition, which is what FindTimes searches for later.
void ReadConditionTimes(IdealTrackTimesTrackConditionConf& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_Key, element, u"TrackCondition_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    TakeListChild(entry.m_Sectors, child, u"IdealTrackTimesSectorConf", &ReadSector);
  });
}

// Middle level of the nesting: keyed by category, with one entry for each track condition.
void ReadCategoryTimes(IdealTrackTimesCategoryConf& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_Key, element, u"Category_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    TakeListChild(entry.m_Conditions, child, u"IdealTrackTimesTrackConditionConf", &ReadConditionTimes);
  });
}

// "Key" as a child element, then the text under textColumn.
template <class T>
void ReadKeyAndText(T& record, CZL_XmlElement* element, const char16_t* textColumn, TextLib::TextEntry T::*text) {
  // The pointer to member picks the field that receives the text, so records whose text fields
  // have different names can share this walk.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") || ReadTextEntryElement(record.*text, child, textColumn));
  });
}

// Reads an option that is an element with columns of its own: a preset key and a lock flag. The
// option's tag is compared without regard to case, unlike the tags of the sub-record lists.
bool ReadPresetOption(PresetOption& option, CZL_XmlElement* child, const char16_t* tag) {
  if (!TagIsNoCase(child, tag)) return false;
  ForEachChild(child, [&](CZL_XmlElement* column) {
    (void)(ReadKeyElement(option.m_Preset, column, u"Preset_Key") || ReadBoolElement(option.m_Locked, column, u"Locked_Val"));
  });
  // True as soon as the tag matched, even if the element held no known column; otherwise the
  // caller would offer the same child to the remaining options.
  return true;
}
// Same shape as a preset option, with a boolean in place of the preset key.
bool ReadSwitchOption(SwitchOption& option, CZL_XmlElement* child, const char16_t* tag) {
  if (!TagIsNoCase(child, tag)) return false;
  ForEachChild(child, [&](CZL_XmlElement* column) {
    (void)(ReadBoolElement(option.m_Value, column, u"Boolean_Val") || ReadBoolElement(option.m_Locked, column, u"Locked_Val"));
  });
  return true;
}
// Same shape again, with an integer as the value.
bool ReadNumberOption(NumberOption& option, CZL_XmlElement* child, const char16_t* tag) {
  if (!TagIsNoCase(child, tag)) return false;
  ForEachChild(child, [&](CZL_XmlElement* column) {
    (void)(ReadXmlIntIfNamed(option.m_Value, column, u"Integer_Val") || ReadBoolElement(option.m_Locked, column, u"Locked_Val"));
  });
  return true;
}

}  // namespace

// One long chain, since nearly all columns are child elements. The tag texts are the match itself,
// including spellings such as "UI_LenghtMt_Val", so tidying one changes which elements are read.
void ReadTrack(Track& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadBoolAttribute(record.m_Available, element, u"IsAvailable_Val");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(record.m_XLastId, child, u"XLastId_Val") ||
           ReadStringElement(record.m_OnlineServiceName, child, u"GameSpyName_Val") ||
           ReadKeyElement(record.m_Nation, child, u"Nation_key") ||
           TakeListChild(record.m_IdealSettings, child, u"TrackIdealSettings", &ReadTrackIdealSettings) ||
           ReadBoolElement(record.m_FirstCornerToLeft, child, u"IsFirstCornerToLeft_Val") ||
           ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_PrepositionName, child, u"UI_PrepositionName_Txt") ||
           ReadTextEntryElement(record.m_ShortName, child, u"UI_ShortName_Txt") ||
           ReadTextEntryElement(record.m_Terrain, child, u"UI_Terrain_Txt") ||
           ReadStringElement(record.m_Icon, child, u"UI_TrackIcon_Img") ||
           ReadStringElement(record.m_PictureSmall, child, u"UI_TrackPictureSmall_Img") ||
           ReadStringElement(record.m_Picture, child, u"UI_TrackPicture_Img") ||
           ReadStringElement(record.m_PictureBig, child, u"UI_TrackPictureBig_Img") ||
           ReadStringElement(record.m_TimeAttackPicture, child, u"UI_TrackTimeAttackPicture_Img") ||
           ReadStringElement(record.m_NationPicture, child, u"UI_TrackNation_Img") ||
           ReadStringElement(record.m_TimeAttackMovieName, child, u"UI_TimeAttackMovName_Val") ||
           ReadXmlIntIfNamed(record.m_LengthMt, child, u"UI_LenghtMt_Val") ||
           ReadStringElement(record.m_MapPicture, child, u"Map_Img") ||
           ReadStringElement(record.m_MapFile, child, u"MapFile") ||
           ReadFloatElement(record.m_Rotation, child, u"Rotation_Val") ||
           ReadKeyElement(record.m_LoadingContext, child, u"LoadingContext") ||
           ReadStringElement(record.m_IntroVideo, child, u"IntroVideo"));
  });
}

// The session sets are repeated children of the game mode, not a nested element, so each is caught
// separately during the walk.
void ReadGameMode(GameMode& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt")) return;
    // Declared inside the lambda so that each child starts with an empty key of its own.
    CObjectId set;
    // Appended only if the child had this tag. Repeated sets are kept, and the tag's spelling must
    // stay as it is for the match to hold.
    if (ReadKeyElement(set, child, u"AvaialbleRaceSessionSets_Keys")) record.m_RaceSessionSets.PushBack(set);
  });
}

// The set's name and its items share the walk; each item is read by ReadOptionItem.
void ReadOptionWeekendSessionSet(OptionWeekendSessionSet& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           TakeListChild(record.m_Items, child, u"OptionWeekendSessionSetItem", &ReadOptionItem));
  });
}

// Holds nothing but its key and the session entries, each of which may carry its own participant
// filters.
void ReadWeekendSessionsSequence(WeekendSessionsSequence& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    TakeListChild(record.m_Sessions, child, u"WeekendSessionConf", &ReadSessionConf);
  });
}

// Here "Key" is a child element, whereas the sessions sequence above has it as an attribute.
void ReadWeekendSessionsCalendar(WeekendSessionsCalendar& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") ||
           TakeListChild(record.m_Periods, child, u"WeekendSessionsTimePeriod", &ReadCalendarPeriod));
  });
}

// The category is the record's key, so one record gathers the rosters of one category.
void ReadRosterForRaceMembersByCategory(RosterForRaceMembersByCategory& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Category_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    TakeListChild(record.m_Entries, child, u"RosterForRaceMembers", &ReadRosterEntry);
  });
}

// Works by position in the list and does not look at m_Sector: if the list holds sectors 3, 1, 2,
// then GetAt(0) gives the entry whose m_Sector is 3.
const IdealTrackTimesSectorConf* IdealTrackTimesTrackConditionConf::GetAt(int index) const {
  // The sign is tested before the cast, because -1 would turn into 4294967295 as an unsigned
  // index. The upper bound is left to GetEntryAt.
  return index >= 0 ? GetEntryAt(m_Sectors.m_Entries, static_cast<KIV::uint32>(index)) : nullptr;
}

// The pointer leads into this category's own list, so it must not be used after the category is
// gone.
const IdealTrackTimesTrackConditionConf* IdealTrackTimesCategoryConf::FindTimes(const CObjectId& trackCondition) const {
  return FindEntryById(m_Conditions.m_Entries, trackCondition);
}
// Dry and wet times are not separate fields; both getters run the same search with a fixed track
// condition key.
const IdealTrackTimesTrackConditionConf* IdealTrackTimesCategoryConf::GetDryTimes() const {
  return FindTimes(GameDataIds::kOpponentTimesDry);
}
const IdealTrackTimesTrackConditionConf* IdealTrackTimesCategoryConf::GetWetTimes() const {
  return FindTimes(GameDataIds::kOpponentTimesWet);
}

// First step of a lookup: from the track's record to a category, then by condition with FindTimes,
// and last by sector with GetAt.
const IdealTrackTimesCategoryConf* IdealTrackTimes::FindCategory(const CObjectId& categoryKey) const {
  return FindEntryById(m_Categories.m_Entries, categoryKey);
}

// The track is the record's key, so the ideal times of one track hang together under one record.
// The three levels below are read by the nested callbacks.
void ReadIdealTrackTimes(IdealTrackTimes& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Track_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    TakeListChild(record.m_Categories, child, u"IdealTrackTimesCategoryConf", &ReadCategoryTimes);
  });
}

// Whether the session is a race is an attribute next to the key; everything else, from the
// time-out to the names of the two transitions, is a child column.
void ReadWeekendSession(WeekendSession& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadBoolAttribute(record.m_IsARaceSession, element, u"IsARaceSession_Val");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_NameToSkip, child, u"UI_NameToSkip_Txt") ||
           ReadFloatElement(record.m_TimeOutSec, child, u"TimeOutSec_Val") ||
           ReadXmlIntIfNamed(record.m_SpectatorsPerc, child, u"SpectatorsPerc_Val") ||
           ReadKeyElement(record.m_EventContainer, child, u"EventContainer_Key") ||
           ReadStringElement(record.m_ExitToRaceTransition, child, u"ExitToRaceTransition_Val") ||
           ReadStringElement(record.m_SessionInfoTransition, child, u"SessionInfoTransition_Val"));
  });
}

// The period has only a key and a name, both child elements, so the shared two-column reader is
// enough.
void ReadTimePeriod(TimePeriod& record, CZL_XmlElement* element) {
  ReadKeyAndText(record, element, u"UI_Name_Txt", &TimePeriod::m_Name);
}

// The condition is made of two further keys, the race weather and the track condition, which are
// stored without being resolved.
void ReadWeatherCondition(WeatherCondition& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadKeyAttribute(record.m_RaceWeather, element, u"RaceWeather_Key");
  ReadKeyAttribute(record.m_TrackCondition, element, u"TrackCondition_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadStringElement(record.m_WeatherIcon, child, u"UI_WeatherIcon_Img"));
  });
}

// All columns, the key included, are child elements. The degree is read from its own column and
// not derived from the name or the icon.
void ReadWindDirection(WindDirection& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") || ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadStringElement(record.m_Icon, child, u"UI_WindDirectionIcon_Img") ||
           ReadXmlIntIfNamed(record.m_Degree, child, u"UI_WindDirectionDegree_Val"));
  });
}

// The event refers to other tables by key, and these references are all attributes. The
// "WeekendSession_Key" attribute goes to m_SessionSet, so the field and column names do not match.
void ReadRealEvent(RealEvent& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadKeyAttribute(record.m_Category, element, u"Category_Key");
  ReadKeyAttribute(record.m_Track, element, u"Track_Key");
  ReadKeyAttribute(record.m_SessionSet, element, u"WeekendSession_Key");
  ReadKeyAttribute(record.m_Pilot, element, u"Pilot_Key");
  ReadKeyAttribute(record.m_Opponent, element, u"Opponent_Key");
  ReadKeyAttribute(record.m_Weather, element, u"WeatherCondition_Key");
  ReadKeyAttribute(record.m_Series, element, u"Series_Key");
  // The three targets share one array with a fixed order: index 0 is gold, 1 is silver and 2 is
  // bronze. Code that uses m_Targets depends on this order.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") || ReadXmlIntIfNamed(record.m_Kind, child, u"Kind_Val") ||
           ReadFloatElement(record.m_Targets[0], child, u"GoldTarget_Val") ||
           ReadFloatElement(record.m_Targets[1], child, u"SilverTarget_Val") ||
           ReadFloatElement(record.m_Targets[2], child, u"BronzeTarget_Val") ||
           ReadXmlIntIfNamed(record.m_Laps, child, u"LapsCount_Val") ||
           ReadXmlIntIfNamed(record.m_AiDifficulty, child, u"AiDifficulty_Val"));
  });
}

// Two texts and one image, each a single child column.
void ReadNation(Nation& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_ShortName, child, u"UI_ShortName_Txt") ||
           ReadStringElement(record.m_BigImage, child, u"UI_NationBig_Img"));
  });
}

// Reliability and performance are stored as plain integers, with no scaling or range applied here.
// The four images each have their own tag.
void ReadTeam(Team& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(record.m_XLastId, child, u"XLastId_Val") ||
           ReadXmlIntIfNamed(record.m_Reliability, child, u"Reliability_Val") ||
           ReadXmlIntIfNamed(record.m_Performance, child, u"Performance_Val") ||
           ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_ShortName, child, u"UI_ShortName_Txt") ||
           ReadStringElement(record.m_Logo, child, u"UI_Logo_Img") ||
           ReadStringElement(record.m_VehicleImage, child, u"UI_Vehicle_Img") ||
           ReadStringElement(record.m_TeamBike, child, u"UI_TeamBike_Img") ||
           ReadStringElement(record.m_BikeSmall, child, u"UI_BikeSmall_Img"));
  });
}

// The constructor, the box settings and the gauge are stored as keys, so a vehicle does not own
// the records they name.
void ReadVehicle(Vehicle& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(record.m_XLastId, child, u"XLastId_Val") ||
           ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadKeyElement(record.m_VehiclesConstructor, child, u"VehiclesConstructor_Key") ||
           ReadKeyElement(record.m_BoxSettings, child, u"BoxSettings") ||
           ReadStringElement(record.m_ConstructorBike, child, u"UI_ConstructorBike_Img") ||
           ReadKeyElement(record.m_Gauge, child, u"Gauge_Key"));
  });
}

// The large and the small manufacturer image are separate columns; neither stands in for the other
// here.
void ReadVehiclesConstructor(VehiclesConstructor& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadStringElement(record.m_Manufacturer, child, u"UI_Manufacturer_Img") ||
           ReadStringElement(record.m_ManufacturerSmall, child, u"UI_ManufacturerSmall_Img"));
  });
}

// Uses the same struct as the reader below, but fills the description as well.
void ReadVehicleSettingProperty(NamedDescribed& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_Description, child, u"UI_Description_Txt"));
  });
}

// Reads only the name, so m_Description is not written. The tag is plain "Name", not the
// "UI_Name_Txt" used for vehicle settings.
void ReadLobbyModeOrPolicy(NamedDescribed& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) { ReadTextEntryElement(record.m_Name, child, u"Name"); });
}

// A pure link of three attributes. No single key is set: game mode and category together stand
// beside the roster they lead to.
void ReadGameModeCategoryRoster(GameModeCategoryRoster& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_GameMode, element, u"GameMode_Key");
  ReadKeyAttribute(record.m_Category, element, u"Category_Key");
  ReadKeyAttribute(record.m_Roster, element, u"Roster_Key");
}

// SwitchPreset is shared with the technical problems. In this table m_Second means that the
// trajectory is for curves only.
void ReadIdealTrajectoryPreset(SwitchPreset& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") || ReadTextEntryElement(record.m_Text, child, u"UI_Text_Txt") ||
           ReadBoolElement(record.m_Enabled, child, u"Enabled_Val") ||
           ReadBoolElement(record.m_Second, child, u"CurveOnly_Val"));
  });
}

// Same struct as above, but here m_Second comes from "AIOnly_Val". Code that reads the flag has to
// know which table the record came from.
void ReadTechnicalProblemPreset(SwitchPreset& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") || ReadTextEntryElement(record.m_Text, child, u"UI_Text_Txt") ||
           ReadBoolElement(record.m_Enabled, child, u"Enabled_Val") || ReadBoolElement(record.m_Second, child, u"AIOnly_Val"));
  });
}

// Like a time period, but the text goes to m_Text and has the tag "UI_Text_Txt".
void ReadSimulationLevel(SimulationLevel& record, CZL_XmlElement* element) {
  ReadKeyAndText(record, element, u"UI_Text_Txt", &SimulationLevel::m_Text);
}

// The simulation level is the key column here, with a small "key" in its tag. Each riding aid is a
// nested element with a value and a lock flag, and the option reader is chosen by the kind of
// value: preset, switch or number.
void ReadRiderOptionsPreset(RiderOptionsPreset& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_SimulationLevel, child, u"SimulationLevel_key") ||
           ReadTextEntryElement(record.m_PresetDesc, child, u"UI_PresetDesc_Txt") ||
           ReadPresetOption(record.m_AutoBrakes, child, u"AutoBrakes") ||
           ReadSwitchOption(record.m_JointBrakes, child, u"JointBrakes") ||
           ReadSwitchOption(record.m_SteeringHelp, child, u"SteeringHelp") ||
           ReadSwitchOption(record.m_RiderWeight, child, u"RiderWeight") ||
           ReadPresetOption(record.m_IdealTrajectory, child, u"IdealTrajectory") ||
           ReadSwitchOption(record.m_Transmission, child, u"Transmission") ||
           ReadNumberOption(record.m_Rewinds, child, u"Rewinds"));
  });
}

// Links a title text to a reputation level; the key is a child element as well.
void ReadPlayerTitleToReputation(PlayerTitleToReputation& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") ||
           ReadXmlIntIfNamed(record.m_ReputationLevel, child, u"ReputationLevel_Val") ||
           ReadTextEntryElement(record.m_Title, child, u"UI_Title_Txt"));
  });
}

// The demotion and promotion points are stored as two independent numbers and are not compared
// with each other here.
void ReadSprintSeasonDivision(SprintSeasonDivision& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Category, child, u"Category_Key") ||
           ReadKeyElement(record.m_AiDifficulty, child, u"AiDifficulty_Key") ||
           ReadXmlIntIfNamed(record.m_DemotionPoints, child, u"DemotionPoints_Val") ||
           ReadXmlIntIfNamed(record.m_PromotionPoints, child, u"PromotionPoints_Val") ||
           ReadXmlIntIfNamed(record.m_NumRaces, child, u"NumRaces_Val"));
  });
}

// One track and category pair with an id column for each of three online services. The tags have
// no "_Key" or "_Val" ending, unlike most race tables.
void ReadOLLeaderboardBinding(OLLeaderboardBinding& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Track, child, u"TrackId") || ReadKeyElement(record.m_Category, child, u"CategoryId") ||
           ReadXmlIntIfNamed(record.m_XlastId, child, u"XlastId") || ReadXmlIntIfNamed(record.m_PSNId, child, u"PSNId") ||
           ReadXmlIntIfNamed(record.m_RakNetId, child, u"RakNetId"));
  });
}

// Two different names: m_MatchParamName is a plain string, while m_Name is a text entry read from
// "Name".
void ReadOLMatchParamsConfigOptionType(OLMatchParamsConfigOptionType& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadStringElement(record.m_MatchParamName, child, u"MatchParamName") ||
           ReadTextEntryElement(record.m_Name, child, u"Name"));
  });
}

// No "Key" attribute is read; the entry point type takes that place and leads to the conversation
// to open.
void ReadTechMeetingEntryPoint(TechMeetingEntryPoint& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_EntryPointType, element, u"EntryPointType_Key");
  ReadKeyAttribute(record.m_Conversation, element, u"Conversation_Key");
}

// The columns are plain "Name" and "Icon", without the "UI_" prefix seen in the track and team
// tables.
void ReadUnlockableType(UnlockableType& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"Name") || ReadStringElement(record.m_Icon, child, u"Icon"));
  });
}

}  // namespace DB
