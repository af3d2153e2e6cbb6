/*
 * Steps through a list of warm-up durations, moving on when the active TV camera changes after the
 * current duration has run out. Setup finds the UI event and the camera set, Activate starts the
 * timer and the warm-up cameras, and Update compares the camera with the last one seen. Each
 * completed step fires the UI event. Camera work goes through an access that may be absent, so
 * every use checks it.
 */
#include "gamelib/raceelements/WarmUpDirectionRaceElement.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

const KIV::uint64& WarmUpDirectionRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("WarmUpDirectionRaceElementConfig");
  return s_id;
}
RaceElement* WarmUpDirectionRaceElement::Config::CreateElement() const {
  return MemNew<WarmUpDirectionRaceElement>();
}

WarmUpDirectionRaceElement::~WarmUpDirectionRaceElement() {
  // The handler leaves its event first. The UI event is then let go through the registry, which
  // may already be gone.
  m_CameraSwitchHandler.Leave();
  if (m_pUISwitchEvent != nullptr) {
    if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pUISwitchEvent, nullptr);
  }
}

const WarmUpDirectionRaceElement::Config* WarmUpDirectionRaceElement::OwnConfig() const {
  // The class id guards the cast: a configuration of another class counts as none, and callers
  // must handle null.
  return m_pConfig != nullptr && m_pConfig->GetClassID() == Config::StaticClassID() ? static_cast<const Config*>(m_pConfig)
                                                                                    : nullptr;
}

void WarmUpDirectionRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  const Config* config = OwnConfig();
  EventRegistry* events = EventRegistry::GetInstance();
  if (config != nullptr && events != nullptr) {
    // An empty name passes null, the same call the destructor uses to let go of the event.
    events->AssignNode(m_pUISwitchEvent, config->UISwitchEventName.IsEmpty() ? nullptr : config->UISwitchEventName.c_str());
  }
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  m_pTvCameras = cameras != nullptr && race != nullptr ? cameras->FindTvCameraSet(*race) : nullptr;
}

int WarmUpDirectionRaceElement::CurrentTvCamera() const {
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  // -1 stands for no camera. While the cameras stay unavailable the value does not change, so
  // Update sees no switch.
  if (m_pTvCameras == nullptr || cameras == nullptr || m_pRace == nullptr) return -1;
  return cameras->FindTvCameraAt(*m_pRace, m_pTvCameras, m_iLastTvCamera);
}

void WarmUpDirectionRaceElement::Activate(void*) {
  const Config* config = OwnConfig();
  if (config != nullptr && !config->CameraSwitchEventName.IsEmpty()) {
    m_CameraSwitchHandler.Subscribe(config->CameraSwitchEventName.c_str());
  }
  m_fStepTimer = 0.0f;
  m_iStep = 0;
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (cameras != nullptr && m_pRace != nullptr) cameras->UseWarmupCameras(*m_pRace);
  // Taken after the warm-up cameras are switched on, so the first Update compares against the
  // camera in use by then.
  m_iLastTvCamera = CurrentTvCamera();
}

int WarmUpDirectionRaceElement::Update(const StepInfo* step) {
  // The time is added before the camera check, so a switch is judged with this step included; a
  // null step adds nothing.
  m_fStepTimer += step != nullptr ? step->fDeltaTime : 0.0f;
  const int camera = CurrentTvCamera();
  if (camera != m_iLastTvCamera) OnTvCameraChanged();
  m_iLastTvCamera = camera;
  return 0;
}

void WarmUpDirectionRaceElement::OnTvCameraChanged() {
  const Config* config = OwnConfig();
  const int steps = config != nullptr ? config->Durations.Count() : 0;
  // With durations 5 and 3, a switch at 4 seconds is ignored and the timer runs on; one at 6 fires
  // the event and restarts the timer for the 3. A missing configuration gives zero steps, so the
  // first test returns before config is read.
  if (m_iStep >= steps || m_fStepTimer < config->Durations[m_iStep]) return;
  if (m_pUISwitchEvent != nullptr) m_pUISwitchEvent->Fire(nullptr, nullptr);
  ++m_iStep;
  m_fStepTimer = 0.0f;
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  // After the last duration no further camera is selected.
  if (m_iStep < steps && cameras != nullptr && m_pRace != nullptr) cameras->SelectNextWarmupCamera(*m_pRace);
}

int WarmUpDirectionRaceElement::Deactivate(void*) {
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (cameras != nullptr && m_pRace != nullptr) cameras->ClearSpecialCameraMode(*m_pRace);
  // Undoes the subscription made in Activate. The UI event stays assigned until the destructor, so
  // the element can be activated again without another Setup.
  m_CameraSwitchHandler.Leave();
  return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* WarmUpDirectionRaceElement::Config::GetMetadata() {
  using C = WarmUpDirectionRaceElement::Config;
  // The 4 equals the number of entries below. Durations is a list, so it is added with its element
  // type.
  return DescribeClass<C, 4>(
      {"WarmUpDirectionraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("InitialDelay", offsetof(C, InitialDelay), sizeof(GReal));
        p.AddArray<GReal, float>("Durations", offsetof(C, Durations), sizeof(C::Durations));
        p.Add<GString>("CameraSwitchEventName", offsetof(C, CameraSwitchEventName), sizeof(GString));
        p.Add<GString>("UISwitchEventName", offsetof(C, UISwitchEventName), sizeof(GString));
      });
}

#pragma GCC diagnostic pop
