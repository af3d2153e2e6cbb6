#pragma once
// A career on the sample database for the content tests: the career's modules registered with a
// controller as the career's controller registers them (season, queries, profile, participants,
// results and the text-news manager on the career's own news proxy), its season made by the
// records' own steps and its weekends played by skipping the player's sessions; and the sample's
// English texts loaded, so that a resolved news text can be read as the player would.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "db/DBLookups.h"
#include "flow/macro/MacroController.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "genericlib/text/ZtdWriter.h"
#include "modules/game/TextNewsManagerModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/results/ResultsModule.h"
#include "modules/services/ParticipantsModule.h"

namespace careerplay {

inline const CObjectId kMX1("MX1");
inline const CObjectId kMX2("MX2");
inline const CObjectId kPlayerRider("CUSTOM_PILOT");

inline ParticipantId Player() { return ParticipantId::ParticipantIdFromId(GameData::GetPlayerId(0)); }

// The sample database with a second season record (a career past its debut season plays it), and
// the sample's English dictionary as the current texts.
class CareerPlayTest : public gdtest::SampleDbTest {
 protected:
  void EditDatabase() override {
    InsertBeforeClose("Career/DB_CareerSeasons.xml", "</CareerSeasons>",
                      "  <CareerSeason Key=\"CS_SECOND\"><CareerEventsList Weekend_Key=\"WE_ALDORIA\"/>"
                      "<CareerEventsList Weekend_Key=\"WE_BRENNLAND\"/></CareerSeason>\n");
  }
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    GameData::SetModeSeedClock([]() -> long long { return 123456789; });
    std::ifstream in(std::string(ZEPH_SAMPLE_DATA) + "/Text/Game.ztd.txt");
    std::stringstream source;
    source << in.rdbuf();
    TextLib::ZtdWriter writer;
    std::string error;
    ASSERT_TRUE(writer.ParseSource(source.str(), &error)) << error;
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(&image, &error)) << error;
    std::ofstream("Game.ztd", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    m_Texts.AddDictionary("Game.ztd");
    ASSERT_TRUE(m_Texts.HasString(CObjectId("CAREER_FAN_01"), 0)) << "the sample dictionary is loaded";
    m_PreviousTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&m_TextsManager);
  }
  void TearDown() override {
    TextLib::SetTextsManager(m_PreviousTexts);
    m_Texts.UnloadAll();
    GameData::SetModeSeedClock(nullptr);
    gdtest::SampleDbTest::TearDown();
  }
  // The text as shown: its key's words with every parameter put in.
  std::u16string Shown(TextLib::TextEntry text) {
    if (text.GetKey().IsEmpty() && !text.HasText()) return u"<no text>";
    text.BuildText(&m_Texts);
    const char16_t* shown = text.HasText() ? text.GetOwnText()->c_str() : text.GetText(&m_Texts);
    return shown != nullptr ? std::u16string(shown) : std::u16string(u"<no text>");
  }

  CZL_ZTextDictionaryList m_Texts;
  DefaultTextsManager m_TextsManager{&m_Texts};
  TextsManager* m_PreviousTexts = nullptr;
};

// The player and both career rosters as participants, the player in TEAM_VORTA (MX1).
struct Career {
  CMacroController controller{nullptr};
  GameData::Options options;
  GameData::MyZEProfileData profile;
  GameData::CareerConfig config;
  CareerDynamicQueriesModule queries;
  CareerSeasonInfoModule season;
  MyZEProfileModule profileModule{&profile};
  ParticipantsModule participants;
  ResultsModule results;
  DefaultTextNewsManagerModule news;

  explicit Career(int completedSeasons = 0) {
    config.SetOptions(&options);
    config.m_pMyZEProfileData = &profile;
    config.m_oParticipantsList.AddParticipant(Player());
    for (const char* roster : {"ROSTER_MX1", "ROSTER_MX2"}) {
      const DB::IRoster* r = DB::FindRoster(CObjectId(roster));
      for (KIV::uint32 i = 0; r != nullptr && i < r->GetCount(); ++i) {
        config.m_oParticipantsList.AddParticipant(ParticipantId::ParticipantIdFromId(r->GetAt(i)->GetId()));
      }
    }
    season.Bind(&config.m_oCareerPlayerData, &config.m_oCareerSeason);
    participants.SetParticipantsList(&config.m_oParticipantsList);
    results.SetEventContainer(config.m_oCareerSeason.GetChampionshipContainer(kMX1));
    controller.AddModule(&news);
    controller.AddModule(&queries);
    controller.AddModule(&season);
    controller.AddModule(&profileModule);
    controller.AddModule(&participants);
    controller.AddModule(&results);
    news.Initialise(config.GetTextNewsProxy());
    season.SetCurrentTeam(CObjectId("TEAM_VORTA"));
    config.StartCareer(false);
    for (int i = 0; i < completedSeasons; ++i) config.IncrementCompletedSeasonCount();
    profileModule.SetRiderName(u"Ada");
    profileModule.SetRiderSurname(u"Brenner");
  }
  ~Career() { news.Shutdown(); }

  bool StartSeason() {
    if (!config.PrepareNewSeason()) return false;
    config.NewSeasonReset();
    return true;
  }
  // The next event of the season for the player, the events of the other category run on the way
  // (false at the season's end).
  bool NextPlayerEvent() {
    for (;;) {
      if (config.AdvanceSeason() != GameData::CareerSeason::eInProgress) return false;
      if (config.IsPlayerEventInChampionship()) return true;
      config.PlayOtherCategories();
    }
  }
  // The player's next weekend from its start to its booking, every session skipped the way the
  // skip-sessions module does, the other category's weekend after it.
  void PlayNextWeekend() {
    ASSERT_TRUE(NextPlayerEvent());
    ASSERT_TRUE(season.AddCurrentEventInfo());
    ASSERT_EQ(config.StartPlayerSession(), 0) << "a session waits for the player";
    config.SkipAllSessions();
    ASSERT_EQ(config.StartPlayerSession(), 2) << "the weekend has ended";
    season.CompleteCurrentEventInfo(true);
    config.PlayOtherCategories();
  }
  // The facts the text-news generation fills after a weekend, as far as the modules tell them.
  void FillFacts() {
    TextNews::CareerMetadataOwner& facts = config.GetTextNews();
    facts.Reset();
    facts.m_bIsDebutSeason = queries.IsDebutSeason();
    facts.m_iPreviousAvailableEventIndex = queries.GetLastEndedEventIndexWithResults();
    facts.m_oCurrentCategoryId = season.GetCurrentCategoryId();
    facts.m_oLastRacedEventCategoryId = queries.GetCategoryOfEvent(facts.m_iPreviousAvailableEventIndex);
    const bool won = queries.GetWeekendRiderAt(facts.m_oLastRacedEventCategoryId, 0, facts.m_iPreviousAvailableEventIndex) ==
                     kPlayerRider;
    facts.m_bLastMX1GPWonByPlayer = won && facts.m_oLastRacedEventCategoryId == kMX1;
    facts.m_bLastMX2GPWonByPlayer = won && facts.m_oLastRacedEventCategoryId == kMX2;
    facts.HideNullIds();
  }
};

}  // namespace careerplay
