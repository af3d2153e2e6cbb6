/*
 * Steers the race's cameras through RaceServices::IRaceCameraAccess, which is fetched again
 * wherever it is needed and checked for null. The setter registers its camera file in Init,
 * subscribes its named-camera events in Setup, then takes the main viewport in Activate and gives
 * it back in Deactivate. Its camera pointer is looked up once and shared by those last two, so a
 * pushed camera is popped by the same pointer. The fall element instead compares the followed
 * rider's state with a pushed flag for each viewport on every frame, which pairs one pop with each
 * push. The class descriptions at the end expose the configuration fields by name.
 */
#include "gamelib/elements/CameraRaceElements.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/LocalHumanVehicle.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"
#include "physics/pilot/Rider.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

// The setter looks up, pushes and pops its camera on this viewport; within it, only the Human
// target reaches the others.
constexpr int kMainViewport = 0;
// Frame updates after an activation during which the target-switch event is ignored.
constexpr KIV::int64 kTargetSwitchDelay = 4;

// Without a vehicle manager the result is null, so callers test the vehicle before reading its
// configuration. They also keep the index below RaceVehicleCount.
CZL_BaseVehicle* RaceVehicle(const CAbsRace& race, int index) {
  const CZL_BaseVehicleManager* manager = race.GetVehicleManager();
  return manager != nullptr ? manager->GetItem(index) : nullptr;
}

// Zero without a manager, which makes the searches below end at once and OnTargetSwitch return
// early.
int RaceVehicleCount(const CAbsRace& race) {
  const CZL_BaseVehicleManager* manager = race.GetVehicleManager();
  return manager != nullptr ? manager->GetVehicleCount() : 0;
}

// The first race vehicle driven by the computer (its configuration's AI bit), or null.
CZL_BaseVehicle* FirstAIVehicle(const CAbsRace& race) {
  for (int i = 0; i < RaceVehicleCount(race); ++i) {
    CZL_BaseVehicle* vehicle = RaceVehicle(race, i);
    const CVehicleCfg* config = vehicle != nullptr ? vehicle->GetConfig() : nullptr;
    if (config != nullptr && config->IsAI()) return vehicle;
  }
  return nullptr;
}

// The first race vehicle whose configuration names that viewport, or null.
CZL_BaseVehicle* ViewportVehicle(const CAbsRace& race, int viewport) {
  for (int i = 0; i < RaceVehicleCount(race); ++i) {
    CZL_BaseVehicle* vehicle = RaceVehicle(race, i);
    const CVehicleCfg* config = vehicle != nullptr ? vehicle->GetConfig() : nullptr;
    if (config != nullptr && config->PlayerIndex == viewport) return vehicle;
  }
  return nullptr;
}

}  // namespace

// ---- CameraSetterRaceElement

const KIV::uint64& CameraSetterRaceElement::Config::StaticClassID() {
  // Worked out on the first call and kept, so the class description can ask for it at any moment
  // of start-up.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CameraSetterRaceElementConfig");
  return s_id;
}
const KIV::uint64& CameraSetterRaceElement::Config::GetClassID() const { return StaticClassID(); }
RaceElement* CameraSetterRaceElement::Config::CreateElement() const { return MemNew<CameraSetterRaceElement>(); }

// Does nothing until Set has supplied both the race and the camera; the event's own arguments are
// not used.
void CameraSetterRaceElement::CameraSwitchEventHandler::OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*,
                                                                void*) {
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (cameras != nullptr && m_pRace != nullptr && m_pCamera != nullptr) cameras->SelectInParents(*m_pRace, m_pCamera);
}

// Binding only names the method to call. The subscription itself waits for Activate, which knows
// the event's name.
CameraSetterRaceElement::CameraSetterRaceElement() {
  m_TargetSwitchHandler.Bind(this, &CameraSetterRaceElement::OnTargetSwitch);
}

CameraSetterRaceElement::~CameraSetterRaceElement() { m_SwitchHandlers.Free(); }

// The base call comes first, because the configuration and race pointers read below are the base
// class's members.
void CameraSetterRaceElement::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  // No settings record of this element carries a camera file: the configuration's is the one.
  const Config* camera = GetCameraConfig();
  // One of the two names is enough to register the file; with both empty there is nothing to add.
  if (camera != nullptr && m_pRace != nullptr && (!camera->FileName.IsEmpty() || !camera->SceneFileKey.IsEmpty())) {
    m_pRace->AddCameraFile(camera->FileName.c_str(), camera->SceneFileKey.c_str(), camera->OverrideCameraName);
  }
  m_iCountdown = 0;
}

void CameraSetterRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  // Drops the handlers of an earlier Setup, with the subscriptions they held, before new ones are
  // made.
  m_SwitchHandlers.Clear();
  const Config* config = GetCameraConfig();
  if (config == nullptr || m_pRace == nullptr || !m_SwitchHandlers.Resize(config->CameraSwitchEvents.Count())) return;
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  for (int i = 0; i < m_SwitchHandlers.Count(); ++i) {
    const EventCameraSwitch& entry = config->CameraSwitchEvents[i];
    void* camera =
        cameras != nullptr ? cameras->FindCamera(*m_pRace, kMainViewport, entry.Camera.c_str()) : nullptr;
    // An entry whose camera is not found keeps its slot but stays unsubscribed, so handler i still
    // belongs to entry i.
    if (camera == nullptr) continue;
    m_SwitchHandlers[i].Set(m_pRace, camera);
    m_SwitchHandlers[i].Subscribe(entry.Event.c_str());
  }
}

// Makes the camera current, then chooses whom it follows, then sets preloading and starts
// listening for the target switch. Each early return skips all the steps after it.
void CameraSetterRaceElement::Activate(void*) {
  const Config* config = GetCameraConfig();
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (config == nullptr || m_pRace == nullptr || cameras == nullptr) return;
  // The pointer is kept for later activations and for the pop in Deactivate; a failed lookup is
  // tried again next time.
  if (m_pCamera == nullptr) m_pCamera = cameras->FindCamera(*m_pRace, kMainViewport, config->CameraPath.c_str());
  if (m_pCamera == nullptr || cameras->HasOverrideCamera(*m_pRace, kMainViewport)) return;
  // Here the game cameras come back instead of this element's camera, and the followed object, the
  // preloading and the target-switch event are left alone.
  if (config->OnlyWithExnetralCameras && cameras->IsInternalCameraCurrent(*m_pRace, kMainViewport)) {
    cameras->UseGameCameras(*m_pRace, kMainViewport);
    return;
  }
  // A pushed camera is popped again by Deactivate; a selected one is not undone there.
  if (config->StackMode) {
    cameras->PushCamera(*m_pRace, kMainViewport, m_pCamera);
  } else {
    cameras->SelectInParents(*m_pRace, m_pCamera);
  }
  FollowTarget(*cameras, config->m_TargetType);
  cameras->SetStreamingPreloading(*m_pRace, kMainViewport, config->StreamingPreloading);
  if (!config->TargetSwitchEventName.IsEmpty()) {
    m_TargetSwitchHandler.Subscribe(config->TargetSwitchEventName.c_str());
    // With the delay at 4, the updates count 3, 2, 1, 0, so the event is obeyed again after the
    // fourth one.
    m_iCountdown = kTargetSwitchDelay;
  }
}

// Needs m_pRace to be set, since it is dereferenced at once; Activate has checked it.
void CameraSetterRaceElement::FollowTarget(RaceServices::IRaceCameraAccess& cameras, Config::TargetType target) {
  CAbsRace& race = *m_pRace;
  switch (target) {
    case Config::Human:
      // Each viewport looks for its own player's vehicle and falls back to the first
      // computer-driven one. With two viewports and a configuration only for player 0, viewport 1
      // shows the AI vehicle, or follows nothing when there is none.
      for (int viewport = 0; viewport < cameras.GetViewportCount(race); ++viewport) {
        CZL_BaseVehicle* vehicle = ViewportVehicle(race, viewport);
        cameras.FollowObject(race, viewport, vehicle != nullptr ? vehicle : FirstAIVehicle(race), true);
      }
      break;
    case Config::AI:
      cameras.FollowObject(race, kMainViewport, FirstAIVehicle(race), true);
      break;
    case Config::Random: {
      // Drawn from the shared seed, so a run repeats; a race without participants follows nothing.
      const int count = race.GetParticipantCount();
      CZL_BaseVehicle* vehicle = nullptr;
      if (count > 0) {
        // A local copy of the seed, so drawing here does not advance the vehicle's own random
        // sequence.
        KIV::int32 state = FirstLocalHumanSeed(&race);
        const auto draw = static_cast<KIV::uint32>(Ran0Random::NextInt(state));
        // The draw is made unsigned so that the remainder cannot be negative: a draw of -1 becomes
        // 4294967295, and with 8 participants gives index 7.
        const CAbsVehicleData* data = race.GetVehicleData(static_cast<int>(draw % static_cast<KIV::uint32>(count)));
        vehicle = data != nullptr ? data->Vehicle : nullptr;
      }
      cameras.FollowObject(race, kMainViewport, vehicle, true);
      break;
    }
    case Config::NoTarget:
      cameras.FollowObject(race, kMainViewport, nullptr, true);
      break;
    // Whatever the cameras follow already stays followed.
    case Config::DontChange:
    default:
      break;
  }
}

