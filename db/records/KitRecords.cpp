/*
 * Fills the kit, button, category, championship, entity and preset records from XML elements. A
 * table row arrives as one element: some columns are its attributes, others its child elements,
 * and each reader picks the form its table uses. Child columns go through a chain of readers that
 * stops at the first one to accept the child, so a child that none accepts is passed over. Button
 * lists and championships also build sub-records, which they own and delete. Globals::Read differs
 * in that it takes a document's root and fills a single object.
 */
#include "db/records/KitRecords.h"

#include "db/XmlColumns.h"
#include "db/records/SubLists.h"
#include "genericlib/MemoryHelpers.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// The rider, team and track tables share this record layout and differ only in their two attribute
// names, which the callers pass in.
void ReadGameEntity(GameEntity& record, CZL_XmlElement* element, const char16_t* key, const char16_t* entity) {
  ReadKeyAttribute(record.m_Key, element, key);
  ReadKeyAttribute(record.m_GraphicEntity, element, entity);
}

// The key, text and value columns of the AI difficulties and brake presets.
template <class T>
void ReadTextValueRecord(T& record, CZL_XmlElement* element, const char16_t* valueColumn) {
  // The || chain ends at the first reader that returns true, and the cast to void drops the
  // result. The order of the columns in the document therefore does not matter.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") || ReadTextEntryElement(record.m_Text, child, u"UI_Text_Txt") ||
           ReadXmlIntIfNamed(record.m_Value, child, valueColumn));
  });
}

}  // namespace

// The arrays hold plain pointers, so the entries have to be deleted here. Copying is disabled for
// both types because two copies would delete the same entries twice.
ButtonList::~ButtonList() { DeleteEntries(m_Buttons); }
Championship::~Championship() { DeleteEntries(m_Weekends); }

void ReadAudioKit(AudioKit& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadStringAttribute(record.m_ScriptSoundFile, element, u"ScriptSoundFile_Val");
}

// Fields whose child element is absent keep their initial values: a button without "State" stays
// "DEFAULT", and one without "Visible" stays hidden.
void ReadButton(Button& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadStringElement(record.m_Name, child, u"Name") || ReadTextEntryElement(record.m_Text, child, u"Text") ||
           ReadStringElement(record.m_Image, child, u"Image") ||
           ReadStringElement(record.m_Response, child, u"Response") ||
           ReadBoolElement(record.m_Visible, child, u"Visible") || ReadStringElement(record.m_State, child, u"State") ||
           ReadTextEntryElement(record.m_Description, child, u"Description") ||
           ReadTextEntryElement(record.m_LongDescription, child, u"LongDescription"));
  });
}

void ReadButtonList(ButtonList& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // Each "Button" child goes through ReadButton into a sub-record of this list. Children with
    // other tags are skipped.
    if (TagIs(child, u"Button")) AppendSubRecord(record.m_Buttons, child, &ReadButton);
  });
}

// The key and the availability flag are attributes of the element, while the remaining columns are
// child elements. A column moved from one form to the other in the data would no longer be found
// here.
void ReadCategory(Category& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadBoolAttribute(record.m_Available, element, u"IsAvailable_Val");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(record.m_XLastId, child, u"XLastId_Val") ||
           ReadStringElement(record.m_OnlineServiceName, child, u"GameSpyName_Val") ||
           ReadKeyElement(record.m_Championship, child, u"Championship_Key") ||
           ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_Description, child, u"UI_Description_Txt") ||
           ReadTextEntryElement(record.m_Engines, child, u"UI_Engines_Txt") ||
           ReadStringElement(record.m_Logo, child, u"UI_CategoryLogo_Img") ||
           ReadStringElement(record.m_LogoOfficial, child, u"UI_CategoryLogoOfficial_Img") ||
           ReadStringElement(record.m_LogoCustom, child, u"UI_CategoryLogoCustom_Img") ||
           ReadStringElement(record.m_LogoSmall, child, u"UI_CategoryLogoSmall_Img") ||
           ReadStringElement(record.m_LogoBig, child, u"UI_CategoryLogoBig_Img") ||
           ReadBoolElement(record.m_PreferPicNumber, child, u"UI_PreferPicNumber_Val") ||
           ReadKeyElement(record.m_LastYearPilotChampion, child, u"LastYearPilotChampion_Key"));
  });
}

