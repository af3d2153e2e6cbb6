/*
 * Turns the XML elements of the career tables into records, with one reader function per record
 * type. A reader takes simple values from the element's attributes and then walks its children,
 * offering each child to a chain of field readers until one accepts it by tag. Repeated children
 * become sub-records or identifiers appended to a list in the record. Two classes at the end read
 * single sets of values straight from the root instead. Children with unknown tags are passed
 * over, and nothing here reports an error.
 */
#include "db/records/CareerRecords.h"

#include <string>

#include "db/XmlColumns.h"
#include "db/records/SubLists.h"
#include "db/records/WeekendRecords.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// Appends a sub-record for every child with the tag (matched with case).
template <class T>
bool TakeCareerList(OwnedList<T>& list, CZL_XmlElement* child, const char16_t* tag, void (*read)(T&, CZL_XmlElement*)) {
  // The tag is tested before anything is created, so a miss leaves the list as it was. Returning
  // true ends the caller's chain for this child.
  if (!TagIs(child, tag)) return false;
  AppendSubRecord(list.m_Entries, child, read);
  return true;
}

// One identifier per child with the tag.
bool TakeKeyList(KIV::CGrowableArray<CObjectId>& list, CZL_XmlElement* child, const char16_t* tag) {
  if (!TagIs(child, tag)) return false;
  CObjectId key;
  ReadKeyElement(key, child, tag);
  // The result of the read is not tested, so each child with the tag adds one entry. Repeated
  // identifiers are kept.
  list.PushBack(key);
  return true;
}

// Both numbers sit on one element: AveragePoints_Val="10" with RequestedPoints_Val="5" gives the
// pair 10 and 5.
void ReadRequestedPoints(RequestedPointsByAveragePoints& entry, CZL_XmlElement* element) {
  ReadIntAttribute(entry.m_AveragePoints, element, u"AveragePoints_Val");
  ReadIntAttribute(entry.m_RequestedPoints, element, u"RequestedPoints_Val");
}

void ReadInterestConv(TeamInterestConvTable& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_InterestLevel, element, u"CareerTeamInterestLevel_Key");
  // This is the pattern of most readers here: each call returns true if the child was its own, and
  // || stops at the first that does. The order matters only if two calls could accept the same
  // tag. The cast to void drops the final result, since an unknown child is simply ignored.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(entry.m_MinReputation, child, u"MinReputation_Val") ||
           ReadXmlIntIfNamed(entry.m_MinDefeatedSpecOppDelta, child, u"MinDefeatedSpecOppDelta_Val"));
  });
}

void ReadCareerEvent(CareerEvent& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_Weekend, element, u"Weekend_Key");
  // The weekend is an attribute, but the transfer window is a child element. If that child is
  // repeated, each one is read into the same field.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    ReadKeyElement(entry.m_TransferWindow, child, u"CareerTransferWindow_Key");
  });
}

// An offer rule has no attributes; the amount and the three filters are all child elements and may
// come in any order.
void ReadOfferRule(CareerTransferOfferRule& entry, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(entry.m_Amount, child, u"Amount_Val") ||
           ReadKeyElement(entry.m_CategoryFilter, child, u"CategoryFilter_Key") ||
           ReadKeyElement(entry.m_TeamFilter, child, u"TeamFilter_Key") ||
           ReadKeyElement(entry.m_TeamInterestFilter, child, u"TeamInterestFilter_Key"));
  });
}

void ReadPositionItem(CareerPositionToRewardItem& entry, CZL_XmlElement* element) {
  // These attribute names have no _Val ending, unlike Pos_Val in the team reward reader below, so
  // the two readers cannot share their names.
  ReadIntAttribute(entry.m_Position, element, u"Position");
  ReadIntAttribute(entry.m_Reward, element, u"Reward");
}

