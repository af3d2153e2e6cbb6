// An online quick race ridden from the host's session to his final table, alone on the loopback
// match-maker with the class roster's AI riders: the manager builds the session from the mode's
// template when the match is created, the match's settings fill the field, the lobby goes to rider
// selection, the menus leave for the race, the race loading step builds the online race from the
// configuration's event, the director's race phase runs it on the sample track (bikes, physics, the
// riders' AI, the player's bike taken over by it) until the host settles every result, and the
// results go back to the configuration's event.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "app/director/DirectorTables.h"
#include "app/director/GDController.h"
#include "flow/dialogs/DialogHelper.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerManager.h"
#include "flow/menu/MenuFSM.h"
#include "flow/states/LayeredViewState.h"
#include "db/DataBaseMng.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/PackageRecords.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/RaceOptions.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/online/OLGameModeConf.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLQuickRaceGameModeConf.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/RaceController.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/TimerClockRegistry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/engine/Engine.h"
#include "online/OnlineMacroController.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineQuickRaceMacroController.h"
#include "online/OnlineRaceMacroController.h"
#include "online/SessionTemplate.h"
#include "online/race/CRaceOnline.h"
#include "online/race/NetRaceMng.h"
#include "online/session/OnlineSession.h"
#include "online/session/SessionDataSessionModule.h"
#include "online/session/TimerClockModule.h"
#include "online/tests/FakeMatchMaker.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "tests/startup/tests/EngineFrames.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"

namespace online_quick_race_startup {

using SessionLoopback::kHostId;

constexpr float kFrame = 1.0f / 60.0f;

// The host's online manager: its match-maker side is the loopback stand-in, and the sessions it
// builds talk through the host's loopback match-maker, which keeps the match clock.
class HostManager : public ONLINE::OnlineManagerBase {
 public:
  HostManager(onlinetest::FakeMatchMaker* matchMaker, SessionLoopback::LoopMatchMaker* sessions)
      : OnlineManagerBase(matchMaker, 1, 2), m_pFake(matchMaker), m_pSessions(sessions) {}
  ONLINE::ISessionMatchMakerAccess* GetMatchMaker() override { return m_pSessions; }
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override {
    return GetTemplate() != nullptr ? GetTemplate()->BuildSession(*this) : nullptr;
  }
  void PrepareCreateFormat() override {}
  // The match-maker reports a state, as the service's answers move it.
  void Reach(KIV::uint32 state) {
    m_pFake->m_state = state;
    m_pSessions->m_state = state;
    OnMatchMakerState(state);
  }

 private:
  onlinetest::FakeMatchMaker* m_pFake;
  SessionLoopback::LoopMatchMaker* m_pSessions;
};

class HostResources : public RaceConstruction::IRaceResourceManager {
 public:
  explicit HostResources(KIV::CEngine* engine) : m_engine(engine) {}
  KIV::CEngine* GetEngine() override { return m_engine; }

 private:
  KIV::CEngine* m_engine;
};

void SetElement(ONLINE::MatchData& match, const char* name, KIV::uint32 value) {
  KVElement* element = match.FindElement(name);
  if (element == nullptr) {
    KVElement added;
    added.name = name;
    match.GetRoot().children.PushBack(added);
    element = match.FindElement(name);
  }
  ASSERT_NE(element, nullptr) << name;
  element->value.SetUInt(value);
}

// The target of the state's transition on the label ("" when it has none).
std::string TargetOf(State* state, const char* label) {
  if (state == nullptr) return "";
  for (const State::TransitionRecord& t : state->GetTransitions()) {
    if (t.label == label) return t.target.c_str();
  }
  return "";
}

// The action sink of a page: what the page sends its state.
class PageSink : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.emplace_back(label); }
  void ProcessLabel(const char* label) override { labels.emplace_back(label); }
  void SendAction(const char* action) override { labels.emplace_back(action); }
  std::vector<std::string> labels;
};

struct PageDeleter {
  void operator()(ViewController* page) const { MemDelete(page); }
};
using Page = std::unique_ptr<ViewController, PageDeleter>;

Page MakePage(const CObjectId& className, CMacroController* context, IFSMTransitionHandler* sink) {
  ViewControllerCreationArgs args;
  args.macroController = context;
  args.actionSink = sink;
  Page page(CFSMFactory::GetInstance()->CreateViewController(className, args));
  if (page != nullptr) page->OnEnter();
  return page;
}

// The controllers of a page state of the shipped menus: its root, then its layers'.
std::vector<CObjectId> ControllersOf(State* state) {
  std::vector<CObjectId> names;
  auto* layered = dynamic_cast<LayeredViewState*>(state);
  if (layered == nullptr) return names;
  names.push_back(layered->GetMainControllerClass());
  for (const Layers::LayerRecord& layer : layered->GetDeclaredLayers()) {
    if (!layer.controllerName.IsEmpty()) names.emplace_back(layer.controllerName.c_str());
  }
  return names;
}

// The online pages reach the host's manager and its session, as the application lets them reach
// the game's.
class ManagerPages : public Screens::IOnlinePagesAccess {
 public:
  explicit ManagerPages(ONLINE::OnlineManagerBase* manager) : m_pManager(manager) {}
  ONLINE::OnlineSessionBase* GetSession() override { return m_pManager->GetSession(); }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineManagerBase* GetOnlineManager() override { return m_pManager; }

 private:
  ONLINE::OnlineManagerBase* m_pManager;
};

