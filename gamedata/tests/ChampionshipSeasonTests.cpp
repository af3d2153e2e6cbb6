// The offline championship's season as its configuration plays it: reading and advancing it
// session by session and weekend by weekend, the weekend's last race, giving it up, and a started
// season through the save stream.
#include <gtest/gtest.h>

#include <vector>

#include "db/save/ObjectIdSerializer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/tests/SampleDbTest.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "savesystem/stream/Serializer.h"

namespace {

using namespace GameData;

class ChampionshipSeasonTest : public gdtest::SampleDbTest {
 protected:
  // A one-player season of the sample MX1 calendar with the session set given.
  void StartSeason(ChampionshipConfig& champ, const char* sessions) {
    champ.m_pOptions = &m_options;
    champ.m_PlayerChoice.SetCategoryId(CObjectId("MX1"));
    champ.m_PlayerChoice.RosterId = CObjectId("ROSTER_MX1");
    champ.m_PlayerChoice.NumPlayers = 1;
    champ.m_PlayerChoice.SetPilotId(0, CObjectId("PIL_01"));
    champ.m_PlayerChoice.m_ChampionshipWeekends.PushBack(CObjectId("WE_ALDORIA"));
    champ.m_PlayerChoice.m_ChampionshipWeekends.PushBack(CObjectId("WE_BRENNLAND"));
    champ.m_oRaceOptions.SetWeekendSession(CObjectId(sessions));
    champ.StartNew();
  }
  // After the session played: the reads and advances of the championship's controller up to the
  // next session to play; the sessions met on the way, and whether the season ended.
  struct Step {
    int weekend = -1;
    CObjectId session;
    bool seasonOver = false;
  };
  static Step PlayOn(ChampionshipConfig& champ) {
    Step step;
    for (int guard = champ.GetSessionCapacity(); guard > 0; --guard) {
      if (champ.ReadEventStatus() != kEventFinished) break;
      if (champ.ReadEventStatus() != kEventFinished) {
        if (champ.AdvanceEvent() == kAdvanceSkipped) continue;
        break;
      }
      champ.ReadEventStatus();
      if (champ.GetChampionshipState() == FSM_END) {
        step.seasonOver = true;
        return step;
      }
      champ.SetUpNextWeekend();
      champ.AdvanceEvent();
      if (champ.AdvanceEvent() != kAdvanceSkipped) break;
    }
    step.weekend = champ.GetCurrentEventIndex();
    step.session = champ.m_PlayerChoice.CurrentWeekendSessionId;
    return step;
  }
  Options m_options;
};

TEST_F(ChampionshipSeasonTest, ASeasonIsPlayedSessionBySessionToItsEnd) {
  struct Case {
    const char* sessions;
    std::vector<const char*> played;  // the sessions the player rides, weekend after weekend
  };
  const Case cases[] = {
      {"OWSS_RACE_ONLY", {"Race1", "Race1"}},
      {"SESSION_SET_RACE", {"Race1", "Race2", "Race1", "Race2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sessions);
    ChampionshipConfig champ;
    StartSeason(champ, c.sessions);
    EXPECT_EQ(champ.GetWeekendCount(), 2u);
    std::vector<CObjectId> played{champ.m_PlayerChoice.CurrentWeekendSessionId};
    std::vector<int> weekends{champ.GetCurrentEventIndex()};
    std::vector<bool> lastRace{champ.IsLastRaceOfWeekend()};
    Step step;
    for (int i = 0; i < 10 && !(step = PlayOn(champ)).seasonOver; ++i) {
      played.push_back(step.session);
      weekends.push_back(step.weekend);
      lastRace.push_back(champ.IsLastRaceOfWeekend());
    }
    EXPECT_TRUE(step.seasonOver);
    ASSERT_EQ(played.size(), c.played.size());
    const size_t perWeekend = c.played.size() / 2;
    for (size_t i = 0; i < played.size(); ++i) {
      EXPECT_EQ(played[i], CObjectId(c.played[i])) << i;
      EXPECT_EQ(weekends[i], static_cast<int>(i / perWeekend)) << i;
      EXPECT_EQ(lastRace[i], (i + 1) % perWeekend == 0) << i;
    }
    EXPECT_EQ(champ.GetChampionshipState(), FSM_END);
    EXPECT_GT(champ.m_oChampResult.GetUsedCount(), 2) << "the field's table";
    // Nothing is left to play once the season is over.
    EXPECT_EQ(champ.AdvanceEvent(), kAdvanceNoneLeft);
  }
}

TEST_F(ChampionshipSeasonTest, WithoutAContainerOrAfterAnAbandonNothingIsLeftToPlay) {
  ChampionshipConfig champ;
  StartSeason(champ, "OWSS_RACE_ONLY");
  champ.AbandonEvent();
  EXPECT_EQ(champ.GetChampionshipState(), FSM_END);
  EXPECT_EQ(champ.AdvanceEvent(), kAdvanceNoneLeft);
  EXPECT_EQ(champ.ReadEventStatus(), kEventFinished);

  ChampionshipConfig empty;
  empty.m_oEventPool.Release(empty.m_pChampionshipContainer);
  empty.m_pChampionshipContainer = nullptr;
  EXPECT_TRUE(empty.IsLastRaceOfWeekend()) << "no weekend: counts as its last race";
  EXPECT_EQ(empty.GetChampionshipState(), FSM_NONE);
  EXPECT_EQ(empty.AdvanceEvent(), kAdvanceNoneLeft);
  EXPECT_EQ(empty.CreateInRaceResults(), nullptr);
}

// A season saved as soon as it starts reads back: its championship container names the
// configuration's own records (its calendar and its table) under their base classes.
TEST_F(ChampionshipSeasonTest, ASeasonSavedAtItsStartReadsBackWithItsContainerOnTheConfigsRecords) {
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context{&registry, true, 0};
  ChampionshipConfig champ;
  StartSeason(champ, "SESSION_SET_RACE");
  ASSERT_NE(champ.m_pChampionshipContainer, nullptr);
  ASSERT_TRUE(ChampionshipConfig::GetMetadata()->GetAction("OnPreSave")->Invoke(&champ));
  const KIV::int32 size = context.CalculateSize(ChampionshipConfig::GetMetadata(), &champ);
  ASSERT_GT(size, 0);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(context.Serialize(ChampionshipConfig::GetMetadata(), &champ, bytes.data(), static_cast<KIV::uint32>(size)), 0);

  ChampionshipConfig loaded;
  ASSERT_TRUE(context.Verify(ChampionshipConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)));
  ASSERT_EQ(context.Deserialize(ChampionshipConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  ChampionshipContainer* container = loaded.m_pChampionshipContainer;
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->m_pChampionshipConfig, &loaded.m_oChampionshipContainerConfig);
  EXPECT_EQ(container->m_pEventConfig, &loaded.m_oChampionshipContainerConfig);
  EXPECT_EQ(container->Results, &loaded.m_oChampResult);
  EXPECT_EQ(loaded.GetWeekendCount(), 2u);
  EXPECT_EQ(loaded.m_PlayerChoice.CurrentWeekendSessionId, CObjectId("Race1"));
}

// The season saved after its first weekend reads back into a new configuration, which plays the
// second weekend to the season's end as the one never saved does, with the same table.
TEST_F(ChampionshipSeasonTest, ASeasonSavedBetweenWeekendsReadsBackAndPlaysOn) {
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context{&registry, true, 0};
  ChampionshipConfig champ;
  StartSeason(champ, "OWSS_RACE_ONLY");
  ASSERT_EQ(PlayOn(champ).weekend, 1);
  ASSERT_TRUE(ChampionshipConfig::GetMetadata()->GetAction("OnPreSave")->Invoke(&champ));
  const KIV::int32 size = context.CalculateSize(ChampionshipConfig::GetMetadata(), &champ);
  ASSERT_GT(size, 0);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(context.Serialize(ChampionshipConfig::GetMetadata(), &champ, bytes.data(), static_cast<KIV::uint32>(size)), 0);

  ChampionshipConfig loaded;
  ASSERT_TRUE(context.Verify(ChampionshipConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)));
  ASSERT_EQ(context.Deserialize(ChampionshipConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  loaded.m_pOptions = &m_options;
  ASSERT_TRUE(ChampionshipConfig::GetMetadata()->GetAction("OnPostLoad")->Invoke(&loaded));
  EXPECT_TRUE(loaded.IsStarted);
  EXPECT_EQ(loaded.GetWeekendCount(), 2u);
  EXPECT_EQ(loaded.GetCurrentEventIndex(), 1);
  EXPECT_EQ(loaded.m_PlayerChoice.CurrentWeekendSessionId, CObjectId("Race1"));
  for (ChampionshipConfig* config : {&champ, &loaded}) {
    // As the loaded season's label does: the session saved ready is set going again (a no-op on
    // the season never saved).
    config->AdvanceEvent();
    const Step step = PlayOn(*config);
    EXPECT_TRUE(step.seasonOver) << "weekend " << step.weekend << " session " << std::hex << step.session.ToUInt64()
                                 << " state " << config->GetChampionshipState();
  }
  ASSERT_EQ(loaded.m_oChampResult.GetUsedCount(), champ.m_oChampResult.GetUsedCount());
  for (int i = 0; i < champ.m_oChampResult.GetUsedCount(); ++i) {
    EXPECT_EQ(loaded.m_oChampResult.GetChampItem(i)->ChampPoints, champ.m_oChampResult.GetChampItem(i)->ChampPoints) << i;
  }
}

}  // namespace
