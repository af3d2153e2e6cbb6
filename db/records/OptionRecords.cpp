/*
 * Reads the default game options, the static random ranges and the points per finishing position.
 * ReadDefaultOptions is the entry for the options document: it sends each section of the root to
 * its own reader. Audio, video and gamma come back as whole structures, whereas race options are
 * written straight into the list object. The race section also holds the table of contexts, which
 * goes through the list's own loading code. Points are kept as owned entries and looked up by
 * position.
 */
#include "db/records/OptionRecords.h"

#include "db/XmlColumns.h"
#include "db/records/SubLists.h"
#include "db/records/WeekendRecords.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// Handed to MakeTableFormat as a template argument, so that the table can get at a record's key.
const CObjectId& ContextKey(const DefaultRaceOptionsContext& record) { return record.m_Key; }

// Both values are attributes of the "Item" element, unlike the two general point values, which are
// child elements of the root.
void ReadPositionEntry(PositionPointsEntry& entry, CZL_XmlElement* element) {
  ReadIntAttribute(entry.m_Pos, element, u"Pos");
  ReadIntAttribute(entry.m_Points, element, u"Points");
}

}  // namespace

// The key is itself a child element, so it is known only once that child has been reached. Until
// then the record carries its initial key.
void ReadDefaultRaceOptionsContext(DefaultRaceOptionsContext& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Context_Key") ||
           ReadFloatElement(record.m_RaceLengthPercentage, child, u"RaceLengthPercentage_val") ||
           ReadBoolElement(record.m_ForceIntLaps, child, u"ForceIntLaps") ||
           ReadXmlIntIfNamed(record.m_LapsCount, child, u"LapsCount") ||
           ReadKeyElement(record.m_RaceSessions, child, u"RaceSessions_key") ||
           ReadXmlIntIfNamed(record.m_AiDifficulty, child, u"AiDifficulty_val") ||
           ReadKeyElement(record.m_WeatherCondition, child, u"WeatherCondition_key") ||
           ReadKeyElement(record.m_BikeDamagePreset, child, u"BikeDamagePreset_key") ||
           ReadBoolElement(record.m_TyreWearEnabled, child, u"TyreWearEnabled_val") ||
           ReadBoolElement(record.m_DisciplinaryFlags, child, u"DisciplinaryFlags_val"));
  });
}

// Starts from a default-constructed structure, so a volume missing from the element comes back
// with its initial value.
DefaultAudioOptions ReadDefaultAudioOptions(CZL_XmlElement* element) {
  DefaultAudioOptions audio;
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(audio.m_EngineVolume, child, u"EngineVolume_val") ||
           ReadXmlIntIfNamed(audio.m_MenuMusicVolume, child, u"MenuMusicVolume_val") ||
           ReadXmlIntIfNamed(audio.m_RaceMusicVolume, child, u"RaceMusicVolume_val") ||
           ReadXmlIntIfNamed(audio.m_SpecialEffectsVolume, child, u"SpecialEffectsVolume_val") ||
           ReadXmlIntIfNamed(audio.m_EffectsVolume, child, u"EffectsVolume_val") ||
           ReadXmlIntIfNamed(audio.m_SpeechVolume, child, u"SpeechVolume_val") ||
           ReadXmlIntIfNamed(audio.m_MenuEffectsVolume, child, u"MenuEffectsVolume_val"));
  });
  return audio;
}

// Works like the audio reader: switches that are not mentioned in the element keep the structure's
// initial values.
DefaultVideoOptions ReadDefaultVideoOptions(CZL_XmlElement* element) {
  DefaultVideoOptions video;
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(video.m_HudAlpha, child, u"HudHalpha_val") ||
           ReadBoolElement(video.m_UnitsOfLengthMeters, child, u"UnitsOfLengthMeters_val") ||
           ReadBoolElement(video.m_UnitsOfTemperatureCelsius, child, u"UnitsOfTemperatureCel_val") ||
           ReadBoolElement(video.m_DirectionalHelpMap, child, u"DirectionalHelpMap_val") ||
           ReadBoolElement(video.m_DirectionalHelpArrows, child, u"DirectionalHelpArrows_val") ||
           ReadBoolElement(video.m_PositionIndicator, child, u"PositionIndicator_val") ||
           ReadBoolElement(video.m_Timing, child, u"Timing_val") ||
           ReadBoolElement(video.m_LapIndicator, child, u"LapIndicator_val") ||
           ReadBoolElement(video.m_Gauge, child, u"Gauge_val") || ReadBoolElement(video.m_RiderName, child, u"RiderName_val") ||
           ReadBoolElement(video.m_InfoBox, child, u"InfoBox_val") ||
           ReadBoolElement(video.m_RewindHud, child, u"RewindHud_val"));
  });
  return video;
}

// Reads the two limits and the default correction as given; it neither orders the limits nor
// clamps the correction to them.
ValueRange ReadValueRange(CZL_XmlElement* element) {
  ValueRange range;
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadFloatElement(range.m_MinValue, child, u"MinValue_val") ||
           ReadFloatElement(range.m_MaxValue, child, u"MaxValue_val") ||
           ReadFloatElement(range.m_DefaultCorrection, child, u"DefaultCorrection_Val"));
  });
  return range;
}

