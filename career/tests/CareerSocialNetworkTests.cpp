// The career's social network on the sample tables: the feeds of a debut weekend and of a later
// season's weekend, who posts them and what they say, the generic feeds the reputation asks for
// (none, and more than the list holds), a poster that cannot be found, the readers' bounds, and the
// same feeds again from the same seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/CareerSocialNetworkModule.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/CareerLookups.h"

namespace career_social_tests {

using careerplay::Career;
using careerplay::CareerPlayTest;
using Post = GameData::CareerSocialNetworkData::Post;

struct Social {
  explicit Social(Career& career) : data(&career.config.m_oCareerSocialNetworkData) {
    career.controller.AddModule(&module);
    module.Bind(&career.config.m_oCareerSocialNetworkData, &career.config.GetTextNews());
  }
  std::vector<CObjectId> Variants() {
    std::vector<CObjectId> out;
    for (KIV::uint32 i = 0; i < module.GetFeedCount(); ++i) out.push_back(At(i).m_aoIds[1]);
    return out;
  }
  const Post& At(KIV::uint32 i) { return data->m_aoPosts[static_cast<int>(i)]; }
  GameData::CareerSocialNetworkData* data;
  CareerSocialNetworkModule module;
};

class CareerSocialNetworkTest : public CareerPlayTest {
 protected:
  std::u16string Text(CareerSocialNetworkModule& social, KIV::uint32 index) {
    TextLib::TextEntry text;
    social.GetFeedText(text, index);
    return Shown(text);
  }
  std::u16string Poster(CareerSocialNetworkModule& social, KIV::uint32 index) {
    TextLib::TextEntry name = TextLib::TextEntry::FromKey("UNTOUCHED", 0);
    social.GetFeedPosterName(name, index);
    return name.GetKey() == CObjectId("UNTOUCHED") ? u"<untouched>" : Shown(name);
  }
};

const CObjectId kFeedDebutMate("VAR_FEED_DEBUT_MATE");
const CObjectId kFanDebut1("VAR_FEED_FAN_DEBUT_1");
const CObjectId kFanDebut2("VAR_FEED_FAN_DEBUT_2");
const CObjectId kFanPoints("VAR_FEED_FAN_POINTS");
const CObjectId kLostTop("VAR_FEED_LOST_TOP");

TEST_F(CareerSocialNetworkTest, ADebutWeekendGivesTheTeamMatesWelcomeAndTheFansFeeds) {
  Career career;
  Social social(career);
  ASSERT_TRUE(career.StartSeason());
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.FillFacts();
  ASSERT_TRUE(career.config.GetTextNews().m_bIsDebutSeason);
  career.season.SetReputation(1000);
  const KIV::int32 seedBefore = social.data->m_iSeed;
  social.module.SetNotification(true);
  social.module.GenerateFeeds();

  // A reputation below the sample's second level asks for its three fan feeds.
  const KIV::int32 fans = DB::GetCareerGenericFeedsCount(career.season.GetReputation());
  ASSERT_EQ(fans, 3);
  const std::vector<CObjectId> variants = social.Variants();
  ASSERT_EQ(variants.size(), 4u) << "the team mate's welcome, then the fans'";
  EXPECT_EQ(variants[0], kFeedDebutMate);
  EXPECT_FALSE(social.At(0).m_bFlag);
  EXPECT_EQ(social.At(0).m_aoIds[0], CObjectId("PIL_01")) << "the team's best rider by performance";
  // The fans' two texts are both used before one comes again.
  EXPECT_TRUE((variants[1] == kFanDebut1 && variants[2] == kFanDebut2) ||
              (variants[1] == kFanDebut2 && variants[2] == kFanDebut1));
  EXPECT_TRUE(variants[3] == kFanDebut1 || variants[3] == kFanDebut2);
  for (KIV::uint32 i = 1; i < 4; ++i) {
    EXPECT_TRUE(social.At(i).m_bFlag) << i;
    EXPECT_NE(DB::FindCareerSocialGenericFan(social.At(i).m_aoIds[0]), nullptr) << i;
  }
  EXPECT_NE(social.data->m_iSeed, seedBefore) << "the selections drew on the seed";
  EXPECT_TRUE(social.module.HasNotification());

  // What the page shows, word for word.
  EXPECT_EQ(Text(social.module, 0), u"Welcome to the team, Ada. Do not get used to beating me.");
  EXPECT_EQ(Poster(social.module, 0), u"A. Vell");
  EXPECT_STREQ(social.module.GetFeedPosterPicture(0), "Pilots/PIL_01.dds");
  for (KIV::uint32 i = 1; i < 4; ++i) {
    const std::u16string text = Text(social.module, i);
    EXPECT_TRUE(text == u"Welcome to the championship, Ada!" ||
                text == u"Vorta Racing signed a rookie? Show us what you can do!")
        << i;
    const std::u16string fan = Poster(social.module, i);
    EXPECT_TRUE(fan == u"MudFan77" || fan == u"GateDropGina") << i;
    const char* picture = social.module.GetFeedPosterPicture(i);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::string(picture).rfind("Career/Fans/Fan0", 0), 0u) << picture;
  }
  // Past the feeds nothing is read.
  EXPECT_EQ(Text(social.module, 4), u"<no text>");
  EXPECT_EQ(Poster(social.module, 4), u"<untouched>");
  EXPECT_EQ(social.module.GetFeedPosterPicture(4), nullptr);
}

