// A quick race of the sample database's field on the sample track, from the game mode to the save:
// the quick race leaves for the race of its weekend (the race controller takes the field from the
// weekend's session), the real race is ridden to the player's finish, the race's result goes into the
// in-race copy of the weekend and is committed into the weekend through the results modules, and the
// main-menu configuration that the profile and records modules changed is written by the save system
// and read back equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/DataBaseMng.h"
#include "db/save/ObjectIdSerializer.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/states/RaceStates.h"
#include "flow/modes/QuickRaceMacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/profile/MainMenuConfig.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/results/RecordsModule.h"
#include "savesystem/stream/Serializer.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace race_results_modules {

using namespace ai_race;

constexpr int kFrameLimit = 60 * 300;

class RaceResultsModulesTest : public AIRaceFixture {
 protected:
  void SetUp() override {
    AIRaceFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
  }
  void TearDown() override {
    SetCurrentInRaceResultsSlot(nullptr);
    DB::DestroyDataBase();
    AIRaceFixture::TearDown();
  }

  static std::vector<KIV::uint8> Save(SaveSystem::SerializerContext& context, GameData::MainMenuConfig& config) {
    const KIV::int32 size = context.CalculateSize(GameData::MainMenuConfig::GetMetadata(), &config);
    std::vector<KIV::uint8> bytes(static_cast<size_t>(size > 0 ? size : 0));
    if (size <= 0 ||
        context.Serialize(GameData::MainMenuConfig::GetMetadata(), &config, bytes.data(), static_cast<KIV::uint32>(size)) != 0) {
      ADD_FAILURE() << "the main-menu configuration was not written";
      bytes.clear();
    }
    return bytes;
  }
};

// The first result with a timed entry of the participant anywhere in the weekend's tree: a
// container's own results, its history rows, its sub-events in progress and ended.
const GameData::QuickRaceItemResults* FindPlayersTime(const GameData::EventContainer* node, const ParticipantId& who,
                                                      int depth = 0) {
  if (node == nullptr || depth > 16) return nullptr;
  const auto timed = [&who](const GameData::EventResult* result) -> const GameData::QuickRaceItemResults* {
    if (result == nullptr) return nullptr;
    const int at = result->IndexOfParticipant(who);
    const GameData::QuickRaceItemResults* item = at >= 0 ? result->GetQuickRaceItemResults(at) : nullptr;
    return item != nullptr && item->TotalTime > 0.0f ? item : nullptr;
  };
  if (const auto* found = timed(node->Results)) return found;
  for (int row = 0; row < static_cast<int>(node->GetHistorySize()); ++row) {
    if (const auto* found = timed(node->GetRowResults(row))) return found;
  }
  if (const auto* found = FindPlayersTime(node->EventInProgress, who, depth + 1)) return found;
  return node->EventEnded != node->EventInProgress ? FindPlayersTime(node->EventEnded, who, depth + 1) : nullptr;
}

