// The career's text news on the sample database: the news tables as the text-news manager sees them,
// the target matcher's reading of filter operands, and every filter evaluator against the career's
// facts and the news query conditions, down to a news chosen and its text with the parameters the
// profile fills.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "career/CareerConfig.h"
#include "career/CareerDataProxy.h"
#include "career/CareerRewardsModule.h"
#include "career/DefaultTargetMatcher.h"
#include "career/FilterEvaluators.h"
#include "career/ParameterResolvers.h"
#include "flow/macro/MacroController.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/game/TextNewsManagerModule.h"
#include "modules/profile/MyZEProfileModule.h"

namespace {

using TextNews::CareerMetadataOwner;

// Stands in for a filter record. It keeps its own copy of the operand, and GetOperand returns a
// pointer into that copy, so the pointer is good only as long as the stub lives.
class NewsFilterStub : public TextNews::IFilter {
 public:
  NewsFilterStub(const char* evaluator, const char* operand) : m_Evaluator(evaluator), m_Operand(operand) {}
  const CObjectId& GetEvaluatorId() const override { return m_Evaluator; }
  const char* GetOperand() const override { return m_Operand.c_str(); }

 private:
  CObjectId m_Evaluator;
  std::string m_Operand;
};

// One id serves as both the variant's id and its target, which is enough for matching by target.
// With a filter count of 0 the variant sets no condition of its own, so what a test sees comes
// from the news's filters.
class NewsVariantStub : public TextNews::IVariant {
 public:
  explicit NewsVariantStub(const char* target) : m_Target(target) {}
  const CObjectId& GetVariantId() const override { return m_Target; }
  const CObjectId& GetTargetId() const override { return m_Target; }
  int GetFilterCount() const override { return 0; }
  const TextNews::IFilter* GetFilter(int) const override { return nullptr; }
  KIV::int32 GetAssociationId() const override { return 0; }

 private:
  CObjectId m_Target;
};

// A news of one sender with the given filters and one variant per target.
class NewsStub : public TextNews::ITextNews {
 public:
  // Braced pairs such as {"EVAL", "true"} turn into filters here. Target names go through
  // emplace_back because the variant's constructor is explicit. Both lists stay fixed after
  // construction, so pointers handed out by GetVariant and GetFilter hold for the stub's lifetime.
  NewsStub(const char* sender, std::vector<NewsFilterStub> filters, std::vector<const char*> targets)
      : m_Sender(sender), m_Filters(std::move(filters)) {
    for (const char* target : targets) m_Variants.emplace_back(target);
  }
  // The news has no id of its own and answers with its sender's.
  const CObjectId& GetId() const override { return m_Sender; }
  const CObjectId& GetSenderId() const override { return m_Sender; }
  KIV::int32 GetPriority() const override { return 0; }
  const TextNews::IVariant* GetVariant(int i) const override {
    // An index that is negative or equal to the count gives null, the same answer the sample's
    // news gives for an index past its end.
    return i >= 0 && i < GetVariantCount() ? &m_Variants[static_cast<size_t>(i)] : nullptr;
  }
  const TextNews::IFilter* GetFilter(int i) const override {
    return i >= 0 && i < GetFilterCount() ? &m_Filters[static_cast<size_t>(i)] : nullptr;
  }
  int GetVariantCount() const override { return static_cast<int>(m_Variants.size()); }
  int GetFilterCount() const override { return static_cast<int>(m_Filters.size()); }

 private:
  CObjectId m_Sender;
  std::vector<NewsFilterStub> m_Filters;
  std::vector<NewsVariantStub> m_Variants;
};

// Adds nothing to the sample database fixture. It gives these tests their own suite name and is
// the base of the two career fixtures further down.
class CareerTextNewsTest : public gdtest::SampleDbTest {};

// Copies the engine's array into a std::vector, so that a whole list can be compared, order
// included, in one expectation.
std::vector<CObjectId> Ids(const KIV::CGrowableArray<CObjectId>& list) { return {list.begin(), list.end()}; }

TEST_F(CareerTextNewsTest, TheProxyShowsTheSampleNewsTables) {
  const TextNews::CareerDataProxy proxy;
  // An ASSERT, because the lines below dereference news by index. With 20 news the valid indices
  // are 0 to 19, so 20 is the first one past the end.
  ASSERT_EQ(proxy.GetNewsCount(), 20);
  EXPECT_EQ(proxy.GetNewsAt(0)->GetId(), CObjectId("NEWS_RACE_WON"));
  EXPECT_EQ(proxy.GetNewsAt(3)->GetId(), CObjectId("NEWS_TEAM_MAIL"));
  EXPECT_EQ(proxy.GetNewsAt(9)->GetId(), CObjectId("NEWS_FEED_FAN_POINTS"));
  EXPECT_EQ(proxy.GetNewsAt(20), nullptr);
  EXPECT_EQ(proxy.GetNewsAt(-1), nullptr);
  const TextNews::ITextNews* won = proxy.FindNews(CObjectId("NEWS_RACE_WON"));
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->GetPriority(), 2);
  ASSERT_EQ(won->GetVariantCount(), 2);
  EXPECT_EQ(won->GetVariant(1)->GetFilter(0)->GetEvaluatorId(), CObjectId("LastRacedEventTrackId"));
  EXPECT_EQ(won->GetVariant(2), nullptr);
  EXPECT_EQ(won->GetFilter(1), nullptr);
  EXPECT_EQ(proxy.FindNews(CObjectId("NEWS_NONE")), nullptr);

