/*
 * Turns the XML elements of the profile, voice-over, loading and tech-meeting tables into records.
 * A typical reader takes its key from an attribute, then walks the children once and offers each
 * child to a chain of column readers joined by ||, so the first one that returns true ends the
 * chain for that child. Tables of the same shape share a private helper and differ only in the tag
 * they pass to it. Lists inside a record grow by one entry per matching child and are not cleared
 * first, so reading twice into one record adds to what is there.
 */
#include "db/records/ProfileRecords.h"

#include <string>

#include "db/XmlColumns.h"
#include "db/conditions/Condition.h"
#include "db/records/SubLists.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// One text per child with the tag; the list grows to the larger of twice its count and 16.
bool TakeStringList(KIV::CGrowableArray<KIV::TString<char>>& list, CZL_XmlElement* child, const char16_t* tag) {
  // False means the tag belongs to someone else, which lets the caller's chain try its next
  // reader.
  if (!TagIs(child, tag)) return false;
  KIV::TString<char> text;
  ReadStringElement(text, child, tag);
  // Room is made before the append: an empty list without storage reserves 16 places, and a full
  // list of 16 reserves 32.
  if (list.Count() == list.Capacity()) {
    const int grown = list.Count() * 2 > 16 ? list.Count() * 2 : 16;
    // When the reserve fails the text is dropped, but the result is still true because the tag was
    // this list's own.
    if (!list.Reserve(grown)) return true;
  }
  list.PushBack(text);
  return true;
}

// One identifier per child with the tag.
bool TakeIdList(KIV::CGrowableArray<CObjectId>& list, CZL_XmlElement* child, const char16_t* tag) {
  if (!TagIs(child, tag)) return false;
  // A fresh key for each child, so nothing carries over from the one before. The result of the
  // read is not tested: each matching child adds one entry, repeats included.
  CObjectId key;
  ReadKeyElement(key, child, tag);
  list.PushBack(key);
  return true;
}

// Shared by helmets, rider fonts and rider portraits; imageColumn is the tag under which the table
// keeps its picture.
void ReadNamedImage(NamedImage& record, CZL_XmlElement* element, const char16_t* imageColumn) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadStringElement(record.m_Image, child, imageColumn));
  });
}

// Shared by pictures and videos. The preview has the same tag in both tables, while fileColumn
// names the element that holds the file itself.
void ReadNamedMedia(NamedMedia& record, CZL_XmlElement* element, const char16_t* fileColumn) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadStringElement(record.m_Preview, child, u"Preview") || ReadStringElement(record.m_File, child, fileColumn));
  });
}

// The key is a child element here, not an attribute, and its tag differs from table to table, so
// each public wrapper passes its own keyColumn.
void ReadVoiceOverCode(VoiceOverCode& record, CZL_XmlElement* element, const char16_t* keyColumn) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, keyColumn) || ReadStringElement(record.m_Code, child, u"Code_Val"));
  });
}

// An entry has no key; it is known only by its place in the list of its loading context.
void ReadLoadingInfo(LoadingInfo& entry, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(entry.m_Title, child, u"UI_Title_Txt") ||
           ReadTextEntryElement(entry.m_Info, child, u"UI_Info_Txt") ||
           ReadStringElement(entry.m_SmallImage, child, u"UI_LoadingSmall_Img") ||
           ReadStringElement(entry.m_LargeImage, child, u"UI_LoadingLarge_Img"));
  });
}

// The links and the flag are attributes, the text is a child. Both links are read independently;
// nothing here demands that exactly one of them is present.
void ReadAnswer(TechMeetingAnswer& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_NextConversation, element, u"NextConversation_Key");
  ReadKeyAttribute(entry.m_Conclusion, element, u"Conclusion_Key");
  ReadBoolAttribute(entry.m_ShowOnUndoAvailable, element, u"UI_ShowOnUndoAvailabe_Val");
  ForEachChild(element, [&](CZL_XmlElement* child) { ReadTextEntryElement(entry.m_Answer, child, u"UI_Answer_Txt"); });
}