TEST_F(RaceResultsModulesTest, AFinishedRaceOfTheSampleFieldReachesTheWeekendAndTheSavedProfile) {
  if (IsSkipped() || HasFatalFailure()) return;
  SaveSystem::SerializerRegistry serializers;
  // The serializers the database's services register with the save system.
  DB::ObjectIdSerializer::Register(serializers);
  GameData::XPEarned::RegisterSerializer(serializers);
  SaveSystem::SerializerContext context;
  context.registry = &serializers;
  std::vector<KIV::uint8> saved;
  const CObjectId track("SampleTrack");
  float bestLap = -1.0f;
  int playerPlace = -1;
  int field = 0;
  KIV::int32 experience = 0;
  {
    // The main menu's side: its configuration and the profile and records modules over it.
    GameData::MainMenuConfig config(nullptr);
    CMacroController menu(nullptr);
    MyZEProfileModule profile(&config.GetMyZEProfileData());
    RecordsModule records;
    menu.AddModule(&profile);
    menu.AddModule(&records);

    QuickRaceMacroController mode(nullptr);
    GameData::PlayerChoice& choice = mode.GetConfig().m_PlayerChoice;
    choice.SetCategoryId(CObjectId("MX1"));
    choice.RosterId = CObjectId("ROSTER_MX1");
    choice.NumPlayers = 1;
    choice.SetPilotId(0, CObjectId("PIL_01"));
    choice.SetWeekendId(CObjectId("WE_SAMPLETRACK"));
    mode.GetConfig().m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_SINGLE_RACE"));
    mode.StartGame();
    GameData::EventContainer* weekend = mode.GetConfig().m_pWeekendContainer;
    ASSERT_NE(weekend, nullptr);
    FSMText64 out;
    ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out)) << "the weekend has a race to ride";

    OfflineRaceMacroController raceController(nullptr);
    raceController.Start();
    GameData::InRaceResults* record = GetInRaceResultsHolder();
    ASSERT_NE(record, nullptr);
    // The race session of the copy the race writes into.
    GameData::EventContainer* session = nullptr;
    for (GameData::EventContainer* node = record->GetResultsContainer(); node != nullptr; node = node->EventInProgress) {
      if (node->IsA(GameData::ContainerClass::RaceEventContainer)) session = node;
    }
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->Results, nullptr);
    CAbsRaceSettings& settings = GetRaceSettingsRecord();
    field = settings.Partecipant.Count();
    ASSERT_GT(field, 2) << "the player and the roster's riders";
    const int entries = session->Results->GetUsedCount();
    ASSERT_GE(entries, field) << "an entry for every rider of the race";
    // The sample track's bike for every rider, and one lap.
    for (CVehicleCfg* rider : settings.Partecipant) {
      // (The session's configurations name the player by index only; the race build's flags.)
      if (rider->Flags == 0) rider->Flags = rider->PlayerIndex >= 0 ? CVehicleCfg::kFlagHuman : CVehicleCfg::kFlagAI;
      rider->Vehicle = CObjectId("MX250");
      rider->PhysicsVehicleProperties = CObjectId("MX250");
    }
    settings.NumVehicles = field;
    settings.Track = track;
    settings.GameMode = CObjectId("QuickRace");
    settings.Category = CObjectId("MX2");
    settings.UseLowFreqWorld = false;
    settings.ForgetRaceElements();
    // The lap session is this test's own: the record borrows the game mode's entries and frees none.
    auto* lapSession = MemNew<LapSessionRaceElement::Settings>();
    lapSession->Id = CObjectId("RaceSession");
    lapSession->Laps = 1;
    settings.AddRaceElement(lapSession);
    struct LapSessionGuard {
      CAbsRaceSettings& record;
      LapSessionRaceElement::Settings* lap;
      ~LapSessionGuard() {
        record.ForgetRaceElements();
        MemDelete(lap);
      }
    } lapGuard{settings, lapSession};

    bool written = false;
    RideWith(&settings, kFrameLimit, [&](int, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
      int human = -1;
      for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
        const CVehicleCfg* config = vehicles.GetItem(i)->GetConfig();
        if (config != nullptr && config->IsLocalHuman()) human = i;
      }
      if (human < 0) {
        ADD_FAILURE() << "no local human among " << vehicles.GetVehicleCount() << " riders";
        return false;
      }
      if ((vehicles.GetItem(human)->GetPhysicsComponent()->m_uiFlags & CZL_PlayComponent::kFlagFinished) == 0) return true;
      // The race's classification into the session's result, as the race's results step writes it.
      std::vector<CAbsVehicleData*> order;
      for (int i = 0; i < field; ++i) order.push_back(race.VehicleData[i]);
      std::stable_sort(order.begin(), order.end(),
                       [](const CAbsVehicleData* a, const CAbsVehicleData* b) { return a->Results->iPos < b->Results->iPos; });
      written = true;
      // Each rider's entry moves to his place; the session's riders who did not race stay behind.
      GameData::EventResult& entry = *session->Results;
      for (int place = 0; place < field; ++place) {
        const int at = entry.IndexOfParticipant(order[place]->ParticipantHash);
        if (at < 0) {
          written = false;
          continue;
        }
        entry.SwapItems(at, place);
        written = entry.SetItemFromRace(place, *order[place]) && written;
      }
      bestLap = race.VehicleData[human]->Results->fBestLap;
      return false;
    });
    ASSERT_TRUE(written) << "the player never finished, or the session's result took no race entry";

    // Through the results modules: the copy answers first, the commit puts it into the weekend.
    InRaceResultsModule& inRace = mode.GetInRaceResults();
    GameData::EventResult before;
    ASSERT_TRUE(inRace.GetEventResult(GameData::ContainerClass::BaseQuickRaceContainer, &before, true));
    const int copyPlace = before.IndexOfParticipant(ParticipantId(CObjectId("Player0")));
    ASSERT_GE(copyPlace, 0) << "the player's entry in the race's result";
    ASSERT_NE(before.GetQuickRaceItemResults(copyPlace), nullptr);
    EXPECT_EQ(before.GetQuickRaceItemResults(copyPlace)->LapsDone, 1) << "the copy holds the race's entry";
    ASSERT_TRUE(inRace.Commit());
    GameData::EventContainer* raced = weekend->EventInProgress;
    ASSERT_NE(raced, nullptr) << "the weekend stands at the raced session";
    ASSERT_NE(raced->Results, nullptr);
    const GameData::EventResult& result = *raced->Results;
    EXPECT_EQ(result.GetUsedCount(), entries);
    playerPlace = result.IndexOfParticipant(ParticipantId(CObjectId("Player0")));
    EXPECT_EQ(playerPlace, copyPlace) << "the weekend holds the race's classification";
    const GameData::QuickRaceItemResults* player = result.GetQuickRaceItemResults(playerPlace);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->LapsDone, 1);
    EXPECT_GT(player->TotalTime, 20.0f) << "a lap of the sample track";
    EXPECT_GT(player->BestLapTime, 0.0f);
    for (int place = 1; place < entries; ++place) {
      const auto* ahead = result.GetQuickRaceItemResults(place - 1);
      const auto* behind = result.GetQuickRaceItemResults(place);
      ASSERT_NE(ahead, nullptr);
      ASSERT_NE(behind, nullptr);
      EXPECT_NE(ahead->GetParticipant().GetId(), behind->GetParticipant().GetId());
    }
    const float raceTime = player->TotalTime;
    raceController.RaceExitStep();
    raceController.Stop();
    EXPECT_STRNE(mode.GetReturnLabel(), "");
    // Once the race is left and the weekend moved past it, the raced session still shows the
    // player's time: in the session's container or in the history rows of a container above it.
    const GameData::QuickRaceItemResults* kept = FindPlayersTime(weekend, ParticipantId(CObjectId("Player0")));
    ASSERT_NE(kept, nullptr) << "the weekend lost the raced session's results";
    EXPECT_FLOAT_EQ(kept->TotalTime, raceTime);
    EXPECT_GT(kept->BestLapTime, 0.0f);

    // The experience of the race and the best time change the main menu's records.
    ASSERT_GT(bestLap, 0.0f);
    records.SubmitTime(track, bestLap);
    EXPECT_FLOAT_EQ(records.GetBestTime(track), bestLap);
    // The race's end gave the quick race's experience; the profile adds what the next context earns.
    const KIV::int32 afterRace = profile.GetExperiencePoints();
    EXPECT_GT(afterRace, 0) << "the quick race's experience context";
    {
      // A flow's experience step after the race's end earns the same session nothing more.
      struct Labels : IFSMTransitionHandler {
        void PostLabel(const char*) override {}
        void ProcessLabel(const char*) override {}
        void SendAction(const char*) override {}
      } machine;
      CalculateXPState step(&machine, "CalculateXP", &menu);
      step.Enter();
      step.Tick();
      EXPECT_EQ(profile.GetExperiencePoints(), afterRace);
    }
    profile.AwardExperience(CObjectId("CTX_RACE"));
    EXPECT_GT(profile.SumXPEarned(), 0);
    experience = profile.GetExperiencePoints();
    EXPECT_EQ(experience, afterRace + profile.SumXPEarned());
    profile.SetRiderNumber(42, false);
    saved = Save(context, config);
    ASSERT_FALSE(saved.empty());
    menu.RemoveModule(&profile);
    menu.RemoveModule(&records);
  }
  GameData::MainMenuConfig loaded(nullptr);
  ASSERT_EQ(context.Deserialize(GameData::MainMenuConfig::GetMetadata(), &loaded, saved.data(),
                                static_cast<KIV::uint32>(saved.size())),
            0);
  MyZEProfileModule reread(&loaded.GetMyZEProfileData());
  EXPECT_EQ(reread.GetExperiencePoints(), experience);
  EXPECT_EQ(reread.GetRiderNumber(), 42);
  EXPECT_EQ(Save(context, loaded), saved) << "read back, the configuration writes the same bytes";
}

}  // namespace race_results_modules