class OnlineQuickRaceTest : public ai_race::AIRaceFixture {
 protected:
  void SetUp() override {
    AIRaceFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    // The online timers, as the game's start loads them: the gap the riders behind the winner have
    // to finish in.
    DB::GetDataBase()->LoadOnlineConfig();
    m_db = true;
    // The game's texts: the AI riders are named by them.
    m_dictionaries.LoadDictionaryList("Data\\DictionariesList.xml");
    m_savedTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&m_texts);
  }
  void TearDown() override {
    Screens::SetOnlinePagesAccess(nullptr);
    for (const char* view : {"OL_ResultsDataView", "OL_OnlineRacesInfoDataView"}) {
      Layers::LayerManager::GetInstance()->ReleaseSharedDataView(CObjectId(view), CObjectId("OnlineQuickRaceTest"));
    }
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    KIV::TSingleton<Widgets::Descriptors::CPageFactory>::DestroyInstance();
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("OnlineContent"));
    CZL_AIComponent::SetIdlePlayerAutopilot(false);
    if (m_db) {
      TextLib::SetTextsManager(m_savedTexts);
      m_dictionaries.UnloadAll();
      DB::DestroyDataBase();
    }
    AIRaceFixture::TearDown();
  }
  bool m_db = false;
  CZL_ZTextDictionaryList m_dictionaries;
  DefaultTextsManager m_texts{&m_dictionaries};
  TextsManager* m_savedTexts = nullptr;
};

