// The career's magazine and mails modules on the sample tables: a new career's season played by
// skipping the player's sessions, the week's facts taken from the season and queries modules, then
// the magazine and the mail box generated through the text-news manager, read back, repeated from the
// seed, and carried through a save of the career.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerMagazineModule.h"
#include "career/CareerMailsModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/CareerLookups.h"
#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/records/ProfileRecords.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/RaceRecords.h"
#include "db/save/ObjectIdSerializer.h"
#include "flow/macro/MacroController.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/game/TextNewsManagerModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/results/ResultsModule.h"
#include "modules/services/ParticipantsModule.h"
#include "savesystem/stream/Serializer.h"

namespace career_content_tests {

using namespace GameData;

using careerplay::kMX1, careerplay::kMX2, careerplay::Player;

class CareerContentTest : public careerplay::CareerSampleTest {};

// A career with its modules registered with one controller, the player in TEAM_VORTA (MX1).
struct Career : careerplay::CareerBase {
  // Bound to the config while the members are being constructed, which works because the config
  // lives in the base and so exists before this member.
  DefaultPlayerChoicesModule choices{&config.m_oPlayerChoices};
  DefaultTextNewsManagerModule news;
  CareerMagazineModule magazine;
  CareerMailsModule mails;

  // The magazine and mails get their data before Start registers the modules, and the news manager
  // is initialised in the callback given to Start. The season is prepared and reset last, on the
  // modules already started. The magazine is bound to the same facts object that TakeFacts fills,
  // so facts changed through config.GetTextNews() need no second SetData.
  Career() {
    magazine.SetData(&config.m_oCareerMagazineData, &config.GetTextNews());
    mails.SetData(&config.m_oCareerMailsData);
    Start({&queries, &season, &profileModule, &participants, &results, &choices, &news, &magazine, &mails},
          [this] { news.Initialise(config.GetTextNewsProxy()); });
    config.PrepareNewSeason();
    config.NewSeasonReset();
  }
  // The destructor body runs before the members and the base are destroyed, so the news manager
  // shuts down while the config and the other modules still exist.
  ~Career() { news.Shutdown(); }

  // The season's opening weekend has an issue of its own: a Grand Prix is told after a later one.
  void PlayPastTheOpeningWeekend() {
    ASSERT_NO_FATAL_FAILURE(PlayNextWeekend());
    ASSERT_NO_FATAL_FAILURE(PlayNextWeekend());
  }
  KIV::int32 LastRacedEvent() { return queries.GetLastEndedEventIndexWithResults(); }