  // The manager's retirement news: the mail context lists its sender but not its target, so the
  // magazine's context is the one.
  EXPECT_EQ(proxy.FindContextOfNews(proxy.FindNews(CObjectId("NEWS_RACE_RETIRED"))), CObjectId("MagazineContext"));
  EXPECT_EQ(proxy.FindContextOfNews(proxy.FindNews(CObjectId("NEWS_TEAM_MAIL"))), CObjectId("MailContext"));
  // Sender and target each belong to some context, but not to the same one. A lookup that checked
  // just one of the two would wrongly find a context here.
  const NewsStub magazineMail("SND_MAGAZINE", {}, {"TGT_MAIL"});
  EXPECT_EQ(proxy.FindContextOfNews(&magazineMail), CObjectId()) << "sender and target in different contexts";
  EXPECT_EQ(proxy.FindContextOfNews(nullptr), CObjectId());

  ASSERT_NE(proxy.GetVariantText(CObjectId("VAR_WIN")), nullptr);
  EXPECT_EQ(proxy.GetVariantText(CObjectId("VAR_WIN"))->GetKey(), CObjectId("CAREER_NEWS_WIN"));
  EXPECT_EQ(proxy.GetVariantText(CObjectId("VAR_NONE")), nullptr);
  // This one list is passed to several calls in turn, so each call has to replace what the one
  // before left in it.
  KIV::CGrowableArray<CObjectId> ids;
  proxy.GetVariantParameters(CObjectId("VAR_WIN_HOME"), ids);
  EXPECT_EQ(Ids(ids), (std::vector<CObjectId>{CObjectId("PAR_PLAYER_NAME"), CObjectId("PAR_TEAM")}));
  proxy.GetVariantParameters(CObjectId("VAR_NONE"), ids);
  EXPECT_TRUE(Ids(ids).empty()) << "the list is emptied for an unknown variant";

  proxy.GetFilterEvaluatorIds(ids);
  ASSERT_EQ(ids.Count(), 28);
  EXPECT_EQ(ids[0], CObjectId("IsChampWonInCategoryId"));
  EXPECT_EQ(proxy.GetFilterEvaluatorType(CObjectId("PlayerWonGpRacesId")), CObjectId("CareerWonGPRacesEvaluator"));
  EXPECT_EQ(proxy.GetFilterEvaluatorType(CObjectId("NoSuchEvaluator")), CObjectId());
  // The list still holds the 28 evaluator ids at this point. Expecting exactly five ids afterwards
  // also shows that the call replaces the content and does not append to it.
  proxy.GetParameterIds(ids);
  EXPECT_EQ(Ids(ids), (std::vector<CObjectId>{CObjectId("PAR_TEAM"), CObjectId("PAR_PLAYER_NAME"),
                                              CObjectId("PAR_AT_LAST_TRACK"), CObjectId("PAR_LAST_POINTS"),
                                              CObjectId("PAR_MX1_WINNER")}));
  EXPECT_EQ(proxy.GetParameterResolverType(CObjectId("PAR_PLAYER_NAME")), CObjectId("PlayerName"));
  EXPECT_EQ(proxy.GetParameterResolverType(CObjectId("PAR_NONE")), CObjectId());
  EXPECT_STREQ(proxy.GetParameterValue(CObjectId("PAR_TEAM")), "TeamName");
  // An unknown parameter gives a null pointer and not an empty string, so callers must check
  // before reading the text.
  EXPECT_EQ(proxy.GetParameterValue(CObjectId("PAR_NONE")), nullptr);
}

// The type of the matcher's value decides how the operand text is read. For a bool, "false" in any
// letter case is false and all other text, even "" and "no", is true. Integers are parsed as
// numbers, while texts and ids must agree in letter case. An unset value or a real matches
// nothing.
TEST(TextNewsTargetMatcher, AFiltersOperandIsReadAsTheMatchersValue) {
  struct Case {
    std::function<void(KIV::GVariant&)> set;
    const char* operand;
    bool expected;
  };
  // These helpers return setters that capture their argument by value, so a setter can be stored
  // in the table and run later, after the helper's own call has ended.
  auto boolean = [](bool v) { return [v](KIV::GVariant& g) { g.SetBool(v); }; };
  auto integer = [](KIV::int32 v) { return [v](KIV::GVariant& g) { g.SetInt(v); }; };
  auto text = [](const char* v) { return [v](KIV::GVariant& g) { g.SetString(v); }; };
  auto id = [](const char* v) { return [v](KIV::GVariant& g) { g.SetId(CObjectId(v)); }; };
  // The integer rows cover the edges of parsing: "03" equals 3 and "abc" reads as 0. "4294967299"
  // is 2^32 + 3, which would become 3 if cut to 32 bits, so the row demands that it does not match
  // 3.
  const Case cases[] = {
      {boolean(true), "", true},        {boolean(true), "TRUE", true},   {boolean(true), "yes", true},
      {boolean(true), "False", false},  {boolean(false), "fAlSe", true}, {boolean(false), "", false},
      {boolean(false), "no", false},    {integer(3), "3", true},         {integer(3), "03", true},
      {integer(3), "4", false},         {integer(0), "abc", true},       {integer(3), "4294967299", false},
      {integer(-2), "-2", true},        {text("MX2"), "MX2", true},      {text("MX2"), "mx2", false},
      {text(""), "", true},             {id("MX2"), "MX2", true},        {id("MX2"), "mx2", false},
      {id(""), "", true},               {[](KIV::GVariant&) {}, "", false},
      {[](KIV::GVariant& g) { g.SetReal(3.0f); }, "3", false},
  };
  for (const Case& c : cases) {
    // A new variant for each case, so that the row whose setter does nothing really tests an unset
    // value and not the one left by the row before.
    KIV::GVariant value;
    c.set(value);
    const TextNews::DefaultTargetMatcher matcher(CObjectId("EVAL"), value);
    // The filter of another evaluator stands first, so the matcher has to look past it and find
    // EVAL's filter by id. A matcher that stopped at the first filter would fail every row that
    // expects true.
    const NewsStub news("S", {{"OTHER", c.operand}, {"EVAL", c.operand}}, {"TGT"});
    EXPECT_EQ(matcher.Matches(CObjectId("TGT"), &news), c.expected) << "operand \"" << c.operand << "\" type " << value.GetType();
  }
}

