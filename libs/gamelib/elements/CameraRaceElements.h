#pragma once
// The race elements that choose what the race cameras show: the camera setter (a camera file for
// the race, a camera made pending on activation, whom the cameras follow, events that cycle the
// followed vehicle or switch to named cameras) and the fall camera (every viewport shows its fall
// camera while the rider it follows is down). They work on the race's camera managers through the
// race's camera access; without one nothing is switched.
#include "gamelib/RaceServices.h"
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

class CameraSetterRaceElement : public RaceElement {
 public:
  struct EventCameraSwitch {
    KIV::GString Event;
    KIV::GString Camera;
    static KIV::Metadata::Class* GetMetadata();
  };

  class Config : public RaceElement::Config {
   public:
    enum TargetType : KIV::int32 { DontChange = 0, Human = 1, AI = 2, Random = 3, NoTarget = 4 };

    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Looked up in the main camera manager.
    KIV::GString CameraPath;
    // Registered with the race at Init, with its scene key and override camera.
    KIV::GString FileName;
    KIV::GString SceneFileKey;
    CObjectId OverrideCameraName;
    // Push the camera on the history (popped at Deactivate) instead of selecting it up its parents.
    bool StackMode = true;
    // While the internal camera is shown, only the game cameras come back.
    bool OnlyWithExnetralCameras = false;
    TargetType m_TargetType = Human;
    // Moves the main manager to the next vehicle.
    KIV::GString TargetSwitchEventName;
    RaceServices::StreamingPreloadingKind StreamingPreloading = RaceServices::kStreamingPreloadNone;
    KIV::CGrowableArray<EventCameraSwitch> CameraSwitchEvents;
  };

  // Its event makes its camera the pending choice of every set that owns it, up to the root.
  class CameraSwitchEventHandler : public EventRegistry::AbstractHandler {
   public:
    CameraSwitchEventHandler() = default;
    CameraSwitchEventHandler(const CameraSwitchEventHandler&) = default;
    CameraSwitchEventHandler& operator=(const CameraSwitchEventHandler&) = default;
    // Off its event before its call operation is gone.
    ~CameraSwitchEventHandler() override { Leave(); }
    void OnEvent(EventRegistry::EventNode* firingNode, const KIV::Metadata::Class* paramClass, void* params) override;
    void Set(CAbsRace* race, void* camera) {
      m_pRace = race;
      m_pCamera = camera;
    }

   private:
    CAbsRace* m_pRace = nullptr;
    void* m_pCamera = nullptr;
  };

  CameraSetterRaceElement();
  ~CameraSetterRaceElement() override;

  // The camera file goes to the race's list.
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  // The switch events of the cameras that are found.
  void Setup(CAbsRace* race) override;
  void Activate(void* context) override;
  void FrameUpdate(float frameTime) override;
  int Deactivate(void* context) override;

  int GetCountdown() const { return static_cast<int>(m_iCountdown); }

 private:
  const Config* GetCameraConfig() const { return static_cast<const Config*>(m_pConfig); }
  void FollowTarget(RaceServices::IRaceCameraAccess& cameras, Config::TargetType target);
  void OnTargetSwitch();

  void* m_pCamera = nullptr;
  // Frame updates left during which the target switch is ignored.
  KIV::int64 m_iCountdown = 0;
  RegistryMethodHandler<CameraSetterRaceElement, void> m_TargetSwitchHandler;
  // One per "CameraSwitchEvents" entry; sized once per Setup, before any subscribes.
  KIV::CGrowableArray<CameraSwitchEventHandler> m_SwitchHandlers;
};

const KIV::Metadata::Enum* GetEnumMetadata(CameraSetterRaceElement::Config::TargetType);

class FallCameraRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Looked up in every viewport's camera manager.
    KIV::GString CameraPath;
  };

  // The fall camera of each viewport, up to the first viewport that has none.
  void Setup(CAbsRace* race) override;
  // Pushed when the followed rider falls, popped when he is up.
  void FrameUpdate(float frameTime) override;
  int Deactivate(void* context) override;

  bool IsPushed(int viewport) const {
    return viewport >= 0 && viewport < m_Pushed.Count() && m_Pushed[viewport];
  }

 private:
  KIV::CGrowableArray<void*> m_Cameras;
  KIV::CGrowableArray<bool> m_Pushed;
};
