#pragma once
// A career on the sample database for the career tests: the career's modules registered with a
// controller as the career's controller registers them (season, queries, profile, participants,
// results, and what a test adds: the text-news manager on the career's own news proxy, the teams,
// rewards, magazine or mails modules), its season made by the records' own steps and its weekends
// played by skipping the player's sessions; and, for the content tests, the sample's English texts
// loaded, so that a resolved news text can be read as the player would.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "flow/macro/MacroController.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/RegistryMethodHandler.h"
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
inline ParticipantId Rider(const char* id) { return ParticipantId::ParticipantIdFromId(CObjectId(id)); }

// How many times an event was raised while the counter lived.
class EventCount {
 public:
  explicit EventCount(const char* event) {
    m_Handler.Bind(this, &EventCount::On);
    m_Handler.Subscribe(event);
  }
  EventCount(const EventCount&) = delete;
  EventCount& operator=(const EventCount&) = delete;

  int count = 0;

 private:
  void On() { ++count; }
  RegistryMethodHandler<EventCount, void> m_Handler;
};

// The sample database with the mode's seed clock fixed, so that a career's draws repeat.
class CareerSampleTest : public gdtest::SampleDbTest {
 protected:
  // The first `what` of a sample table replaced by `with`.
  static void Replace(const std::string& file, const std::string& what, const std::string& with) {
    std::ifstream in("Data/DB/" + file);
    std::stringstream all;
    all << in.rdbuf();
    in.close();
    std::string xml = all.str();
    const size_t at = xml.find(what);
    ASSERT_NE(at, std::string::npos) << file << ": " << what;
    xml.replace(at, what.size(), with);
    std::ofstream("Data/DB/" + file, std::ios::trunc) << xml;
  }
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    GameData::SetModeSeedClock([]() -> long long { return 123456789; });
  }
  void TearDown() override {
    GameData::SetModeSeedClock(nullptr);
    gdtest::SampleDbTest::TearDown();
  }
};

// The sample database with a second season record (a career past its debut season plays it), and
// the sample's English dictionary as the current texts.
class CareerPlayTest : public CareerSampleTest {
 protected:
  void EditDatabase() override {
    InsertBeforeClose("Career/DB_CareerSeasons.xml", "</CareerSeasons>",
                      "  <CareerSeason Key=\"CS_SECOND\"><CareerEventsList Weekend_Key=\"WE_ALDORIA\"/>"
                      "<CareerEventsList Weekend_Key=\"WE_BRENNLAND\"/></CareerSeason>\n");
  }
  void SetUp() override {
    CareerSampleTest::SetUp();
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
    CareerSampleTest::TearDown();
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

// The modules every career test registers and the steps that play its season; a test's own career
// adds its modules and calls Start with the order it registers them in. The config is on the heap:
// it is large for a test's stack.
struct CareerBase {
  CMacroController controller{nullptr};
  GameData::Options options;
  GameData::MyZEProfileData profile;
  std::unique_ptr<GameData::CareerConfig> owned = std::make_unique<GameData::CareerConfig>();
  GameData::CareerConfig& config = *owned;
  CareerDynamicQueriesModule queries;
  CareerSeasonInfoModule season;
  MyZEProfileModule profileModule{&profile};
  ParticipantsModule participants;
  ResultsModule results;

  CareerBase() = default;
  CareerBase(const CareerBase&) = delete;
  CareerBase& operator=(const CareerBase&) = delete;

  // The player and both career rosters as participants, `modules` registered in that order, then
  // `registered` (what the modules need once they are known), the player in `team` and the career
  // started.
  void Start(std::initializer_list<IModule*> modules, const std::function<void()>& registered = {},
             int completedSeasons = 0, const char* team = "TEAM_VORTA") {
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
    for (IModule* module : modules) controller.AddModule(module);
    if (registered) registered();
    season.SetCurrentTeam(CObjectId(team));
    config.StartCareer(false);
    for (int i = 0; i < completedSeasons; ++i) config.IncrementCompletedSeasonCount();
  }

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
  // The player's weekend, every session of it skipped the way the skip-sessions module does.
  void SkipPlayerSessions() {
    ASSERT_EQ(config.StartPlayerSession(), 0) << "a session waits for the player";
    config.SkipAllSessions();
    ASSERT_EQ(config.StartPlayerSession(), 2) << "the weekend has ended";
  }
  // The player's current event from its start to its booked end, its sessions skipped.
  void PlayPlayerEvent() {
    ASSERT_TRUE(season.AddCurrentEventInfo());
    ASSERT_NO_FATAL_FAILURE(SkipPlayerSessions());
  }
  // The player's next weekend from its start to its booking, the other category's weekend after it.
  void PlayNextWeekend() {
    ASSERT_TRUE(NextPlayerEvent());
    ASSERT_NO_FATAL_FAILURE(PlayPlayerEvent());
    season.CompleteCurrentEventInfo(true);
    config.PlayOtherCategories();
  }
  GameData::EventResult& Standings(const CObjectId& category) {
    return config.m_oCareerSeason.FindChampionshipData(category)->m_oCareerChampResults;
  }
};

// The content tests' career: the text-news manager registered first, the rider named.
struct Career : CareerBase {
  DefaultTextNewsManagerModule news;

  explicit Career(int completedSeasons = 0) {
    Start({&news, &queries, &season, &profileModule, &participants, &results},
          [this] { news.Initialise(config.GetTextNewsProxy()); }, completedSeasons);
    profileModule.SetRiderName(u"Ada");
    profileModule.SetRiderSurname(u"Brenner");
  }
  ~Career() { news.Shutdown(); }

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