TEST_F(CareerSocialNetworkTest, ALaterSeasonsWeekendGivesTheRiderFeedsOfItsFactsAndTheFansPoints) {
  Career career(1);
  Social social(career);
  ASSERT_TRUE(career.StartSeason());
  ASSERT_EQ(career.season.GetSeasonId(), CObjectId("CS_SECOND"));
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.FillFacts();
  TextNews::CareerMetadataOwner& facts = career.config.GetTextNews();
  ASSERT_FALSE(facts.m_bIsDebutSeason);
  ASSERT_FALSE(facts.m_bLastMX1GPWonByPlayer) << "the player's sessions were skipped";
  // The rider behind him in race 2 finished close: but the player retired from it, so that rider
  // cannot be named and the feed has no poster.
  facts.m_bShortGapFromNext = true;
  social.module.GenerateFeeds();

  const KIV::int32 fans = DB::GetCareerGenericFeedsCount(career.season.GetReputation());
  const std::vector<CObjectId> variants = social.Variants();
  ASSERT_EQ(variants.size(), static_cast<size_t>(2 + fans));
  // The title set-up: no Grand Prix won, so the best riders of the category post.
  EXPECT_EQ(variants[0], kLostTop);
  const CObjectId top = social.At(0).m_aoIds[0];
  EXPECT_TRUE(top == CObjectId("PIL_01") || top == CObjectId("PIL_02")) << "a rider of performance 0.95 or more";
  const CObjectId winner = career.queries.GetWeekendRiderAt(careerplay::kMX1, 0, 0);
  ASSERT_FALSE(winner.IsEmpty());
  EXPECT_EQ(Text(social.module, 0), Shown(GameData::FindPilot(winner)->GetSurname()) +
                                        u" won at Aldoria Hills: that is how it is done.");
  // The time-gap set-up.
  EXPECT_EQ(variants[1], CObjectId("VAR_FEED_GAP_NEXT"));
  EXPECT_TRUE(social.At(1).m_aoIds[0].IsEmpty());
  EXPECT_EQ(Poster(social.module, 1), u"<untouched>");
  EXPECT_EQ(social.module.GetFeedPosterPicture(1), nullptr);
  EXPECT_EQ(Text(social.module, 1), u"I was on your rear wheel all of race 2, Ada.");
  // The fans, after a later weekend: its points.
  const GameData::CareerSeasonEventInfo* info = career.season.FindEventInfo(CObjectId("WE_ALDORIA"));
  ASSERT_NE(info, nullptr);
  const std::string points = std::to_string(info->GetEventPoints());
  for (size_t i = 2; i < variants.size(); ++i) {
    EXPECT_EQ(variants[i], kFanPoints) << i;
    EXPECT_EQ(Text(social.module, static_cast<KIV::uint32>(i)),
              std::u16string(points.begin(), points.end()) + u" points at Aldoria Hills. Keep pushing, Ada!");
  }
}

TEST_F(CareerSocialNetworkTest, TheSameSeedGivesTheSameFeedsAndBindingEmptiesThem) {
  struct Run {
    std::vector<CObjectId> posters, variants;
    KIV::int32 seed = 0;
  };
  auto play = [](KIV::int32 seed) {
    Career career;
    Social social(career);
      EXPECT_TRUE(career.StartSeason());
    career.PlayNextWeekend();
    career.FillFacts();
    social.data->m_iSeed = seed;
    social.module.GenerateFeeds();
    Run run;
    for (KIV::uint32 i = 0; i < social.module.GetFeedCount(); ++i) {
      run.posters.push_back(social.At(i).m_aoIds[0]);
      run.variants.push_back(social.At(i).m_aoIds[1]);
    }
    run.seed = social.data->m_iSeed;
    // Binding again starts with no feeds: they are made after each weekend, not saved.
    social.module.Bind(social.data, &career.config.GetTextNews());
    EXPECT_EQ(social.module.GetFeedCount(), 0u);
    return run;
  };
  const Run first = play(4242);
  const Run again = play(4242);
  ASSERT_FALSE(first.variants.empty());
  EXPECT_EQ(first.posters, again.posters);
  EXPECT_EQ(first.variants, again.variants);
  EXPECT_EQ(first.seed, again.seed);
}

