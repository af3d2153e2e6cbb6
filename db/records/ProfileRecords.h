#pragma once
// The records of the profile tables ("MyZE\": colours, helmets, personal managers, pictures, fonts,
// portraits, riding styles, videos, experience levels), of the voice-over tables with their code,
// counter, resolver and sequence tables, of the loading contexts and of the tech meetings'
// conversations and conclusions.
#include "db/ContentList.h"
#include "db/records/RaceRecords.h"
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace dblib {
class Condition;
}

namespace DB {

struct Color {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::int32 m_R = -1;
  KIV::int32 m_G = -1;
  KIV::int32 m_B = -1;
};

// A key, a name and one picture: helmets ("UI_Picture_Img"), fonts ("TextureName") and portraits
// ("UI_Image_Img").
struct NamedImage {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::TString<char> m_Image;
};
using Helmet = NamedImage;
using RiderFont = NamedImage;
using RiderPortrait = NamedImage;

struct PersonalManager {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_Surname;
  KIV::TString<char> m_Picture;
};

struct RidingStyle {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_Description;
  KIV::TString<char> m_Picture;
  KIV::int32 m_Value = -1;
};

// A key, a name, a preview and the file itself: pictures ("Image") and videos ("Video").
struct NamedMedia {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::TString<char> m_Preview;
  KIV::TString<char> m_File;
};
using Picture = NamedMedia;
using Video = NamedMedia;

// No key of its own: a later level with the same experience replaces the earlier one.
struct XPLevel {
  const CObjectId& GetId() const { return m_XPId; }
  KIV::int32 m_XP = -1;
  KIV::int32 m_Level = -1;
  CObjectId m_XPId;  // the experience value as a key
};

// One voice line of the menus; owns its condition.
struct VoiceOver {
  VoiceOver() = default;
  ~VoiceOver();
  VoiceOver(const VoiceOver&) = delete;
  VoiceOver& operator=(const VoiceOver&) = delete;

  CObjectId m_Key;
  CObjectId m_Event;
  CObjectId m_Sequence;
  bool m_LockNavigation = true;
  bool m_IsSkippable = false;
  KIV::int32 m_Count = 1;
  dblib::Condition* m_pCondition = nullptr;
  KIV::CGrowableArray<CObjectId> m_TestGroups;
  CObjectId m_Mode;
  KIV::int32 m_Priority = 0;
  bool m_UseDialog = true;
};

// The code text of a category, weekend session, track or weather.
struct VoiceOverCode {
  CObjectId m_Key;
  KIV::TString<char> m_Code;
};

struct VoiceOverInstanceCounter {
  const CObjectId& GetId() const { return m_VoiceOverEventKey; }
  CObjectId m_VoiceOverEventKey;
  KIV::int32 m_InstancesCount = -1;
};

struct VoiceOverNameResolver {
  CObjectId m_Key;
  KIV::CGrowableArray<KIV::TString<char>> m_Components;
};

// Its key is the child element "Sequence_Key".
struct VoiceOverSequence {
  CObjectId m_Key;
  KIV::CGrowableArray<CObjectId> m_VoiceResolvers;
};

struct LoadingInfo {
  TextLib::TextEntry m_Title;
  TextLib::TextEntry m_Info;
  KIV::TString<char> m_SmallImage;
  KIV::TString<char> m_LargeImage;
};
struct LoadingContext {
  CObjectId m_Key;
  OwnedList<LoadingInfo> m_LoadingInfos;
};

struct TechMeetingAnswer {
  CObjectId m_NextConversation;
  CObjectId m_Conclusion;
  bool m_ShowOnUndoAvailable = false;
  TextLib::TextEntry m_Answer;
};
struct TechMeetingConversation {
  CObjectId m_Key;
  TextLib::TextEntry m_Question;
  TextLib::TextEntry m_Tag;
  OwnedList<TechMeetingAnswer> m_Answers;  // in document order
};

struct TechMeetingSetting {
  CObjectId m_VehicleSetting;
  KIV::int32 m_Value = -1;
  bool m_AbsoluteSetting = false;
};
struct TechMeetingConclusion {
  CObjectId m_Key;
  CObjectId m_ConclusionType;
  TextLib::TextEntry m_Conclusion;
  TextLib::TextEntry m_PreConclusion;
  TextLib::TextEntry m_UndoConclusion;
  CObjectId m_BackEntryPoint;
  CObjectId m_ErrorEntryPoint;
  KIV::int32 m_TimeCost = -1;
  TextLib::TextEntry m_OkButton;
  TextLib::TextEntry m_BackButton;
  TextLib::TextEntry m_ErrorBackButton;
  TextLib::TextEntry m_Tag;
  OwnedList<TechMeetingSetting> m_Settings;
};

void ReadColor(Color& record, CZL_XmlElement* element);
void ReadHelmet(Helmet& record, CZL_XmlElement* element);
void ReadRiderFont(RiderFont& record, CZL_XmlElement* element);
void ReadRiderPortrait(RiderPortrait& record, CZL_XmlElement* element);
void ReadPersonalManager(PersonalManager& record, CZL_XmlElement* element);
void ReadRidingStyle(RidingStyle& record, CZL_XmlElement* element);
void ReadPicture(Picture& record, CZL_XmlElement* element);
void ReadVideo(Video& record, CZL_XmlElement* element);
void ReadXPLevel(XPLevel& record, CZL_XmlElement* element);
void ReadVoiceOver(VoiceOver& record, CZL_XmlElement* element);
void ReadVoiceOverCategoryCode(VoiceOverCode& record, CZL_XmlElement* element);
void ReadVoiceOverSessionCode(VoiceOverCode& record, CZL_XmlElement* element);
void ReadVoiceOverTrackCode(VoiceOverCode& record, CZL_XmlElement* element);
void ReadVoiceOverWeatherCode(VoiceOverCode& record, CZL_XmlElement* element);
void ReadVoiceOverInstanceCounter(VoiceOverInstanceCounter& record, CZL_XmlElement* element);
void ReadVoiceOverNameResolver(VoiceOverNameResolver& record, CZL_XmlElement* element);
void ReadVoiceOverSequence(VoiceOverSequence& record, CZL_XmlElement* element);
void ReadLoadingContext(LoadingContext& record, CZL_XmlElement* element);
void ReadTechMeetingConversation(TechMeetingConversation& record, CZL_XmlElement* element);
void ReadTechMeetingConclusion(TechMeetingConclusion& record, CZL_XmlElement* element);

}  // namespace DB