TEST_F(OnlineQuickRaceTest, AHostAloneWithTheRostersAIRidersRidesTheRaceToHisFinalTable) {
  if (IsSkipped() || HasFatalFailure()) return;
  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("OnlineContent"));
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());

  // The host's machine: its loopback match-maker and the game's online manager over it.
  SessionLoopback::Loopback loop;
  SessionLoopback::PeerCore machine(&loop, kHostId);
  loop.m_peers = {&machine};
  machine.matchMaker.AddPlayer(kHostId, u"Hosting Harry");
  auto* service = new onlinetest::FakeMatchMaker(kHostId, false);
  HostManager manager(service, &machine.matchMaker);
  ASSERT_EQ(ONLINE::OnlineManagerBase::GetCurrent(), &manager);

  // The online menus' controller with the options and race options the main menu hands it, then
  // the online quick race's controller, which hands its template to the manager.
  GameData::Options options;
  GameData::RaceOptions raceOptions;
  DynamicMetadataClass package{"MainMenuPackage"};
  DeclarePackageRecord(&package, "Options", GameData::Options::GetMetadata());
  DeclarePackageRecord(&package, "RaceOptions", GameData::RaceOptions::GetMetadata());
  package.Allocate();
  StorePackageRecord(&package, "Options", &options);
  StorePackageRecord(&package, "RaceOptions", &raceOptions);
  flowtest::FakeMenu menu;
  OnlineMacroController online(&package);
  online.SetParameterHandler(&menu);
  online.Start();
  OnlineQuickRaceMacroController mode(nullptr);
  mode.SetLabelHandler(&menu);
  mode.SetParameterHandler(&menu);
  mode.Start();
  mode.HandTemplateTo(manager);

  // The create page's match: MX2 on the sample track, one lap, no qualifying, AI riders.
  ONLINE::MatchData match;
  match.Assign(manager.GetMatchData());
  SetElement(match, "category", CObjectId("MX2").GetHash());
  SetElement(match, "track", CObjectId("SampleTrack").GetHash());
  SetElement(match, "racelength", 1);
  SetElement(match, "qualifying", 0);
  SetElement(match, "collisions", 1);
  SetElement(match, "ai", CObjectId("AI_MEDIUM").GetHash());
  manager.SetMatchData(match);
  ASSERT_TRUE(manager.CreateSession());
  NET::SetMessageListenerTableForTests(&machine.table);
  manager.Reach(ONLINE::kMMCreating);
  manager.Reach(ONLINE::kMMInSession);
  NET::SetMessageListenerTableForTests(nullptr);
  ONLINE::OnlineSessionBase* session = manager.GetSession();
  ASSERT_NE(session, nullptr) << "the manager builds the template's session for the created match";
  ASSERT_TRUE(session->IsHost());
  TimerClockRegistry clocks;
  if (auto* timer = dynamic_cast<ONLINE::TimerClockModule*>(session->Find<ONLINE::ITimerClockModule>())) {
    timer->SetClockList(&clocks);
  }
  mode.OnSessionReached(session, false);

  // The field: the host and the MX2 roster's fixed riders as AI riders, named after them.
  auto* conf = dynamic_cast<GameData::OLQuickRaceGameModeConf*>(mode.GetConfiguration());
  ASSERT_NE(conf, nullptr);
  const GameData::ParticipantsList& list = *conf->GetParticipantsList();
  std::vector<KIV::uint64> aiRiders;
  int players = 0;
  for (int i = 0; i < list.GetUsed(); ++i) {
    const GameData::Participant* p = list.GetParticipant(i);
    if (p->HasAllFlagBits(GameData::OLGameModeConf::kFlagAI)) {
      aiRiders.push_back(p->GetId().GetKey());
      // "<surname> (AI)"
      const auto* addOn = p->FindAddOn<ONLINE::OLPlayerDataAddOn>();
      ASSERT_NE(addOn, nullptr);
      ASSERT_TRUE(addOn->GetPlayerData());
      const std::u16string name(addOn->GetPlayerData()->Name.c_str());
      EXPECT_GT(name.size(), 5u) << "a surname before the mark";
      EXPECT_EQ(name.substr(name.size() > 5 ? name.size() - 5 : 0), u" (AI)");
    }
    if (p->HasAllFlagBits(GameData::OLGameModeConf::kFlagHuman)) ++players;
  }
  std::vector<KIV::uint64> roster;
  for (const char* rider : {"PIL_21", "PIL_22", "PIL_23", "PIL_27"}) roster.push_back(CObjectId(rider).ToUInt64());
  EXPECT_EQ(aiRiders, roster);
  EXPECT_EQ(players, 1) << "the host's own player";
  EXPECT_EQ(conf->GetLocalParticipantId(), ParticipantId(kHostId));

  // Frames of the host's machine: the match clock, the session, the mode's controller.
  KIV::uint32 matchTime = 1000;
  auto menuFrames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      matchTime += i % 3 == 0 ? 16u : 17u;
      machine.matchMaker.m_matchTime = matchTime;
      mode.Update(kFrame);
      manager.Update(kFrame);
      clocks.Advance(kFrame);
      loop.Pump();
    }
  };

  // The lobby, straight to rider selection (no vote: the match names its track), and the race.
  mode.SetLobbyState(OnlineGameModeMacroController::kLobby);
  menuFrames(2);
  mode.SetLobbyState(OnlineGameModeMacroController::kLobbyRiderSelection);
  menuFrames(2);
  ASSERT_TRUE(mode.IsConfigurationEventOpen());
  ASSERT_NE(conf->m_pCurrentRaceEvent, nullptr);
  FSMText64 out;
  out.Assign("EXIT_TO_RACE");
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_ONLINE_QR_RACE");
  ASSERT_NE(mode.GetRaceRecord(), nullptr);
  manager.Reach(ONLINE::kMMStartSent);
  manager.Reach(ONLINE::kMMInGame);
  menuFrames(2);

  struct MachineDeleter {
    void operator()(MenuFSM* machine) const { MemDelete(machine); }
  };
  std::unique_ptr<MenuFSM, MachineDeleter> raceMenus;
  ManagerPages pagesAccess(&manager);
  Screens::SetOnlinePagesAccess(&pagesAccess);
  // The director's race state: the online race controller takes the race's settings from the
  // configuration's event.
  {
    OnlineRaceMacroController raceController(nullptr);
    raceController.Start();
    const CAbsRaceSettings& settings = GetRaceSettingsRecord();
    ASSERT_EQ(settings.NumVehicles, 1 + static_cast<int>(aiRiders.size()));
    EXPECT_TRUE(settings.IsOnlineRace());
    EXPECT_GT(settings.MaxRaceExtraTime, 0.0f) << "no time after the winner: the others are closed out at once";

    KIV::CEngine engine;
    WorkingThread worker;
    ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
    HostResources resources(&engine);
    Ze_LoadingStep loading;
    RaceConstruction::TransferStep transfer;
    Ze_SetupStep setup;
    Ze_RestorePhysicsPositionStep restore;
    RaceConstruction::DestroyStep destroy;
    RaceConstruction::RaceFactory factory;
    factory.SetWorker(&worker);
    factory.AddBuildStep(&loading);
    factory.AddBuildStep(&transfer);
    factory.AddBuildStep(&setup);
    factory.AddDestroyStep(&restore);
    factory.AddDestroyStep(&destroy);
    auto* data = MemNew<RaceConstruction::RaceData>();
    factory.SetupRaceData(RenderLib::WorldSelection(), settings, &resources, CObjectId(), data);
    factory.Build(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kFrame, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRaceOnline*>(data->m_pRace);
    ASSERT_NE(race, nullptr) << "the loading step builds the online race";
    ASSERT_NE(race->GetNetworkManager(), nullptr);
    EXPECT_EQ(race->GetNetworkManager()->GetSession(), session) << "it talks through the manager's session";
    const int riders = race->GetParticipantCount();
    ASSERT_EQ(riders, settings.NumVehicles);

    raceController.PrepareRace();
    CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    int player = -1;
    for (int i = 0; i < riders; ++i) {
      CZL_BaseVehicle* vehicle = vehicles->GetItem(i);
      if (vehicle->IsLocalHuman()) {
        player = i;
        auto* ai = dynamic_cast<CZL_AIComponent*>(vehicle->GetAIComponent());
        ASSERT_NE(ai, nullptr);
        ai->TakeOverByAI();
        ai->ResumeDriving();
      }
    }
    ASSERT_GE(player, 0) << "the host rides his own bike";

    // The grid page tells the session its player stands on the grid; the director runs the race.
    session->Notify(ONLINE::NetRaceMng::kNoteOnGrid, 0);
    CGDController director;
    director.SetRacePhase(1);
    float time = 0.0f;
    int started = -1;
    int frame = 0;
    std::set<int> onTrack;
    for (; frame < 60 * 300 && !(race->EndRace && !race->UpdateRaceResults); ++frame) {
      time += kFrame;
      matchTime += frame % 3 == 0 ? 16u : 17u;
      machine.matchMaker.m_matchTime = matchTime;
      manager.Update(kFrame);
      director.Update(time, kFrame);
      director.UpdatePresentation(time, kFrame);
      loop.Pump();
      if (started < 0 && race->RaceStarted) {
        started = frame;
        raceController.StartRace();
      }
      if (frame % 60 == 0 && race->RaceStarted) {
        for (int i = 0; i < riders; ++i) {
          if (ai_race::RaceDistance(*vehicles->GetItem(i)) > 50.0f) onTrack.insert(i);
        }
      }
    }
    ASSERT_GE(started, 0) << "the race never started";
    EXPECT_LT(started, 60 * 5) << "alone on the grid the race starts in seconds";
    ASSERT_TRUE(race->EndRace && !race->UpdateRaceResults) << "the race did not end in " << frame << " frames";
    EXPECT_TRUE(race->GetNetworkManager()->AreResultsFinal());
    EXPECT_EQ(onTrack.size(), static_cast<size_t>(riders)) << "every rider rode off the grid";

    // The race's classification: every rider finished, one rider a place, the winner's lap on the line.
    std::vector<int> order(static_cast<size_t>(riders), -1);
    for (int i = 0; i < riders; ++i) {
      SCOPED_TRACE(i);
      const CAbsVehicleResults& r = *race->GetVehicleData(i)->Results;
      EXPECT_TRUE(r.bFinish);
      EXPECT_FALSE(r.bDisconnected);
      ASSERT_GE(r.iPos, 0);
      ASSERT_LT(r.iPos, riders);
      EXPECT_EQ(order[static_cast<size_t>(r.iPos)], -1) << "one rider a place";
      order[static_cast<size_t>(r.iPos)] = i;
    }
    // Riders still out when the host finished get the rest of their lap at a generated pace and are
    // closed out in index order, each placed for the moment; the table is the time order all the same.
    for (int place = 1; place < riders; ++place) {
      const CAbsVehicleResults& ahead = *race->GetVehicleData(order[static_cast<size_t>(place - 1)])->Results;
      const CAbsVehicleResults& behind = *race->GetVehicleData(order[static_cast<size_t>(place)])->Results;
      EXPECT_LE(ahead.fRaceTime, behind.fRaceTime) << "place " << place << " is rider " << order[static_cast<size_t>(place)];
    }
    const CAbsVehicleResults& winner = *race->GetVehicleData(order[0])->Results;
    EXPECT_EQ(winner.iLap, 1);
    EXPECT_GT(winner.fRaceTime, 30.0f) << "a lap of the 1.2 km track";

    // The results page: a row for each rider, with his place, laps and time.
    const BaseRaceMacroController::ResultSnapshot& page = raceController.GetResultsSnapshot();
    ASSERT_EQ(page.Count(), riders);
    for (const BaseRaceMacroController::ResultRow& row : page) {
      SCOPED_TRACE(row.m_iIndex);
      ASSERT_GE(row.m_iIndex, 0);
      ASSERT_LT(row.m_iIndex, riders);
      const CAbsVehicleResults& r = *race->GetVehicleData(row.m_iIndex)->Results;
      EXPECT_EQ(row.m_iPosition, r.iPos);
      EXPECT_EQ(row.m_iLaps, r.iLap);
      EXPECT_EQ(row.m_fRaceTime, r.fRaceTime);
      EXPECT_NE(row.m_Flags & BaseRaceMacroController::ResultRow::kFinished, 0u);
    }

    // The host's final table: the configuration's race event holds every rider with the lap and
    // time he rode, in the race's places.
    GameData::RaceEvent* event = conf->m_pCurrentRaceEvent;
    ASSERT_NE(event, nullptr);
    const GameData::EventResult* table = event->GetData().Results;
    ASSERT_NE(table, nullptr);
    int classified = 0;
    for (int place = 0; place < riders; ++place) {
      SCOPED_TRACE(place);
      const CAbsVehicleData* rider = race->GetVehicleData(order[static_cast<size_t>(place)]);
      const auto* line = dynamic_cast<const GameData::QuickRaceItemResults*>(table->FindParticipant(rider->ParticipantHash));
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->LapsDone, rider->Results->iLap);
      if (rider->Results->iLap == 1) {
        ++classified;
        EXPECT_EQ(line->Position, place);
        EXPECT_EQ(line->TotalTime, rider->Results->fRaceTime);
        EXPECT_FALSE(line->Retired);
      } else {
        EXPECT_TRUE(line->Retired) << "no lap on the line: classified after the others";
      }
    }
    EXPECT_EQ(classified, riders) << "every rider, the host too, rode his lap to the line";
    // The weekend's standings after its only race: the race's order.
    const GameData::EventResult& weekend = conf->GetWeekendResult();
    ASSERT_EQ(weekend.GetUsedCount(), riders);
    for (int place = 0; place < riders; ++place) {
      EXPECT_EQ(weekend.GetItem(place)->GetParticipant(), race->GetVehicleData(order[static_cast<size_t>(place)])->ParticipantHash)
          << "place " << place;
    }

    // The race's table as the shipped race menus show it: the results state's pages, made by the
    // names the state gives them with the race's controller as their context, list every rider in
    // the order of the line, the winner first with his time; once the statistics are saved and
    // the page's clock has run out, the root goes on to the race's exit.
    Widgets::RegisterWidgetClasses();
    MenuFSM::RegisterStateProperties();
    director.RegisterStatesAndBehaviours();
    director.RegisterViewControllers();
    CFSMFactory* menus = CFSMFactory::GetInstance();
    ASSERT_TRUE(menus->LoadDescriptorList("Data\\FSM\\FSMDescriptorList.xml"));
    ASSERT_TRUE(Widgets::Descriptors::CPageFactory::GetInstance()->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
    const CObjectId pageOwner("OnlineQuickRaceTest");
    for (const char* view : {"OL_ResultsDataView", "OL_OnlineRacesInfoDataView"}) {
      ASSERT_NE(Layers::LayerManager::GetInstance()->AcquireSharedDataView(CObjectId(view), pageOwner), nullptr) << view;
    }
    raceMenus.reset(menus->CreateMenuFSM(menus->FindFSM(DirectorRaceMenuName("ONLINE_QR_RACE")), nullptr, nullptr));
    ASSERT_NE(raceMenus, nullptr) << menus->FindUnmadeMachine(DirectorRaceMenuName("ONLINE_QR_RACE"));
    State* resultsState = raceMenus->FindState(TargetOf(raceMenus->FindState("OnlineRaceRunning"), "FINISHED").c_str());
    ASSERT_NE(resultsState, nullptr) << "the race's end shows no page";
    PageSink resultsSink;
    std::vector<Page> resultsPages;
    for (const CObjectId& name : ControllersOf(resultsState)) {
      resultsPages.push_back(MakePage(name, &raceController, &resultsSink));
      ASSERT_NE(resultsPages.back(), nullptr);
    }
    EXPECT_EQ(resultsPages.size(), 2u) << "the root and the table";
    Widgets::DataView::IModel* shown = Layers::LayerManager::GetInstance()->FindSharedDataViewOf(CObjectId("OL_ResultsDataView"));
    ASSERT_EQ(pagetest::RowsOf(shown, "Sources"), static_cast<unsigned>(riders)) << "a row for every rider";
    EXPECT_FALSE(pagetest::ValueAt<bool>(shown, "ProceedEnabled")) << "not while the statistics are being saved";
    std::set<std::u16string> names;
    for (int place = 0; place < riders; ++place) {
      SCOPED_TRACE(place);
      const std::string at = "Sources/" + std::to_string(place) + "/";
      EXPECT_EQ(pagetest::ValueAt<int>(shown, (at + "Position").c_str()), place + 1);
      const TextLib::TextEntry name = pagetest::ValueAt<TextLib::TextEntry>(shown, (at + "Name").c_str());
      const char16_t* text = name.GetText(nullptr);
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(names.insert(text).second) << "one row a rider";
      const std::string state = pagetest::ValueAt<KIV::TString<char>>(shown, (at + "State").c_str()).c_str();
      if (order[static_cast<size_t>(place)] == player) {
        EXPECT_EQ(state, place == 0 ? "P_First_" : "Player_") << "the host's own row";
      } else {
        EXPECT_EQ(state, place == 0 ? "First_" : "") << "another rider's row";
      }
    }
    EXPECT_TRUE(names.count(u"Hosting Harry")) << "the host by his name";
    // The online storage takes the statistics the race's end saved; the root counts down.
    EventRegistry::GetInstance()->RaiseEvent("Online/TUS/WriteEnded/Success", nullptr, nullptr);
    auto resultFrames = [&](int count) {
      for (int i = 0; i < count && resultsSink.labels.empty(); ++i) {
        menuFrames(1);
        for (Page& page : resultsPages) page->Update(kFrame);
      }
    };
    resultFrames(2);
    EXPECT_TRUE(pagetest::ValueAt<bool>(shown, "ProceedEnabled"));
    resultFrames(60 * 19);
    EXPECT_TRUE(resultsSink.labels.empty()) << "the table stays for its countdown";
    resultFrames(60 * 2);
    ASSERT_EQ(resultsSink.labels, std::vector<std::string>{"PROCEED"});
    State* exitState = raceMenus->FindState(TargetOf(resultsState, "PROCEED").c_str());
    ASSERT_NE(exitState, nullptr);
    EXPECT_EQ(TargetOf(exitState, "PROCEED"), "EXIT_LEAVE_RACE") << "the race's exit hands the game mode its return";
    resultsPages.clear();

    // The race is left: the game mode is told the race's end.
    raceController.RaceExitStep();
    EXPECT_FALSE(mode.IsConfigurationEventOpen()) << "the race's exit ends the configuration's event";
    factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kFrame, [&] { return !factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kFrame);
    engine.GetThreadManager()->RunSyncPoint();
    raceController.Stop();
  }

  // The director's game-mode state again: the event closes; the match's game ends and the host's
  // lobby comes back.
  menu.labels.clear();
  mode.OnEnterLabel("FromRace");
  ASSERT_EQ(menu.labels, std::vector<std::string>{"BackLevelUPLabel"});
  EXPECT_EQ(mode.GetRaceRecord(), nullptr) << "the race's record goes with the race";
  EXPECT_EQ(GetCurrentInRaceResultsSlot(), nullptr);
  manager.Reach(ONLINE::kMMEnded);
  menuFrames(2);
  // The mode's menus take the return's label to the player's counters, whose OK leaves the next
  // page to the lobby's state: the host's lobby again.
  CFSMFactory* menus = CFSMFactory::GetInstance();
  std::unique_ptr<MenuFSM, MachineDeleter> modeMenus(menus->CreateMenuFSM(menus->FindFSM("OnlineQuickRaceGMConf"), nullptr, nullptr));
  ASSERT_NE(modeMenus, nullptr);
  const FSMLabel* back = modeMenus->FindLabel("BackLevelUPLabel");
  ASSERT_NE(back, nullptr);
  State* recap = modeMenus->FindState(back->m_szStateName.c_str());
  ASSERT_NE(recap, nullptr);
  PageSink recapSink;
  std::vector<Page> recapPages;
  for (const CObjectId& name : ControllersOf(recap)) {
    recapPages.push_back(MakePage(name, &mode, &recapSink));
    ASSERT_NE(recapPages.back(), nullptr);
  }
  EXPECT_FALSE(recapPages.empty());
  const std::string next = TargetOf(recap, "PROCEED");
  ASSERT_TRUE(modeMenus->IsExitTransition(next.c_str())) << next;
  menu.labels.clear();
  FSMText64 decided;
  decided.Assign(next.c_str());
  mode.HandleMenuLabel(next.c_str(), decided);
  ASSERT_EQ(menu.labels, std::vector<std::string>{"LobbyLabel"});
  const FSMLabel* lobby = modeMenus->FindLabel("LobbyLabel");
  ASSERT_NE(lobby, nullptr);
  EXPECT_STREQ(lobby->m_szStateName.c_str(), "OnlineLobby");
  recapPages.clear();
  // The lobby's pages come up: the host stays in the match and confirms he is back, and his lobby
  // state follows.
  PageSink lobbySink;
  std::vector<Page> lobbyPages;
  for (const CObjectId& name : ControllersOf(modeMenus->FindState(lobby->m_szStateName.c_str()))) {
    lobbyPages.push_back(MakePage(name, &mode, &lobbySink));
    ASSERT_NE(lobbyPages.back(), nullptr);
  }
  menuFrames(60);
  EXPECT_EQ(mode.GetPreviousLobbyState(), OnlineGameModeMacroController::kLobby);
  EXPECT_EQ(loop.refused, 0);
  lobbyPages.clear();
}