// Two things must hold together: a filter of the matcher's evaluator whose operand equals the
// value, and a variant for the requested target. Each expectation that follows the first takes one
// piece away.
TEST(TextNewsTargetMatcher, ANewsMatchesOnlyWithTheFilterAndAVariantForTheTarget) {
  KIV::GVariant yes;
  yes.SetBool(true);
  const TextNews::DefaultTargetMatcher matcher(CObjectId("EVAL"), yes);
  const NewsStub both("S", {{"EVAL", "true"}}, {"TGT_A", "TGT_B"});
  // TGT_B is the second variant, so the search has to cover more than the first one.
  EXPECT_TRUE(matcher.Matches(CObjectId("TGT_B"), &both));
  EXPECT_FALSE(matcher.Matches(CObjectId("TGT_C"), &both)) << "no variant for the target";
  // A news without filters is not a match for everything: with no filter of the evaluator there is
  // no operand to compare, even though the target has a variant.
  const NewsStub unfiltered("S", {}, {"TGT_A"});
  EXPECT_FALSE(matcher.Matches(CObjectId("TGT_A"), &unfiltered));
  const NewsStub otherEvaluator("S", {{"OTHER", "true"}}, {"TGT_A"});
  EXPECT_FALSE(matcher.Matches(CObjectId("TGT_A"), &otherEvaluator));
  EXPECT_FALSE(matcher.Matches(CObjectId("TGT_A"), nullptr));
  const TextNews::DefaultTargetMatcher unset;
  EXPECT_FALSE(unset.Matches(CObjectId("TGT_A"), &both)) << "an empty value reads no operand";
}

// A career's facts, the sample's evaluators made by the manager from the career's own proxy.
class CareerFilterEvaluatorTest : public CareerTextNewsTest {
 protected:
  // The base fixture comes first, then the career, and the manager last, because it is given the
  // career's own proxy.
  void SetUp() override {
    CareerTextNewsTest::SetUp();
    m_Career = std::make_unique<GameData::CareerConfig>();
    m_Manager.Initialise(m_Career->GetTextNewsProxy());
  }
  // The reverse of SetUp: the manager lets go of its evaluators while the career and its proxy
  // still exist, and the career goes before the base fixture is torn down.
  void TearDown() override {
    m_Manager.Shutdown();
    m_Career.reset();
    CareerTextNewsTest::TearDown();
  }
  CareerMetadataOwner& Facts() { return m_Career->GetTextNews(); }

  // Held by pointer so that the career is built only after the base SetUp has run and can be
  // destroyed inside TearDown, which a plain member would not allow.
  std::unique_ptr<GameData::CareerConfig> m_Career;
  DefaultTextNewsManagerModule m_Manager;
};

// The player's first weekend of the season, raced and ended.
void OpenTheSeason(GameData::CareerConfig& career) {
  // The array's size and the number of weekends in use are separate values. The array needs at
  // least one entry before entry 0 can be written, and an array that already has entries keeps its
  // size.
  if (career.m_oCareerPlayerData.m_aoEventInfoHistory.Count() == 0) career.m_oCareerPlayerData.m_aoEventInfoHistory.Resize(1);
  career.m_oCareerPlayerData.m_uiEventInfoItemsCount = 1;
  career.m_oCareerPlayerData.m_aoEventInfoHistory[0].m_bIsEventEnded = true;
}

// The questions the career's statistics ask, answered from the career's data and the event's rewards
// (the career publishes their outcome while it lives; here the test does).
TEST_F(CareerFilterEvaluatorTest, TheSeasonsStartAndTheWeekendsObjectivesAreAnsweredFromTheCareer) {
  CareerRewardsModule rewards;
  // The record is registered once and then changed in place by the loop below, so the evaluators
  // must read it through the registry at each question. The entry refers to a local object and has
  // to be removed before this test returns.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry(CareerRewardsModule::kOutcomeEntry, rewards.GetOutcomeRecord(),
                                              CareerRewardsModule::EventOutcome::GetMetadata(), nullptr));
  GameData::CareerPlayerData& player = m_Career->m_oCareerPlayerData;
  // Makes sure that history entry 0 exists, since the loop writes to it even in the case with no
  // weekends.
  OpenTheSeason(*m_Career);
  // Asks all three questions anew on each call. The results come in the order season started, team
  // objective, special opponent, which is also the order of the expected lists.
  const auto answers = [this] {
    return std::vector<bool>{m_Manager.TestBool(CObjectId("SeasonStartedBool"), true),
                             m_Manager.TestBool(CObjectId("TeamObjectiveReachedBool"), true),
                             m_Manager.TestBool(CObjectId("SpecialOpponentDefeatedBool"), true)};
  };
  struct Case {
    const char* what;
    KIV::uint32 weekends;
    bool firstEnded;
    bool objective;
    bool opponent;
    std::vector<bool> expected;
  };
  // The season counts as just started only with exactly one weekend in the history and that one
  // ended: 1 and ended gives true, while 0, 1 still running and 2 all give false. The two
  // objectives follow the outcome record whatever the weekend count is.
  const Case cases[] = {
      {"before the season's first weekend", 0, false, false, false, {false, false, false}},
      {"during the opening weekend", 1, false, false, false, {false, false, false}},
      {"the opening weekend ended, both objectives met", 1, true, true, true, {true, true, true}},
      {"the opening weekend ended, only the opponent beaten", 1, true, false, true, {true, false, true}},
      {"a later weekend, the team's points reached", 2, true, true, false, {false, true, false}},
  };
  for (const Case& c : cases) {
    player.m_uiEventInfoItemsCount = c.weekends;
    player.m_aoEventInfoHistory[0].m_bIsEventEnded = c.firstEnded;
    rewards.GetOutcomeRecord()->m_bTeamObjectiveAchieved = c.objective;
    rewards.GetOutcomeRecord()->m_bSpecialOpponentBeaten = c.opponent;
    // An EXPECT and not an ASSERT, so that a failing case does not leave the test before the
    // registry entry is removed.
    EXPECT_EQ(answers(), c.expected) << c.what;
  }
  // The last case left the team objective set in the record, so its answer can turn false only
  // because the entry is gone. The season's answer was already false, with two weekends counted.
  KIV::MetadataRegistry::RemoveEntry(CareerRewardsModule::kOutcomeEntry);
  EXPECT_EQ(answers(), (std::vector<bool>{false, false, false})) << "no rewards published, no objective met";
}