void ReadTeamRewardByPos(CareerTeamRewardByPos& entry, CZL_XmlElement* element) {
  ReadIntAttribute(entry.m_Position, element, u"Pos_Val");
  ReadIntAttribute(entry.m_ObjectiveAchieved, element, u"ObjectiveAchieved_Val");
  ReadIntAttribute(entry.m_ObjectiveFailed, element, u"ObjectiveFailed_Val");
}

void ReadPilotTrackImage(CareerPilotTrackImage& record, CZL_XmlElement* element) {
  // The name ends in a small "key" here, while most attributes in these tables end in "Key". Keep
  // the spelling as it is in the data.
  ReadKeyAttribute(record.m_Track, element, u"Track_key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // Other children leave early, so they neither add an empty image nor make the array grow.
    if (!TagIs(child, u"UI_PilotTrack_Img")) return;
    KIV::TString<char> image;
    ReadStringElement(image, child, u"UI_PilotTrack_Img");
    if (record.m_Images.Count() == record.m_Images.Capacity()) {
      // A full array doubles, with 16 as the least: a count of 0 or 8 gives 16, 16 gives 32 and 32
      // gives 64. Doubling keeps the number of reallocations low for long image lists.
      const int grown = record.m_Images.Count() * 2 > 16 ? record.m_Images.Count() * 2 : 16;
      // If the memory cannot be had, this image is left out and the ones already stored remain.
      // The return leaves only the lambda, so the next child is still tried.
      if (!record.m_Images.Reserve(grown)) return;
    }
    record.m_Images.PushBack(image);
  });
}

const CObjectId& TrackImageKey(const CareerPilotTrackImage& record) { return record.m_Track; }

}  // namespace

// Keyed by track under kReplace, where the news table uses kAppend: a later entry for the same
// track is meant to take the earlier one's place.
CareerPilotTrackImageList::CareerPilotTrackImageList()
    : ContentList(MakeTableFormat<CareerPilotTrackImage, CareerPilotTrackImage, &ReadPilotTrackImage, &TrackImageKey>(
          u"CareerPilotTrackImage", RepeatRule::kReplace)) {}

void ReadCareerTeamLevel(CareerTeamLevel& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // With a single list to fill there is no chain, and the returned flag can be ignored.
    TakeCareerList(record.m_RequestedPointsByAveragePoints, child, u"RequestedPointsByAveragePoints",
                   &ReadRequestedPoints);
  });
}

// The team's identifier is an attribute and doubles as the record's identity; level, interest
// table, offer text and best position come from children. The interest table gains one entry per
// matching child.
void ReadCareerTeam(CareerTeam& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Team, element, u"Team_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_TeamLevel, child, u"CareerTeamLevel_Key") ||
           TakeCareerList(record.m_TeamInterestConvTable, child, u"TeamInterestConvTable", &ReadInterestConv) ||
           ReadTextEntryElement(record.m_TeamOfferText, child, u"UI_TeamOfferText1_Txt") ||
           ReadXmlIntIfNamed(record.m_BestPosition, child, u"UI_BestPosition_Val"));
  });
}

// A manager has no key attribute of its own. Even the team it belongs to is read from a child
// element, so the element's attributes are not looked at.
void ReadCareerTeamManager(CareerTeamManager& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Team, child, u"Team_Key") ||
           ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadTextEntryElement(record.m_Surname, child, u"UI_Surname_Txt") ||
           ReadStringElement(record.m_Picture, child, u"UI_Pic_Img"));
  });
}

void ReadCareerSeason(CareerSeason& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // Each matching child is one event of the season, appended as the walk reaches it.
    TakeCareerList(record.m_CareerEventsList, child, u"CareerEventsList", &ReadCareerEvent);
  });
}