  // The week's facts as the career's news step takes them from the season and queries modules.
  void TakeFacts() {
    // A reference into the config, not a copy: tests call TakeFacts first and then change single
    // facts on this same object.
    TextNews::CareerMetadataOwner& facts = config.GetTextNews();
    // Starting from a reset keeps one week's facts out of the next. In the slot targets test, the
    // MX1 title set for the second row must be gone by the fourth, which expects the Grand Prix
    // again.
    facts.Reset();
    facts.m_bIsDebutSeason = queries.IsDebutSeason();
    facts.m_bIsSeasonEnded = season.IsSeasonEnded();
    const KIV::int32 last = queries.GetLastEndedEventIndexWithResults();
    facts.m_iPreviousAvailableEventIndex = last;
    const DB::CareerSeason* record = DB::FindCareerSeason(season.GetSeasonId());
    // The index is checked at both ends before it addresses the season's event list. If it is out
    // of range or the season has no record, the weekend id stays as Reset left it.
    if (record != nullptr && last >= 0 && last < record->m_CareerEventsList.m_Entries.Count()) {
      facts.m_oLastRacedWeekendId = record->m_CareerEventsList.m_Entries[last]->m_Weekend;
    }
    // The class comes from the team stored with the raced weekend, not from the player's present
    // team, so a later change of team does not alter what was raced. Without an event info, class
    // and track keep their reset values.
    if (const CareerSeasonEventInfo* info = season.FindEventInfo(facts.m_oLastRacedWeekendId)) {
      facts.m_oLastRacedEventCategoryId = FindOfficialChampionshipCategoryOfTeam(info->m_oTeamId);
      if (const DB::Track* track = DB::FindWeekendTrack(info->m_oWeekendId)) facts.m_oLastRacedEventTrackId = track->m_Key;
    }
    CObjectId window;
    // Only the returned flag is a fact here; the window's id is filled in for the call and then
    // dropped.
    facts.m_bRaceBeforeTransferWindow = season.GetCurrentTransferWindow(window);
    // Runs last, once the weekend, class and track ids above have been set or left unset.
    facts.HideNullIds();
  }
};

// Turns a text key back into a readable name by building an id from each listed name and
// comparing. An empty key gives "", and a key outside the list gives "?", so a sample text used in
// a comparison by name has to be listed here first.
std::string Key(const TextLib::TextEntry& text) {
  const CObjectId key = text.GetKey();
  for (const char* name :
       {"CAREER_MAG_GP_MAIN", "CAREER_MAG_GP_MAIN_HOME", "CAREER_MAG_GP_SUB", "CAREER_MAG_GP_TWO", "CAREER_MAG_MX1",
        "CAREER_MAG_SEASON_MAIN", "CAREER_MAG_SEASON_SUB", "CAREER_MAG_SEASON_THREE", "CAREER_TUT_RACE_TITLE",
        "CAREER_TUT_RACE_BODY", "CAREER_PM_SAME_TITLE", "CAREER_PM_SAME_BODY", "CAREER_TM_SAME_TITLE",
        "CAREER_TM_SAME_BODY", "CAREER_PM_END_TITLE", "CAREER_PM_END_BODY", "CAREER_PM_NAME", "CAREER_PM_SURNAME",
        "CAREER_TM_NAME", "CAREER_TUTOR_NAME", "TEAM_VORTA_NAME"}) {
    if (key == CObjectId(name)) return name;
  }
  return key.IsEmpty() ? "" : "?";
}

// One generated issue as plain strings: four text keys by name and the cover's image path. The
// defaulted equality lets the seed test compare whole vectors of issues.
struct Issue {
  std::string main, sub, two, three, cover;
  bool operator==(const Issue&) const = default;
};

// Reading an issue is not free of effects: GetCoverImage announces the player's cover at each
// call, so a test that counts those events calls the getter itself instead of this helper.
Issue Read(CareerMagazineModule& magazine) {
  TextLib::TextEntry main, sub, two, three;
  magazine.GetNewsOneMainText(main);
  magazine.GetNewsOneSubText(sub);
  magazine.GetNewsTwoText(two);
  magazine.GetNewsThreeText(three);
  return {Key(main), Key(sub), Key(two), Key(three), magazine.GetCoverImage()};
}

// Compares a slot's query id and its value. A null query stands for an empty id. The type is
// compared first, then the content for bools and object ids; a value of another type would need
// its own branch to have its content compared.
void ExpectTarget(const TextNews::DefaultTargetMatcher& slot, const char* query, const KIV::GVariant& value,
                  const char* what) {
  EXPECT_EQ(slot.m_EvaluatorId, query == nullptr ? CObjectId() : CObjectId(query)) << what;
  EXPECT_EQ(slot.m_Value.GetType(), value.GetType()) << what;
  if (value.GetType() == KIV::kVariantBool) {
    EXPECT_EQ(slot.m_Value.GetBool(), value.GetBool()) << what;
  }
  if (value.GetType() == KIV::kVariantObjectId) {
    EXPECT_EQ(slot.m_Value.GetId(), value.GetId()) << what;
  }
}

// SetBool gives the variant its bool type as well as its value, and ExpectTarget checks both.
KIV::GVariant Yes() {
  KIV::GVariant v;
  v.SetBool(true);
  return v;
}
KIV::GVariant Category(const CObjectId& id) {
  KIV::GVariant v;
  v.SetId(id);
  return v;
}

// ---- the magazine

TEST_F(CareerContentTest, TheIssueAfterAGrandPrixTellsOfItAndOfTheClassThePlayerRaced) {
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayPastTheOpeningWeekend());
  career.TakeFacts();
  // Read directly before generation, so that a difference afterwards can only come from
  // GenerateMagazine.
  const KIV::int32 seedBefore = career.config.m_oCareerMagazineData.m_iSeed;
  career.magazine.GenerateMagazine();
  EXPECT_NE(career.config.m_oCareerMagazineData.m_iSeed, seedBefore) << "the choices drew on the seed";

  for (int i = 0; i < 3; ++i) ExpectTarget(career.magazine.GetSlotTarget(i), "IsGrandPrixWonBool", Yes(), "slots 1-3");
  // The fourth slot has its own rule: it follows the class last raced, MX1 for TEAM_VORTA, while
  // the first three share the week's leading fact.
  ExpectTarget(career.magazine.GetSlotTarget(3), "LastRacedEventCategoryId", Category(kMX1), "slot 4");
  const Issue issue = Read(career.magazine);
  // Two openings fit this target and the seed decides between them, so either is accepted here.
  // The seed test below checks that both do turn up.
  EXPECT_TRUE(issue.main == "CAREER_MAG_GP_MAIN" || issue.main == "CAREER_MAG_GP_MAIN_HOME") << issue.main;
  EXPECT_EQ(issue.sub, "CAREER_MAG_GP_SUB");
  EXPECT_EQ(issue.two, "CAREER_MAG_GP_TWO");
  EXPECT_EQ(issue.three, "CAREER_MAG_MX1");
  // The Grand Prix's winner is the cover rider; the sample has a cover set for the player only.
  const CObjectId winner = career.queries.GetWeekendRiderAt(kMX1, 0, career.LastRacedEvent());
  ASSERT_FALSE(winner.IsEmpty());
  EXPECT_EQ(career.magazine.GetCoverRiderId(), winner);
  if (winner != CObjectId("CUSTOM_PILOT")) {
    EXPECT_EQ(issue.cover, "InvalidPicture");
  }