// One row of the table: the facts function runs on freshly reset facts, then the evaluator is
// asked with the operand as text.
struct EvaluatorCase {
  const char* evaluator;
  const char* operand;
  std::function<void(CareerMetadataOwner&)> facts;
  bool expected;
};

void Nothing(CareerMetadataOwner&) {}

TEST_F(CareerFilterEvaluatorTest, EveryEvaluatorOfTheSampleIsMade) {
  // The same number as the evaluator ids the proxy lists, so no id was dropped for want of a type
  // the manager can make.
  EXPECT_EQ(m_Manager.GetEvaluatorCount(), 28);
}

TEST_F(CareerFilterEvaluatorTest, EachEvaluatorAnswersFromTheCareersFacts) {
  // The id the evaluators take for the player: a title with this winner counts as the player's,
  // while one with the rival's id counts as the AI's.
  const CObjectId player("CUSTOM_PILOT");
  const CObjectId rival("RIDER_OTHER");
  auto mx1Decided = [&](CareerMetadataOwner& f) { f.m_bIsMX1ChampMathWon = true; f.m_oMX1ChampWinnerId = rival; };
  auto mx2ByPlayer = [&](CareerMetadataOwner& f) { f.m_bIsMX2ChampMathWon = true; f.m_oMX2ChampWinnerId = player; };
  // Sets the winner's id without the flag that the title is decided. The title is then not won by
  // the player, yet the "not won by player" evaluator is false too, so these two are not simple
  // opposites.
  auto mx2PlayerAhead = [&](CareerMetadataOwner& f) { f.m_oMX2ChampWinnerId = player; };
  auto mx2Won = [](CareerMetadataOwner& f) { f.m_bLastMX2GPWonByPlayer = true; };
  // Differs from mx2Won only by the flag that an earlier win exists, which is what turns a first
  // win into a later one.
  auto mx2WonAgain = [](CareerMetadataOwner& f) { f.m_bLastMX2GPWonByPlayer = true; f.m_bMX2FirstWinAlreadyReached = true; };
  // The race operands are exclusive: with both races won "both" is true, but "first" is false.
  // "first" asks for a win in race one alone.
  auto wonBoth = [](CareerMetadataOwner& f) { f.m_bLastRacedEventRaceOneWon = f.m_bLastRacedEventRaceTwoWon = true; };
  auto wonFirst = [](CareerMetadataOwner& f) { f.m_bLastRacedEventRaceOneWon = true; };
  auto wonSecond = [](CareerMetadataOwner& f) { f.m_bLastRacedEventRaceTwoWon = true; };
  auto retiredFirst = [](CareerMetadataOwner& f) { f.m_bLastRacedEventRaceOneRetired = true; };
  auto atAldoria = [](CareerMetadataOwner& f) { f.m_oLastRacedEventTrackId = CObjectId("TRK_ALDORIA_HILLS"); };
  // Fact and operand are the same id in the row that uses this, and the answer is still false, so
  // being equal is not enough for a track to match.
  auto atNowhere = [](CareerMetadataOwner& f) { f.m_oLastRacedEventTrackId = CObjectId("TRK_NOWHERE"); };
  auto inMX2 = [](CareerMetadataOwner& f) { f.m_oLastRacedEventCategoryId = CObjectId("MX2"); };
  auto twoTeams = [](CareerMetadataOwner& f) { f.m_iUnlockedTeamCount = 2; };
  auto fight = [](CareerMetadataOwner& f) { f.m_bChampionshipFight = true; };
  // Negated evaluators need a valid operand as well: "not won" is false for MX3, for a track id
  // and for an empty text, although no title is won. A team count reads an empty operand as 0,
  // which matches a career that has unlocked none.
  const EvaluatorCase cases[] = {
      {"IsChampWonInCategoryId", "MX1", mx1Decided, true},
      {"IsChampWonInCategoryId", "MX2", mx1Decided, false},
      {"IsChampNotWonInCategoryId", "MX2", mx1Decided, true},
      {"IsChampNotWonInCategoryId", "MX1", mx1Decided, false},
      {"IsChampWonByPlayerInCategoryId", "MX2", mx2ByPlayer, true},
      {"IsChampWonByPlayerInCategoryId", "MX2", mx2PlayerAhead, false},
      {"IsChampWonByPlayerInCategoryId", "MX1", mx1Decided, false},
      // An open title whose winner is still the invalid id has not been won by the player.
      {"IsChampNotWonByPlayerInCategory", "MX2", Nothing, true},
      {"IsChampNotWonByPlayerInCategory", "MX2", mx2PlayerAhead, false},
      {"IsChampWonByAIInCategoryId", "MX1", mx1Decided, true},
      {"IsChampWonByAIInCategoryId", "MX2", mx2ByPlayer, false},
      {"IsChampWonByAIInCategoryId", "MX2", Nothing, false},
      {"IsChampNotWonInCategoryId", "MX3", Nothing, false},
      {"IsChampNotWonInCategoryId", "TRK_ALDORIA_HILLS", Nothing, false},
      {"IsChampNotWonInCategoryId", "", Nothing, false},
      {"IsGPWonByPlayerInCategoryId", "MX2", mx2Won, true},
      {"IsGPWonByPlayerInCategoryId", "MX1", mx2Won, false},
      {"IsGPWonByAIInCategoryId", "MX2", mx2Won, false},
      {"IsGPWonByAIInCategoryId", "MX1", mx2Won, true},
      {"PlayerFirstCategoryWinId", "MX2", mx2Won, true},
      {"PlayerFirstCategoryWinId", "MX2", mx2WonAgain, false},
      {"PlayerNotFirstCategoryWinId", "MX2", mx2WonAgain, true},
      {"PlayerNotFirstCategoryWinId", "MX1", mx2Won, true},
      {"PlayerNotFirstCategoryWinId", "MX7", Nothing, false},
      {"PlayerWonGpRacesId", "both", wonBoth, true},
      {"PlayerWonGpRacesId", "Both", wonBoth, true},
      {"PlayerWonGpRacesId", "first", wonBoth, false},
      {"PlayerWonGpRacesId", "", wonBoth, false},
      {"PlayerWonGpRacesId", "all", wonBoth, false},
      {"PlayerWonGpRacesId", "FIRST", wonFirst, true},
      {"PlayerWonGpRacesId", "second", wonFirst, false},
      {"PlayerWonGpRacesId", "second", wonSecond, true},
      {"PlayerWonGpRacesId", "none", Nothing, true},
      {"PlayerWonGpRacesId", "none", wonSecond, false},
      // The MX1 winner's races are not the player's.
      {"PilotWonMX1RacesId", "none", wonBoth, true},
      {"PilotWonMX1RacesId", "both", wonBoth, false},
      {"PilotWonMX1RacesId", "second", [](CareerMetadataOwner& f) { f.m_bMX1RaceTwoWonByGPWinner = true; }, true},
      {"PlayerRetiredGpRacesId", "first", retiredFirst, true},
      {"PlayerRetiredGpRacesId", "both", retiredFirst, false},
      {"PlayerRetiredGpRacesId", "none", wonBoth, true},
      {"LastRacedEventTrackId", "TRK_ALDORIA_HILLS", atAldoria, true},
      {"LastRacedEventTrackId", "TRK_KESTREL_RIDGE", atAldoria, false},
      {"LastRacedEventTrackId", "TRK_NOWHERE", atNowhere, false},
      {"LastRacedEventTrackId", "", Nothing, false},
      {"LastRacedEventCategoryId", "MX2", inMX2, true},
      {"LastRacedEventCategoryId", "MX1", inMX2, false},
      {"LastRacedEventCategoryId", "MX2", Nothing, false},
      {"UnlockedTeamCountId", "2", twoTeams, true},
      {"UnlockedTeamCountId", "02", twoTeams, true},
      {"UnlockedTeamCountId", "3", twoTeams, false},
      {"UnlockedTeamCountId", "", Nothing, true},
      {"UnlockedTeamCountId", "teams", twoTeams, false},
      {"NEWS_COND_CHAMP_FIGHT", "true", fight, true},
      {"NEWS_COND_CHAMP_FIGHT", "false", fight, false},
      {"NEWS_COND_CHAMP_FIGHT", "false", Nothing, true},
      {"NEWS_COND_CHAMP_FIGHT", "", Nothing, false},
      // Its query reads statistics no test published: the condition is false.
      {"NEWS_COND_FIRST_WIN", "FALSE", Nothing, true},
      {"NEWS_COND_FIRST_WIN", "true", Nothing, false},
  };
  for (const EvaluatorCase& c : cases) {
    // All rows share one facts object, so each starts from a reset; otherwise a win set by one row
    // would leak into the next.
    Facts().Reset();
    // The two first-win flags are also cleared by hand, so that no row depends on what Reset does
    // with them. mx2WonAgain raises the MX2 flag again for its own rows.
    Facts().m_bMX1FirstWinAlreadyReached = Facts().m_bMX2FirstWinAlreadyReached = false;
    c.facts(Facts());
    // Comes after the row's facts are set and before the question, so that it works on the ids as
    // the row left them.
    Facts().HideNullIds();
    EXPECT_EQ(m_Manager.TestFilter(CObjectId(c.evaluator), c.operand), c.expected)
        << c.evaluator << " \"" << c.operand << "\"";
  }
}

