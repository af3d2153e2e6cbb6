// The cameras' controls and shakes on the game folder's data: a camera whose controls are extended
// inputs of the shipped camera action map turns while the stand-in's scripted pad holds the stick
// and stops when it lets go; and a chase camera with the landing shake and the target noise follows
// the sample bike over the sample track's first tabletop: the shake starts when the bike lands and
// the noise keeps within what its springs can swing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "app/ZL_App.h"
#include "cameralib/BaseTarget.h"
#include "cameralib/CameraActionMaps.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/ShakeBehaviours.h"
#include "cameralib/cameras/Factories.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/Camera.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/world/Object.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace camera_controls {

using namespace cameralib;

// Puts two small test cameras, made from XML text, through a camera manager and checks where eye
// and interest point end up frame by frame. ReadCamera turns the text into a record, and
// OneCameraView gives that record and a target to a manager and advances it by one fixed step per
// Frame. The turning test begins an input frame before each view frame; the tabletop test steps
// the physics first, so the target reads the pose just computed. The camera classes are registered
// during static initialisation, ahead of any record being read.
constexpr float kStep = 1.0f / 60.0f;

// A camera of the test: it stands `distance` behind the target and turns about it by the yaw its
// control gives, in degrees per second.
struct TurningParams : CZL_Camera::SZL_Params {
  // A function-local static, built on first call, so the registration that runs during static
  // initialisation can already use it. The same id goes into the metadata, the factory and the
  // m_uiClassId of the XML text.
  static const CObjectId& Id() {
    static const CObjectId s_id("TestTurningCamera");
    return s_id;
  }
  const CObjectId& GetClassID() const override { return Id(); }
  // Adds the turning camera's own two properties to those of the base record. The template
  // argument 2 equals the number of Add calls; ChaseParams passes 0 and adds none. The property
  // names are the ones the XML text uses.
  static KIV::Metadata::Class* GetMetadata() {
    using P = TurningParams;
    return DescribeClass<P, 2>({"TestTurningCamera", CZL_Camera::SZL_Params::GetMetadata(), Id().ToUInt64()},
                               [](ClassProperties& p) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
                                 p.Add<CZL_ExtendedInput::SZL_Params>("m_Turn", offsetof(P, m_Turn),
                                                                      sizeof(CZL_ExtendedInput::SZL_Params));
                                 p.Add<GReal>("m_fDistance", offsetof(P, m_fDistance), sizeof(GReal));
#pragma GCC diagnostic pop
                               });
  }
  CZL_ExtendedInput::SZL_Params m_Turn;
  // The turning test's XML gives no distance, so this default stands and its last position check
  // is worked out with 6.
  float m_fDistance = 6.0f;
};

class TurningCamera : public CZL_Camera {
 public:
  // The input takes its settings from the camera's record here, before the first Update reads it.
  // The cast relies on the factory pairing this class with the id of TurningParams.
  void Activate(SZL_CameraData& context) override {
    CZL_Camera::Activate(context);
    m_Turn.SetParams(context, &static_cast<const TurningParams*>(GetParams())->m_Turn);
  }
  // Integrates the control's value as a rate: 90 degrees per second over a step of 1/60 s adds 1.5
  // degrees, so 60 full frames make 90. With the target at (10, 0, 20) a yaw of 0 puts the eye at
  // (10, 2, 14), and a yaw of 90 at (4, 2, 20).
  void Update(SZL_CameraData& context) override {
    CZL_Camera::Update(context);
    m_fYaw += m_Turn.GetValue(context) * m_Turn.GetTimeStep(context);
    const float radians = m_fYaw * 0.017453292f;
    const float distance = static_cast<const TurningParams*>(GetParams())->m_fDistance;
    context.m_vInterest = context.m_vTargetPosition;
    context.m_vPosition = {context.m_vTargetPosition.x - std::sin(radians) * distance, context.m_vTargetPosition.y + 2.0f,
                           context.m_vTargetPosition.z - std::cos(radians) * distance};
  }
  float m_fYaw = 0.0f;
  CZL_ExtendedInput m_Turn;
};