  // The texts carry the player's name where the variant asks for it.
  TextLib::TextEntry main;
  career.magazine.GetNewsOneMainText(main);
  EXPECT_EQ(main.GetKey(), CObjectId(issue.main.c_str()));
}

TEST_F(CareerContentTest, TheSameSeedAndSeasonGiveTheSameIssueAndOtherSeedsChooseOtherwise) {
  // The list must be long enough to reach both opening texts, since the counts at the end require
  // at least one of each. Changing the seeds or the sample variants can upset that.
  const std::vector<KIV::int32> seeds = {1, 2, 3, 4, 5, 6, 7, 8};
  // One career at a time, as the game has: the news' facts are the published career's.
  auto issuesOfACareer = [&](std::vector<KIV::int32>* seedsAfter) {
    std::vector<Issue> issues;
    Career career;
    EXPECT_NO_FATAL_FAILURE(career.PlayPastTheOpeningWeekend());
    for (KIV::int32 seed : seeds) {
      // The facts are taken afresh for each seed, so the seed is the input that differs between
      // the rounds.
      career.TakeFacts();
      career.config.m_oCareerMagazineData.m_iSeed = seed;
      career.magazine.GenerateMagazine();
      issues.push_back(Read(career.magazine));
      seedsAfter->push_back(career.config.m_oCareerMagazineData.m_iSeed);
      // Kept and given back, the seed repeats the generation.
      career.magazine.SaveSeed();
      career.magazine.GenerateMagazine();
      const Issue again = Read(career.magazine);
      const KIV::int32 after = career.config.m_oCareerMagazineData.m_iSeed;
      career.magazine.RestoreSeed();
      career.magazine.GenerateMagazine();
      EXPECT_EQ(Read(career.magazine), again) << "seed " << seed;
      EXPECT_EQ(career.config.m_oCareerMagazineData.m_iSeed, after);
    }
    return issues;
  };
  std::vector<KIV::int32> firstSeeds, secondSeeds;
  const std::vector<Issue> first = issuesOfACareer(&firstSeeds);
  const std::vector<Issue> second = issuesOfACareer(&secondSeeds);
  EXPECT_EQ(first, second) << "two careers from the same stored seeds";
  EXPECT_EQ(firstSeeds, secondSeeds);
  int plain = 0, home = 0;
  for (const Issue& issue : first) {
    // Each comparison adds 0 or 1. The two counts must add up to the eight seeds, which rules out
    // any third opening, an empty one or an unlisted key.
    plain += issue.main == "CAREER_MAG_GP_MAIN";
    home += issue.main == "CAREER_MAG_GP_MAIN_HOME";
  }
  EXPECT_GT(plain, 0);
  EXPECT_GT(home, 0) << "the seed picks the opening";
  EXPECT_EQ(plain + home, static_cast<int>(seeds.size()));
}

TEST_F(CareerContentTest, TheIssueAfterTheSeasonsOpeningWeekendIsTheSeasonsWithAClassCover) {
  Career career;
  // A single weekend only: a second one would move the news on from the season's start to the
  // Grand Prix.
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.TakeFacts();
  career.magazine.GenerateMagazine();
  for (int i = 0; i < 3; ++i) ExpectTarget(career.magazine.GetSlotTarget(i), "SeasonStartedBool", Yes(), "slots 1-3");
  // The class raced speaks for the fourth story.
  ExpectTarget(career.magazine.GetSlotTarget(3), "LastRacedEventCategoryId", Category(kMX1), "slot 4");
  const Issue issue = Read(career.magazine);
  EXPECT_EQ(issue.main, "CAREER_MAG_SEASON_MAIN");
  EXPECT_EQ(issue.sub, "CAREER_MAG_SEASON_SUB");
  // An empty name means the slot has a target but no matching text, which is a valid issue. A
  // missing story does not stop the third one from being filled.
  EXPECT_EQ(issue.two, "") << "no news of the season's start for the second story";
  EXPECT_EQ(issue.three, "CAREER_MAG_SEASON_THREE") << "the season's news has a story for it";
  // Two images fit the class and the track, and the seed may pick either, so the test accepts
  // both.
  EXPECT_TRUE(issue.cover == "Career/Covers/MX1_Aldoria_1.dds" || issue.cover == "Career/Covers/MX1_Aldoria_2.dds")
      << issue.cover;
  EXPECT_TRUE(career.magazine.GetCoverRiderId().IsEmpty()) << "a class cover has no rider";
}