TEST_F(CareerFilterEvaluatorTest, TheTypedTestsTakeTheValueAsItIs) {
  Facts().m_iUnlockedTeamCount = 4;
  Facts().m_bLastRacedEventRaceOneRetired = true;
  Facts().m_oLastRacedEventTrackId = CObjectId("TRK_KESTREL_RIDGE");
  EXPECT_TRUE(m_Manager.TestValue(CObjectId("UnlockedTeamCountId"), 4));
  EXPECT_FALSE(m_Manager.TestValue(CObjectId("UnlockedTeamCountId"), 5));
  EXPECT_TRUE(m_Manager.TestOther(CObjectId("PlayerRetiredGpRacesId"), CObjectId("first")));
  // The same word in capitals is accepted when it arrives as filter text, as the "FIRST" row of
  // the table above shows. Folding belongs to the text path, and a caller passing an id must use
  // the exact spelling.
  EXPECT_FALSE(m_Manager.TestOther(CObjectId("PlayerRetiredGpRacesId"), CObjectId("FIRST"))) << "no letter case is folded";
  EXPECT_TRUE(m_Manager.TestOther(CObjectId("LastRacedEventTrackId"), CObjectId("TRK_KESTREL_RIDGE")));
  EXPECT_FALSE(m_Manager.TestValue(CObjectId("LastRacedEventTrackId"), 1)) << "a track evaluator reads no integer";
  Facts().m_bChampionshipFight = true;
  EXPECT_TRUE(m_Manager.TestBool(CObjectId("NEWS_COND_CHAMP_FIGHT"), true));
  EXPECT_FALSE(m_Manager.TestBool(CObjectId("NEWS_COND_CHAMP_FIGHT"), false));
}