// Mixes single values with a list: the offer rules may be repeated and each adds an entry, while
// the other children each fill one field.
void ReadCareerTransferWindow(CareerTransferWindow& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(record.m_MaxTeamOffers, child, u"MaxTeamOffersNum_Val") ||
           TakeCareerList(record.m_CareerTransferOfferRule, child, u"CareerTransferOfferRule", &ReadOfferRule) ||
           ReadBoolElement(record.m_CategoryChangeCheck, child, u"CategoryChangeCheck_Val") ||
           ReadTextEntryElement(record.m_Presentation, child, u"UI_Presentation_Txt"));
  });
}

void ReadCareerTeamInterestLevel(CareerTeamInterestLevel& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    ReadTextEntryElement(record.m_InterestLevel, child, u"UI_InterestLevel_Txt");
  });
}

void ReadCareerPositionReward(CareerPositionReward& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Category, element, u"Category_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    TakeCareerList(record.m_CareerPositionToRewardItems, child, u"CareerPositionToRewardItems", &ReadPositionItem);
  });
}

// A flat record made of attributes only: a category and two team levels say which case it covers,
// and the two numbers are the rewards for an objective achieved or failed.
void ReadCareerSpOpponentReward(CareerSpOpponentReward& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Category, element, u"Category_Key");
  ReadKeyAttribute(record.m_PlayerTeamLevel, element, u"PlayerTeamLevel_Key");
  ReadKeyAttribute(record.m_SpOpponentTeamLevel, element, u"SpOpponentTeamLevel_Key");
  ReadIntAttribute(record.m_ObjectiveAchieved, element, u"ObjectiveAchieved_Val");
  ReadIntAttribute(record.m_ObjectiveFailed, element, u"ObjectiveFailed_Val");
}

// The reward is split in two steps: the category and the player's team level pick the record, then
// the entries of its list give the achieved and failed amounts by position.
void ReadCareerTeamReward(CareerTeamReward& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Category, element, u"Category_Key");
  ReadKeyAttribute(record.m_PlayerTeamLevel, element, u"PlayerTeamLevel_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    TakeCareerList(record.m_CareerTeamRewardByPos, child, u"CareerTeamRewardByPos", &ReadTeamRewardByPos);
  });
}

// Both the pilot and the performance are child elements, and the performance is read as a float,
// not as an integer like most numbers here.
void ReadCareerPilotPerformanceLevel(CareerPilotPerformanceLevel& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Pilot, child, u"Pilot_Key") ||
           ReadFloatElement(record.m_Performance, child, u"Performance_Val"));
  });
}

void ReadCareerGenericFeedsCountLevel(CareerGenericFeedsCountLevel& record, CZL_XmlElement* element) {
  ReadIntAttribute(record.m_ReputationLevel, element, u"ReputationLevel_Val");
  ReadIntAttribute(record.m_FeedsCount, element, u"FeedsCount_Val");
  // The data holds no key for this record, so one is made from the level's decimal text: level 3
  // gives the identifier "3" and -1 gives "-1". The level has to be read first, or the identifier
  // would come from its earlier value.
  record.m_LevelId = CObjectId(std::to_string(record.m_ReputationLevel).c_str());
}

void ReadCareerMagazineCovers(CareerMagazineCovers& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  // Whatever package the covers come from, their pictures sit in the nested table's own package.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // The nested table is part of the record and loads itself from this child, whose own children
    // are the track image records.
    if (TagIs(child, u"PilotTrackImages")) record.m_PilotTrackImages.LoadElement(child, DefaultPackageId());
  });
}

// Links a pilot to a set of covers by key alone; the covers are not looked up here, so the two
// tables can be loaded in either order. Both names end in a small "key".
void ReadCareerPilotMagazineCovers(CareerPilotMagazineCovers& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Pilot, element, u"Pilot_key");
  ReadKeyAttribute(record.m_MagazineCovers, element, u"CareerMagazineCovers_key");
}

void ReadCareerSocialGenericFan(CareerSocialGenericFan& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Name, child, u"UI_Name_Txt") ||
           ReadStringElement(record.m_Picture, child, u"UI_Pic_Img"));
  });
}