// The targets of the four slots from the week's facts; the fourth keeps the last issue's target when
// neither the season's start nor the class raced speaks for it.
TEST_F(CareerContentTest, TheSlotTargetsFollowTheWeeksFacts) {
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayPastTheOpeningWeekend());
  // One row: a change made to freshly taken facts, then the query and value expected in the first
  // three slots, and those expected in the fourth.
  struct Case {
    const char* what;
    std::function<void(TextNews::CareerMetadataOwner&)> facts;
    const char* query;
    KIV::GVariant value;
    const char* fourth;
    KIV::GVariant fourthValue;
  };
  // The winner is a rider other than the player's, so the plain title query is expected. The title
  // also has to come before the Grand Prix, which is still true of the same week.
  auto mx1Title = [](TextNews::CareerMetadataOwner& f) {
    f.m_bIsMX1ChampMathWon = true;
    f.m_oMX1ChampWinnerId = CObjectId("PIL_02");
  };
  // With CUSTOM_PILOT as the winner, the query becomes the player's own variant. The raced class
  // is set to MX2 too, so the fourth slot changes along with it.
  auto mx2TitleOfPlayer = [](TextNews::CareerMetadataOwner& f) {
    f.m_bIsMX2ChampMathWon = true;
    f.m_oMX2ChampWinnerId = CObjectId("CUSTOM_PILOT");
    f.m_oLastRacedEventCategoryId = CObjectId("MX2");
  };
  auto noClass = [](TextNews::CareerMetadataOwner& f) { f.m_oLastRacedEventCategoryId = TextNews::InvalidDataId(); };
  // The order of the rows matters. The third leaves MX2 in the fourth slot, and the last row, with
  // no class raced, expects exactly that MX2 to remain although the career itself raced MX1.
  // Moving or inserting a row changes what the last one should expect.
  const Case cases[] = {
      {"a Grand Prix in MX1", [](TextNews::CareerMetadataOwner&) {}, "IsGrandPrixWonBool", Yes(),
       "LastRacedEventCategoryId", Category(kMX1)},
      {"the MX1 title decided", mx1Title, "IsChampWonInCategoryId", Category(kMX1), "LastRacedEventCategoryId",
       Category(kMX1)},
      {"the player's MX2 title", mx2TitleOfPlayer, "IsChampWonByPlayerInCategoryId", Category(kMX2),
       "LastRacedEventCategoryId", Category(kMX2)},
      {"no class raced: the fourth slot as before", noClass, "IsGrandPrixWonBool", Yes(), "LastRacedEventCategoryId",
       Category(kMX2)},
  };
  for (const Case& c : cases) {
    // TakeFacts wipes the previous row's change before this row's is applied, but the magazine
    // keeps its slots, and the last row depends on that.
    career.TakeFacts();
    c.facts(career.config.GetTextNews());
    career.magazine.GenerateMagazine();
    for (int i = 0; i < 3; ++i) ExpectTarget(career.magazine.GetSlotTarget(i), c.query, c.value, c.what);
    ExpectTarget(career.magazine.GetSlotTarget(3), c.fourth, c.fourthValue, c.what);
  }
  // The decided MX1 title puts its standings' leader on the cover.
  career.TakeFacts();
  mx1Title(career.config.GetTextNews());
  career.magazine.GenerateMagazine();
  // The expected rider is the first of the MX1 standings after the last raced event, asked of the
  // queries module, not the PIL_02 written into the facts.
  EXPECT_EQ(career.magazine.GetCoverRiderId(), career.queries.GetChampionshipRiderAt(kMX1, 0, career.LastRacedEvent()));
}

TEST_F(CareerContentTest, ThePlayerOnTheCoverIsAnnouncedAtEveryLookAtIt) {
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayPastTheOpeningWeekend());
  career.TakeFacts();
  // Created after the weekends are played, so the count covers only the looks at the cover made
  // below.
  careerplay::EventCount heard(CareerMagazineModule::kPlayerOnCoverEvent);
  career.magazine.GetCoverImage();
  EXPECT_EQ(heard.count, 0) << "nothing generated yet: no cover rider";
  career.magazine.GenerateMagazine();
  const CObjectId winner = career.magazine.GetCoverRiderId();
  ASSERT_FALSE(winner.IsEmpty());
  // The test changes who the player is instead of who won, so it holds whichever rider the skipped
  // sessions made the winner.
  career.choices.SetPilotId(CObjectId("PIL_NOBODY"), 0);
  career.magazine.GetCoverImage();
  EXPECT_EQ(heard.count, 0) << "the cover rider is not the player's";
  career.choices.SetPilotId(winner, 0);
  career.magazine.GetCoverImage();
  career.magazine.GetCoverImage();
  // Two looks give two announcements: the event is not held back after the first, and the earlier
  // looks without a matching rider added nothing.
  EXPECT_EQ(heard.count, 2);
}

