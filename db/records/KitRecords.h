#pragma once
// The records of the kit, button, category, championship, entity and preset tables, of the content
// package catalogue, and the globals object. Each record's first member is its key; every key starts
// as the identifier of the empty name.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace DB {

// A vehicle's sound kit ("AudioKit").
struct AudioKit {
  CObjectId m_Key;
  KIV::TString<char> m_ScriptSoundFile;
};

// A menu button of a button list ("Button"; columns are child elements).
struct Button {
  KIV::TString<char> m_Name;
  TextLib::TextEntry m_Text;
  KIV::TString<char> m_Image;
  KIV::TString<char> m_Response;
  bool m_Visible = false;
  KIV::TString<char> m_State{"DEFAULT"};
  TextLib::TextEntry m_Description;
  TextLib::TextEntry m_LongDescription;
};

// A named list of menu buttons ("ButtonList"); it owns its buttons.
struct ButtonList {
  ButtonList() = default;
  ~ButtonList();
  ButtonList(const ButtonList&) = delete;
  ButtonList& operator=(const ButtonList&) = delete;

  CObjectId m_Key;
  KIV::CGrowableArray<Button*> m_Buttons;
};

// A racing category ("Category").
struct Category {
  CObjectId m_Key;
  bool m_Available = true;
  KIV::int32 m_XLastId = -1;
  KIV::TString<char> m_OnlineServiceName;
  CObjectId m_Championship;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_Description;
  TextLib::TextEntry m_Engines;
  KIV::TString<char> m_Logo;
  KIV::TString<char> m_LogoOfficial;
  KIV::TString<char> m_LogoCustom;
  KIV::TString<char> m_LogoSmall;
  KIV::TString<char> m_LogoBig;
  bool m_PreferPicNumber = false;
  CObjectId m_LastYearPilotChampion;
};

// One weekend of a championship ("WeekendConf"; columns are attributes).
struct WeekendConf {
  CObjectId m_Key;  // the weekend
  KIV::int32 m_MaxLaps = 3;
  CObjectId m_WeekendSessionCalendar;
};

// A championship ("Championship"); it owns its weekends, in document order.
struct Championship {
  Championship() = default;
  ~Championship();
  Championship(const Championship&) = delete;
  Championship& operator=(const Championship&) = delete;

  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::CGrowableArray<WeekendConf*> m_Weekends;
  CObjectId m_WeekendSessionsSequence;
};

// Links a rider, team or track to its graphic entity (columns are attributes).
struct GameEntity {
  CObjectId m_Key;
  CObjectId m_GraphicEntity;
};

// Links a vehicle to its graphic entity, sound kit and physics properties.
struct GameEntityVehicle {
  CObjectId m_Key;
  CObjectId m_GraphicEntity;
  CObjectId m_AudioKit;
  CObjectId m_PhysicsProperties;
};

// An AI difficulty level or an automatic-brake preset (columns are child elements, the key too).
struct AiDifficulty {
  CObjectId m_Key;
  TextLib::TextEntry m_Text;
  KIV::int32 m_Value = -1;
};
struct AutoBrakesPreset {
  CObjectId m_Key;
  TextLib::TextEntry m_Text;
  KIV::int32 m_Value = -1;
};

struct BikeDamagePreset {
  CObjectId m_Key;
  TextLib::TextEntry m_Text;
  float m_ImpulseMultiplier = -1.0f;
  float m_GraphicsMultiplier = -1.0f;
};

// A known content package ("DataContent" of "DB_DataContents.xml").
struct DataContent {
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_Description;
  KIV::int32 m_OrderIndex = -1;
};

// How the loading pages show their tips: whether the tip label scrolls, its speed (the sign gives the
// direction), the label's two further scroll values, the pause before each run, and how many numbered
// tip texts the dictionaries hold.
struct LoadingTipsConfig {
  bool m_bRead = false;  // a "LoadingTips" element was met
  bool m_Scrolling = false;
  float m_ScrollSpeed = 0.0f;
  float m_ScrollParam1 = 0.0f;
  float m_ScrollParam2 = 0.0f;
  float m_ScrollPause = 0.0f;
  KIV::int32 m_NumTips = -1;
};

// The global values of "DB_Globals.xml".
struct Globals {
  // Every "RaceMaxMembersCount" child of the root (tag ignoring case), the last one winning; the
  // "LoadingTips" element's values ("Scrolling_Val", "ScrollSpeed_Val", "ScrollParam1_Val",
  // "ScrollParam2_Val", "ScrollPause_Val", "NumTips_Val").
  void Read(CZL_XmlElement* root);

  KIV::int32 m_RaceMaxMembersCount = -1;
  LoadingTipsConfig m_LoadingTips;
};

void ReadAudioKit(AudioKit& record, CZL_XmlElement* element);
void ReadButton(Button& record, CZL_XmlElement* element);
void ReadButtonList(ButtonList& record, CZL_XmlElement* element);
void ReadCategory(Category& record, CZL_XmlElement* element);
void ReadWeekendConf(WeekendConf& record, CZL_XmlElement* element);
void ReadChampionship(Championship& record, CZL_XmlElement* element);
void ReadGameEntityPilot(GameEntity& record, CZL_XmlElement* element);
void ReadGameEntityTeam(GameEntity& record, CZL_XmlElement* element);
void ReadGameEntityTrack(GameEntity& record, CZL_XmlElement* element);
void ReadGameEntityVehicle(GameEntityVehicle& record, CZL_XmlElement* element);
void ReadAiDifficulty(AiDifficulty& record, CZL_XmlElement* element);
void ReadAutoBrakesPreset(AutoBrakesPreset& record, CZL_XmlElement* element);
void ReadBikeDamagePreset(BikeDamagePreset& record, CZL_XmlElement* element);
void ReadDataContent(DataContent& record, CZL_XmlElement* element);

}  // namespace DB