TEST_F(CareerTextNewsTest, WithoutACareerEveryCareerEvaluatorRefuses) {
  DefaultTextNewsManagerModule manager;
  const TextNews::CareerDataProxy proxy;
  manager.Initialise(&proxy);
  ASSERT_EQ(manager.GetEvaluatorCount(), 28);
  // Most of these operands would be true for a career with nothing achieved: "none", "0" and the
  // "not won" questions. A false answer therefore shows that the evaluator refuses without a
  // career and does not treat missing facts as empty ones.
  const std::pair<const char*, const char*> cases[] = {
      {"IsChampNotWonInCategoryId", "MX1"}, {"IsChampNotWonByPlayerInCategory", "MX2"},
      {"IsGPWonByAIInCategoryId", "MX1"},   {"PlayerNotFirstCategoryWinId", "MX2"},
      {"PlayerWonGpRacesId", "none"},       {"PilotWonMX1RacesId", "none"},
      {"PlayerRetiredGpRacesId", "none"},   {"LastRacedEventTrackId", "TRK_ALDORIA_HILLS"},
      {"LastRacedEventCategoryId", "MX1"},  {"UnlockedTeamCountId", "0"},
  };
  for (const auto& [evaluator, operand] : cases) {
    EXPECT_FALSE(manager.TestFilter(CObjectId(evaluator), operand)) << evaluator;
  }
  // The query condition reads the facts through the registry: no career, no facts, false.
  EXPECT_TRUE(manager.TestFilter(CObjectId("NEWS_COND_CHAMP_FIGHT"), "false"));

  // Evaluators made while a career ran refuse once it is gone.
  auto career = std::make_unique<GameData::CareerConfig>();
  // The manager is initialised a second time, now with a running career's proxy, and its
  // evaluators start to answer: a new career has unlocked 0 teams.
  manager.Initialise(career->GetTextNewsProxy());
  EXPECT_TRUE(manager.TestFilter(CObjectId("UnlockedTeamCountId"), "0"));
  // Nothing but the career changes between the two questions, so the answer that was true must
  // turn false. The evaluators have to look the career up at each question and not keep hold of
  // it.
  career.reset();
  EXPECT_FALSE(manager.TestFilter(CObjectId("UnlockedTeamCountId"), "0"));
}

TEST(TextNewsQueryCondition, AnIdWithoutConditionIsFalse) {
  // No database at all: no conditions container either.
  TextNews::QueryConditionEvaluator evaluator(CObjectId("NO_SUCH_CONDITION"));
  // A missing condition has the value false, which is then compared with the operand: "false"
  // agrees and "true" does not. The empty text reads as true, so it does not agree either.
  EXPECT_TRUE(evaluator.EvaluateText("false"));
  EXPECT_FALSE(evaluator.EvaluateText("true"));
  EXPECT_FALSE(evaluator.EvaluateText(""));
  EXPECT_EQ(evaluator.GetId(), CObjectId("NO_SUCH_CONDITION"));
}