void CameraSetterRaceElement::FrameUpdate(float) {
  // Stops at zero, the value OnTargetSwitch waits for.
  if (m_iCountdown != 0) --m_iCountdown;
}

// Finds the followed vehicle's place in the manager's list and moves the main viewport to the next
// one, wrapping at the end.
void CameraSetterRaceElement::OnTargetSwitch() {
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (m_iCountdown != 0 || m_pRace == nullptr || cameras == nullptr) return;
  const int count = RaceVehicleCount(*m_pRace);
  // With fewer than two vehicles there is no other one to move to.
  if (count < 2) return;
  const CZL_BaseVehicle* followed = cameras->GetFollowedObject(*m_pRace, kMainViewport);
  // Stays 0 when nothing is followed or the object is not in the list, so the switch then goes to
  // vehicle 1.
  int index = 0;
  for (int i = 0; i < count; ++i) {
    if (followed != nullptr && RaceVehicle(*m_pRace, i) == followed) {
      index = i;
      break;
    }
  }
  // With 3 vehicles, index 2 gives (2 + 1) % 3 = 0, back to the first.
  cameras->FollowObject(*m_pRace, kMainViewport, RaceVehicle(*m_pRace, (index + 1) % count), true);
}

// Pops the camera only in stack mode and while no override camera holds the viewport. The
// target-switch event is left in every case, so it cannot move the cameras of an inactive element.
int CameraSetterRaceElement::Deactivate(void*) {
  const Config* config = GetCameraConfig();
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (config != nullptr && config->StackMode && m_pCamera != nullptr && m_pRace != nullptr && cameras != nullptr &&
      !cameras->HasOverrideCamera(*m_pRace, kMainViewport)) {
    cameras->PopCamera(*m_pRace, kMainViewport, m_pCamera);
  }
  m_TargetSwitchHandler.Leave();
  return 0;
}

// The unnamed argument only selects this overload by its type. The names are those of the
// enumerators, and the count passed with the table has to match its five entries.
const KIV::Metadata::Enum* GetEnumMetadata(CameraSetterRaceElement::Config::TargetType) {
  using C = CameraSetterRaceElement::Config;
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"DontChange", C::DontChange}, {"Human", C::Human},       {"AI", C::AI},
      {"Random", C::Random},         {"NoTarget", C::NoTarget},
  };
  static const KIV::Metadata::Enum s_enum("CameraSetterRaceElement::Config::TargetType", kItems, 5);
  return &s_enum;
}

// ---- FallCameraRaceElement

const KIV::uint64& FallCameraRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("FallCameraRaceElementConfig");
  return s_id;
}
const KIV::uint64& FallCameraRaceElement::Config::GetClassID() const { return StaticClassID(); }
RaceElement* FallCameraRaceElement::Config::CreateElement() const { return MemNew<FallCameraRaceElement>(); }

// Looks up the camera path separately for every viewport and starts with nothing marked as pushed.
void FallCameraRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  if (race != nullptr) m_pRace = race;
  m_Cameras.Clear();
  m_Pushed.Clear();
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  const auto* config = static_cast<const Config*>(m_pConfig);
  if (m_pRace == nullptr || cameras == nullptr || config == nullptr) return;
  const int viewports = cameras->GetViewportCount(*m_pRace);
  // Both arrays get the same length or are both emptied, because FrameUpdate and Deactivate count
  // by m_Cameras and index m_Pushed with the same number.
  if (viewports <= 0 || !m_Cameras.Resize(viewports) || !m_Pushed.Resize(viewports)) {
    m_Cameras.Clear();
    m_Pushed.Clear();
    return;
  }
  // Every entry is set before the lookups, since the next loop may stop early and leave the rest
  // untouched.
  for (int v = 0; v < viewports; ++v) {
    m_Cameras[v] = nullptr;
    m_Pushed[v] = false;
  }
  for (int v = 0; v < viewports; ++v) {
    m_Cameras[v] = cameras->FindCamera(*m_pRace, v, config->CameraPath.c_str());
    if (m_Cameras[v] == nullptr) break;
  }
}