void ReadCareerTextsContext(CareerTextsContext& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  // Senders and targets may be mixed under one element; the tag sorts each child into its own
  // list.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(TakeKeyList(record.m_Senders, child, u"CareerTextsSender_Key") ||
           TakeKeyList(record.m_Targets, child, u"CareerTextsTarget_Key"));
  });
}

void ReadCareerTextsFilterEvaluator(CareerTextsFilterEvaluator& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadKeyAttribute(record.m_Type, element, u"Type");
}

// The value is kept as text and not converted, while the resolver is read as an identifier.
void ReadCareerTextsParameter(CareerTextsParameter& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadStringAttribute(record.m_Value, element, u"Value_Val");
  ReadKeyAttribute(record.m_Resolver, element, u"Resolver");
}

// The key is a child element here, not an attribute as for contexts and targets, so it may come
// before or after the text variants.
void ReadCareerTextsSender(CareerTextsSender& record, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(record.m_Key, child, u"Key") || TakeKeyList(record.m_TextVariants, child, u"TextVariant_Key"));
  });
}

void ReadCareerTextsTarget(CareerTextsTarget& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
}

void ReadCareerTextsVariant(CareerTextsVariant& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  // The text fills one field, while each parameter child adds an identifier to the list, repeats
  // included.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadTextEntryElement(record.m_Text, child, u"TextEntry_Txt") ||
           TakeKeyList(record.m_Parameters, child, u"TextsParameters_Key"));
  });
}

// Nothing is reset first: a value whose element is absent is not assigned by this call, and a
// second call overwrites only what its root contains. The two ends of a random range are separate
// elements, read on their own in whatever order they come.
void CareerCfgValues::Read(CZL_XmlElement* root) {
  ForEachChild(root, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(m_StartingReputation, child, u"StartingReputation_Val") ||
           ReadXmlIntIfNamed(m_StartingReputationRandMin, child, u"StartingReputationRandMin_Val") ||
           ReadXmlIntIfNamed(m_StartingReputationRandMax, child, u"StartingReputationRandMax_Val") ||
           ReadXmlIntIfNamed(m_MinReputation, child, u"MinReputation_Val") ||
           ReadXmlIntIfNamed(m_MaxReputation, child, u"MaxReputation_Val") ||
           ReadXmlIntIfNamed(m_ChampRewReputationRandMin, child, u"ChampRewReputationRandMin_Val") ||
           ReadXmlIntIfNamed(m_ChampRewReputationRandMax, child, u"ChampRewReputationRandMax_Val") ||
           ReadXmlIntIfNamed(m_PosRewReputationRandMin, child, u"PosRewReputationRandMin_Val") ||
           ReadXmlIntIfNamed(m_PosRewReputationRandMax, child, u"PosRewReputationRandMax_Val") ||
           ReadXmlIntIfNamed(m_SpOppRewReputationRandMin, child, u"SpOppRewReputationRandMin_Val") ||
           ReadXmlIntIfNamed(m_SpOppRewReputationRandMax, child, u"SpOppRewReputationRandMax_Val") ||
           ReadXmlIntIfNamed(m_TeamRewReputationRandMin, child, u"TeamRewReputationRandMin_Val") ||
           ReadXmlIntIfNamed(m_TeamRewReputationRandMax, child, u"TeamRewReputationRandMax_Val"));
  });
}

// The two thresholds are identifiers, not numbers, so they cannot be compared by size directly. As
// above, a missing element leaves its field unassigned.
void TeamInterestContractsThresholds::Read(CZL_XmlElement* root) {
  ForEachChild(root, [&](CZL_XmlElement* child) {
    (void)(ReadKeyElement(m_HiringThreshold, child, u"HiringThreshold_Key") ||
           ReadKeyElement(m_FiringThreshold, child, u"FiringThreshold_Key"));
  });
}

}  // namespace DB