TEST_F(CareerFilterEvaluatorTest, AWonGrandPrixGivesTheMagazinesNewsAndItsHomeTrackVariantOnlyThere) {
  Facts().m_bLastRacedEventRaceOneWon = Facts().m_bLastRacedEventRaceTwoWon = true;
  Facts().m_oLastRacedEventTrackId = CObjectId("TRK_KESTREL_RIDGE");
  std::vector<DefaultTextNewsManagerModule::SenderNews> collected;
  // The player's opening weekend of the season behind him: the magazine's own issue is the one of the
  // season's start.
  OpenTheSeason(*m_Career);
  m_Manager.CollectNews(collected, CObjectId("MagazineContext"));
  // Stops the test here if the count is off, because the lines below index both senders.
  ASSERT_EQ(collected.size(), 2u) << "the retirement news fails its filter, the title news its condition";
  EXPECT_EQ(collected[0].sender, CObjectId("SND_MAGAZINE"));
  EXPECT_EQ(collected[1].sender, CObjectId("Magazine"));
  ASSERT_EQ(collected[1].news.size(), 1u);
  EXPECT_EQ(collected[1].news[0]->GetId(), CObjectId("NEWS_MAG_SEASON"));
  ASSERT_EQ(collected[0].news.size(), 1u);
  EXPECT_EQ(collected[0].news[0]->GetId(), CObjectId("NEWS_RACE_WON"));

  KIV::GVariant both;
  both.SetString("both");
  // The request asks for news that carry a filter of this evaluator with the operand "both". The
  // matcher is held by pointer in the request, so it must outlive every call of pick.
  const TextNews::DefaultTargetMatcher matcher(CObjectId("PlayerWonGpRacesId"), both);
  const std::vector<DefaultTextNewsManagerModule::Request> requests = {{CObjectId("TGT_PLAYER"), &matcher}};
  auto pick = [&](KIV::int32& seed) {
    std::vector<DefaultTextNewsManagerModule::Choice> out;
    m_Manager.GenerateNews(out, collected[0].news, requests, seed, true);
    return out.size() == 1 ? out[0].variant->GetVariantId() : CObjectId("<none>");
  };
  KIV::int32 seed = 1;
  for (int run = 0; run < 4; ++run) EXPECT_EQ(pick(seed), CObjectId("VAR_WIN")) << "away from home, run " << run;
  // The collected list is not built again after the track changes, so the variant's own filter has
  // to be tested when the news is generated and not when it is collected.
  Facts().m_oLastRacedEventTrackId = CObjectId("TRK_ALDORIA_HILLS");
  bool home = false;
  // At home both variants can be drawn, so one pick may still give VAR_WIN. Up to eight draws are
  // made, ending at the first home variant, and the seed started from a fixed 1.
  for (int run = 0; run < 8 && !home; ++run) home = pick(seed) == CObjectId("VAR_WIN_HOME");
  EXPECT_TRUE(home) << "at home the home variant is a candidate too";

  TextLib::TextEntry text;
  m_Manager.ResolveText(0, CObjectId("VAR_WIN_HOME"), text);
  EXPECT_EQ(text.GetKey(), CObjectId("CAREER_NEWS_WIN_HOME"));
  // The key KEEP is a marker: an unknown variant must leave the caller's text as it was and not
  // clear it.
  TextLib::TextEntry untouched = TextLib::TextEntry::FromKey("KEEP", 0);
  m_Manager.ResolveText(0, CObjectId("VAR_NONE"), untouched);
  EXPECT_EQ(untouched.GetKey(), CObjectId("KEEP"));
}

// ---- parameter resolvers

// The value of each parameter record it is asked for (a resolver's placeholder).
struct PlaceholderProxy : public TextNews::CareerDataProxy {
  // GetParameterValue returns pointers into these strings, so the list must be filled before a
  // resolver asks and left unchanged while the pointer is in use. If an id occurs twice, the first
  // entry wins.
  std::vector<std::pair<CObjectId, std::string>> values;
  const char* GetParameterValue(const CObjectId& parameter) const override {
    for (const auto& [id, value] : values) {
      if (id == parameter) return value.c_str();
    }
    return nullptr;
  }
};

// Returns the first parameter of that name, or null if the text has none. The pointer leads into
// the text's own list, so look it up again after the text has been resolved anew.
const TextLib::TextEntry::Param* FindParam(const TextLib::TextEntry& text, const char16_t* name) {
  for (const TextLib::TextEntry::Param& param : text.GetParams()) {
    if (param.name == TextLib::TextEntry::ParamName(name)) return &param;
  }
  return nullptr;
}

TEST(TextNewsResolverPlaceholder, TheCategoryRaceAndPositionAreReadFromThePlaceholder) {
  struct Case {
    const char* placeholder;
    CObjectId category;
    KIV::int32 race;
    KIV::int32 position;
  };
  // Race and position are written from 1 and read from 0. In "PP2_R2_P01" the prefix PP2 gives
  // MX2, R2 gives race 1 and the last two characters "01" give position 0. "PP1_POS03" has no race
  // part, so its race is 0, and "03" gives position 2. A placeholder too short for two digits
  // gives position 0.
  const Case cases[] = {
      {"PP1_POS03", CObjectId("MX1"), 0, 2},
      {"PP2_R2_P01", CObjectId("MX2"), 1, 0},
      {"KK3_R10_P12", CObjectId(), 9, 11},
      {"X", CObjectId(), 0, 0},
      {"", CObjectId(), 0, 0},
      // Two last characters that are no number read as 0: the position before the first.
      {"AB", CObjectId(), 0, -1},
  };
  for (const Case& c : cases) {
    PlaceholderProxy proxy;
    proxy.values = {{CObjectId("PAR"), c.placeholder}};
    TextNews::PlayerName resolver(CObjectId("PAR"));
    // The resolver looks its placeholder up under its own id, so the proxy must hold the value
    // before this call.
    resolver.Init(&proxy);
    EXPECT_EQ(resolver.GetCategory(), c.category) << c.placeholder;
    EXPECT_EQ(resolver.GetRace(), c.race) << c.placeholder;
    EXPECT_EQ(resolver.GetPosition(), c.position) << c.placeholder;
    EXPECT_TRUE(resolver.GetPlaceholderName() == TextLib::TextEntry::ParamName(KIV::TString<char16_t>::FromNarrow(c.placeholder)));
  }
  TextNews::PlayerName unset(CObjectId("PAR"));
  EXPECT_STREQ(unset.GetPlaceholder(), "") << "no proxy yet";
}

