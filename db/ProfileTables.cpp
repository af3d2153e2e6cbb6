/*
 * Constructs each table with the format of its records: the element tag and the function that
 * reads one element into a record. The voice-over list also takes its delay from an element that
 * is no voice line.
 */
#include "db/ProfileTables.h"

#include "db/RecordFormat.h"
#include "db/XmlColumns.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

// Record, reader and tag are handed to the ContentList base through a RecordFormat. __VA_OPT__
// adds the comma only when further arguments follow, so a table can leave out the repeat rule.
#define DB_PROFILE_TABLE(Table, Record, Reader, Tag, ...) \
  Table::Table() : ContentList(RecordFormat<Record, &Reader>(Tag __VA_OPT__(, ) __VA_ARGS__)) {}

// The tag is the element's name in the file and need not match the table's: rider fonts use "Font"
// and rider portraits "Portrait". The four voice-over code tables share a record type but differ
// in reader and tag. Only VoiceOverList asks for kAppend, since several voice lines may carry the
// same key.
DB_PROFILE_TABLE(ColorList, Color, ReadColor, u"Color")
DB_PROFILE_TABLE(HelmetList, Helmet, ReadHelmet, u"Helmet")
DB_PROFILE_TABLE(PersonalManagerList, PersonalManager, ReadPersonalManager, u"PersonalManager")
DB_PROFILE_TABLE(PictureList, Picture, ReadPicture, u"Picture")
DB_PROFILE_TABLE(RiderFontList, RiderFont, ReadRiderFont, u"Font")
DB_PROFILE_TABLE(RiderPortraitList, RiderPortrait, ReadRiderPortrait, u"Portrait")
DB_PROFILE_TABLE(RidingStyleList, RidingStyle, ReadRidingStyle, u"RidingStyle")
DB_PROFILE_TABLE(VideoList, Video, ReadVideo, u"Video")
DB_PROFILE_TABLE(XPLevelList, XPLevel, ReadXPLevel, u"XPLevel")
DB_PROFILE_TABLE(VoiceOverCategoryCodeList, VoiceOverCode, ReadVoiceOverCategoryCode, u"VoiceOverCategoryCode")
DB_PROFILE_TABLE(VoiceOverSessionCodeList, VoiceOverCode, ReadVoiceOverSessionCode, u"VoiceOverSessionCode")
DB_PROFILE_TABLE(VoiceOverTrackCodeList, VoiceOverCode, ReadVoiceOverTrackCode, u"VoiceOverTrackCode")
DB_PROFILE_TABLE(VoiceOverWeatherCodeList, VoiceOverCode, ReadVoiceOverWeatherCode, u"VoiceOverWeatherCode")
DB_PROFILE_TABLE(VoiceOverInstanceCounterList, VoiceOverInstanceCounter, ReadVoiceOverInstanceCounter,
                 u"VoiceOverInstanceCounter")
DB_PROFILE_TABLE(VoiceOverNameResolverList, VoiceOverNameResolver, ReadVoiceOverNameResolver, u"VoiceOverNameResolver")
DB_PROFILE_TABLE(VoiceOverSequenceList, VoiceOverSequence, ReadVoiceOverSequence, u"VoiceOverSequence")
DB_PROFILE_TABLE(LoadingContextList, LoadingContext, ReadLoadingContext, u"LoadingContext")
DB_PROFILE_TABLE(TechMeetingConversationList, TechMeetingConversation, ReadTechMeetingConversation,
                 u"TechMeetingConversation")
DB_PROFILE_TABLE(TechMeetingConclusionList, TechMeetingConclusion, ReadTechMeetingConclusion, u"TechMeetingConclusion")
DB_PROFILE_TABLE(VoiceOverList, VoiceOver, ReadVoiceOver, u"VoiceOver", RepeatRule::kAppend)

#undef DB_PROFILE_TABLE

void VoiceOverList::ReadOtherElement(CZL_XmlElement* child) { ReadFloatElement(m_fDelay, child, u"VoiceOverDelay"); }

}  // namespace DB