// Everything sits in attributes, so the children are not walked. Whether the value is absolute is
// only recorded here, not applied.
void ReadSetting(TechMeetingSetting& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_VehicleSetting, element, u"VehicleSetting_Key");
  ReadIntAttribute(entry.m_Value, element, u"VehicleSettings_Val");
  ReadBoolAttribute(entry.m_AbsoluteSetting, element, u"AbsoluteSetting_Val");
}

// Lets a list of sub-records take part in a || chain like a plain column. T is deduced from the
// list and from the reader, so a reader for another entry type does not compile.
template <class T>
bool TakeSubList(OwnedList<T>& list, CZL_XmlElement* child, const char16_t* tag, void (*read)(T&, CZL_XmlElement*)) {
  if (!TagIs(child, tag)) return false;
  AppendSubRecord(list.m_Entries, child, read);
  return true;
}

}  // namespace

// Defined here because the header only forward-declares the condition class, and delete needs the
// complete type that Condition.h brings in.
VoiceOver::~VoiceOver() { delete m_pCondition; }

// The channel tags end in a small "val", unlike the "_Val" columns of other tables. The numbers
// are stored as read, and a fresh record starts with -1 in each channel.
void ReadColor(Color& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") || ReadXmlIntIfNamed(record.m_R, child, u"R_val") ||
           ReadXmlIntIfNamed(record.m_G, child, u"G_val") || ReadXmlIntIfNamed(record.m_B, child, u"B_val"));
  });
}

// Helmet, RiderFont and RiderPortrait are aliases of one struct, so the compiler won't notice a
// mix-up between these three readers; only the image tag separates them.
void ReadHelmet(Helmet& record, CZL_XmlElement* element) { ReadNamedImage(record, element, u"UI_Picture_Img"); }
void ReadRiderFont(RiderFont& record, CZL_XmlElement* element) { ReadNamedImage(record, element, u"TextureName"); }
void ReadRiderPortrait(RiderPortrait& record, CZL_XmlElement* element) {
  ReadNamedImage(record, element, u"UI_Image_Img");
}

void ReadPersonalManager(PersonalManager& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_Surname, child, u"UI_Surname_Txt") ||
           ReadStringElement(record.m_Picture, child, u"UI_Picture_Img"));
  });
}

// The style has two texts, a picture and a number, so it does not fit the shared image helper and
// has its own chain.
void ReadRidingStyle(RidingStyle& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_Description, child, u"UI_Description_Txt") ||
           ReadStringElement(record.m_Picture, child, u"UI_Picture_Img") ||
           ReadXmlIntIfNamed(record.m_Value, child, u"Value"));
  });
}

// Picture and Video are one type too, told apart by the tag of the file element alone.
void ReadPicture(Picture& record, CZL_XmlElement* element) { ReadNamedMedia(record, element, u"Image"); }
void ReadVideo(Video& record, CZL_XmlElement* element) { ReadNamedMedia(record, element, u"Video"); }

// The table has no key column, so the key has to be derived from the experience value.
void ReadXPLevel(XPLevel& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(record.m_XP, child, u"XP") || ReadXmlIntIfNamed(record.m_Level, child, u"Level"));
  });
  // Must follow the walk, since m_XP is only filled there. An experience of 1500 gives the key
  // "1500"; a fresh record whose element has no children keeps -1 and gets the key "-1".
  record.m_XPId = CObjectId(std::to_string(record.m_XP).c_str());
}

// Unlike the other readers, this one gives a meaning to children that no column takes. A new
// column therefore has to join the chain below, or its element is handed to CreateCondition and
// displaces the real condition.
void ReadVoiceOver(VoiceOver& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (ReadKeyElement(record.m_Event, child, u"Event") || ReadBoolElement(record.m_LockNavigation, child, u"LockNavigation") ||
        ReadBoolElement(record.m_IsSkippable, child, u"IsSkippable") || ReadXmlIntIfNamed(record.m_Count, child, u"Count") ||
        ReadKeyElement(record.m_Mode, child, u"Mode") || ReadXmlIntIfNamed(record.m_Priority, child, u"Priority") ||
        ReadBoolElement(record.m_UseDialog, child, u"UseDialog") || ReadKeyElement(record.m_Sequence, child, u"Sequence") ||
        TakeIdList(record.m_TestGroups, child, u"TestGroup")) {
      // Leaves the lambda for this child only, not the whole reader.
      return;
    }
    // Any other element is a condition; a later one replaces an earlier one.
    dblib::Condition* condition = dblib::CreateCondition(child);
    // The record owns a single condition, so the previous one is freed before the pointer is
    // overwritten. With two condition children the first is deleted here and the second is left to
    // the destructor; on the first pass the pointer is null and delete does nothing.
    delete record.m_pCondition;
    record.m_pCondition = condition;
  });
}

