/*
 * Declares a table class for each kind of element, so that each can be constructed with its own
 * tag and reader and be held by the database under its own type.
 */
#pragma once
// The profile, voice-over, loading-context and tech-meeting tables of the game database.
#include "db/Tables.h"
#include "db/records/ProfileRecords.h"

namespace DB {

DB_DECLARE_TABLE(ColorList, Color);
DB_DECLARE_TABLE(HelmetList, Helmet);
DB_DECLARE_TABLE(PersonalManagerList, PersonalManager);
DB_DECLARE_TABLE(PictureList, Picture);
DB_DECLARE_TABLE(RiderFontList, RiderFont);
DB_DECLARE_TABLE(RiderPortraitList, RiderPortrait);
DB_DECLARE_TABLE(RidingStyleList, RidingStyle);
DB_DECLARE_TABLE(VideoList, Video);
DB_DECLARE_TABLE(XPLevelList, XPLevel);
// The four code tables hold the same record type; separate classes keep their keys apart, so a
// session key is not searched for among the tracks.
DB_DECLARE_TABLE(VoiceOverCategoryCodeList, VoiceOverCode);
DB_DECLARE_TABLE(VoiceOverSessionCodeList, VoiceOverCode);
DB_DECLARE_TABLE(VoiceOverTrackCodeList, VoiceOverCode);
DB_DECLARE_TABLE(VoiceOverWeatherCodeList, VoiceOverCode);
DB_DECLARE_TABLE(VoiceOverInstanceCounterList, VoiceOverInstanceCounter);
DB_DECLARE_TABLE(VoiceOverNameResolverList, VoiceOverNameResolver);
DB_DECLARE_TABLE(VoiceOverSequenceList, VoiceOverSequence);
DB_DECLARE_TABLE(LoadingContextList, LoadingContext);
DB_DECLARE_TABLE(TechMeetingConversationList, TechMeetingConversation);
DB_DECLARE_TABLE(TechMeetingConclusionList, TechMeetingConclusion);

// The voice lines (always appended) and the delay between them, "VoiceOverDelay" among the records.
class VoiceOverList : public ContentList<VoiceOver> {
 public:
  VoiceOverList();
  float GetDelay() const { return m_fDelay; }

 protected:
  // The delay comes through this hook because it is not a voice line record.
  void ReadOtherElement(CZL_XmlElement* child) override;

 private:
  // Holds until a "VoiceOverDelay" element is read.
  float m_fDelay = 0.5f;
};

}  // namespace DB