// The chase camera: behind the target along its forward axis.
struct ChaseParams : CZL_Camera::SZL_Params {
  static const CObjectId& Id() {
    static const CObjectId s_id("TestChaseCamera");
    return s_id;
  }
  const CObjectId& GetClassID() const override { return Id(); }
  // No properties of its own: the camera name and the behaviours in the test's XML are taken by
  // the inherited part of the record.
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<ChaseParams, 0>({"TestChaseCamera", CZL_Camera::SZL_Params::GetMetadata(), Id().ToUInt64()},
                                         [](ClassProperties&) {});
  }
};

class ChaseCamera : public CZL_Camera {
 public:
  void Update(SZL_CameraData& context) override {
    CZL_Camera::Update(context);
    const KIV::GVector3& t = context.m_vTargetPosition;
    const KIV::GVector3& f = context.m_vTargetForward;
    context.m_vInterest = t;
    context.m_vPosition = {t.x - 6.0f * f.x, t.y + 2.0f, t.z - 6.0f * f.z};
    // Kept before the behaviours move the eye, so the test can subtract it from the final position
    // and be left with the landing shake alone.
    m_vPlacedPosition = context.m_vPosition;
  }
  KIV::GVector3 m_vPlacedPosition;
};

// The variable exists for its initialiser, which runs before main. A camera class is registered
// under the id of its parameter record, so the record decides which camera is made; the
// GetMetadata calls have both record classes described before ReadCamera meets their ids.
const bool g_bTestCamerasRegistered = [] {
  CZL_CameraFactory::RegisterLibraryType(TurningParams::Id(), &CreateWithAllocator<CZL_Camera, TurningCamera>);
  CZL_CameraFactory::RegisterLibraryType(ChaseParams::Id(), &CreateWithAllocator<CZL_Camera, ChaseCamera>);
  TurningParams::GetMetadata();
  ChaseParams::GetMetadata();
  return true;
}();

// A target standing still, or riding with the sample bike.
class StillTarget : public CZL_BaseTarget {
 public:
  void UpdateParts(SZL_CameraData& context) override {
    context.m_vTargetPosition = {10.0f, 0.0f, 20.0f};
    context.m_vTargetForward = {0.0f, 0.0f, 1.0f};
  }
};

// Holds a reference to the bike's physics, so the vehicle must outlive the target.
class BikeTarget : public CZL_BaseTarget {
 public:
  explicit BikeTarget(CZL_PhysicsComponent& bike) : m_bike(bike) {}
  // The forward axis is flattened to the ground plane and brought back to length 1, so a pitched
  // bike does not pull the chase camera closer: (0, 0.6, 0.8) has a flat length of 0.8 and becomes
  // (0, 0, 1). When the bike points almost straight up or down, the flat length is too small to
  // divide by and the world's Z axis stands in.
  void UpdateParts(SZL_CameraData& context) override {
    context.m_vTargetPosition = m_bike.m_reference.m_position;
    context.m_vTargetVelocity = m_bike.m_reference.m_linearVelocity;
    context.m_fTargetSpeed = m_bike.m_fSpeed;
    const KIV::GVector3& z = m_bike.m_reference.GetAxis(2);
    const float flat = std::sqrt(z.x * z.x + z.z * z.z);
    context.m_vTargetForward = flat > 1e-4f ? KIV::GVector3{z.x / flat, 0.0f, z.z / flat} : KIV::GVector3{0.0f, 0.0f, 1.0f};
  }

 private:
  CZL_PhysicsComponent& m_bike;
};

