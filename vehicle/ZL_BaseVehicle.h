#pragma once
// CZL_BaseVehicle: a race vehicle as a game object. It names its participant, holds its physics
// component and a fixed table of 11 typed component slots, and routes the life-cycle calls (attach,
// start, per-step and per-frame updates, replay state) to its components in a fixed order.
//
// Which AI, play, damage, co-driver and motion-feedback components a vehicle gets is read from
// "data\ComponentsConfiguration.xml": every vehicle reads the file itself and owns its components.
#include "gamelib/race/ParticipantId.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "vehicle/GameObjectComponent.h"

class CAbsRaceSettings;
class CAbsVehicleResults;
class ComponentsManager;
class CVehicleCfg;
class CZL_PhysicsComponent;
class CZL_SoundComponent;
class ControlZonesSettings;
class DirtComponent;
class IObject;
class SoundInputProvider;
namespace GCLib {
class GraphicComponentInterface;
}
namespace PhysicsAnimators {
class GrassManager;
}

namespace cameralib {
class CZL_HvrCameraTarget;
}

class CZL_BaseVehicle {
 public:
  static constexpr int kSlotCount = 11;
  enum ESlot {
    kSlotGraphic = 0,
    kSlotCockpitGraphic = 1,
    kSlotAI = 3,
    kSlotDirt = 4,
    kSlotInputPeripheral = 5,
    kSlotCodriver = 6,
    kSlotGrass = 7,
    kSlotSoundInput = 8,
    kSlotSound = 9,
    kSlotDamage = 10,
  };

  // Reads the components file (a missing file leaves the vehicle without configured components).
  CZL_BaseVehicle();
  virtual KIV::uint64 GetClassID() const;
  // The physics component, the slot handles, the components file's record with its components.
  virtual ~CZL_BaseVehicle();
  CZL_BaseVehicle(const CZL_BaseVehicle&) = delete;
  CZL_BaseVehicle& operator=(const CZL_BaseVehicle&) = delete;

  // Once per vehicle (later calls do nothing): slots, identifiers from the configuration, the
  // physics component, the configured components of each kind, the sound component.
  void SetUpComponents(CVehicleCfg* config, const CAbsRaceSettings* settings);
  bool IsSetUp() const { return m_bSetupDone; }

  // The physics vehicle into the world (true) or out of it, when the value changes; then both
  // IsVisible and IsActive take the value.
  void SetActive(bool active);
  void Activate() { SetActive(true); }
  void Deactivate() { SetActive(false); }
  // Only while active.
  void SetVisible(bool visible);

  // The wrapped pointer of a slot's handle, or null (slot 0 to 10, not checked).
  void* GetComponent(int slot) const {
    if (slot < 0 || slot >= m_Slots.Count() || m_Slots[slot] == nullptr) return nullptr;
    return m_Slots[slot]->GetWrapped();
  }
  GCLib::GraphicComponentInterface* GetComponentSlot0() const {
    return static_cast<GCLib::GraphicComponentInterface*>(GetComponent(kSlotGraphic));
  }
  GCLib::GraphicComponentInterface* GetComponentSlot1() const {
    return static_cast<GCLib::GraphicComponentInterface*>(GetComponent(kSlotCockpitGraphic));
  }
  GameObjectComponent* GetAIComponent() const { return static_cast<GameObjectComponent*>(GetComponent(kSlotAI)); }
  InputPeripheral* GetInputPeripheral() const {
    return static_cast<InputPeripheral*>(GetComponent(kSlotInputPeripheral));
  }
  GameObjectComponent* GetCodriverComponent() const {
    return static_cast<GameObjectComponent*>(GetComponent(kSlotCodriver));
  }
  PhysicsAnimators::GrassManager* GetGrassManager() const {
    return static_cast<PhysicsAnimators::GrassManager*>(GetComponent(kSlotGrass));
  }
  SoundInputProvider* GetSoundInputProvider() const {
    return static_cast<SoundInputProvider*>(GetComponent(kSlotSoundInput));
  }
  CZL_SoundComponent* GetSoundComponent() const { return static_cast<CZL_SoundComponent*>(GetComponent(kSlotSound)); }
  GameObjectComponent* GetDamageComponent() const {
    return static_cast<GameObjectComponent*>(GetComponent(kSlotDamage));
  }
  DirtComponent* GetDirtComponent() const { return static_cast<DirtComponent*>(GetComponent(kSlotDirt)); }
  // The vehicle's own dirt component (on its physics vehicle) into slot 4, once.
  void CreateDirtComponent();
  // With a sound component (through the sound access): the vehicle's own sound input provider into
  // slot 8, once, for its physics vehicle's wheel count.
  void CreateSoundInputProvider();
  // Once per presented frame: the sound input provider's update.
  void UpdateSoundInputs(float elapsed);

  // Each slot is filled once: a new handle goes into the slot.
  void SetGraphicComponent(GCLib::GraphicComponentInterface* component);
  void SetAIComponent(GameObjectComponent* component);
  void SetInputPeripheral(InputPeripheral* peripheral);
  void SetCodriverComponent(GameObjectComponent* component);
  // Owned from now on (a previous one is freed).
  void SetGrassManager(PhysicsAnimators::GrassManager* manager);
  // Once per frame: the bushes this bike bent rise again.
  void UpdateBends();
  void SetSoundInputProvider(SoundInputProvider* provider);
  void SetSoundComponent(CZL_SoundComponent* component);
  void SetDamageComponent(GameObjectComponent* component);
  void SetDirtComponent(DirtComponent* component);