// Ties the row tag, the row reader and the key function together for the base list. With kReplace,
// a context whose key is already present takes the place of the earlier one.
DefaultRaceOptionsContextList::DefaultRaceOptionsContextList()
    : ContentList(MakeTableFormat<DefaultRaceOptionsContext, DefaultRaceOptionsContext, &ReadDefaultRaceOptionsContext,
                                  &ContextKey>(u"DefaultRaceOptionsContext", RepeatRule::kReplace)) {}

// The sections may come in any order, since none of the readers uses another's result. Sections
// with other tags are ignored.
void DefaultRaceOptionsContextList::ReadDefaultOptions(CZL_XmlElement* root) {
  ForEachChild(root, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"DefaultRaceOptions")) {
      ReadRaceOptions(child);
    } else if (TagIs(child, u"DefaultAudioOptions")) {
      // Assigns the whole structure. If the section occurs twice, the second replaces the first
      // entirely, including values it does not mention.
      m_Audio = ReadDefaultAudioOptions(child);
    } else if (TagIs(child, u"DefaultVideoOptions")) {
      m_Video = ReadDefaultVideoOptions(child);
    } else if (TagIs(child, u"DefaultGammaOptions")) {
      m_Gamma = ReadValueRange(child);
    }
  });
}

// Writes members in place, so a repeated race section changes just the columns it names and leaves
// the others as the first one set them.
void DefaultRaceOptionsContextList::ReadRaceOptions(CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"DefaultRaceOptionsContextList")) {
      // The nested list is a table, not a column, so it is dealt with before the column chain.
      ReadContexts(child);
      return;
    }
    (void)(ReadKeyElement(m_SimulationLevel, child, u"SimulationLevel_key") ||
           ReadXmlIntIfNamed(m_AutoBrake, child, u"AutoBrake_val") ||
           ReadBoolElement(m_JointBrakes, child, u"JointBrakes_val") ||
           ReadBoolElement(m_SteeringHelp, child, u"SteeringHelp_val") ||
           ReadBoolElement(m_RiderWeightAuto, child, u"RiderWeightAuto_val") ||
           ReadBoolElement(m_IdealTrajectoryEnabled, child, u"IdealTrajectoryEnabled_val") ||
           ReadBoolElement(m_IdealTrajectoryAllTrack, child, u"IdealTrajectoryAllTrack_val") ||
           ReadBoolElement(m_TransmissionAuto, child, u"TransmissionAuto_val") ||
           ReadXmlIntIfNamed(m_RewindsCount, child, u"RewindsCount_val"));
  });
}

// Contexts carry no package of their own here, so they are filed under the default package's
// identifier.
void DefaultRaceOptionsContextList::ReadContexts(CZL_XmlElement* element) { LoadElement(element, DefaultPackageId()); }

void StaticValues::Read(CZL_XmlElement* root) {
  ForEachChild(root, [&](CZL_XmlElement* child) {
    // The four weather values sit one level deeper than the other static values and need a loop of
    // their own. They still end up as direct members of this object.
    if (TagIs(child, u"WeatherRamdomValue")) {
      ForEachChild(child, [&](CZL_XmlElement* value) {
        (void)(ReadXmlIntIfNamed(m_AirTemperatureRandom, value, u"AirTemperatureRandom_Val") ||
               ReadXmlIntIfNamed(m_GroundTemperatureRandom, value, u"GroundTemperatureRandom_Val") ||
               ReadXmlIntIfNamed(m_HumidityRandom, value, u"HumidityRandom_Val") ||
               ReadXmlIntIfNamed(m_WindSpeedRandom, value, u"WindSpeedRandom_Val"));
      });
      return;
    }
    (void)(ReadXmlIntIfNamed(m_SpectatorVariationPerc, child, u"SpectatorVariationPerc_Val") ||
           ReadFloatElement(m_MaxDamageTimeInSec, child, u"MaxDamageTimeInSec_Val"));
  });
}

// Deletes the entries that Read appended; pointers returned by Find are invalid from then on.
PositionPoints::~PositionPoints() { DeleteEntries(m_Entries); }

void PositionPoints::Read(CZL_XmlElement* root) {
  // Marks the object as read even when the root has no children, which tells an empty table from
  // one that was never loaded.
  m_bRead = true;
  ForEachChild(root, [&](CZL_XmlElement* child) {
    // The two general values are tried first; a child that is neither may still be an "Item"
    // entry.
    if (ReadXmlIntIfNamed(m_DefaultPoints, child, u"DefaultPoints") ||
        ReadXmlIntIfNamed(m_RetiredPoints, child, u"RetiredPoints")) {
      return;
    }
    if (TagIs(child, u"Item")) AppendSubRecord(m_Entries, child, &ReadPositionEntry);
  });
}

// Searches in the order of reading and returns the first match, so with entries 1:25, 2:20 and
// 1:10, position 1 gives 25. Position 3 gives null: m_DefaultPoints is not applied here, and the
// caller has to handle the missing entry. The entry returned still belongs to this object.
const PositionPointsEntry* PositionPoints::Find(KIV::int32 position) const {
  for (const PositionPointsEntry* entry : m_Entries) {
    if (entry->m_Pos == position) return entry;
  }
  return nullptr;
}

}  // namespace DB