// A camera record read from a camera file's text (served from the RAM drive, parsed as text).
CZL_Camera::SZL_Params* ReadCamera(const char* name, const std::string& text) {
  if (!fuzzsupport::ServeFromRam(name, text.data(), text.size())) return nullptr;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml->OpenDocument(name, true);
  CZL_Camera::SZL_Params* record = nullptr;
  if (doc != nullptr && xml->ParseDocument(doc, true) && doc->GetRoot() != nullptr) {
    XmlMetadataReader reader;
    record = static_cast<CZL_Camera::SZL_Params*>(reader.ReadElement(doc->GetRoot(), nullptr, CZL_Camera::SZL_Params::GetMetadata()));
  }
  // A document that opened but did not parse is closed too. The RAM drive is emptied only after
  // that, once nothing reads the served text any more.
  if (doc != nullptr) xml->Close(doc);
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return record;
}

// A manager of one camera, following the target.
class OneCameraView {
 public:
  // The record is given its camera before the manager gets the record, and the behaviours are
  // reloaded and attached after that. The target is set as pending and applied here, so the first
  // Frame already has one. The target is not owned and must outlive the view.
  OneCameraView(CZL_Camera::SZL_Params* camera, CZL_BaseTarget& target) : m_manager("TestView", 0, nullptr) {
    m_engine.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
    m_record = MemNew<CZL_CameraMng::SZL_Params>();
    if (camera != nullptr) m_record->AddCamera(camera);
    m_manager.SetParams(m_record);
    m_manager.ReloadBehaviours();
    m_manager.AttachBehaviours(&m_manager);
    m_manager.GetCameraData().m_pPendingTarget = &target;
    m_manager.ApplyPendingTarget();
  }
  // Order matters: the children go first, then the manager lets go of the record, and only then is
  // the record destroyed, so the manager is not left pointing at freed memory.
  ~OneCameraView() {
    m_manager.DestroyChildren();
    m_manager.SetParams(nullptr);
    CZL_CameraMng::SZL_Params::GetMetadata()->GetInstancer()->Destroy(m_record);
  }
  // Real and game time advance by the same step. The input manager may be null, as in the tabletop
  // test, whose camera has no controls.
  void Frame(KIV::CInputManager* input) {
    SZL_CameraFrame frame;
    frame.m_pEngineCamera = &m_engine;
    frame.m_fRealTimeStep = kStep;
    frame.m_fGameTimeStep = kStep;
    frame.m_pInputManager = input;
    m_manager.Update(frame);
  }
  CZL_Camera* Camera() { return m_manager.GetChild(0); }
  SZL_CameraData& Data() { return m_manager.GetCameraData(); }

 private:
  KIV::CCamera m_engine{0};
  CZL_CameraMng m_manager;
  CZL_CameraMng::SZL_Params* m_record = nullptr;
};

class CameraControlsTest : public startuptest::GameImagesTest {};