// The host's own menu during the race: only his rider is halted (the session's peers are told, his
// bike takes no input) while the others ride on; back on his bike he rides again. Opened again, it
// stays until the others have finished and the host has settled the table, which takes him to the
// results; there he leaves before the table's countdown, once he confirms, and the game mode takes
// him back to the online menus.
TEST_F(OnlineQuickRaceTest, AHostsMenuHaltsOnlyHisRiderAndHeLeavesTheTableOnceHeConfirms) {
  if (IsSkipped() || HasFatalFailure()) return;
  if (IsSkipped() || HasFatalFailure()) return;
  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("OnlineContent"));
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());

  // The host's machine: its loopback match-maker and the game's online manager over it.
  SessionLoopback::Loopback loop;
  SessionLoopback::PeerCore machine(&loop, kHostId);
  loop.m_peers = {&machine};
  machine.matchMaker.AddPlayer(kHostId, u"Hosting Harry");
  auto* service = new onlinetest::FakeMatchMaker(kHostId, false);
  HostManager manager(service, &machine.matchMaker);
  ASSERT_EQ(ONLINE::OnlineManagerBase::GetCurrent(), &manager);

  // The online menus' controller with the options and race options the main menu hands it, then
  // the online quick race's controller, which hands its template to the manager.
  GameData::Options options;
  GameData::RaceOptions raceOptions;
  DynamicMetadataClass package{"MainMenuPackage"};
  DeclarePackageRecord(&package, "Options", GameData::Options::GetMetadata());
  DeclarePackageRecord(&package, "RaceOptions", GameData::RaceOptions::GetMetadata());
  package.Allocate();
  StorePackageRecord(&package, "Options", &options);
  StorePackageRecord(&package, "RaceOptions", &raceOptions);
  flowtest::FakeMenu menu;
  OnlineMacroController online(&package);
  online.SetParameterHandler(&menu);
  online.Start();
  OnlineQuickRaceMacroController mode(nullptr);
  mode.SetLabelHandler(&menu);
  mode.SetParameterHandler(&menu);
  mode.Start();
  mode.HandTemplateTo(manager);

  // The create page's match: MX2 on the sample track, one lap, no qualifying, AI riders.
  ONLINE::MatchData match;
  match.Assign(manager.GetMatchData());
  SetElement(match, "category", CObjectId("MX2").GetHash());
  SetElement(match, "track", CObjectId("SampleTrack").GetHash());
  SetElement(match, "racelength", 1);
  SetElement(match, "qualifying", 0);
  SetElement(match, "collisions", 1);
  SetElement(match, "ai", CObjectId("AI_MEDIUM").GetHash());
  manager.SetMatchData(match);
  ASSERT_TRUE(manager.CreateSession());
  NET::SetMessageListenerTableForTests(&machine.table);
  manager.Reach(ONLINE::kMMCreating);
  manager.Reach(ONLINE::kMMInSession);
  NET::SetMessageListenerTableForTests(nullptr);
  ONLINE::OnlineSessionBase* session = manager.GetSession();
  ASSERT_NE(session, nullptr) << "the manager builds the template's session for the created match";
  ASSERT_TRUE(session->IsHost());
  TimerClockRegistry clocks;
  if (auto* timer = dynamic_cast<ONLINE::TimerClockModule*>(session->Find<ONLINE::ITimerClockModule>())) {
    timer->SetClockList(&clocks);
  }
  mode.OnSessionReached(session, false);

  auto* conf = dynamic_cast<GameData::OLQuickRaceGameModeConf*>(mode.GetConfiguration());
  ASSERT_NE(conf, nullptr);

  // Frames of the host's machine: the match clock, the session, the mode's controller.
  KIV::uint32 matchTime = 1000;
  auto menuFrames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      matchTime += i % 3 == 0 ? 16u : 17u;
      machine.matchMaker.m_matchTime = matchTime;
      mode.Update(kFrame);
      manager.Update(kFrame);
      clocks.Advance(kFrame);
      loop.Pump();
    }
  };

  // The lobby, straight to rider selection (no vote: the match names its track), and the race.
  mode.SetLobbyState(OnlineGameModeMacroController::kLobby);
  menuFrames(2);
  mode.SetLobbyState(OnlineGameModeMacroController::kLobbyRiderSelection);
  menuFrames(2);
  ASSERT_TRUE(mode.IsConfigurationEventOpen());
  ASSERT_NE(conf->m_pCurrentRaceEvent, nullptr);
  FSMText64 out;
  out.Assign("EXIT_TO_RACE");
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_ONLINE_QR_RACE");
  ASSERT_NE(mode.GetRaceRecord(), nullptr);
  manager.Reach(ONLINE::kMMStartSent);
  manager.Reach(ONLINE::kMMInGame);
  menuFrames(2);

  struct MachineDeleter {
    void operator()(MenuFSM* machine) const { MemDelete(machine); }
  };
  ManagerPages pagesAccess(&manager);
  Screens::SetOnlinePagesAccess(&pagesAccess);
  Widgets::RegisterWidgetClasses();
  MenuFSM::RegisterStateProperties();
  CGDController director;
  director.RegisterStatesAndBehaviours();
  director.RegisterViewControllers();
  CFSMFactory* menus = CFSMFactory::GetInstance();
  ASSERT_TRUE(menus->LoadDescriptorList("Data\\FSM\\FSMDescriptorList.xml"));
  ASSERT_TRUE(Widgets::Descriptors::CPageFactory::GetInstance()->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  const CObjectId pageOwner("OnlineQuickRaceTest");
  for (const char* view : {"OL_ResultsDataView", "OL_OnlineRacesInfoDataView"}) {
    ASSERT_NE(Layers::LayerManager::GetInstance()->AcquireSharedDataView(CObjectId(view), pageOwner), nullptr) << view;
  }
  std::unique_ptr<MenuFSM, MachineDeleter> raceMenus(
      menus->CreateMenuFSM(menus->FindFSM(DirectorRaceMenuName("ONLINE_QR_RACE")), nullptr, nullptr));
  ASSERT_NE(raceMenus, nullptr);
  auto* running = dynamic_cast<LayeredViewState*>(raceMenus->FindState("OnlineRaceRunning"));
  ASSERT_NE(running, nullptr);
  {
    OnlineRaceMacroController raceController(nullptr);
    raceController.Start();
    const CAbsRaceSettings& settings = GetRaceSettingsRecord();
    KIV::CEngine engine;
    WorkingThread worker;
    ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
    HostResources resources(&engine);
    Ze_LoadingStep loading;
    RaceConstruction::TransferStep transfer;
    Ze_SetupStep setup;
    Ze_RestorePhysicsPositionStep restore;
    RaceConstruction::DestroyStep destroy;
    RaceConstruction::RaceFactory factory;
    factory.SetWorker(&worker);
    factory.AddBuildStep(&loading);
    factory.AddBuildStep(&transfer);
    factory.AddBuildStep(&setup);
    factory.AddDestroyStep(&restore);
    factory.AddDestroyStep(&destroy);
    auto* data = MemNew<RaceConstruction::RaceData>();
    factory.SetupRaceData(RenderLib::WorldSelection(), settings, &resources, CObjectId(), data);
    factory.Build(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kFrame, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRaceOnline*>(data->m_pRace);
    ASSERT_NE(race, nullptr);
    ONLINE::NetRaceMng* network = race->GetNetworkManager();
    ASSERT_NE(network, nullptr);
    const int riders = race->GetParticipantCount();
    raceController.PrepareRace();
    CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    CZL_BaseVehicle* bike = vehicles->FindFirstLocalVehicle();
    ASSERT_NE(bike, nullptr);
    // The autopilot stands in for the player's hands.
    auto* ai = dynamic_cast<CZL_AIComponent*>(bike->GetAIComponent());
    ASSERT_NE(ai, nullptr);
    ai->TakeOverByAI();
    ai->ResumeDriving();
    const ONLINE::NetRaceMng::Entry* entry = network->GetLocalEntry();
    ASSERT_NE(entry, nullptr);

    session->Notify(ONLINE::NetRaceMng::kNoteOnGrid, 0);
    director.SetRacePhase(1);
    float time = 0.0f;
    int frame = 0;
    bool started = false;
    auto raceFrames = [&](int count) {
      for (int i = 0; i < count && !(race->EndRace && !race->UpdateRaceResults); ++i, ++frame) {
        time += kFrame;
        matchTime += frame % 3 == 0 ? 16u : 17u;
        machine.matchMaker.m_matchTime = matchTime;
        manager.Update(kFrame);
        director.Update(time, kFrame);
        director.UpdatePresentation(time, kFrame);
        loop.Pump();
        if (!started && race->RaceStarted) {
          started = true;
          raceController.StartRace();
        }
      }
    };
    for (int i = 0; i < 60 * 10 && !started; ++i) raceFrames(1);
    ASSERT_TRUE(started);
    raceFrames(60 * 5);
    auto distances = [&] {
      std::vector<float> out;
      for (int i = 0; i < riders; ++i) out.push_back(ai_race::RaceDistance(*vehicles->GetItem(i)));
      return out;
    };

    // The race's page hears the pause key and names the race's menu.
    PageSink raceSink;
    Page racePage = MakePage(running->GetMainControllerClass(), &raceController, &raceSink);
    ASSERT_NE(racePage, nullptr);
    // The layers enter the page's tree as they show it: the page hears the converted keys.
    racePage->EnterTree();
    const char* pauseKey = "RACE_REQUEST_PAUSE_0";
    EventRegistry::GetInstance()->RaiseEvent("UI/EventConverted", nullptr, &pauseKey);
    ASSERT_EQ(raceSink.labels, std::vector<std::string>{"GOTO_PAUSE"});
    State* pauseState = raceMenus->FindState(TargetOf(running, "GOTO_PAUSE").c_str());
    ASSERT_NE(pauseState, nullptr);
    PageSink pauseSink;
    std::vector<Page> pausePages;
    for (const CObjectId& name : ControllersOf(pauseState)) {
      pausePages.push_back(MakePage(name, &raceController, &pauseSink));
      ASSERT_NE(pausePages.back(), nullptr);
    }
    racePage.reset();
    ViewController* pausePage = nullptr;
    for (Page& page : pausePages) {
      if (page->GetClassID().IsA(CObjectId("PauseDialogController"))) pausePage = page.get();
    }
    ASSERT_NE(pausePage, nullptr);

    // Five seconds in his menu: the race runs on for the others, his rider alone is halted.
    const float clockBefore = static_cast<float>(race->RaceTime);
    std::vector<float> before = distances();
    EXPECT_TRUE(entry->Has(ONLINE::NetRaceMng::kFlagHalted)) << "the peers are told that he stopped";
    EXPECT_FALSE(bike->IsInputEnabled()) << "his bike takes no input under the menu";
    raceFrames(60 * 5);
    EXPECT_FALSE(race->IsPaused());
    EXPECT_NEAR(static_cast<float>(race->RaceTime) - clockBefore, 5.0f, 0.2f) << "the race's clock runs on";
    std::vector<float> after = distances();
    for (int i = 0; i < riders; ++i) {
      if (vehicles->GetItem(i) == bike) continue;
      EXPECT_GT(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)] + 20.0f) << "rider " << i << " rides on";
    }

    // Back on his bike: he rides again, the peers are told.
    pagetest::Act(*pausePage, "BACK");
    ASSERT_EQ(pauseSink.labels, std::vector<std::string>{"BACK"});
    EXPECT_EQ(TargetOf(pauseState, "BACK"), "OnlineRaceRunning");
    pausePages.clear();
    EXPECT_FALSE(entry->Has(ONLINE::NetRaceMng::kFlagHalted));
    EXPECT_TRUE(bike->IsInputEnabled());
    raceSink.labels.clear();
    racePage = MakePage(running->GetMainControllerClass(), &raceController, &raceSink);
    ASSERT_NE(racePage, nullptr);
    racePage->EnterTree();
    raceFrames(60);

    // His menu again, until the race is over: the others reach the line and the host settles the
    // table meanwhile, which the menu's state answers with the results.
    EventRegistry::GetInstance()->RaiseEvent("UI/EventConverted", nullptr, &pauseKey);
    ASSERT_EQ(raceSink.labels, std::vector<std::string>{"GOTO_PAUSE"});
    racePage.reset();
    pauseSink.labels.clear();
    for (const CObjectId& name : ControllersOf(pauseState)) pausePages.push_back(MakePage(name, &raceController, &pauseSink));
    raceFrames(60 * 300);
    ASSERT_TRUE(race->EndRace && !race->UpdateRaceResults) << "the race did not end in " << frame << " frames";
    pausePages.clear();
    State* resultsState = raceMenus->FindState(TargetOf(pauseState, "RESULTS").c_str());
    ASSERT_NE(resultsState, nullptr) << "the race's end leaves him in his menu";
    int finished = 0;
    for (int i = 0; i < riders; ++i) {
      const CAbsVehicleResults& r = *race->GetVehicleData(i)->Results;
      if (vehicles->GetItem(i) != bike && r.bFinish && r.iLap == 1) ++finished;
    }
    EXPECT_EQ(finished, riders - 1) << "every other rider rode his lap to the line";

    // The table, then "EXIT": the root asks first; "NO" leaves him on the table, "YES" leaves the
    // race before the countdown.
    PageSink resultsSink;
    std::vector<Page> resultsPages;
    for (const CObjectId& name : ControllersOf(resultsState)) resultsPages.push_back(MakePage(name, &raceController, &resultsSink));
    Widgets::DataView::IModel* shown = Layers::LayerManager::GetInstance()->FindSharedDataViewOf(CObjectId("OL_ResultsDataView"));
    EXPECT_EQ(pagetest::RowsOf(shown, "Sources"), static_cast<unsigned>(riders)) << "the table lists every rider, him too";
    ViewController* root = resultsPages.front().get();
    ASSERT_EQ(root->GetClassID().GetId(), CObjectId("OL_RaceResultsMainController"));
    pagetest::Act(*root, "EXIT");
    ASSERT_EQ(resultsSink.labels, std::vector<std::string>{"LEAVE_RACE_DIALOG"});
    auto* layered = dynamic_cast<LayeredViewState*>(resultsState);
    ASSERT_NE(layered, nullptr);
    const std::string asked = TargetOf(resultsState, "LEAVE_RACE_DIALOG");
    ASSERT_TRUE(resultsState->IsDeclaredName(asked.c_str())) << "the label opens the state's dialog";
    const DialogHelper::Entry* dialog = layered->GetDialogs().FindEntry(CObjectId(asked.c_str()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->responses.Find(CObjectId("NO")), nullptr) << "no leaves him where he is";
    const DialogHelper::ResponseBinding* yes = dialog->responses.Find(CObjectId("YES"));
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(raceController.GetExitReason(), 0);
    resultsSink.labels.clear();
    pagetest::Act(*root, yes->target.c_str());
    ASSERT_EQ(resultsSink.labels, std::vector<std::string>{"CONFIRM_LEAVE_RACE"});
    EXPECT_EQ(TargetOf(resultsState, "CONFIRM_LEAVE_RACE"), "OnlineRaceExit");
    EXPECT_EQ(raceController.GetExitReason(), BaseRaceMacroController::kExitForced);
    resultsPages.clear();

    menu.labels.clear();
    raceController.RaceExitStep();
    EXPECT_EQ(menu.labels, std::vector<std::string>{"BackMainPageLabel"}) << "back to the online menus";
    EXPECT_FALSE(mode.IsConfigurationEventOpen());
    factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kFrame, [&] { return !factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kFrame);
    engine.GetThreadManager()->RunSyncPoint();
    raceController.Stop();
  }
  EXPECT_EQ(loop.refused, 0);
}

}  // namespace online_quick_race_startup
