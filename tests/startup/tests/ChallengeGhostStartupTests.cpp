// The challenge ghost end to end on the sample track: a challenge race with "GhostRecorder" records
// the player's run and writes "BestGhost.bin" when it ends; a second race with "GhostPlayer" naming
// that file plays it back frame for frame, the ghost active until its frames run out. The ghost file
// is written in a temporary working folder. The race's ghosts' module follows the ghost: it takes a
// drawing slot while the ghost is in range of the chase camera, fades with its depth, places and
// hides the ghost's bike and rider with it and draws the trail of the ghost's trajectory around the
// ghost as it plays; the ghost counts its laps along the main line. The race runs
// over the game's play and challenge sides, the test riding the bikes along the main line (no
// simulation), the human with the throttle open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "challenges/Phantom.h"
#include "challenges/PhantomTrajectory.h"
#include "gamelib/drawables/DrawablePhantomSpline.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/ViewHooks.h"
#include "gclib/modules/PhantomModule.h"
#include "gclib/tests/support/ShippedComponents.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "gclib/modules/SlotPool.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "db/XmlColumns.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/race/ChallengePhantomPlayer.h"
#include "gamelib/race/ChallengePhantomRecorder.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/replay/GhostReplay.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "physics/splines/SampledSpline.h"
#include "tests/startup/tests/KinematicRace.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace challenge_ghost {

constexpr const char kScheduler[] = "Data/RaceSchedulerConfiguration.xml";
// The computer rider, slower than the human in both races: the human's finish ends each.
constexpr float kComputerSpeed = 16.0f;
constexpr int kLaps = 5;

// The race's ghosts' module as the race's graphic manager runs it: told the world and then the race,
// updated every frame, its trail drawer's scheduler run at the synchronisation points. The view is
// a chase camera standing on the human's bike, looking the way it rides.
class GhostView {
 public:
  GhostView() {
    m_world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    m_camera = KIV::CCameraManager::Create(1, 0);
    m_world->SetCurrentCamera(m_camera);
    m_module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, reinterpret_cast<std::uintptr_t>(m_world)));
    m_module.CreateSplineDrawer(&m_source, &m_threads);
  }
  ~GhostView() {
    m_module.SetRegister(nullptr);
    m_module.SetWorld(nullptr);
    m_camera->Release();
    m_world->Release();
  }
  void SetRace(CRace& race) { m_module.OnNotify(GraphicModule::NotifyParams<6>(nullptr, reinterpret_cast<std::uintptr_t>(&race))); }
  void Look(const KIV::GVector3& from, const KIV::GVector3& towards) {
    KIV::GVector3 f{towards.x - from.x, 0.0f, towards.z - from.z};
    const float length = std::sqrt(f.x * f.x + f.z * f.z);
    if (length <= 0.0f) return;
    f.x /= length;
    f.z /= length;
    const float matrix[16] = {f.z, 0, -f.x, 0, 0, 1, 0, 0, f.x, 0, f.z, 0, from.x, from.y, from.z, 1};
    m_camera->SetLocalMatrix(matrix);
  }
  void Frame(float step) {
    m_module.Update(0.0f, step);
    m_threads.RunSyncPoint();
    // The render side's turn: matrices at the synchronisation, hidden flags as view 0 is drawn.
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::ApplyHiddenView(0);
  }
  // The ghost's model, as the race loading gives the ghost participant's bike and rider: the sample
  // bike's and rider's parts built from their shipped archives and documents.
  bool GiveModel(const CObjectId& participant) {
    m_model = std::make_unique<GCLib::GraphicComponentComposite>(participant.ToUInt64());
    GCLib::GraphicComponentInterface* bike =
        gclibtest::BuildPart("Data/Graphic/Bikes/MX250/MX250.bin", "Data/Graphic/Bikes/MX250/MX250_GraphicConfig.xml",
                             "Data/Graphic/Bikes/MX250/MX250_BehaviourConfig.xml");
    GCLib::GraphicComponentInterface* rider =
        gclibtest::BuildPart("Data/Graphic/Riders/MXRider/MXRider.bin", "Data/Graphic/Riders/MXRider/MXRider_GraphicConfig.xml",
                             "Data/Graphic/Riders/MXRider/MXRider_BehaviourConfig.xml");
    if (bike == nullptr || rider == nullptr) return false;
    m_model->AddChild(bike, KIV::Hash64("Vehicle"));
    m_model->AddChild(rider, KIV::Hash64("Driver"));
    return m_module.SetGraphicComponent(participant, m_model.get());
  }
  // The model's first root object (the bike's), which carries the ghost's graphic.
  const KIV::CObject3d* ModelRoot() const {
    const GCLib::BufferController* graphic = m_module.GetEntryCount() == 1 ? m_module.GetEntry(0).graphic : nullptr;
    return graphic != nullptr ? graphic->GetOwner() : nullptr;
  }
  // Whether the entry's owner holds one of the pool's slots.
  bool HoldsSlot(const GraphicModule::PhantomModule::PhantomEntry& entry) const {
    for (const GraphicModule::Slot* slot : m_module.GetPool().GetLevel(0).used) {
      if (slot->owner == entry.owner) return true;
    }
    return false;
  }

  GraphicModule::PhantomModule& Module() { return m_module; }
  DrawablePhantomSpline* Spline() { return m_module.GetSplineDrawer(); }
  KIV::CWorld& World() { return *m_world; }

 private:
  KIV::CRenderDevice m_device;
  DeviceResourceSource m_source{&m_device};
  KIV::CThreadManager m_threads;
  KIV::CWorld* m_world = nullptr;
  KIV::CCamera* m_camera = nullptr;
  std::unique_ptr<GCLib::GraphicComponentComposite> m_model;  // outlives the module, which holds its roots
  GraphicModule::PhantomModule m_module;
};

