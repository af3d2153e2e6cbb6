#pragma once
// The custom rider's defaults, "MyZE\DB_MyRQDefaults.xml": one record, its columns child elements
// of the document's root, named by the columns' suffixes:
//   Key                       id, the custom rider's key
//   Team_Key, Nation_Key, Portrait_Key, RidingStyle_Key, Font_Key, Color_Key, Engineer_Key,
//   PersonalManager_Key       ids of the default team, nation, portrait, riding style, number font,
//                             colour, engineer and personal manager
//   Age_Val, MinAge_Val, MaxAge_Val, Height_Val, MinHeight_Val, MaxHeight_Val, Number_Val
//                             integers (default -1): age and height with their limits, race number
//   UI_Name_Txt, UI_Surname_Txt, UI_ShortName_Txt
//                             text entries of the default names
//   FontRoot                  string, the folder of the number fonts' images
//   AvailableNumber           integer, one element per race number the player may choose, in order
//   CustomRider               the default custom rider's names as narrow strings, child elements
//                             "Name", "Surname", "Nickname" and "Shortname" (default empty)
// Column tags are compared without regard to letter case; "AvailableNumber" with case.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace DB {

struct MyRQDefaults {
  void Read(CZL_XmlElement* root);

  CObjectId m_Key;
  CObjectId m_Team;
  CObjectId m_Nation;
  CObjectId m_Portrait;
  KIV::int32 m_Age = -1;
  KIV::int32 m_MinAge = -1;
  KIV::int32 m_MaxAge = -1;
  KIV::int32 m_Height = -1;
  KIV::int32 m_MinHeight = -1;
  KIV::int32 m_MaxHeight = -1;
  CObjectId m_RidingStyle;
  CObjectId m_Font;
  CObjectId m_Color;
  CObjectId m_Engineer;
  CObjectId m_PersonalManager;
  KIV::int32 m_Number = -1;
  TextLib::TextEntry m_Name;
  TextLib::TextEntry m_Surname;
  TextLib::TextEntry m_ShortName;
  KIV::TString<char> m_FontRoot;
  KIV::CGrowableArray<KIV::int32> m_AvailableNumbers;
  KIV::TString<char> m_CustomName;
  KIV::TString<char> m_CustomSurname;
  KIV::TString<char> m_CustomNickname;
  KIV::TString<char> m_CustomShortname;
};

}  // namespace DB
