// The sample motocross race that starts at the start gate: on a fixed clock it enters the gate
// selection with its holes, the riders ahead of the player standing on their gates and the others
// waiting, and the gates the player may take; the player's choice takes the race on to the start
// lights with every rider on his gate. The race's 3D overprint pages, loaded from the sample page
// lists, then follow the riders for 300 frames: the rev gauge over the player's bike and the name tags
// over the riders around it. A second run tells the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/states/GateSelectionRaceState.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/track/Markers.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/splines/SampledSpline.h"
#include "hud/overprint3d/GuiLayerSet.h"
#include "screens/race/ZE_OverprintDataSource.h"
#include "gclib/overprint/OverprintIndicatorBehaviours.h"
#include "tests/startup/tests/KinematicRace.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "ui/fonts/FontManager.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageManger.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"
#include "ui/textures/Resources.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace gate_start_startup {

constexpr int kRiders = 10;
constexpr int kHumanSlot = 3;  // the player's grid position (gate 2)
constexpr int kFrames = 300;
constexpr const char kScheduler[] = "Data/RaceSchedulerConfiguration.xml";

int64_t FixedClock() { return 1000000; }

struct GateRun {
  std::string gates;           // rider numbers in gate order, "-" for a hole
  std::string selectable;      // one bit per gate and the extra one
  std::vector<bool> active;    // after the activation, by rider
  int playerGate = -1;
  int chosen = -1;
  std::string gatesAfter;
  std::string stateAfterChoice;
  std::vector<KIV::GVector3> starts;  // where each rider stands after the choice
  std::vector<KIV::GVector3> markers;
  std::vector<KIV::GVector3> gauge;   // the rev gauge page's place per frame
  std::vector<KIV::GVector3> bike;    // the player's bike per frame
  std::vector<std::vector<KIV::GVector3>> tags;  // the name tags' places per frame
  std::vector<std::vector<KIV::GVector3>> riders;  // every rider's place per frame
  bool allActive = false;
  int gaugeQuads = 0;  // draw commands of the last frame placed at the rev gauge
  bool layersAfterRace = false;  // no race layers are left once the race is gone
  // The overprint data source's phase before and after one more frame handed a race clock of 1000 s.
  float phaseBefore = 0.0f, phaseAfter = 0.0f;
  // One more frame with a single other rider in sight: the name tags then, and where he is.
  std::vector<KIV::GVector3> tagsOneInSight;
  KIV::GVector3 riderInSight;
};

std::string GateText(const GateSelectionRaceState& state, const CRace& race) {
  std::string out;
  for (const GateSelectionRaceState::Gate gate : state.GetGates()) {
    if (!out.empty()) out += ' ';
    int rider = -1;
    for (int i = 0; gate != nullptr && i < kRiders; ++i) {
      if (race.VehicleData[i]->GetParticipantHashId() == gate->Participant) rider = i;
    }
    out += gate == nullptr ? std::string("-") : std::to_string(rider);
  }
  return out;
}

std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string token; in >> token;) out.push_back(token);
  return out;
}

KIV::GVector3 PositionOf(const CZL_BaseVehicle& vehicle) { return vehicle.GetPhysicsComponent()->m_reference.m_position; }

class GateStartTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    ASSERT_TRUE(LoadUpdateScheduler(kScheduler));
    CZL_AIManager::SetSeedClock([]() -> KIV::int64 { return 1000000; });
    // As under the game's fixed step: the clock the holes are drawn from stands still.
    GateSelectionRaceState::SetClock(&FixedClock);
    fonts = UI::FontManager::GetInstance();
    fonts->Clear();
    fonts->SetEngineAndDefaultFont(&engine, "FlinxDefaultFont", false);
    resources = UI::Resources::GetInstance();
    resources->CreateTextureManager(&engine);
    dictionaries.LoadDictionaryList("Data\\DictionariesList.xml");
    savedTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&texts);
  }
  void TearDown() override {
    if (resources != nullptr) {
      TextLib::SetTextsManager(savedTexts);
      dictionaries.UnloadAll();
      resources->DestroyTextureManager();
      fonts->Clear();
    }
    GateSelectionRaceState::SetClock(nullptr);
    CZL_AIManager::SetSeedClock(nullptr);
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }

  GateRun Run() {
    GateRun run;
    std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
    riders[0] = {CVehicleCfg::kFlagHuman, 0};
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    settings->Track = CObjectId("SampleTrack");
    settings->MaxRaceTime = -1.0f;
    settings->MaxRaceExtraTime = -1.0f;
    settings->GameMode = CObjectId("MotocrossGateStart");
    settings->ShowDriverName = true;
    racetest::AddLapSession(*settings, 3);
    // Riders 1 and 2 ahead of the player, the others behind in their order.
    auto* grid = MemNew<StartingGridRaceElement::Settings>();
    grid->Id = CObjectId("StartingGrid");
    for (int i = 0; i < kRiders; ++i) {
      StartingGridRaceElement::StartingOrderEntry entry;
      entry.Participant = settings->Partecipant[i]->ParticipantHash.GetId();
      entry.Position = i == 0 ? kHumanSlot : (i < kHumanSlot ? i : i + 1);
      grid->StartingOrder.PushBack(entry);
    }
    settings->AddRaceElement(grid);
    racetest::LoadedRaceConfigs configs;
    EXPECT_TRUE(configs.IsLoaded());
    startuptest::KinematicPhysics physics;
    {
      CRace race;
      race.MakeCurrent();
      EXPECT_TRUE(race.Init(settings, nullptr));
      // The race's loading gives it its 3D overprint pages; they are the running race's layers.
      RaceConstruction::RaceData data;
      data.m_pRace = &race;
      Ze_LoadingStep::LoadOverprints(&data);
      data.m_pRace = nullptr;
      GuiLayerSet* layers = race.GetGuiLayers();
      EXPECT_NE(layers, nullptr);
      if (layers == nullptr) return run;
      EXPECT_EQ(layers->GetLoadedPages().size(), 8u);
      EXPECT_EQ(GuiLayerSet::GetRaceLayers(), layers);
      for (CZL_BaseVehicle* vehicle : race.GetVehicleManager()->GetVehicles()) vehicle->AttachComponents();
      ResourceManagement::SceneFileTable files;
      EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
      EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
      race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
      if (const MarkerSection* markers = race.FindMarkerSection("StartingGrid")) {
        for (const Marker& m : markers->Point) run.markers.push_back(m.Position);
      }
      race.Start("SampleTrack", true);
      race.ResetStateMachine();

      auto* state = dynamic_cast<GateSelectionRaceState*>(race.GetCurrentRaceState());
      EXPECT_NE(state, nullptr);
      if (state == nullptr) return run;
      run.gates = GateText(*state, race);
      run.playerGate = state->GetPlayerGate();
      for (int i = 0; i < state->GetSelectableGates().Count(); ++i) run.selectable += state->GetSelectableGates().Get(i) ? '1' : '0';
      for (int i = 0; i < kRiders; ++i) run.active.push_back(race.VehicleData[i]->Vehicle->IsActive);
      // The player takes the last empty gate he may take.
      for (int i = 0; i < state->GetGates().Count(); ++i) {
        if (state->GetGates()[i] == nullptr && state->GetSelectableGates().Get(i)) run.chosen = i;
      }
      state->PlaceHumanOnGate(run.chosen);
      run.gatesAfter = GateText(*state, race);
      const RaceState* now = race.GetCurrentRaceState();
      run.stateAfterChoice = now == nullptr ? "" : now == race.GetSemaphoreState() ? "SemaphoreCounting" : "other";
      run.allActive = true;
      for (int i = 0; i < kRiders; ++i) {
        run.allActive = run.allActive && race.VehicleData[i]->Vehicle->IsActive && race.VehicleData[i]->Vehicle->IsVisible;
        run.starts.push_back(race.VehicleData[i]->Vehicle->GetPhysicsComponent()->GetStartPosition());
      }

      std::vector<startuptest::LineRider> bikes(kRiders);
      for (int i = 0; i < kRiders; ++i) bikes[i].speed = 18.0f + 0.5f * static_cast<float>(i);
      const float step = 1.0f / 60.0f;
      UI::Page* gauge = layers->FindGuiElementById(CObjectId("RevGauge3D"));
      EXPECT_NE(gauge, nullptr);
      for (int frame = 0; frame < kFrames && gauge != nullptr; ++frame) {
        if (race.RaceStarted) {
          for (int i = 0; i < kRiders; ++i) bikes[i].Ride(m_splines[0], *race.VehicleData[i]->Vehicle->GetPhysicsComponent(), step);
        }
        race.Update(step, step, 0.0f);
        race.RunScheduledFrame();
        run.gauge.push_back({gauge->m_Transform.m[3][0], gauge->m_Transform.m[3][1], gauge->m_Transform.m[3][2]});
        run.bike.push_back(PositionOf(*race.VehicleData[0]->Vehicle));
        std::vector<KIV::GVector3> places;
        for (int i = 0; i < kRiders; ++i) places.push_back(PositionOf(*race.VehicleData[i]->Vehicle));
        run.riders.push_back(places);
        std::vector<KIV::GVector3> tags;
        if (const auto* entry = KIV::MetadataRegistry::GetEntry("Overprint3D.NameTags")) {
          const auto* names = static_cast<const DriverNamesWidgetBehaviour*>(entry->m_pObject);
          for (const DriverNamesWidgetBehaviour::DriverNamesInfo& info : names->Names) {
            tags.push_back({info.Transformation.m[3][0], info.Transformation.m[3][1], info.Transformation.m[3][2]});
          }
        }
        run.tags.push_back(tags);
      }
      // Riders out of sight get no tag: all but one of the others are hidden for one more frame.
      constexpr int kInSight = 5;
      for (int i = 1; i < kRiders; ++i) race.VehicleData[i]->Vehicle->IsVisible = i == kInSight;
      race.Update(step, step, 0.0f);
      race.RunScheduledFrame();
      run.riderInSight = PositionOf(*race.VehicleData[kInSight]->Vehicle);
      if (const auto* entry = KIV::MetadataRegistry::GetEntry("Overprint3D.NameTags")) {
        const auto* names = static_cast<const DriverNamesWidgetBehaviour*>(entry->m_pObject);
        for (const DriverNamesWidgetBehaviour::DriverNamesInfo& info : names->Names) {
          run.tagsOneInSight.push_back({info.Transformation.m[3][0], info.Transformation.m[3][1], info.Transformation.m[3][2]});
        }
      }
      for (int i = 1; i < kRiders; ++i) race.VehicleData[i]->Vehicle->IsVisible = true;
      // Headless, the page's quads are recorded with its anchor matrix.
      for (int i = 0; gauge != nullptr && i < layers->GetLayerCount(); ++i) {
        UI::PageManger* layer = layers->GetLayer(i);
        if (layer->FindPage(gauge->ID) == nullptr) continue;
        const UI::Renderer& list = *layer->GetRenderer()->GetWriteRenderer();
        for (int c = 0; c < list.GetCommandCount(); ++c) {
          const KIV::GMatrix& m = list.GetCommand(c).transform;
          run.gaugeQuads += list.GetCommand(c).vertexCount > 0 && Near({m.m[3][0], m.m[3][1], m.m[3][2]}, run.gauge.back()) ? 1 : 0;
        }
      }
      // The program hands the race its clock first and the frame's time second: the pages and the
      // data source run on the frame's time.
      run.phaseBefore = layers->GetDataSource().ExultationPreparation;
      race.Update(1000.0f, step, 0.0f);
      run.phaseAfter = layers->GetDataSource().ExultationPreparation;
    }
    // The race's pages went with it.
    run.layersAfterRace = GuiLayerSet::GetRaceLayers() == nullptr;
    racetest::DeleteSettings(settings);
    return run;
  }

  static bool Near(const KIV::GVector3& a, const KIV::GVector3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
  }

  KIV::CEngine engine;
  UI::FontManager* fonts = nullptr;
  UI::Resources* resources = nullptr;
  CZL_ZTextDictionaryList dictionaries;
  DefaultTextsManager texts{&dictionaries};
  TextsManager* savedTexts = nullptr;
  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
};