// The generic feeds' levels of these tests: none for a new player, more than the list's 20 slots
// (and the 30 targets a generation holds) for a famous one.
class CareerSocialNetworkLevelsTest : public CareerSocialNetworkTest {
 protected:
  void EditDatabase() override {
    CareerSocialNetworkTest::EditDatabase();
    std::ofstream("Data/DB/Career/DB_CareerGenericFeedsCountLevels.xml", std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CareerGenericFeedsCountLevels>\n"
           "  <CareerGenericFeedsCountLevel ReputationLevel_Val=\"0\" FeedsCount_Val=\"0\"/>\n"
           "  <CareerGenericFeedsCountLevel ReputationLevel_Val=\"90000\" FeedsCount_Val=\"45\"/>\n"
           "</CareerGenericFeedsCountLevels>\n";
  }
};

TEST_F(CareerSocialNetworkLevelsTest, NoGenericFeedsForALevelOfNoneAndAFullListKeepsItsTwentySlots) {
  Career career;
  Social social(career);
  ASSERT_TRUE(career.StartSeason());
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.FillFacts();
  career.season.SetReputation(0);
  social.module.GenerateFeeds();
  EXPECT_EQ(social.Variants(), (std::vector<CObjectId>{kFeedDebutMate})) << "the team mate only";
  EXPECT_EQ(social.module.GetTargetCount(), 0) << "the generic set-up added nothing";

  career.season.SetReputation(95000);
  social.module.GenerateFeeds();
  EXPECT_EQ(social.module.GetTargetCount(), CareerSocialNetworkModule::kTargetRoom);
  EXPECT_EQ(social.module.GetFeedCount(), static_cast<KIV::uint32>(GameData::CareerSocialNetworkData::kPostCount));
  EXPECT_EQ(social.data->m_aoPosts.Count(), GameData::CareerSocialNetworkData::kPostCount);
  EXPECT_EQ(social.At(0).m_aoIds[1], kFeedDebutMate) << "cleared and made anew";
  EXPECT_FALSE(Text(social.module, 19).empty());
  EXPECT_EQ(Text(social.module, 20), u"<no text>");
}

// The readers name a fan from the fan table and anyone else from the riders, whatever the id holds.
TEST_F(CareerSocialNetworkTest, APostersNameAndPictureComeFromTheTableItsMarkNames) {
  struct Case {
    const char* poster;
    bool fan;
    const char16_t* name;
    const char* picture;
  };
  const Case cases[] = {
      {"FAN_02", true, u"GateDropGina", "Career/Fans/Fan02.dds"},
      {"PIL_02", false, u"B. Tamm", "Pilots/PIL_02.dds"},
      {"PIL_02", true, u"<untouched>", nullptr},  // no fan of that id
      {"FAN_02", false, u"<untouched>", nullptr},  // no rider of that id
      {"", false, u"<untouched>", nullptr},
  };
  Career career;
  Social social(career);
  for (const Case& c : cases) {
    social.data->m_aoPosts[0] = Post{{CObjectId(c.poster), kFanPoints}, c.fan};
    social.data->m_uiPostCount = 1;
    EXPECT_EQ(Poster(social.module, 0), c.name) << c.poster << " " << c.fan;
    const char* picture = social.module.GetFeedPosterPicture(0);
    EXPECT_EQ(picture != nullptr ? std::string(picture) : "<null>", c.picture != nullptr ? c.picture : "<null>")
        << c.poster << " " << c.fan;
  }
}

TEST_F(CareerSocialNetworkTest, WithoutItsRecordOrTheTextNewsManagerThereAreNoFeeds) {
  CareerSocialNetworkModule unbound;
  unbound.GenerateFeeds();
  EXPECT_EQ(unbound.GetFeedCount(), 0u);
  EXPECT_EQ(unbound.GetFeedPosterPicture(0), nullptr);
  EXPECT_FALSE(unbound.HasNotification());

  Career career;
  Social social(career);
  ASSERT_TRUE(career.StartSeason());
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.FillFacts();
  social.module.GenerateFeeds();
  ASSERT_GT(social.module.GetFeedCount(), 0u);
  career.controller.RemoveModule(&career.news);
  social.module.GenerateFeeds();
  EXPECT_EQ(social.module.GetFeedCount(), 0u) << "cleared, and nothing made without the manager";
  EXPECT_TRUE(social.At(0).m_aoIds[1].IsEmpty());
}

TEST(CareerSocialNetworkClassTest, TheModuleIsAKindOfItsInterfaceAndOfIModule) {
  EXPECT_TRUE(CareerSocialNetworkModule::s_ClassID.IsA(ICareerSocialNetworkModule::s_ClassID));
  EXPECT_TRUE(CareerSocialNetworkModule::s_ClassID.IsA(IModule::s_ClassID));
  EXPECT_EQ(ICareerSocialNetworkModule::s_ClassID.GetId(), CObjectId("ICareerSocialNetworkModule"));
}

}  // namespace career_social_tests