  // Exactly 11 empty slots.
  void InitComponentSlots();
  int GetSlotCount() const { return m_Slots.Count(); }
  // The vehicle becomes the owner of each component it holds.
  void AttachComponents();
  // With control zones and a graphic component in slot 0: the zones bound to its "Vehicle" item.
  void BindControlZones();
  // At every race start: the physics component reset, then the co-driver and motion feedback.
  void StartComponents();
  // Once per physics step: damage, then co-driver.
  void UpdateLogic(float timeStep);
  // At the start placement: the co-driver.
  void ResetComponentsToStart();

  // The physics vehicle's full state, then the play component's, then every slot's handle in slot
  // order. A physics state that cannot be read stops the read there.
  void WriteState(NET::BitStream& stream) const;
  void ReadState(NET::BitStream& stream);
  void WriteActiveState(NET::BitStream& stream) const;
  // Consumes one bit; with apply, a changed value is applied through SetActive.
  void ReadActiveState(NET::BitStream& stream, bool apply);

  // The participant flags of the configuration the physics component holds (the vehicle's own
  // without one): human-driven and not remote, read on each call.
  const bool& IsLocalHuman() const;
  // The play component's results record, or null without a play component.
  CAbsVehicleResults* GetPlayResults() const;
  const CObjectId& GetParticipantObjId() const { return ParticipantId.GetId(); }
  CVehicleCfg* GetConfig() const { return m_pConfig; }
  void SetConfig(CVehicleCfg* config);
  int GetIndex() const { return m_iIndex; }
  void SetIndex(int index) { m_iIndex = index; }
  int GetInputDevice() const { return m_iInputDevice; }
  void SetInputDevice(int device) { m_iInputDevice = device; }
  bool IsInputEnabled() const { return m_bInputEnabled; }
  void SetInputEnabled(bool enabled) { m_bInputEnabled = enabled; }
  CZL_PhysicsComponent* GetPhysicsComponent() const { return m_poPhysicsComponent; }
  // The vehicle takes the component (made with MemNew, or by the race's physics side) and gives the
  // previous one back to the race's physics side, which takes it out of the simulation and frees it.
  void SetPhysicsComponent(CZL_PhysicsComponent* component);
  GameObjectComponent* GetPlayComponent() const { return m_poPlayComponent; }
  // What the race cameras follow; made at set-up by the installed camera target builder (owned).
  cameralib::CZL_HvrCameraTarget* GetCameraTarget() const { return m_pCameraTarget; }
  // Takes the target and deletes the previous one.
  void SetCameraTarget(cameralib::CZL_HvrCameraTarget* target);
  GameObjectComponent* GetMotionFeedbackComponent() const { return m_poMotionFeedbackComponent; }
  ComponentsManager* GetComponentsConfiguration() const { return m_pComponents; }
  // The object whose notifications carry this vehicle's events to the race (its physics component).
  IObject* GetEventSender() const { return m_pEventSender; }
  void SetEventSender(IObject* sender) { m_pEventSender = sender; }

  // The vehicle's own control zones (from "data\ControlZonesSettings.xml"; null without the file),
  // entered in the metadata registry under "GraphicsManager.ControlZonesSettings".
  ControlZonesSettings* GetControlZonesSettings() const { return m_pControlZones; }

  static KIV::Metadata::Class* GetMetadata();

  // The two cockpit-view flags (set while the vehicle is seen from its cockpit): with both set, its
  // cockpit-visible detachable parts stay shown in the views that hide the vehicle.
  KIV::uint8 CockpitView[2] = {0, 0};

  GameObjectComponent* m_poPlayComponent = nullptr;  // from the configuration, not owned
  GameObjectComponent* m_poAIComponent = nullptr;        // from the configuration, not owned
  bool m_bSetupDone = false;
  cameralib::CZL_HvrCameraTarget* m_pCameraTarget = nullptr;  // owned
  bool IsVisible = true;
  bool IsActive = true;
  bool m_bInputEnabled = true;
  ::ParticipantId ParticipantId;
  CObjectId vehicleId;
  CObjectId PilotId;
  CObjectId TeamId;
  KIV::TString<char> UniqueName;
  GameObjectComponent* m_poDamageComponent = nullptr;  // from the configuration, not owned
  CZL_SoundComponent* m_poSoundComponent = nullptr;    // the sound manager's
  ComponentsManager* m_pComponents = nullptr;          // owned, with every configured component
  KIV::CGrowableArray<GameObjectComponentWrapperInterface*> m_Slots;  // owned handles
  GameObjectComponent* m_poMotionFeedbackComponent = nullptr;        // not owned

 private:
  void SetSlot(int slot, GameObjectComponentWrapperInterface* handle);

  CZL_PhysicsComponent* m_poPhysicsComponent = nullptr;  // owned, set only through SetPhysicsComponent

  CVehicleCfg* m_pConfig = nullptr;
  mutable bool m_bLocalHuman = false;
  int m_iIndex = -1;
  int m_iInputDevice = -1;
  IObject* m_pEventSender = nullptr;
  DirtComponent* m_pDirtComponent = nullptr;  // owned
  SoundInputProvider* m_pSoundInputProvider = nullptr;  // owned
  PhysicsAnimators::GrassManager* m_pGrassManager = nullptr;  // owned
  ControlZonesSettings* m_pControlZones = nullptr;  // owned
};