// The race steps between the start and the end of the race, and what the ghost shows after each
// (subscribed after the ghost's recorder or player).
class GhostWatcher : public RaceLifeCycleEventsObserver {
 public:
  GhostWatcher(CRace& race, const Phantom* phantom) : m_phantom(phantom), m_subscription(this) {
    m_subscription.Subscribe(&race.GetLifeCyclePublisher());
  }
  void OnSemaphoreStart() override {}
  void OnRaceStart() override { m_running = true; }
  void OnRaceStep() override {
    if (!m_running) return;
    ++steps;
    shown.push_back(m_phantom != nullptr ? m_phantom->GetState()->Position.x : -1.0f);
    enabled.push_back(m_phantom != nullptr && m_phantom->IsEnabled);
    laps.push_back(m_phantom != nullptr ? m_phantom->CurrentLap : -9);
  }
  void OnRaceFrame() override {}
  void OnRaceEnd() override { m_running = false; }
  void OnRaceRestart() override {}

  int steps = 0;
  std::vector<float> shown;
  std::vector<bool> enabled;
  std::vector<int> laps;

 private:
  const Phantom* m_phantom;
  bool m_running = false;
  SubscriberHelper<RaceLifeCycleEventsObserver> m_subscription;
};

struct GhostRun {
  int steps = 0;               // race steps from the start to the end
  bool recorderMade = false;
  bool playerMade = false;
  bool playerLoaded = false;
  std::vector<float> shown;    // the ghost's x after each step (player races)
  std::vector<bool> enabled;
  std::vector<int> laps;       // the ghost's lap after each step (player races)
  int entriesBeforeGhost = -1;  // the ghosts' module's entries when told the race
  int entries = 0;             // and once the ghost came
  bool entryHasGhost = false;
  struct Seen {
    float depth;
    float fade;
    bool slot;
    bool modelHidden;       // the model's bike root, as drawn in view 0
    KIV::GVector3 modelAt;  // and where it stands
    KIV::GVector3 ghostAt;  // the ghost's position this frame
    int trailChunk;         // the trail's current chunk (-1: shown whole, -2: no trail)
    bool trailAtGhost;      // the trail's sample nearest the ghost's race distance is in a shown chunk
  };
  bool modelGiven = false;
  std::vector<Seen> seen;      // the ghost in the ghosts' module at each frame it rides
  int trajectoryTold = 0;      // times the ghosts' module started drawing a trail
  int ribbonSamples = 0;       // its drawn spline: points, pieces in the world, running
  int ribbonObjects = 0;
  bool ribbonRunning = false;
  int ribbonChunks = 0;
  int ribbonCurrentChunk = -2;
};

