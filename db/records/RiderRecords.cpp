/*
 * Fills riders, rosters and set-ups from XML elements and answers lookups over the entries they
 * hold. Each Read takes the attributes of its own element first; records with child elements then
 * walk them and match each by tag, passing over tags they don't know. Roster and set-up entries
 * are built by AppendRead, kept as bare interface pointers and freed by the owner's destructor.
 */
#include "db/records/RiderRecords.h"

#include "db/XmlColumns.h"
#include "db/records/SubLists.h"
#include "genericlib/MemoryHelpers.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// Appends a new T read from child (dropped when out of memory).
template <class Interface, class T>
void AppendRead(KIV::CGrowableArray<Interface*>& entries, CZL_XmlElement* child) {
  // The array reveals just the interface, so callers must name the concrete T to create.
  T* entry = MemNew<T>();
  if (entry == nullptr) return;
  entry->Read(child);
  // A failed append leaves the entry with no owner, so it is freed here.
  if (!entries.PushBack(entry)) MemDelete(entry);
}

}  // namespace

// --- rider

void Pilot::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Key, element, u"Key");
  ReadBoolAttribute(m_Available, element, u"IsAvailable_Val");
  // The || chain stops at the first reader that accepts the child; the result itself is not
  // needed.
  ForEachChild(element, [this](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(m_XLastId, child, u"XLastId_Val") || ReadXmlIntIfNamed(m_Performance, child, u"Performance_Val") ||
        ReadKeyElement(m_Team, child, u"Team_Key") || ReadKeyElement(m_Vehicle, child, u"Vehicle_Key") ||
        ReadKeyElement(m_Nation, child, u"Nation_Key") || ReadXmlIntIfNamed(m_Number, child, u"Number_Val") ||
        ReadTextEntryElement(m_CompleteName, child, u"UI_CompleteName_Txt") ||
        ReadTextEntryElement(m_Surname, child, u"UI_Surname_Txt") ||
        ReadTextEntryElement(m_ShortName, child, u"UI_ShortName_Txt") ||
        ReadStringElement(m_PictureImage, child, u"UI_PilotPic_Img") ||
        ReadStringElement(m_BikeImage, child, u"UI_PilotBike_Img") ||
        ReadStringElement(m_RidersBikeSmallImage, child, u"UI_RidersBikeSmall_Img"));
  });
}

// --- roster

void RosterItem::Read(CZL_XmlElement* element) {
  // The rider's key doubles as the entry's id, so roster lookups search by rider.
  ReadKeyAttribute(m_Pilot, element, u"Pilot_Key");
  ReadBoolAttribute(m_Fixed, element, u"Fixed_Val");
}

// Entries are deleted through IRosterItem, which relies on its virtual destructor.
Roster::~Roster() { DeleteEntries(m_Items); }

void Roster::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Key, element, u"Key");
  ForEachChild(element, [this](CZL_XmlElement* child) {
    if (ReadXmlIntIfNamed(m_TotalParticipantCount, child, u"TotalParticipantCount_Val")) return;
    // Entries are added without emptying the list or checking for repeats: riders A, B, A give a
    // count of 3, and IndexOf(A) gives 0.
    if (TagIs(child, u"RosterItem")) AppendRead<IRosterItem, RosterItem>(m_Items, child);
  });
}

KIV::int32 Roster::IndexOf(const CObjectId& key) const { return GetEntryIndexById(m_Items, key); }
// The roster keeps ownership of the returned entry, which dies with it.
IRosterItem* Roster::Find(const CObjectId& key) const { return FindEntryById(m_Items, key); }
IRosterItem* Roster::GetAt(KIV::uint32 index) const { return GetEntryAt(m_Items, index); }

// --- set-up

void IdealSettingPair::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Key, element, u"Key");
  ReadIntAttribute(m_Value, element, u"Value_Val");
  ReadIntAttribute(m_AIValue, element, u"AIValue_Val");
}

IdealSettings::~IdealSettings() { DeleteEntries(m_Pairs); }

void IdealSettings::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Key, element, u"Key");
  ForEachChild(element, [this](CZL_XmlElement* child) {
    if (ReadTextEntryElement(m_Name, child, u"UI_Name_Txt")) return;
    // A second Read on the same record would append after the existing pairs.
    if (TagIs(child, u"IdealSettingPair")) AppendRead<IIdealSettingPair, IdealSettingPair>(m_Pairs, child);
  });
}

KIV::int32 IdealSettings::IndexOf(const CObjectId& key) const { return GetEntryIndexById(m_Pairs, key); }
IIdealSettingPair* IdealSettings::Find(const CObjectId& key) const { return FindEntryById(m_Pairs, key); }
IIdealSettingPair* IdealSettings::GetAt(KIV::uint32 index) const { return GetEntryAt(m_Pairs, index); }

}  // namespace DB