TEST_F(GateStartTest, RidersTakeTheirGatesThePlayerChoosesAndTheOverprintFollowsThemTwiceAlike) {
  if (IsSkipped() || HasFatalFailure()) return;
  const GateRun run = Run();
  ASSERT_GE(run.markers.size(), static_cast<size_t>(kRiders + 3));
  // Grid order: riders 1 and 2, the player, then 3 to 9; between one and three holes from gate 5 on.
  EXPECT_EQ(run.gates.substr(0, 10), "1 2 0 3 4 ");
  // Every hole moves the last rider one gate back.
  const std::vector<std::string> before = Tokens(run.gates);
  int lastRider = -1;
  for (int i = 0; i < static_cast<int>(before.size()); ++i) lastRider = before[i] != "-" ? i : lastRider;
  const int holes = lastRider - (kRiders - 1);
  EXPECT_EQ(run.playerGate, 2);
  // The riders ahead of the player stand on their gates; the player and those after wait hidden.
  for (int i = 0; i < kRiders; ++i) EXPECT_EQ(run.active[i], i == 1 || i == 2) << i;
  // The player's gate and every later one are selectable, the riders' gates ahead of him not.
  EXPECT_EQ(run.selectable.substr(0, 3), "001");
  EXPECT_EQ(run.selectable.find('0', 2), run.selectable.size() - 1) << run.selectable;
  // The choice: an empty gate behind; the race goes on to the start lights with everyone on a gate.
  ASSERT_GT(run.chosen, 2);
  EXPECT_EQ(run.stateAfterChoice, "SemaphoreCounting");
  EXPECT_TRUE(run.allActive);
  const std::string after = run.gatesAfter;
  EXPECT_EQ(after.substr(0, 6), "1 2 - ") << after;
  const std::vector<std::string> gatesAfter = Tokens(after);
  for (int gate = 0; gate < static_cast<int>(gatesAfter.size()); ++gate) {
    if (gatesAfter[gate] == "-") continue;
    const int rider = std::stoi(gatesAfter[gate]);
    EXPECT_TRUE(Near(run.starts[rider], run.markers[gate])) << "rider " << rider << " on gate " << gate;
    if (rider == 0) {
      EXPECT_EQ(gate, run.chosen);
    }
  }
  EXPECT_GE(holes, 1);
  EXPECT_LE(holes, 3);
  // The rev gauge stands 1.2 above the player's bike every frame; the bikes move once the race runs.
  ASSERT_EQ(run.gauge.size(), static_cast<size_t>(kFrames));
  for (int f = 0; f < kFrames; ++f) {
    const KIV::GVector3 want{run.bike[f].x, run.bike[f].y + 1.2f, run.bike[f].z};
    EXPECT_TRUE(Near(run.gauge[f], want)) << "frame " << f;
  }
  EXPECT_FALSE(Near(run.bike.front(), run.bike.back())) << "the player rode off";
  EXPECT_GT(run.gaugeQuads, 0) << "the gauge's quads are drawn where the page stands";
  EXPECT_TRUE(run.layersAfterRace);
  EXPECT_NEAR(run.phaseAfter, ZE_OverprintDataSource::AdvancePhase(run.phaseBefore, 1.0f / 60.0f), 1e-5f)
      << "the overprint ran on the race's clock, not on the frame's time";
  // Three name tags each frame, each at one of the other riders.
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_EQ(run.tags[f].size(), 3u) << f;
    for (const KIV::GVector3& tag : run.tags[f]) {
      bool atRider = false;
      for (int i = 1; i < kRiders; ++i) atRider = atRider || Near(tag, run.riders[f][i]);
      EXPECT_TRUE(atRider) << "frame " << f;
    }
  }
  // With one other rider in sight the last tag stands at him and the two before it are parked far
  // below the track, out of sight.
  ASSERT_EQ(run.tagsOneInSight.size(), 3u);
  EXPECT_FLOAT_EQ(run.tagsOneInSight[0].y, -100000.0f);
  EXPECT_FLOAT_EQ(run.tagsOneInSight[1].y, -100000.0f);
  EXPECT_TRUE(Near(run.tagsOneInSight[2], run.riderInSight));
  std::printf("gates %s, after the choice of gate %d: %s\n", run.gates.c_str(), run.chosen, run.gatesAfter.c_str());
  const GateRun second = Run();
  EXPECT_EQ(second.gates, run.gates);
  EXPECT_EQ(second.gatesAfter, run.gatesAfter);
  ASSERT_EQ(second.gauge.size(), run.gauge.size());
  for (int f = 0; f < kFrames; ++f) EXPECT_TRUE(Near(second.gauge[f], run.gauge[f])) << f;
  EXPECT_EQ(second.tags.size(), run.tags.size());
}

}  // namespace gate_start_startup