// Whether the trail shows the part of the ghost's run at that race distance: the chunk of the
// trajectory's sample nearest to it is not hidden.
bool TrailShownAt(const DrawablePhantomSpline& trail, float raceDistance) {
  const KIV::CGrowableArray<PhantomTrajectory::Sample>& samples = trail.GetTrajectory()->GetSamples();
  int nearest = -1;
  for (int i = 0; i < samples.Count(); ++i) {
    if (nearest < 0 || std::fabs(samples[i].raceDistance - raceDistance) < std::fabs(samples[nearest].raceDistance - raceDistance)) {
      nearest = i;
    }
  }
  const KIV::CObject3d* chunk = nearest >= 0 ? trail.GetChunkModel(nearest / trail.GetSamplesPerChunk()) : nullptr;
  return chunk != nullptr && (chunk->GetFlags() & KIV::CObject3d::kFlagHidden) == 0;
}

class ChallengeGhostTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    ASSERT_TRUE(LoadUpdateScheduler(kScheduler));
    std::string name = "/tmp/zeph_ghost_race_XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    m_temp = name;
    m_gameFolder = std::filesystem::current_path();
    // The AI manager's pass: a fixed clock seeds it, as under the game's fixed step.
    CZL_AIManager::SetSeedClock([]() -> KIV::int64 { return 1000000; });
  }
  void TearDown() override {
    if (!m_temp.empty()) {
      std::filesystem::current_path(m_gameFolder);
      std::error_code ec;
      std::filesystem::remove_all(m_temp, ec);
    }
    CZL_AIManager::SetSeedClock(nullptr);
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }

  // A challenge race of the human (rider 0, at humanSpeed) and one computer rider, with the ghost's
  // participant entry last. The race reads the track in the game folder and runs in the temporary
  // one, where the ghost file lives.
  GhostRun RunChallenge(bool record, float humanSpeed) {
    GhostRun run;
    std::vector<racetest::Rider> riders = {{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagAI}};
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    auto* ghost = MemNew<CVehicleCfg>();
    ghost->ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId("GHOST"));
    settings->Partecipant.PushBack(ghost);
    settings->Track = CObjectId("SampleTrack");
    settings->RaceType = EChallenge;
    settings->MaxRaceTime = -1.0f;
    settings->MaxRaceExtraTime = -1.0f;
    auto* challenge = MemNew<CZL_ChallengeSettings>();
    challenge->GhostRecorder = record;
    challenge->GhostPlayer = !record;
    std::snprintf(challenge->GhostFilename, sizeof(challenge->GhostFilename), "%s", kBestGhostFileName);
    settings->ChallengeSettings = challenge;

    settings->GameMode = CObjectId("QuickRace");
    // Five laps: the ghost's trail runs over more chunks than the three shown around the ghost.
    racetest::AddLapSession(*settings, kLaps);
    {
      std::filesystem::current_path(m_gameFolder);
      racetest::LoadedRaceConfigs configs;  // outlives the race, whose machine points into it
      EXPECT_TRUE(configs.IsLoaded());
      startuptest::KinematicPhysics physics;
      CRace race;
      race.MakeCurrent();
      EXPECT_TRUE(race.Init(settings, nullptr));
      // As the race construction's loading step: every vehicle owns its components.
      for (CZL_BaseVehicle* vehicle : race.GetVehicleManager()->GetVehicles()) vehicle->AttachComponents();
      ResourceManagement::SceneFileTable files;
      EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
      EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
      race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
      std::vector<startuptest::LineRider> bikes(2);
      bikes[0].speed = humanSpeed;
      bikes[1].speed = kComputerSpeed;
      for (int i = 0; i < 2; ++i) EXPECT_NE(race.VehicleData[i]->Vehicle->GetPhysicsComponent(), nullptr);
      racetest::RaceRecorder recorder(race);
      race.Start("SampleTrack", true);
      race.ResetStateMachine();
      // The race's graphic side is told the race before its ghost comes.
      GhostView view;
      view.SetRace(race);
      run.entriesBeforeGhost = view.Module().GetEntryCount();
      run.modelGiven = view.GiveModel(ghost->ParticipantHash.GetId());
      std::filesystem::current_path(m_temp);
      race.CreateChallengeGhost();
      race.CreateChallengeGhost();  // once only
      run.recorderMade = race.GetGhostRecorder() != nullptr;
      run.playerMade = race.GetGhostPlayer() != nullptr;
      run.playerLoaded = run.playerMade && race.GetGhostPlayer()->IsLoaded();
      Phantom* phantom = run.playerMade     ? race.GetGhostPlayer()->GetPhantom()
                         : run.recorderMade ? race.GetGhostRecorder()->GetPhantom()
                                            : nullptr;
      GhostWatcher watcher(race, phantom);
      run.entries = view.Module().GetEntryCount();
      run.entryHasGhost = run.entries == 1 && view.Module().GetEntry(0).ghost == phantom && phantom != nullptr;
      run.trajectoryTold = view.Spline() != nullptr && view.Spline()->IsRunning() ? 1 : 0;

      const float step = 1.0f / 60.0f;
      for (int frame = 0; frame < 60 * 60 * 10 && !race.EndRace; ++frame) {
        const bool wasRunning = view.Spline() != nullptr && view.Spline()->IsRunning();
        // The human holds the throttle open from the grid on.
        race.VehicleData[0]->Vehicle->GetPhysicsComponent()->m_fThrottle = 1.0f;
        if (race.RaceStarted) {
          for (int i = 0; i < 2; ++i) bikes[i].Ride(m_splines[0], *race.VehicleData[i]->Vehicle->GetPhysicsComponent(), step);
        }
        race.Update(step, step, 0.0f);
        race.RunScheduledFrame();
        const bool placed = race.RaceStarted && bikes[0].from >= 0;
        if (placed) {
          view.Look(startuptest::PointAlong(m_splines[0], bikes[0].from, bikes[0].travelled),
                    startuptest::PointAlong(m_splines[0], bikes[0].from, bikes[0].travelled + 1.0f));
        }
        view.Frame(step);
        if (!wasRunning && view.Spline() != nullptr && view.Spline()->IsRunning()) ++run.trajectoryTold;
        if (placed && phantom != nullptr && phantom->IsEnabled && view.Module().GetEntryCount() == 1) {
          const GraphicModule::PhantomModule::PhantomEntry& entry = view.Module().GetEntry(0);
          const KIV::CObject3d* root = view.ModelRoot();
          const float* m = root != nullptr ? root->GetLocalMatrix() : nullptr;
          const DrawablePhantomSpline* trail = view.Spline();
          const bool drawn = trail != nullptr && trail->IsRunning() && trail->GetTrajectory() != nullptr;
          const SinglePlayerGhostState* frame =
              race.GetGhostPlayer() != nullptr ? race.GetGhostPlayer()->GetReplay().GetCurrentFrame() : nullptr;
          run.seen.push_back({entry.depth, view.Module().Fade(entry), view.HoldsSlot(entry),
                              root == nullptr || (root->GetFlags() & KIV::CObject3d::kFlagHidden) != 0,
                              m != nullptr ? KIV::GVector3{m[12], m[13], m[14]} : KIV::GVector3{},
                              phantom->GetState()->Position, drawn ? trail->GetCurrentChunk() : -2,
                              drawn && frame != nullptr && TrailShownAt(*trail, frame->m_fRaceDistance)});
        }
      }
      EXPECT_TRUE(race.EndRace);
      EXPECT_GT(recorder.steps, watcher.steps);  // steps run before the start too
      run.steps = watcher.steps;
      run.shown = watcher.shown;
      run.enabled = watcher.enabled;
      run.laps = watcher.laps;
      run.ribbonSamples = view.Spline() != nullptr ? view.Spline()->GetSampleCount() : -1;
      run.ribbonObjects = view.World().GetObjects().GetSize();
      run.ribbonRunning = view.Spline() != nullptr && view.Spline()->IsRunning();
      run.ribbonChunks = view.Spline() != nullptr ? view.Spline()->GetChunkCount() : 0;
      run.ribbonCurrentChunk = view.Spline() != nullptr ? view.Spline()->GetCurrentChunk() : -2;
      // The buffers' slots let the race's objects go before the race does.
      GCLib::BufferControllersManager::GetInstance()->ReleaseAll();
    }
    std::filesystem::current_path(m_temp);
    racetest::DeleteSettings(settings);
    return run;
  }

  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
  std::filesystem::path m_temp;
  std::filesystem::path m_gameFolder;
};