TEST_F(CareerContentTest, TheMagazineAnswersNothingWithoutItsDataOrNeighbours) {
  // No SetData and no controller: each getter must give its empty answer, and the seed calls must
  // simply return.
  CareerMagazineModule alone;
  alone.GenerateMagazine();
  TextLib::TextEntry text;
  alone.GetNewsOneMainText(text);
  EXPECT_TRUE(text.GetKey().IsEmpty());
  EXPECT_STREQ(alone.GetCoverImage(), "InvalidPicture");
  EXPECT_EQ(alone.TakeCustomPhoto(), nullptr);
  EXPECT_FALSE(alone.ClearCustomPhoto());
  EXPECT_EQ(alone.CreateCustomPhotoTexture(), 0u);
  alone.SaveSeed();
  alone.RestoreSeed();

  // Bound but with no text-news manager: the issue stays as it was.
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.TakeFacts();
  // The module leaves the controller but still exists as a member, so the destructor can still
  // call its Shutdown.
  career.controller.RemoveModule(&career.news);
  const KIV::int32 seed = career.config.m_oCareerMagazineData.m_iSeed;
  career.magazine.GenerateMagazine();
  // An unchanged seed shows that generation stopped before making any choice, so a missing manager
  // does not alter later issues.
  EXPECT_EQ(career.config.m_oCareerMagazineData.m_iSeed, seed);
  EXPECT_TRUE(career.magazine.GetCoverRiderId().IsEmpty());

  // No 3D resources module: the photo buffer is there, but no photo was taken in it.
  KIV::uint8* photo = career.magazine.TakeCustomPhoto();
  ASSERT_NE(photo, nullptr);
  // The buffer has a fixed size of 530000 bytes and is allocated even when nothing can fill it, so
  // a non-null pointer does not mean that a photo was taken. CreateCustomPhotoTexture is what
  // tells the two apart.
  EXPECT_EQ(career.config.m_oCareerMagazineData.m_aPhoto.Count(), 530000);
  EXPECT_EQ(career.magazine.CreateCustomPhotoTexture(), 0u);
  EXPECT_TRUE(career.magazine.ClearCustomPhoto());
  EXPECT_EQ(career.config.m_oCareerMagazineData.m_aPhoto.Count(), 0);
}

TEST_F(CareerContentTest, ACustomPhotoIsKeptForTheCoverUntilItIsCleared) {
  Career career;
  flowtest::FakeResources resources;
  career.controller.AddModule(&resources);
  EXPECT_EQ(career.magazine.CreateCustomPhotoTexture(), 0u) << "no photo taken yet";
  // The fake records the size it is asked to upload, so 0 shows that the request never reached it.
  EXPECT_EQ(resources.textureSize, 0u);

  struct Case {
    int pictureSize;
    bool taken;
  };
  // The sizes sit around the buffer's limit: 1200 fits with room to spare, 530000 fills it
  // exactly, 530001 is one byte too many and 0 is no picture. The last two are refused.
  for (const Case c : {Case{1200, true}, Case{530000, true}, Case{530001, false}, Case{0, false}}) {
    resources.pictureSize = c.pictureSize;
    // Cleared in each round, so the size checked below must come from this round's upload.
    resources.textureSize = 0;
    KIV::uint8* photo = career.magazine.TakeCustomPhoto();
    ASSERT_NE(photo, nullptr) << c.pictureSize;
    EXPECT_EQ(career.config.m_oCareerMagazineData.m_aPhoto.Count(), 530000);
    // The fake's picture bytes follow index % 251 + 1, which runs from 1 to 251 and is never 0.
    // Byte 0 is therefore 1 when a picture was stored and 0 when the buffer was left blank.
    EXPECT_EQ(photo[0], c.taken ? 1 : 0) << c.pictureSize;
    if (c.pictureSize != 530000) {
      // The 530001 round follows the one that filled the buffer to its end, so a 0 here also shows
      // that the older picture was wiped before the new attempt.
      EXPECT_EQ(photo[529999], 0) << "zero past the picture, and nothing of a refused one";
    } else {
      // 251 goes into 529999 2111 times with 138 left over, so the last byte is 139.
      EXPECT_EQ(photo[529999], static_cast<KIV::uint8>(529999 % 251 + 1)) << "a picture that fills the buffer whole";
    }
    EXPECT_EQ(career.magazine.CreateCustomPhotoTexture(), c.taken ? 7u : 0u) << c.pictureSize;
    if (c.taken) {
      EXPECT_EQ(resources.textureName, "NewsPaperCustomPhoto");
      // The whole buffer is handed over whatever the picture's own size: 530000 bytes even for the
      // picture of 1200.
      EXPECT_EQ(resources.textureSize, 530000u);
    }
  }
  resources.pictureSize = 10;
  ASSERT_NE(career.magazine.TakeCustomPhoto(), nullptr);
  EXPECT_TRUE(career.magazine.ClearCustomPhoto());
  EXPECT_EQ(career.config.m_oCareerMagazineData.m_aPhoto.Count(), 0);
  resources.textureSize = 0;
  EXPECT_EQ(career.magazine.CreateCustomPhotoTexture(), 0u) << "cleared";
  EXPECT_EQ(resources.textureSize, 0u) << "no texture asked for";
  // The fake is declared after the career and so is destroyed before it. Removing it here keeps
  // the controller from holding a pointer to a dead module.
  career.controller.RemoveModule(&resources);
}