TEST_F(CameraControlsTest, ACameraTurnsWhileTheScriptedPadHoldsTheStickAndStopsWhenItLetsGo) {
  if (IsSkipped() || HasFatalFailure()) return;
  KIV::CInputManager input;
  input.RegisterDeviceKind(1);
  input.RegisterDeviceKind(4);
  ASSERT_EQ(LoadCameraActionMaps(input), 2) << "the pad's and the keyboard's maps from the game folder";
  std::string error;
  // The script's frame numbers are those passed to BeginFrame below, so they also index yaw[].
  // Each press lasts 60 frames, one second; the 64 of the second one is the half push the later
  // check works with.
  ASSERT_TRUE(input.GetScriptedSource().LoadText("frame 1: connect pad0\n"
                                                 "frame 20: press pad0 PAD_RIGHT_STICK_RIGHT\n"
                                                 "frame 80: release pad0 PAD_RIGHT_STICK_RIGHT\n"
                                                 "frame 140: press pad0 PAD_RIGHT_STICK_LEFT 64\n"
                                                 "frame 200: release pad0 PAD_RIGHT_STICK_LEFT\n",
                                                 "turn script", &error))
      << error;
  // The range of -90 to 90 makes the control's value degrees per second. The filter's halving time
  // of 0.05 s is three frames, so the standstill checks begin 40 frames after a release.
  const std::string camera =
      "<Camera m_uiClassId=\"" + std::to_string(TurningParams::Id().ToUInt64()) + "\" m_szCameraName=\"Turning\">"
      "<m_Turn m_szActionMap=\"OrbitScript\" m_szPositiveCmdName=\"CAM_ROTATE_RIGHT\" m_szNegativeCmdName=\"CAM_ROTATE_LEFT\""
      " m_fMinValue=\"-90\" m_fMaxValue=\"90\" m_fFilterHalvingTime=\"0.05\" m_fDeathZone=\"0.1\"/>"
      "</Camera>";
  CZL_Camera::SZL_Params* record = ReadCamera("TestTurning.xml", camera);
  ASSERT_NE(record, nullptr);
  StillTarget target;
  OneCameraView view(record, target);
  auto* turning = dynamic_cast<TurningCamera*>(view.Camera());
  ASSERT_NE(turning, nullptr);

  // Frames count from 1, so entry 0 stays unused and the last index is 259.
  float yaw[260] = {};
  for (KIV::uint32 frame = 1; frame < 260; ++frame) {
    input.BeginFrame(frame, kStep);
    view.Frame(&input);
    yaw[frame] = turning->m_fYaw;
  }
  // Frame 19 is the last one before the press at frame 20.
  EXPECT_FLOAT_EQ(yaw[19], 0.0f) << "still before the stick moves";
  for (int f = 22; f < 80; ++f) EXPECT_GT(yaw[f + 1], yaw[f]) << "turning right while held, frame " << f;
  // Held for a second at full input: close to 90 degrees, less the filter's start.
  EXPECT_NEAR(yaw[80], 90.0f, 8.0f);
  EXPECT_NEAR(yaw[139], yaw[120], 1e-2f) << "stopped once the stick is let go (the filter settled)";
  // (0.5 - 0.1) / 0.9 is about 0.44, and 0.44 of 90 degrees per second held for one second is
  // about 40 degrees, which lies between the two bounds of 20 and 50.
  EXPECT_LT(yaw[199], yaw[139] - 20.0f) << "half left: turning back at about (0.5 - 0.1) / 0.9 of full speed";
  EXPECT_GT(yaw[199], yaw[139] - 50.0f);
  EXPECT_NEAR(yaw[259], yaw[240], 1e-2f);
  // Where the camera stands follows its yaw about the target.
  EXPECT_NEAR(view.Data().m_vPosition.x, 10.0f - std::sin(yaw[259] * 0.017453292f) * 6.0f, 1e-3f);
  // The stick is released at frame 200 and the loop ends at 259: 59 frames, about 0.98 s.
  EXPECT_GT(view.Data().m_fIdleTime, 0.9f) << "no input for the last second";
}

// ---- over the tabletop ----------------------------------------------------------------------------------