// This and the next three readers fill the same struct and differ only in the key tag.
void ReadVoiceOverCategoryCode(VoiceOverCode& record, CZL_XmlElement* element) {
  ReadVoiceOverCode(record, element, u"Category_Key");
}
void ReadVoiceOverSessionCode(VoiceOverCode& record, CZL_XmlElement* element) {
  ReadVoiceOverCode(record, element, u"WeekendSession_Key");
}
void ReadVoiceOverTrackCode(VoiceOverCode& record, CZL_XmlElement* element) {
  ReadVoiceOverCode(record, element, u"Track_Key");
}
void ReadVoiceOverWeatherCode(VoiceOverCode& record, CZL_XmlElement* element) {
  ReadVoiceOverCode(record, element, u"Weather_Key");
}

// The event key doubles as the record's id through GetId, so there is no separate "Key" attribute.
void ReadVoiceOverInstanceCounter(VoiceOverInstanceCounter& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_VoiceOverEventKey, element, u"VoiceOverEventKey");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    ReadXmlIntIfNamed(record.m_InstancesCount, child, u"InstancesCount_Val");
  });
}

// Each "Components" child adds one text, kept in the order the walk meets them.
void ReadVoiceOverNameResolver(VoiceOverNameResolver& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) { TakeStringList(record.m_Components, child, u"Components"); });
}

// Key and resolvers come out of the same walk, so the key is not set until the walk is over.
void ReadVoiceOverSequence(VoiceOverSequence& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Sequence_Key") ||
           TakeIdList(record.m_VoiceResolvers, child, u"VoiceResolver_Key"));
  });
}

// Despite its plural, the tag marks one entry: three "LoadingInfos" children give three entries.
void ReadLoadingContext(LoadingContext& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    TakeSubList(record.m_LoadingInfos, child, u"LoadingInfos", &ReadLoadingInfo);
  });
}

// The question and the tag text are single columns, while each "TechMeetingAnswer" child becomes a
// separate answer read by ReadAnswer.
void ReadTechMeetingConversation(TechMeetingConversation& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Question, child, u"UI_Question_Txt") ||
           ReadTextEntryElement(record.m_Tag, child, u"UI_Tag_Txt") ||
           TakeSubList(record.m_Answers, child, u"TechMeetingAnswer", &ReadAnswer));
  });
}

// Keys and the time cost are attributes; the texts and the settings are children. The entry points
// are stored as keys and not resolved here.
void ReadTechMeetingConclusion(TechMeetingConclusion& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadKeyAttribute(record.m_ConclusionType, element, u"ConclusionType_Key");
  ReadKeyAttribute(record.m_BackEntryPoint, element, u"BackEntryPoint_Key");
  ReadKeyAttribute(record.m_ErrorEntryPoint, element, u"ErrorEntryPoint_Key");
  ReadIntAttribute(record.m_TimeCost, element, u"TimeCost_Val");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Conclusion, child, u"UI_Conclusion_Txt") ||
           ReadTextEntryElement(record.m_PreConclusion, child, u"UI_PreConclusion_Txt") ||
           ReadTextEntryElement(record.m_UndoConclusion, child, u"UI_UndoConclusion_Txt") ||
           ReadTextEntryElement(record.m_OkButton, child, u"UI_OkButton_Txt") ||
           ReadTextEntryElement(record.m_BackButton, child, u"UI_BackButton_Txt") ||
           ReadTextEntryElement(record.m_ErrorBackButton, child, u"UI_ErrorBackButton_Txt") ||
           ReadTextEntryElement(record.m_Tag, child, u"UI_Tag_Txt") ||
           TakeSubList(record.m_Settings, child, u"TechMeetingSetting", &ReadSetting));
  });
}

}  // namespace DB