// Acts only when the rider's state and the pushed flag disagree: a fall pushes once however many
// frames it lasts, and getting up pops once.
void FallCameraRaceElement::FrameUpdate(float) {
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (m_pRace == nullptr || cameras == nullptr) return;
  for (int v = 0; v < m_Cameras.Count(); ++v) {
    // Ends the whole pass, not just this viewport's turn. A null entry marks where Setup stopped:
    // with cameras for viewports 0 and 1 and none for 2, only the first two are handled.
    if (m_Cameras[v] == nullptr || cameras->HasOverrideCamera(*m_pRace, v)) return;
    const CZL_BaseVehicle* vehicle = cameras->GetFollowedObject(*m_pRace, v);
    const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    // A followed object without physics or a rider counts as not fallen, so a camera still pushed
    // for that viewport is popped.
    const Physics::Rider* rider = physics != nullptr ? physics->Rider : nullptr;
    if (rider != nullptr && rider->IsFallen()) {
      if (!m_Pushed[v]) {
        cameras->PushCamera(*m_pRace, v, m_Cameras[v]);
        m_Pushed[v] = true;
      }
    } else if (m_Pushed[v]) {
      cameras->PopCamera(*m_pRace, v, m_Cameras[v]);
      m_Pushed[v] = false;
    }
  }
}

// Takes back the cameras still pushed when the element stops, and clears their flags so that a
// later update can push again.
int FallCameraRaceElement::Deactivate(void*) {
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (m_pRace == nullptr || cameras == nullptr) return 0;
  for (int v = 0; v < m_Cameras.Count(); ++v) {
    if (m_Cameras[v] != nullptr && m_Pushed[v] && !cameras->HasOverrideCamera(*m_pRace, v)) {
      cameras->PopCamera(*m_pRace, v, m_Cameras[v]);
      m_Pushed[v] = false;
    }
  }
  return 0;
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CameraSetterRaceElement::EventCameraSwitch::GetMetadata() {
  using S = CameraSetterRaceElement::EventCameraSwitch;
  return DescribeClass<S, 2>({"CameraSetterRaceElement::EventCameraSwitch"}, [](ClassProperties& p) {
    p.Add<GString>("Event", offsetof(S, Event), sizeof(GString));
    p.Add<GString>("Camera", offsetof(S, Camera), sizeof(GString));
  });
}

KIV::Metadata::Class* CameraSetterRaceElement::Config::GetMetadata() {
  using C = CameraSetterRaceElement::Config;
  // The second template argument equals the number of properties added below, so a new field has
  // to change both.
  return DescribeClass<C, 10>(
      {"CameraSetterraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("CameraPath", offsetof(C, CameraPath), sizeof(GString));
        p.Add<GString>("FileName", offsetof(C, FileName), sizeof(GString));
        p.Add<GString>("SceneFileKey", offsetof(C, SceneFileKey), sizeof(GString));
        p.Add<CObjectId>("OverrideCameraName", offsetof(C, OverrideCameraName), sizeof(CObjectId));
        p.Add<GBool>("StackMode", offsetof(C, StackMode), sizeof(bool));
        p.Add<GBool>("OnlyWithExnetralCameras", offsetof(C, OnlyWithExnetralCameras), sizeof(bool));
        // The property is called "TargetType" although the member is m_TargetType. Its size is
        // that of KIV::int32, the enumeration's underlying type.
        p.Add<C::TargetType>("TargetType", offsetof(C, m_TargetType), sizeof(KIV::int32));
        p.Add<GString>("TargetSwitchEventName", offsetof(C, TargetSwitchEventName), sizeof(GString));
        p.Add<RaceServices::StreamingPreloadingKind>("StreamingPreloading", offsetof(C, StreamingPreloading),
                                                     sizeof(KIV::int32));
        p.AddArray<EventCameraSwitch>("CameraSwitchEvents", offsetof(C, CameraSwitchEvents),
                                      sizeof(KIV::CGrowableArray<EventCameraSwitch>));
      });
}

KIV::Metadata::Class* FallCameraRaceElement::Config::GetMetadata() {
  using C = FallCameraRaceElement::Config;
  return DescribeClass<C, 1>(
      {"FallCameraRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GString>("CameraPath", offsetof(C, CameraPath), sizeof(GString)); });
}

#pragma GCC diagnostic pop