TEST_F(ChallengeGhostTest, ARecordedRunIsWrittenAndPlayedBackFrameForFrame) {
  if (IsSkipped() || HasFatalFailure()) return;
  const GhostRun recorded = RunChallenge(true, 24.0f);
  EXPECT_TRUE(recorded.recorderMade);
  EXPECT_FALSE(recorded.playerMade);
  ASSERT_GT(recorded.steps, 60);
  ASSERT_TRUE(std::filesystem::exists(m_temp / kBestGhostFileName));

  GhostReplay file;
  ASSERT_TRUE(file.SetCapacity(kGhostReplayCapacity));
  ASSERT_TRUE(LoadGhostFile(kBestGhostFileName, file));
  EXPECT_EQ(file.GetVersion(), 4u);
  EXPECT_EQ(file.GetFramesPerSecond(), 60u);
  // One frame per running step with the play side's race distance, the rider moving on at its speed
  // (off the gate the distance follows the starting line, which the rider, put on the main line, does
  // not ride exactly).
  ASSERT_EQ(file.GetFrameCount(), recorded.steps);
  for (int i = 1; i < file.GetFrameCount(); ++i) {
    const float moved = file.GetFrame(i)->m_fRaceDistance - file.GetFrame(i - 1)->m_fRaceDistance;
    ASSERT_GT(moved, 0.0f) << i;
    ASSERT_LT(moved, 2.0f * 24.0f / 60.0f) << i;
    // Two seconds in, past the lead-in from the gate, the play side measures the main line it rides.
    if (i > 120) {
      ASSERT_NEAR(moved, 24.0f / 60.0f, 1e-2f) << i;
    }
  }
  // The recording's end built the new best ghost's trajectory: the module drew it.
  EXPECT_EQ(recorded.trajectoryTold, 1);
  EXPECT_TRUE(recorded.ribbonRunning);
  EXPECT_GT(recorded.ribbonSamples, 100);
  // Told the race, the ghosts' module made the entry of its ghost participant, which the recording's
  // ghost took when it came.
  EXPECT_EQ(recorded.entriesBeforeGhost, 1);
  EXPECT_TRUE(recorded.entryHasGhost);
  EXPECT_TRUE(file.GetFrame(0)->m_bThrottle);
  EXPECT_TRUE(file.GetRecord().bFinish);  // the run's race record, taken at its end

  // The slower second race outlasts the ghost.
  const GhostRun played = RunChallenge(false, 20.0f);
  EXPECT_TRUE(played.playerMade);
  EXPECT_TRUE(played.playerLoaded);
  const int n = file.GetFrameCount();
  ASSERT_GT(played.steps, n + 1);
  ASSERT_EQ(static_cast<int>(played.shown.size()), played.steps);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(played.shown[i], file.GetFrame(i)->Position.x) << i;
    ASSERT_TRUE(played.enabled[i]) << i;
  }
  for (int i = n; i < played.steps; ++i) ASSERT_FALSE(played.enabled[i]) << i;
  // The played ghost in the ghosts' module, seen from the chase camera on the slower human's bike:
  // it holds a drawing slot exactly while it is in range, is not drawn beside the camera at the
  // start, fades in as it pulls ahead, is fully drawn, fades out and is hidden far ahead.
  EXPECT_EQ(played.entriesBeforeGhost, 1);
  EXPECT_TRUE(played.entryHasGhost);
  ASSERT_GT(played.seen.size(), 60u);
  int near = 0, fadingIn = 0, full = 0, fadingOut = 0, far = 0;
  for (size_t i = 0; i < played.seen.size(); ++i) {
    const GhostRun::Seen& seen = played.seen[i];
    const bool inRange = seen.depth > 15.0f && seen.depth < 210.0f;
    ASSERT_EQ(seen.slot, inRange) << i << ": depth " << seen.depth;
    if (!inRange) {
      ASSERT_EQ(seen.fade, 0.0f) << i;
      ++(seen.depth <= 15.0f ? near : far);
    } else if (seen.depth < 20.0f) {
      ASSERT_NEAR(seen.fade, (seen.depth - 15.0f) / 5.0f, 1e-4f) << i;
      ++fadingIn;
    } else if (seen.depth <= 200.0f) {
      ASSERT_EQ(seen.fade, 1.0f) << i;
      ++full;
    } else {
      ASSERT_NEAR(seen.fade, (210.0f - seen.depth) / 10.0f, 1e-4f) << i;
      ++fadingOut;
    }
  }
  // The ghost's model follows it: its bike and rider are drawn exactly while the ghost holds a slot
  // and is not faded out (above the last few hundredths), standing at the ghost.
  EXPECT_TRUE(played.modelGiven);
  int drawn = 0;
  for (size_t i = 0; i < played.seen.size(); ++i) {
    const GhostRun::Seen& seen = played.seen[i];
    const bool shown = seen.slot && !(seen.fade < 0.04f && std::fabs(seen.fade - 0.04f) > 0.001f);
    ASSERT_EQ(seen.modelHidden, !shown) << i << ": depth " << seen.depth;
    if (!shown) continue;
    ++drawn;
    ASSERT_FLOAT_EQ(seen.modelAt.x, seen.ghostAt.x) << i;
    ASSERT_FLOAT_EQ(seen.modelAt.y, seen.ghostAt.y) << i;
    ASSERT_FLOAT_EQ(seen.modelAt.z, seen.ghostAt.z) << i;
  }
  EXPECT_GT(drawn, 60);
  EXPECT_GT(played.seen.front().depth, -15.0f);
  EXPECT_LE(played.seen.front().depth, 15.0f) << "the ghost sets off beside the human";
  EXPECT_GT(near, 0);
  EXPECT_GT(fadingIn, 0);
  EXPECT_GT(full, 0);
  EXPECT_GT(fadingOut, 0);
  EXPECT_GT(far, 0);
  // The loaded ghost's trajectory is drawn: its ribbon is in the world while the race runs.
  EXPECT_EQ(played.trajectoryTold, 1);
  EXPECT_TRUE(played.ribbonRunning);
  EXPECT_EQ(played.ribbonSamples, recorded.ribbonSamples);
  EXPECT_GT(played.ribbonObjects, 0);
  // Nothing plays the recording's trail: it stays at its start; the played ghost's trail shows the
  // part around the ghost, moving on with it chunk by chunk to the last.
  EXPECT_EQ(recorded.ribbonCurrentChunk, 0);
  ASSERT_GE(played.ribbonChunks, 4);
  int chunk = 0;
  for (size_t i = 0; i < played.seen.size(); ++i) {
    const GhostRun::Seen& seen = played.seen[i];
    ASSERT_TRUE(seen.trailAtGhost) << i;
    ASSERT_GE(seen.trailChunk, chunk) << i;
    chunk = seen.trailChunk;
  }
  EXPECT_EQ(played.seen.front().trailChunk, 0);
  EXPECT_EQ(chunk, played.ribbonChunks - 1);
  // The ghost counts its laps along the main line: never back, one more at each pass of the line.
  ASSERT_EQ(static_cast<int>(played.laps.size()), played.steps);
  for (int i = 1; i < n; ++i) ASSERT_GE(played.laps[i], played.laps[i - 1]) << i;
  EXPECT_EQ(played.laps[n - 1] - played.laps[0], kLaps);
}

}  // namespace challenge_ghost