// ---- the mails

struct MailView {
  std::string title, content, sender, team;
  std::string picture, logo;
  bool operator==(const MailView&) const = default;
};

// Index 0 is the newest mail. The last argument of GetSenderText picks the part of the sender's
// name, 0 for the name and 1 for the surname; only the name goes into the view.
MailView ReadMail(CareerMailsModule& mails, KIV::uint32 index) {
  TextLib::TextEntry title, content, sender, team;
  mails.GetMailTitle(index, title);
  mails.GetMailContent(index, content);
  mails.GetSenderText(index, sender, 0);
  mails.GetSenderTeamName(index, team);
  const char* picture = mails.GetSenderPicture(index);
  const char* logo = mails.GetSenderTeamLogo(index);
  return {Key(title), Key(content), Key(sender), Key(team), picture != nullptr ? picture : "(null)",
          logo != nullptr ? logo : "(null)"};
}

TEST_F(CareerContentTest, ADebutWeekendBringsTheTutorialAndTheManagersWordOnTheTeam) {
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.TakeFacts();
  career.mails.ClearMails();
  // Raised before generation, so the check after it shows that making the mails does not clear the
  // flag.
  career.mails.SetNotification(true);
  career.mails.GenerateMails();
  EXPECT_TRUE(career.mails.HasNotification());
  ASSERT_EQ(career.mails.GetMailCount(), 3u);
  // The personal manager depends on the profile, so the expected picture is looked up. With no
  // manager it is "(null)", the same word ReadMail writes for a null pointer.
  const std::string manager = career.profileModule.GetRiderManager().IsEmpty()
                                  ? "(null)"
                                  : DB::FindPersonalManager(career.profileModule.GetRiderManager())->m_Picture.c_str();
  // Newest first: the race mails of the team managers, then the tutorial of the first pass.
  EXPECT_EQ(ReadMail(career.mails, 0), (MailView{"CAREER_TM_SAME_TITLE", "CAREER_TM_SAME_BODY", "CAREER_TM_NAME",
                                                 "TEAM_VORTA_NAME", "Career/Managers/Vorta.dds", "Teams/Vorta_Logo.dds"}));
  EXPECT_EQ(ReadMail(career.mails, 1), (MailView{"CAREER_PM_SAME_TITLE", "CAREER_PM_SAME_BODY", "CAREER_PM_NAME",
                                                 "TEAM_VORTA_NAME", manager, "Teams/Vorta_Logo.dds"}));
  EXPECT_EQ(ReadMail(career.mails, 2), (MailView{"CAREER_TUT_RACE_TITLE", "CAREER_TUT_RACE_BODY", "CAREER_TUTOR_NAME",
                                                 "TEAM_VORTA_NAME", manager, "Teams/Vorta_Logo.dds"}));
  TextLib::TextEntry surname;
  career.mails.GetSenderText(1, surname, 1);
  EXPECT_EQ(Key(surname), "CAREER_PM_SURNAME");
  TextLib::TextEntry none;
  career.mails.GetSenderText(2, none, 1);
  EXPECT_TRUE(none.GetKey().IsEmpty()) << "the tutorial has no surname";
  // The mail's event is the weekend it came after.
  EXPECT_EQ(career.config.m_oCareerMailsData.m_aoMails[0].m_iEventIndex, career.season.GetCurrentEventIndex());
  EXPECT_EQ(ReadMail(career.mails, 3), (MailView{"", "", "", "", "(null)", "(null)"})) << "past the newest count";
}