void ReadWeekendConf(WeekendConf& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Weekend_Key");
  // Without this attribute the weekend keeps its initial limit of 3 laps.
  ReadIntAttribute(record.m_MaxLaps, element, u"MaxLaps_Val");
  ReadKeyAttribute(record.m_WeekendSessionCalendar, element, u"WeekendSessionCalendar");
}

// Both keys are attributes; the name and the weekends are children. The weekends are appended in
// the order they are met, so moving a "WeekendConf" element in the document changes the
// championship's calendar.
void ReadChampionship(Championship& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadKeyAttribute(record.m_WeekendSessionsSequence, element, u"WeekendSessionsSequence_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // Once the child has been taken as the name there is nothing left to test, so the lambda
    // returns before the weekend check.
    if (ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt")) return;
    if (TagIs(child, u"WeekendConf")) AppendSubRecord(record.m_Weekends, child, &ReadWeekendConf);
  });
}

void ReadGameEntityPilot(GameEntity& record, CZL_XmlElement* element) {
  ReadGameEntity(record, element, u"Pilot_Key", u"GfxKiv_PilotEntity_Key");
}
void ReadGameEntityTeam(GameEntity& record, CZL_XmlElement* element) {
  ReadGameEntity(record, element, u"Team_Key", u"GfxKiv_TeamEntity_Key");
}
void ReadGameEntityTrack(GameEntity& record, CZL_XmlElement* element) {
  ReadGameEntity(record, element, u"Track_Key", u"GfxKiv_TrackEntity_Key");
}

// Vehicles need two more links than the other entities, to the sound kit and the physics
// properties, hence the separate record and reader.
void ReadGameEntityVehicle(GameEntityVehicle& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Vehicle_Key");
  ReadKeyAttribute(record.m_GraphicEntity, element, u"GfxKiv_VehicleEntity_Key");
  ReadKeyAttribute(record.m_AudioKit, element, u"AudioKit_Key");
  ReadKeyAttribute(record.m_PhysicsProperties, element, u"PhysicsProperties_Key");
}

// Shares ReadTextValueRecord with the brake presets; only the tag of the value column differs.
void ReadAiDifficulty(AiDifficulty& record, CZL_XmlElement* element) {
  ReadTextValueRecord(record, element, u"DifficultyValue_Val");
}
void ReadAutoBrakesPreset(AutoBrakesPreset& record, CZL_XmlElement* element) {
  ReadTextValueRecord(record, element, u"AutoBrakes_Val");
}

// Does not use ReadTextValueRecord, because this preset has two float multipliers in place of a
// single integer. Both stay at -1 when their columns are absent.
void ReadBikeDamagePreset(BikeDamagePreset& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") || ReadTextEntryElement(record.m_Text, child, u"UI_Text_Txt") ||
           ReadFloatElement(record.m_ImpulseMultiplier, child, u"ImpulseMultiplier_Val") ||
           ReadFloatElement(record.m_GraphicsMultiplier, child, u"GraphicsMultiplier_Val"));
  });
}

void ReadDataContent(DataContent& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"Name") ||
           ReadTextEntryElement(record.m_Description, child, u"Description") ||
           ReadXmlIntIfNamed(record.m_OrderIndex, child, u"OrderIndex"));
  });
}

void Globals::Read(CZL_XmlElement* root) {
  ForEachChild(root, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"LoadingTips")) {
      // Set before the values are read, so even an empty "LoadingTips" element counts as met and
      // leaves the other members at their initial values.
      m_LoadingTips.m_bRead = true;
      ForEachChild(child, [&](CZL_XmlElement* value) {
        (void)(ReadBoolElement(m_LoadingTips.m_Scrolling, value, u"Scrolling_Val") ||
               ReadFloatElement(m_LoadingTips.m_ScrollSpeed, value, u"ScrollSpeed_Val") ||
               ReadFloatElement(m_LoadingTips.m_ScrollParam1, value, u"ScrollParam1_Val") ||
               ReadFloatElement(m_LoadingTips.m_ScrollParam2, value, u"ScrollParam2_Val") ||
               ReadFloatElement(m_LoadingTips.m_ScrollPause, value, u"ScrollPause_Val") ||
               ReadXmlIntIfNamed(m_LoadingTips.m_NumTips, value, u"NumTips_Val"));
      });
      // Leaves only the lambda for this child; the loop goes on with the root's next child.
      return;
    }
    ReadXmlIntIfNamed(m_RaceMaxMembersCount, child, u"RaceMaxMembersCount");
  });
}

}  // namespace DB