// The manager of a controller that also holds the player's profile, as in a career.
class CareerNewsTextTest : public CareerTextNewsTest {
 protected:
  void SetUp() override {
    CareerTextNewsTest::SetUp();
    // The profile and the manager join the same controller before the manager is initialised,
    // because its resolvers reach the profile through that controller.
    m_Owner.AddModule(&m_Profile);
    m_Owner.AddModule(&m_Manager);
    m_Manager.Initialise(m_Career.GetTextNewsProxy());
  }
  void TearDown() override {
    m_Manager.Shutdown();
    m_Owner.RemoveModule(&m_Manager);
    // One test has already taken the profile out by the time this runs, so removing a module that
    // is no longer there must do no harm.
    m_Owner.RemoveModule(&m_Profile);
    CareerTextNewsTest::TearDown();
  }
  // A plain member, so this career exists before SetUp runs, and only its proxy is handed over
  // there.
  GameData::CareerConfig m_Career;
  GameData::MyZEProfileData m_Data;
  // Takes the address of m_Data, which therefore has to be declared before it.
  MyZEProfileModule m_Profile{&m_Data};
  DefaultTextNewsManagerModule m_Manager;
  // Declared last and so destroyed first, while the modules it was given still exist.
  CMacroController m_Owner{nullptr};
};

TEST_F(CareerNewsTextTest, AChosenVariantsTextCarriesThePlayersNameAndLeavesUnresolvedParametersUnset) {
  EXPECT_EQ(m_Manager.GetResolverCount(), 5) << "every parameter record of the sample names a resolver";
  m_Profile.SetRiderName(u"Ada");
  TextLib::TextEntry text;
  // This variant lists two parameters, PAR_PLAYER_NAME and PAR_TEAM. The first is filled from the
  // profile, and the second finds no source and is left out of the text entirely, not added with
  // an empty value.
  m_Manager.ResolveText(3, CObjectId("VAR_WIN_HOME"), text);
  EXPECT_EQ(text.GetKey(), CObjectId("CAREER_NEWS_WIN_HOME"));
  const TextLib::TextEntry::Param* name = FindParam(text, u"PlayerName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->value.kind, TextLib::TextEntry::kParamText);
  EXPECT_TRUE(name->value.text == TextLib::TextEntry::ValueText(u"Ada"));
  EXPECT_EQ(FindParam(text, u"TeamName"), nullptr) << "no season module to name the team";

  // Without the profile module the name stays unset.
  m_Owner.RemoveModule(&m_Profile);
  TextLib::TextEntry alone;
  m_Manager.ResolveText(3, CObjectId("VAR_RETIRED"), alone);
  EXPECT_EQ(alone.GetKey(), CObjectId("CAREER_NEWS_RETIRED"));
  // The key is still set, so a missing module costs the text its parameters but not the text
  // itself.
  EXPECT_TRUE(alone.GetParams().IsEmpty());
}

TEST_F(CareerNewsTextTest, ThePlayerAndHisPersonalManagerFillTheirPlaceholders) {
  PlaceholderProxy proxy;
  proxy.values = {{CObjectId("N"), "Name"}, {CObjectId("S"), "Surname"}, {CObjectId("M"), "Manager"},
                  {CObjectId("MS"), "ManagerSurname"}};
  TextNews::PlayerName name(CObjectId("N"));
  TextNews::PlayerSurname surname(CObjectId("S"));
  TextNews::PersonalManagerName manager(CObjectId("M"));
  TextNews::PersonalManagerSurname managerSurname(CObjectId("MS"));
  // The four share a base class, so one loop can prepare them and one can resolve them, all
  // writing into the same text under their own placeholder names.
  TextNews::CareerParameterResolver* all[] = {&name, &surname, &manager, &managerSurname};
  for (TextNews::CareerParameterResolver* resolver : all) {
    resolver->SetModuleHandler(&m_Owner);
    resolver->Init(&proxy);
  }
  m_Profile.SetRiderName(u"Ada");
  m_Profile.SetRiderSurname(u"Brenner");
  m_Profile.SetRiderManager(CObjectId("PM_NOBODY"));
  TextLib::TextEntry text;
  for (TextNews::CareerParameterResolver* resolver : all) resolver->Resolve(0, text);
  ASSERT_NE(FindParam(text, u"Surname"), nullptr);
  EXPECT_TRUE(FindParam(text, u"Surname")->value.text == TextLib::TextEntry::ValueText(u"Brenner"));
  EXPECT_EQ(FindParam(text, u"Manager"), nullptr) << "a manager the database does not know";
  m_Profile.SetRiderManager(CObjectId("PM_01"));
  // A second pass over the same text. The two manager parameters that were missing after the first
  // pass can now be added, since PM_01 is in the database.
  for (TextNews::CareerParameterResolver* resolver : all) resolver->Resolve(0, text);
  ASSERT_NE(FindParam(text, u"Manager"), nullptr);
  // The player's name is stored as literal text, but a manager's name is a reference to another
  // text by key, so code that reads parameters must check the kind first.
  EXPECT_EQ(FindParam(text, u"Manager")->value.kind, TextLib::TextEntry::kParamReference);
  EXPECT_EQ(FindParam(text, u"Manager")->value.GetKey(), CObjectId("PM_01_NAME"));
  EXPECT_EQ(FindParam(text, u"ManagerSurname")->value.GetKey(), CObjectId("PM_01_SURNAME"));

  TextNews::PlayerName orphan(CObjectId("N"));
  // This resolver has its proxy and so knows its placeholder. Only the module handler is missing,
  // and that alone must keep it from adding a parameter.
  orphan.Init(&proxy);
  TextLib::TextEntry untouched;
  orphan.Resolve(0, untouched);
  EXPECT_TRUE(untouched.GetParams().IsEmpty()) << "no module handler";
}

}  // namespace