TEST_F(CareerContentTest, ReadMarksOfTutorialMailsOutliveTheNextWeeksMailBox) {
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.TakeFacts();
  career.mails.GenerateMails();
  ASSERT_EQ(career.mails.GetMailCount(), 3u);
  // With three mails the last valid index is 2, so marking 3 must leave the others unread.
  career.mails.MarkMailRead(3);
  for (KIV::uint32 i = 0; i < 3; ++i) EXPECT_FALSE(career.mails.IsMailRead(i));
  EXPECT_FALSE(career.mails.IsMailRead(3));
  for (KIV::uint32 i = 0; i < 3; ++i) career.mails.MarkMailRead(i);
  EXPECT_TRUE(career.mails.IsMailRead(2));

  career.mails.ClearMails();
  EXPECT_EQ(career.mails.GetMailCount(), 0u);
  EXPECT_FALSE(career.mails.IsMailRead(0)) << "nothing to address";
  // These checks go by storage slot because the count is now 0 and no reading index is valid.
  // Clearing empties the senders and drops the ordinary read marks, but the mark on the tutorial's
  // slot stays.
  const auto& box = career.config.m_oCareerMailsData.m_aoMails;
  EXPECT_TRUE(box[0].m_bRead) << "the tutorial's slot";
  EXPECT_FALSE(box[1].m_bRead);
  EXPECT_FALSE(box[2].m_bRead);
  EXPECT_TRUE(box[1].m_oSenderId.IsEmpty());

  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.TakeFacts();
  career.mails.GenerateMails();
  ASSERT_GE(career.mails.GetMailCount(), 1u);
  // The highest reading index is the oldest mail, which lies in slot 0 whatever the count, so this
  // finds the tutorial however many mails the week brings.
  const KIV::uint32 oldest = career.mails.GetMailCount() - 1;
  EXPECT_EQ(ReadMail(career.mails, oldest).title, "CAREER_TUT_RACE_TITLE");
  EXPECT_TRUE(career.mails.IsMailRead(oldest)) << "the same tutorial in the same slot";
  for (KIV::uint32 i = 0; i < oldest; ++i) EXPECT_FALSE(career.mails.IsMailRead(i)) << i;
}

TEST_F(CareerContentTest, TheSeasonsEndInADebutSeasonBringsOnlyTheEndOfSeasonMail) {
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  // Plays out the rest of the season. StartPlayerSession answers 0 while the event has a session
  // to play and 2 after the skip; only then is the event completed and the other categories are
  // played. The ASSERTs stop the loop at the first event that goes wrong.
  while (career.NextPlayerEvent()) {
    ASSERT_TRUE(career.season.AddCurrentEventInfo());
    ASSERT_EQ(career.config.StartPlayerSession(), 0);
    career.config.SkipAllSessions();
    ASSERT_EQ(career.config.StartPlayerSession(), 2);
    career.season.CompleteCurrentEventInfo(true);
    career.config.PlayOtherCategories();
  }
  ASSERT_TRUE(career.season.IsSeasonEnded());
  career.TakeFacts();
  // Set after TakeFacts, which begins with a reset. It leaves the tutorial out, so the single mail
  // counted below is the end of season one.
  career.config.GetTextNews().m_bTutorialAvailable = false;
  career.mails.GenerateMails();
  ASSERT_EQ(career.mails.GetMailCount(), 1u);
  EXPECT_EQ(ReadMail(career.mails, 0).title, "CAREER_PM_END_TITLE");
}

TEST_F(CareerContentTest, AMoveToTheOtherClassBringsTheNewTeamManagersWord) {
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  // The team changes after the weekend was raced, so that weekend's info still names the old team
  // while the season already counts one change of class.
  career.season.SetCurrentTeam(CObjectId("TEAM_VORTA_MX2"));
  ASSERT_EQ(career.season.GetCategoryChangesCountInCurrentSeason(), 1u);
  career.TakeFacts();
  career.config.GetTextNews().m_bTutorialAvailable = false;
  career.mails.GenerateMails();
  ASSERT_EQ(career.mails.GetMailCount(), 1u) << "no word of the personal manager on a new team";
  const MailView mail = ReadMail(career.mails, 0);
  EXPECT_EQ(mail.title, "?") << "the new team's welcome (a key this reader does not list)";
  // The mail stores the id of a text variant, not the key of the text shown. Reading resolves the
  // one into the other, so the stored id identifies the mail even where the reader answers "?".
  EXPECT_EQ(career.config.m_oCareerMailsData.m_aoMails[0].m_oTitleId, CObjectId("VAR_TM_NEW_TITLE"));
  // The team manager speaks for the team the player raced the mail's weekend with.
  EXPECT_EQ(mail.team, "TEAM_VORTA_NAME");
  EXPECT_EQ(mail.picture, "Career/Managers/Vorta.dds");
}