class TabletopShakeTest : public CameraControlsTest {
 protected:
  // The steps depend on each other: physics start-up, then the track, then the terrain handed to
  // the physics access, then the race set up and its vehicle created, and StartRace last. A failed
  // ASSERT returns early and leaves the manager null, which TearDown copes with.
  void SetUp() override {
    CameraControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Drops any catalog already there, so that InitPhysics does not start on an old one.
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    app.InitPhysics();
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
    // LoadPackage takes an array of pointers, so each slot points at a spline of the fixture; the
    // test rides along the first of them.
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    RacePhysicsAccess::Instance().SetRaceTerrain(&m_map);
    m_settings = std::make_unique<CAbsRaceSettings>();
    m_settings->NumVehicles = 1;
    m_settings->UseLowFreqWorld = false;
    auto* cfg = MemNew<CVehicleCfg>();
    cfg->Vehicle = CObjectId("MX250");
    cfg->PhysicsVehicleProperties = CObjectId("MX250");
    cfg->Flags = CVehicleCfg::kFlagHuman;
    m_settings->Partecipant.PushBack(cfg);
    m_manager = std::make_unique<CZL_BaseVehicleManager>();
    RacePhysicsAccess::Instance().SetupRace(*m_manager, *m_settings);
    m_manager->Init(nullptr, m_settings.get());
    m_manager->SetVehicles(m_settings.get(), false);
    ASSERT_EQ(m_manager->GetVehicleCount(), 1);
    m_manager->StartRace(true, 0.0f);
    if (CZL_PlayComponent* play = CZL_PlayComponent::Of(*m_manager->GetItem(0))) play->SkipPlayRules = true;
  }
  // The manager was initialised with the settings, so it goes first; both go before the physics
  // start-up is undone.
  void TearDown() override {
    m_manager.reset();
    m_settings.reset();
    startuptest::UndoPhysicsStartUp();
    CameraControlsTest::TearDown();
  }
  // One whole simulation step, with the physics between the vehicles' pre and post updates. The
  // rider's input has to be on the bike before the call.
  void Step() {
    m_manager->PrePhysicsUpdate(kStep);
    RacePhysicsAccess::Instance().Step(*m_manager);
    m_manager->PostPhysicsUpdate(kStep);
  }
  // Valid only once SetUp has got past its vehicle count check.
  CZL_PhysicsComponent& Bike() { return *m_manager->GetItem(0)->GetPhysicsComponent(); }

  CZL_AdjMap m_map;
  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
  std::unique_ptr<CAbsRaceSettings> m_settings;
  std::unique_ptr<CZL_BaseVehicleManager> m_manager;
};

