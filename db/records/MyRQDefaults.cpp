/*
 * Fills the custom rider's single defaults record from the children of the document's root. Two
 * kinds of child are handled first: race numbers, which accumulate in a list, and the block of
 * custom names, which has children of its own. What remains is tried against the plain columns,
 * each with one member to fill.
 */
#include "db/records/MyRQDefaults.h"

#include "db/XmlColumns.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

// The number list is not cleared first, so reading twice into the same object would append the
// second set to the first.
void MyRQDefaults::Read(CZL_XmlElement* root) {
  ForEachChild(root, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"AvailableNumber")) {
      // A fresh local for each element: two elements holding 7 and 46 append 7 and then 46.
      // Repeated numbers are kept, and -1 is appended if the reader stores nothing.
      KIV::int32 number = -1;
      ReadXmlIntIfNamed(number, child, u"AvailableNumber");
      m_AvailableNumbers.PushBack(number);
      return;
    }
    if (TagIs(child, u"CustomRider")) {
      ForEachChild(child, [&](CZL_XmlElement* name) {
        (void)(ReadStringElement(m_CustomName, name, u"Name") || ReadStringElement(m_CustomSurname, name, u"Surname") ||
               ReadStringElement(m_CustomNickname, name, u"Nickname") ||
               ReadStringElement(m_CustomShortname, name, u"Shortname"));
      });
      return;
    }
    (void)(ReadKeyElement(m_Key, child, u"Key") || ReadKeyElement(m_Team, child, u"Team_Key") ||
           ReadKeyElement(m_Nation, child, u"Nation_Key") || ReadKeyElement(m_Portrait, child, u"Portrait_Key") ||
           ReadXmlIntIfNamed(m_Age, child, u"Age_Val") || ReadXmlIntIfNamed(m_MinAge, child, u"MinAge_Val") ||
           ReadXmlIntIfNamed(m_MaxAge, child, u"MaxAge_Val") || ReadXmlIntIfNamed(m_Height, child, u"Height_Val") ||
           ReadXmlIntIfNamed(m_MinHeight, child, u"MinHeight_Val") ||
           ReadXmlIntIfNamed(m_MaxHeight, child, u"MaxHeight_Val") ||
           ReadKeyElement(m_RidingStyle, child, u"RidingStyle_Key") || ReadKeyElement(m_Font, child, u"Font_Key") ||
           ReadKeyElement(m_Color, child, u"Color_Key") || ReadKeyElement(m_Engineer, child, u"Engineer_Key") ||
           ReadKeyElement(m_PersonalManager, child, u"PersonalManager_Key") ||
           ReadXmlIntIfNamed(m_Number, child, u"Number_Val") || ReadTextEntryElement(m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(m_Surname, child, u"UI_Surname_Txt") ||
           ReadTextEntryElement(m_ShortName, child, u"UI_ShortName_Txt") ||
           ReadStringElement(m_FontRoot, child, u"FontRoot"));
  });
}

}  // namespace DB
