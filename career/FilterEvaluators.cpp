/*
 * Answers the filters of the text news by comparing an operand with the career's published record
 * or with a database condition. Operands arrive as typed values or as text; the typed bases parse
 * them and pass both forms to one Evaluate, so a concrete evaluator holds just the comparison. One
 * class can answer several questions, and the id it was created with selects which. Those that
 * read the record fetch it through GetCareerMetadata at each call and answer false when it is
 * gone. The table at the end maps class names to functions that create them.
 */
#include "career/FilterEvaluators.h"

#include <climits>
#include <cstdlib>
#include <strings.h>

#include "career/CareerMetadataOwner.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/conditions/Achievements.h"
#include "db/conditions/Condition.h"
#include "db/conditions/Unlockable.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/TString.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"

namespace TextNews {

namespace {

const char* const kTextNewsEntry = "Career.TextNews";

const CObjectId& PlayerRiderId() {
  static const CObjectId s_id("CUSTOM_PILOT");
  return s_id;
}

// 0 for MX1, 1 for MX2, -1 for any other category or none.
int CategoryIndex(const DB::Category* category) {
  static const CObjectId s_mx1("MX1");
  static const CObjectId s_mx2("MX2");
  if (category == nullptr) return -1;
  if (category->m_Key == s_mx1) return 0;
  if (category->m_Key == s_mx2) return 1;
  return -1;
}

// The identifier of the operand in lower case; the null id for an empty one.
CObjectId LowerCaseOperandId(const char* value) {
  // Lower-cased so that "Both" and "both" give the same id as the words RacesMatch compares with.
  KIV::TString<char> lower(value != nullptr ? value : "");
  lower.ToLowerCase();
  return CObjectId(lower.c_str());
}

// Which of the two races the operand names ("both", "first", "second", "none"), against the flags.
bool RacesMatch(const CObjectId& operand, bool raceOne, bool raceTwo) {
  static const CObjectId s_both("both");
  static const CObjectId s_first("first");
  static const CObjectId s_second("second");
  static const CObjectId s_none("none");
  // The words are exclusive, so exactly one fits any pair of flags. With both races won, "both"
  // matches and "first" does not, because "first" means the first race alone.
  if (operand == s_both) return raceOne && raceTwo;
  if (operand == s_first) return raceOne && !raceTwo;
  if (operand == s_second) return !raceOne && raceTwo;
  if (operand == s_none) return !raceOne && !raceTwo;
  // Any other word matches nothing, whatever the flags.
  return false;
}

// Gives every evaluator class a creation function of the same signature, which lets the class
// table below hold them as plain pointers. The object is allocated with MemNew and handed to the
// caller.
template <class T>
IFilterEvaluator* CreateEvaluator(const CObjectId& key) {
  return MemNew<T>(key);
}

}  // namespace

// ---- operand parsers

bool BoolOperandParser::ParseBool(const char* text) { return strcasecmp(text != nullptr ? text : "", "false") != 0; }

// Null and text without a leading number give 0. Values outside the 32-bit range are clamped
// before the cast: where long has 64 bits, "3000000000" becomes 2147483647 and does not wrap to a
// negative number.
KIV::int32 IntegerOperandParser::ParseInteger(const char* text) {
  if (text == nullptr) return 0;
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<KIV::int32>(value);
}

const DB::Track* TrackOperandParser::ParseTrack(const CObjectId& key) { return DB::FindTrack(key); }
// Text is turned into an id first, so both overloads end in the same lookup.
const DB::Track* TrackOperandParser::ParseTrack(const char* text) { return DB::FindTrack(CObjectId(text)); }
const DB::Category* CategoryOperandParser::ParseCategory(const CObjectId& key) { return DB::FindCategory(key); }
const DB::Category* CategoryOperandParser::ParseCategory(const char* text) { return DB::FindCategory(CObjectId(text)); }

// ---- the career's record

CareerMetadataReader::CareerMetadataReader() {
  // The record is looked up once, when the reader is built. GetCareerMetadata later checks this
  // address but does not search for a new record.
  const KIV::MetadataQuery query(kTextNewsEntry, nullptr);
  KIV::MetadataQueryResult result;
  if (query.Execute(result)) m_pOwner = static_cast<CareerMetadataOwner*>(result.GetResult(0));
}

const CareerMetadataOwner* CareerMetadataReader::GetCareerMetadata() const {
  if (m_pOwner == nullptr) return nullptr;
  // The career that published it may be gone while its news evaluators live on.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kTextNewsEntry);
  // Only addresses are compared, so a record that is gone is never read through the old pointer.
  // If a different object is now published under the name, the result is null too.
  return entry != nullptr && entry->m_pObject == m_pOwner ? m_pOwner : nullptr;
}

// ---- typed bases

bool QueryConditionEvaluator::EvaluateBool(bool expected) {
  // Stays false when there is no manager or no condition with this id, so a filter that expects
  // false then matches.
  bool result = false;
  dblib::UnlockableMng* conditions = DB::GetCareerNewsConditionsMng();
  const int count = conditions != nullptr ? conditions->Count() : 0;
  for (int i = 0; i < count; ++i) {
    dblib::Unlockable* condition = conditions->At(i);
    if (condition == nullptr || condition->GetId() != m_Id) continue;
    // Asked afresh each time: the facts it reads change between weekends.
    condition->SetUnlocked(false);
    if (condition->m_pCondition != nullptr) condition->m_pCondition->ResetQuery();
    // The loop does not stop at a match: if several conditions share the id, each is checked and
    // the last one decides.
    result = condition->Check();
  }
  return result == expected;
}

bool QueryConditionEvaluator::EvaluateText(const char* value) { return EvaluateBool(ParseBool(value)); }

// The lookup's result is passed on unchecked, so each Evaluate has to handle a null track or
// category itself.
bool BaseTrackEvaluator::EvaluateId(const CObjectId& value) { return Evaluate(ParseTrack(value)); }
bool BaseTrackEvaluator::EvaluateText(const char* value) { return Evaluate(ParseTrack(value)); }
bool BaseCategoryEvaluator::EvaluateId(const CObjectId& value) { return Evaluate(ParseCategory(value)); }
bool BaseCategoryEvaluator::EvaluateText(const char* value) { return Evaluate(ParseCategory(value)); }
bool BaseIntegerEvaluator::EvaluateInt(KIV::int32 value) { return Evaluate(value); }
bool BaseIntegerEvaluator::EvaluateText(const char* value) { return Evaluate(ParseInteger(value)); }

// ---- career facts

bool CareerWonChampCategoryEvaluator::Evaluate(const DB::Category* category) {
  static const CObjectId s_won("IsChampWonInCategoryId");
  static const CObjectId s_notWon("IsChampNotWonInCategoryId");
  static const CObjectId s_wonByPlayer("IsChampWonByPlayerInCategoryId");
  static const CObjectId s_notWonByPlayer("IsChampNotWonByPlayerInCategory");
  static const CObjectId s_wonByAI("IsChampWonByAIInCategoryId");
  const CareerMetadataOwner* owner = GetCareerMetadata();
  const int index = CategoryIndex(category);
  // Without a record, or for a category other than MX1 and MX2, even the negative questions are
  // answered with false.
  if (owner == nullptr || index < 0) return false;
  // FillFacts raises this flag only for the event that settled the title.
  const bool decided = index == 0 ? owner->m_bIsMX1ChampMathWon : owner->m_bIsMX2ChampMathWon;
  const bool playerWinner = (index == 0 ? owner->m_oMX1ChampWinnerId : owner->m_oMX2ChampWinnerId) == PlayerRiderId();
  if (m_Id == s_won) return decided;
  if (m_Id == s_notWon) return !decided;
  if (m_Id == s_wonByPlayer) return decided && playerWinner;
  // The title need not be decided: a player who is not the winner so far has not won it.
  if (m_Id == s_notWonByPlayer) return !playerWinner;
  // The test for a decided title is needed: FillFacts names a winner only in the week the title is
  // settled, and a missing winner is not the player, so it would otherwise count as an AI win.
  if (m_Id == s_wonByAI) return decided && !playerWinner;
  return false;
}

bool CareerWonGPCategoryEvaluator::Evaluate(const DB::Category* category) {
  static const CObjectId s_byPlayer("IsGPWonByPlayerInCategoryId");
  static const CObjectId s_byAI("IsGPWonByAIInCategoryId");
  const CareerMetadataOwner* owner = GetCareerMetadata();
  const int index = CategoryIndex(category);
  if (owner == nullptr || index < 0) return false;
  const bool playerWon = index == 0 ? owner->m_bLastMX1GPWonByPlayer : owner->m_bLastMX2GPWonByPlayer;
  if (m_Id == s_byPlayer) return playerWon;
  // Simply the opposite of the player's win, so it also holds for the category he did not race in
  // last weekend.
  if (m_Id == s_byAI) return !playerWon;
  return false;
}

bool CareerLastRacedEventCategoryEvaluator::Evaluate(const DB::Category* category) {
  const CareerMetadataOwner* owner = GetCareerMetadata();
  return owner != nullptr && category != nullptr && category->m_Key == owner->m_oLastRacedEventCategoryId;
}

// Relies on the news state raising the already-reached mark after the content is made. In the week
// of the first MX1 win the win flag is true and the mark still false, so this is a first win; at
// the next MX1 win the mark is true and it is not.
bool CareerFirstCategoryWinEvaluator::Evaluate(const DB::Category* category) {
  static const CObjectId s_first("PlayerFirstCategoryWinId");
  static const CObjectId s_notFirst("PlayerNotFirstCategoryWinId");
  const CareerMetadataOwner* owner = GetCareerMetadata();
  const int index = CategoryIndex(category);
  if (owner == nullptr || index < 0) return false;
  const bool firstWin = index == 0 ? owner->m_bLastMX1GPWonByPlayer && !owner->m_bMX1FirstWinAlreadyReached
                                   : owner->m_bLastMX2GPWonByPlayer && !owner->m_bMX2FirstWinAlreadyReached;
  if (m_Id == s_first) return firstWin;
  // Also true when the player did not win at all, since that is no first win either.
  if (m_Id == s_notFirst) return !firstWin;
  return false;
}

bool CareerLastRacedEventTrackEvaluator::Evaluate(const DB::Track* track) {
  const CareerMetadataOwner* owner = GetCareerMetadata();
  return owner != nullptr && track != nullptr && track->m_Key == owner->m_oLastRacedEventTrackId;
}

// The count must be equal, not merely reached: with 3 offers the operand 3 matches, 2 and 4 do
// not.
bool CareerUnlockedTeamCountEvaluator::Evaluate(KIV::int32 value) {
  const CareerMetadataOwner* owner = GetCareerMetadata();
  return owner != nullptr && value == owner->m_iUnlockedTeamCount;
}

// The same four words serve two questions: which races the player won, and which MX1 races went to
// the winner of the MX1 weekend.
bool CareerWonGPRacesEvaluator::EvaluateId(const CObjectId& value) {
  static const CObjectId s_player("PlayerWonGpRacesId");
  static const CObjectId s_mx1Winner("PilotWonMX1RacesId");
  const CareerMetadataOwner* owner = GetCareerMetadata();
  if (owner == nullptr) return false;
  if (m_Id == s_player) return RacesMatch(value, owner->m_bLastRacedEventRaceOneWon, owner->m_bLastRacedEventRaceTwoWon);
  if (m_Id == s_mx1Winner) return RacesMatch(value, owner->m_bMX1RaceOneWonByGPWinner, owner->m_bMX1RaceTwoWonByGPWinner);
  return false;
}

// Only the text form is lower-cased; an id given to EvaluateId directly must already be that of a
// lower-case word.
bool CareerWonGPRacesEvaluator::EvaluateText(const char* value) { return EvaluateId(LowerCaseOperandId(value)); }

// This class has a single question, so its id is not consulted. "none" matches when he finished
// both races without retiring.
bool CareerRetiredGPRacesEvaluator::EvaluateId(const CObjectId& value) {
  const CareerMetadataOwner* owner = GetCareerMetadata();
  return owner != nullptr &&
         RacesMatch(value, owner->m_bLastRacedEventRaceOneRetired, owner->m_bLastRacedEventRaceTwoRetired);
}

bool CareerRetiredGPRacesEvaluator::EvaluateText(const char* value) { return EvaluateId(LowerCaseOperandId(value)); }

// ---- the classes by name

const FilterEvaluatorClass* GetFilterEvaluatorClasses(int& count) {
  // The table is static, so the returned pointer stays valid after the call. A class missing from
  // it cannot be found by name here.
  static const FilterEvaluatorClass s_classes[] = {
      {"QueryConditionEvaluator", &CreateEvaluator<QueryConditionEvaluator>},
      {"CareerWonChampCategoryEvaluator", &CreateEvaluator<CareerWonChampCategoryEvaluator>},
      {"CareerLastRacedEventCategoryEvaluator", &CreateEvaluator<CareerLastRacedEventCategoryEvaluator>},
      {"CareerLastRacedEventTrackEvaluator", &CreateEvaluator<CareerLastRacedEventTrackEvaluator>},
      {"CareerFirstCategoryWinEvaluator", &CreateEvaluator<CareerFirstCategoryWinEvaluator>},
      {"CareerWonGPRacesEvaluator", &CreateEvaluator<CareerWonGPRacesEvaluator>},
      {"CareerUnlockedTeamCountEvaluator", &CreateEvaluator<CareerUnlockedTeamCountEvaluator>},
      {"CareerRetiredGPRacesEvaluator", &CreateEvaluator<CareerRetiredGPRacesEvaluator>},
      {"CareerWonGPCategoryEvaluator", &CreateEvaluator<CareerWonGPCategoryEvaluator>},
  };
  // Computed from the array itself, so a new row needs no change to the count.
  count = static_cast<int>(sizeof(s_classes) / sizeof(s_classes[0]));
  return s_classes;
}

}  // namespace TextNews