TEST_F(TabletopShakeTest, TheLandingShakeStartsOnTheLandingAndTheTargetNoiseStaysWithinItsSwing) {
  if (IsSkipped() || HasFatalFailure()) return;
  // A fixed seed makes the noise the same on every run.
  CZL_BehavTargetNoise::SetRandomState(2024);
  // The order of the two behaviours is the order they are fetched by index below. The 0.6 in the
  // perturbation is where the upper bound on the shake comes from.
  const std::string camera =
      "<Camera m_uiClassId=\"" + std::to_string(ChaseParams::Id().ToUInt64()) + "\" m_szCameraName=\"Chase\">"
      "<m_oBehaviours m_uiClassId=\"" + std::to_string(GetCameraTypeId(ECameraType::BehavLandingShake).ToUInt64()) +
      "\" m_szName=\"Landing\" m_fMinDeltaSpeed=\"0.3\" m_fMaxDeltaSpeed=\"3\" m_vMaxPerturbation=\"0,0.6,0\"/>"
      "<m_oBehaviours m_uiClassId=\"" + std::to_string(GetCameraTypeId(ECameraType::BehavTargetNoise).ToUInt64()) +
      "\" m_szName=\"Noise\"/>"
      "</Camera>";
  CZL_Camera::SZL_Params* record = ReadCamera("TestChase.xml", camera);
  ASSERT_NE(record, nullptr);

  // Rolled in 30 samples before the first tabletop's foot, on the main line, at 15 m/s.
  const CZL_SampledSpline& line = m_splines[0];
  const CZL_SplineInfo& start = *line.GetSample(180 - 30);
  CZL_PhysicsComponent& bike = Bike();
  bike.PlaceAt(KIV::GVector3{start.Point.x, start.Point.y + 0.3f, start.Point.z}, start.Tangent, -1);
  bike.SetInitialSpeed(15.0f);
  // The physics object, where there is one, is given the velocity now in the bike's reference, so
  // that the two agree from the first step.
  if (bike.GetPhysicsObject() != nullptr) bike.GetPhysicsObject()->SetLinearVelocity(bike.m_reference.m_linearVelocity);

  // Declared before the view and so destroyed after it.
  BikeTarget target(bike);
  OneCameraView view(record, target);
  auto* chase = dynamic_cast<ChaseCamera*>(view.Camera());
  ASSERT_NE(chase, nullptr);
  ASSERT_EQ(chase->GetBehaviourCount(), 2);
  auto* landing = dynamic_cast<CZL_BehavLandingShake*>(chase->GetBehaviour(0));
  auto* noise = dynamic_cast<CZL_BehavTargetNoise*>(chase->GetBehaviour(1));
  ASSERT_TRUE(landing != nullptr && noise != nullptr);
  const auto* noiseRecord = static_cast<const CZL_BehavTargetNoise::SZL_Params*>(noise->GetParams());

  // The rider's script: the approach speed held up to the ramp's foot, the throttle kept from there,
  // the bars keeping the bike on the main line.
  const KIV::GVector3 forward = start.Tangent, across = start.Side;
  // Ground distance covered along the start tangent, height ignored: 0 at the start, negative
  // behind it.
  const auto along = [&] {
    const KIV::GVector3& p = bike.m_reference.m_position;
    return (p.x - start.Point.x) * forward.x + (p.z - start.Point.z) * forward.z;
  };
  const auto offLine = [&] {
    const KIV::GVector3& p = bike.m_reference.m_position;
    return (p.x - start.Point.x) * across.x + (p.z - start.Point.z) * across.z;
  };
  // A negative `held` means that the throttle is not frozen yet.
  float throttle = 0.5f, held = -1.0f;
  int airFrames = 0, takeOff = -1, touchDown = -1, shakenFrames = 0;
  int shakeAfterTouchDown = -1;
  bool shakeInFlight = false;
  unsigned lastKeys = 0;
  float largestNoise = 0.0f, largestShake = 0.0f;
  // The upper ends of the noise record's ranges, amplitude here and frequency below, from which
  // the final bound is made.
  const float reach = noiseRecord->m_fAmplitudeBase + noiseRecord->m_fAmplitudeRange;
  const float fastest = noiseRecord->m_fFrequencyBase + noiseRecord->m_fFrequencyRange;
  for (int frame = 0; frame < 60 * 5; ++frame) {
    if (held < 0.0f && along() >= 30.0f) held = throttle;
    // Up to the foot the throttle is nudged by the speed error: 0.5 at 13 m/s becomes 0.5 + 0.05 *
    // 2 = 0.6. After 30 m, about two seconds at 15 m/s, it stays at its last value, so the speed
    // lost on the ramp does not alter it.
    throttle = held >= 0.0f ? held : std::clamp(throttle + 0.05f * (15.0f - bike.m_fSpeed), 0.0f, 1.0f);
    const KIV::GVector3& z = bike.m_reference.GetAxis(2);
    const float heading = z.x * across.x + z.z * across.z;
    bike.m_sInput.Clear();
    bike.m_sInput.cThrottle = KIV::uint8(throttle * 127.0f);
    // Steers against both the sideways offset and the heading error. A bike 1 m off towards
    // `across` and already pointing back by -0.1 gets 0.3 - 0.2 = 0.1, which is 12 after scaling
    // and truncation. The clamp keeps the scaled value within the int8 range.
    bike.m_sInput.cSteer = KIV::int8(std::clamp(0.3f * offLine() + 2.0f * heading, -1.0f, 1.0f) * 127.0f);
    Step();
    view.Frame(nullptr);

    const bool down = bike.CountWheelsOnGround() > 0;
    if (!down) {
      // The start of each flight before the touch-down is noted as a possible take-off. If it
      // leaves the ground at frame 100 and is back at 130, airFrames is 30 and the two frames are
      // kept.
      if (++airFrames == 1 && touchDown < 0) takeOff = frame;
    } else {
      // Only a flight of more than 12 frames counts as the jump. After a shorter hop touchDown is
      // still -1, so the next line forgets its take-off. airFrames is cleared last because this
      // test reads it.
      if (airFrames > 12 && touchDown < 0) touchDown = frame;
      if (touchDown < 0) takeOff = -1;
      airFrames = 0;
    }
    const unsigned keys = landing->GetKeyCount();
    // A shake starts when the key count leaves 0.
    if (keys != 0 && lastKeys == 0) {
      // Before the touch-down, takeOff is set only while the wheels are off the ground, so a shake
      // that starts in a short hop counts as one in flight too.
      if (takeOff >= 0 && touchDown < 0) shakeInFlight = true;
      if (touchDown >= 0 && shakeAfterTouchDown < 0) shakeAfterTouchDown = frame;
    }
    if (keys != 0 && touchDown >= 0) ++shakenFrames;
    lastKeys = keys;

    const SZL_CameraData& c = view.Data();
    // The landing shake moved eye and interest alike; what the interest has beyond it is the noise.
    const KIV::GVector3 shake{c.m_vPosition.x - chase->m_vPlacedPosition.x, c.m_vPosition.y - chase->m_vPlacedPosition.y,
                              c.m_vPosition.z - chase->m_vPlacedPosition.z};
    if (touchDown >= 0) largestShake = std::max(largestShake, std::sqrt(shake.x * shake.x + shake.y * shake.y + shake.z * shake.z));
    // The camera placed its interest point exactly on the target, so what is left after taking off
    // the target position and the shake is the noise.
    const KIV::GVector3 wobble{c.m_vInterest.x - c.m_vTargetPosition.x - shake.x,
                               c.m_vInterest.y - c.m_vTargetPosition.y - shake.y,
                               c.m_vInterest.z - c.m_vTargetPosition.z - shake.z};
    // About 6.08. Multiplying by it undoes the noise's division by the distance, so the result can
    // be compared with a bound that has no distance in it.
    const float m = std::sqrt(6.0f * 6.0f + 1.0f);  // the eye to the raised interest point
    largestNoise = std::max(largestNoise, std::sqrt(wobble.x * wobble.x + wobble.y * wobble.y + wobble.z * wobble.z) * m);
    // Needed besides the maxima: std::max with the running value first keeps that value when the
    // other is NaN, so a broken frame would go unnoticed there.
    ASSERT_TRUE(std::isfinite(c.m_vInterest.x) && std::isfinite(c.m_vInterest.y) && std::isfinite(c.m_vInterest.z));
  }
  std::printf("tabletop: take-off at frame %d, touch-down at %d, landing shake from %d for %d frames (largest %.3f m), "
              "largest wobble x distance %.3f\n", takeOff, touchDown, shakeAfterTouchDown, shakenFrames, largestShake,
              largestNoise);
  ASSERT_GE(touchDown, 0) << "the bike jumped the tabletop";
  EXPECT_GT(touchDown - takeOff, 12);
  EXPECT_FALSE(shakeInFlight) << "nothing shakes in the air";
  ASSERT_GE(shakeAfterTouchDown, 0) << "the landing shook the camera";
  EXPECT_LE(shakeAfterTouchDown - touchDown, 12) << "within a fifth of a second of the touch-down";
  EXPECT_GT(shakenFrames, 3);
  EXPECT_GT(largestShake, 0.02f);
  EXPECT_LE(largestShake, 0.6f + 1e-3f) << "at most the largest perturbation";
  // A kicked spring swings at most A^2 w (A its amplitude, w its angular frequency); the two springs
  // together, scaled by E / m with E at most 1, give the bound of the wobble times m.
  EXPECT_GT(largestNoise, 0.0f) << "the hand-held wobble moves";
  EXPECT_LE(largestNoise, std::sqrt(2.0f) * reach * reach * fastest + 1e-3f);
}

}  // namespace camera_controls