TEST_F(CareerContentTest, TheMailBoxRepeatsFromItsSeedAndItsSeedAndReadMarksSurviveASave) {
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.TakeFacts();
  career.config.m_oCareerMailsData.m_iSeed = 4242;
  // Saved before generation, so what RestoreSeed brings back is 4242 itself and not the seed the
  // choices moved on to.
  career.mails.SaveSeed();
  career.mails.GenerateMails();
  const KIV::int32 after = career.config.m_oCareerMailsData.m_iSeed;
  EXPECT_NE(after, 4242) << "the choices drew on the seed";
  std::vector<MailView> first;
  for (KIV::uint32 i = 0; i < career.mails.GetMailCount(); ++i) first.push_back(ReadMail(career.mails, i));
  // The first generation began with an empty box, so the repeat must too; the seed is then the one
  // thing left to restore.
  career.mails.ClearMails();
  career.mails.RestoreSeed();
  career.mails.GenerateMails();
  EXPECT_EQ(career.config.m_oCareerMailsData.m_iSeed, after);
  ASSERT_EQ(career.mails.GetMailCount(), first.size());
  for (KIV::uint32 i = 0; i < career.mails.GetMailCount(); ++i) EXPECT_EQ(ReadMail(career.mails, i), first[i]) << i;
  career.mails.MarkMailRead(1);
  // Generating an issue moves the magazine's seed as well, so the save has a used seed to carry
  // for each of the two modules.
  career.magazine.GenerateMagazine();
  const KIV::int32 magazineSeed = career.config.m_oCareerMagazineData.m_iSeed;

  SaveSystem::SerializerRegistry registry;
  // The config's data holds object ids, so their serializer is registered before the context
  // measures or writes anything.
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context{&registry, true, 0};
  CareerConfig& config = career.config;
  // Run before the size is measured, so that measuring and writing both see the config in its
  // prepared state.
  ASSERT_TRUE(CareerConfig::GetMetadata()->GetAction("OnPreSave")->Invoke(&config));
  const KIV::int32 size = context.CalculateSize(CareerConfig::GetMetadata(), &config);
  ASSERT_GT(size, 0);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(context.Serialize(CareerConfig::GetMetadata(), &config, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  const std::unique_ptr<CareerConfig> loaded = std::make_unique<CareerConfig>();
  ASSERT_EQ(context.Deserialize(CareerConfig::GetMetadata(), loaded.get(), bytes.data(), static_cast<KIV::uint32>(size)), 0);
  ASSERT_TRUE(CareerConfig::GetMetadata()->GetAction("OnPostLoad")->Invoke(loaded.get()));

  EXPECT_EQ(loaded->m_oCareerMailsData.m_iSeed, after);
  EXPECT_EQ(loaded->m_oCareerMagazineData.m_iSeed, magazineSeed);
  // The mails themselves are made again each week; their slots' read marks come back.
  const KIV::uint32 slot = career.mails.GetMailCount() - 1 - 1;
  for (int i = 0; i < CareerMailsData::kMailCount; ++i) {
    EXPECT_EQ(loaded->m_oCareerMailsData.m_aoMails[i].m_bRead, static_cast<KIV::uint32>(i) == slot) << i;
  }
  // The count comes back as 0, so the loaded read marks have no mails to address until the box is
  // generated again.
  EXPECT_EQ(loaded->m_oCareerMailsData.m_uiMailCount, 0u);
}

TEST_F(CareerContentTest, TheMailsModuleAnswersNothingWithoutItsData) {
  CareerMailsModule alone;
  alone.GenerateMails();
  alone.ClearMails();
  alone.MarkMailRead(0);
  EXPECT_EQ(alone.GetMailCount(), 0u);
  EXPECT_FALSE(alone.IsMailRead(0));
  // Without data the pictures are null pointers, unlike the magazine's cover, which answers with a
  // placeholder name. Callers must check before using them.
  EXPECT_EQ(alone.GetSenderPicture(0), nullptr);
  EXPECT_EQ(alone.GetSenderTeamLogo(0), nullptr);
  TextLib::TextEntry text;
  alone.GetMailTitle(0, text);
  EXPECT_TRUE(text.GetKey().IsEmpty());
  EXPECT_FALSE(alone.HasNotification());
  // The notification flag works without bound data, so it belongs to the module and not to the
  // mail box.
  alone.SetNotification(true);
  EXPECT_TRUE(alone.HasNotification());

  // Bound, but no season module: no mail.
  Career career;
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  career.TakeFacts();
  // Removed only after the facts are complete, so the empty box can be put down to the missing
  // module and not to missing facts.
  career.controller.RemoveModule(&career.season);
  career.mails.GenerateMails();
  EXPECT_EQ(career.mails.GetMailCount(), 0u);
}

}  // namespace career_content_tests
