/*
 * Assembles a race vehicle from separately made components and carries set-up, race start,
 * stepping and state exchange across them. SetUpComponents creates or looks up the components and
 * puts handles to several of them in m_Slots; AttachComponents then gives components their owner
 * and binds the control zones to the graphics. StartComponents readies them for a race and
 * UpdateLogic steps damage, dirt and co-driver. Components this code cannot drive itself go
 * through VehicleServices, and are skipped when no access is installed. WriteState and ReadState
 * walk the same components in the same order, which both ends of a stream depend on.
 */
#include "vehicle/ZL_BaseVehicle.h"

#include "cameralib/targets/CameraTargetBuilder.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "collidables/GrassManager.h"
#include "gamelib/play/PlayComponent.h"
#include "vehicle/feedback/MotionFeedbackComponent.h"

#include <cstddef>

#include "challenges/RacePhysicsAccess.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/vehiclebehaviours/ControlZones.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataRegistry.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "gamelib/race/RaceSettings.h"
#include "kiv/meta/Action.h"
#include "net/BitStream.h"
#include "vehicle/ComponentsManager.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/sound/SoundInputProvider.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/sound/VehicleSoundServices.h"
#include "kiv/core/CachedCast.h"

// "Activate" and "Deactivate" are the vehicle's reflected actions.
namespace KIV {
namespace Metadata {
template <>
class ActionContainer<CZL_BaseVehicle> : public ActionContainerBase {
 public:
  // The 2 is the number of entries in Table() and must change with it. Table() is static, so it
  // can be called before the base class exists.
  ActionContainer() : ActionContainerBase(Table(), 2) {}

 private:
  static const Action* const* Table() {
    // Function-local statics outlive the container, so the pointers in the table stay valid after
    // Table() returns.
    static const ActionImpl<CZL_BaseVehicle> s_activate("Activate", &CZL_BaseVehicle::Activate);
    static const ActionImpl<CZL_BaseVehicle> s_deactivate("Deactivate", &CZL_BaseVehicle::Deactivate);
    static const Action* const s_table[] = {&s_activate, &s_deactivate};
    return s_table;
  }
};
}  // namespace Metadata
}  // namespace KIV

namespace {
// The kinds by which SetUpComponents asks the components manager for a component.
const CObjectId kKindAI("AIComponent");
const CObjectId kKindPlay("PlayComponent");
const CObjectId kKindDamage("Damage");
const CObjectId kKindCodriver("Codriver");

// Puts a typed pointer behind the common handle interface that m_Slots stores. The handle belongs
// to the slot array; the dirt component, sound input provider and grass manager behind such
// handles are freed through their own members instead.
template <class T, int n>
GameObjectComponentWrapperInterface* NewHandle(T wrapped) {
  return MemNew<GameObjectComponentWrapper<T, n>>(wrapped);
}
}  // namespace

CZL_BaseVehicle::CZL_BaseVehicle() {
  m_pComponents = ComponentsManager::Load();
  m_pControlZones = ControlZonesSettings::Load();
  // Every vehicle enters its own record under the one name: the registry keeps the latest.
  if (m_pControlZones != nullptr) {
    KIV::MetadataRegistry::AddEntry(kControlZonesRegistryName, m_pControlZones, ControlZonesSettings::GetMetadata());
  }
}

KIV::uint64 CZL_BaseVehicle::GetClassID() const {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CZL_BaseVehicle");
  return s_id;
}

CZL_BaseVehicle::~CZL_BaseVehicle() {
  SetCameraTarget(nullptr);  // it listens to the physics component
  SetPhysicsComponent(nullptr);
  if (m_pControlZones != nullptr) {
    // Another vehicle's record under the name stays.
    const auto* entry = KIV::MetadataRegistry::GetEntry(kControlZonesRegistryName);
    // The entry goes before the record is destroyed, so the registry is not left pointing at freed
    // memory.
    if (entry != nullptr && entry->m_pObject == m_pControlZones) KIV::MetadataRegistry::RemoveEntry(kControlZonesRegistryName);
    ControlZonesSettings::Destroy(m_pControlZones);
    m_pControlZones = nullptr;
  }
  // Handles are deleted while the components they wrap still exist; the components manager and the
  // objects owned by the vehicle go after them.
  for (GameObjectComponentWrapperInterface* handle : m_Slots) MemDelete(handle);
  DestroyComponentsManager(m_pComponents);
  m_pComponents = nullptr;
  m_Slots.Free();
  MemDelete(m_pDirtComponent);
  m_pDirtComponent = nullptr;
  MemDelete(m_pSoundInputProvider);
  m_pSoundInputProvider = nullptr;
  MemDelete(m_pGrassManager);
  m_pGrassManager = nullptr;
}

// Takes effect once: m_bSetupDone turns later calls into no-ops. Both arguments may be null;
// without a config the ids keep their values, and without either one no physics component is made.
void CZL_BaseVehicle::SetUpComponents(CVehicleCfg* config, const CAbsRaceSettings* settings) {
  if (m_bSetupDone) return;
  // Deletes handles already in the slots, so a component put in a slot before this first call is
  // dropped from it.
  InitComponentSlots();
  SetConfig(config);
  if (config != nullptr) {
    // The ids must be set before the lookups below, since find() searches by vehicle, pilot and
    // team.
    ParticipantId = config->ParticipantHash;
    vehicleId = config->Vehicle;
    PilotId = config->Pilot;
    TeamId = config->Team;
  }
  if (config != nullptr && settings != nullptr) {
    // Physics comes before sound because the wheel count handed to the sound component is read
    // from it; with no physics component that count is 0.
    SetPhysicsComponent(RacePhysicsAccess::Current().CreatePhysicsComponent(*this, *config, *settings));
  }
  auto find = [this](const CObjectId& kind) -> GameObjectComponent* {
    return m_pComponents != nullptr ? m_pComponents->FindComponent(vehicleId, PilotId, TeamId, kind) : nullptr;
  };
  m_poAIComponent = find(kKindAI);
  if (m_poAIComponent != nullptr) SetAIComponent(m_poAIComponent);
  if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) {
    const int wheels = m_poPhysicsComponent != nullptr ? static_cast<int>(m_poPhysicsComponent->GetNumWheels()) : 0;
    m_poSoundComponent = sound->CreateSoundComponent(wheels);
    if (m_poSoundComponent != nullptr) SetSoundComponent(m_poSoundComponent);
  }
  // The play component gets no slot. It is reached through its member, which is why WriteState and
  // ReadState handle it apart from the handles.
  m_poPlayComponent = find(kKindPlay);
  m_poDamageComponent = find(kKindDamage);
  if (m_poDamageComponent != nullptr) SetDamageComponent(m_poDamageComponent);
  if (GameObjectComponent* codriver = find(kKindCodriver)) SetCodriverComponent(codriver);
  // Motion feedback is also kept only as a member, so the loops over m_Slots do not meet it.
  m_poMotionFeedbackComponent = find(MotionFeedbackComponent::GetStaticClassID());
  // Comes after the sound component is in its slot, because it first asks whether the vehicle has
  // one.
  CreateSoundInputProvider();
  SetCameraTarget(cameralib::CZL_CameraTargetBuilder::BuildTarget(this));
  m_bSetupDone = true;
}

// Takes ownership of the target. The equality test matters: without it, setting the current target
// again would delete the object being kept.
void CZL_BaseVehicle::SetCameraTarget(cameralib::CZL_HvrCameraTarget* target) {
  if (target == m_pCameraTarget) return;
  MemDelete(m_pCameraTarget);
  m_pCameraTarget = target;
}

// Takes over the new component and gives the old one back to RacePhysicsAccess. Setting the same
// component again does nothing, so it is not destroyed while in use; null just releases the
// current one.
void CZL_BaseVehicle::SetPhysicsComponent(CZL_PhysicsComponent* component) {
  if (component == m_poPhysicsComponent) return;
  CZL_PhysicsComponent* previous = m_poPhysicsComponent;
  // The member is switched before the old component is destroyed, so code reached during the
  // destruction finds the new one here.
  m_poPhysicsComponent = component;
  if (previous == nullptr) return;
  // The race hears the vehicle through its component: a sender that is given back must not be heard from.
  if (m_pEventSender == previous) m_pEventSender = component;
  RacePhysicsAccess::Current().DestroyPhysicsComponent(previous);
}

// Adds the vehicle to the physics world or takes it out only on a real change, while both flags
// are set on each call. SetActive(true) therefore also shows an active vehicle that
// SetVisible(false) had hidden.
void CZL_BaseVehicle::SetActive(bool active) {
  // Runs before the flags change, so IsActive still has its old value during the call.
  if (active != IsActive && m_poPhysicsComponent != nullptr) RacePhysicsAccess::Current().SetInWorld(*this, active);
  IsVisible = active;
  IsActive = active;
}

// Ignored while inactive: after SetActive(false) the vehicle stays hidden whatever is asked here,
// until SetActive(true) shows it.
void CZL_BaseVehicle::SetVisible(bool visible) {
  if (IsActive) IsVisible = visible;
}

// Takes ownership of the handle. The slot must lie between 0 and kSlotCount - 1, as it is not
// checked.
void CZL_BaseVehicle::SetSlot(int slot, GameObjectComponentWrapperInterface* handle) {
  // Lets a setter work before SetUpComponents has made the slots; indexing the empty array would
  // be out of bounds.
  if (m_Slots.Count() < kSlotCount) InitComponentSlots();
  // Each slot is filled once; a handle put over another is not lost.
  if (m_Slots[slot] != nullptr) MemDelete(m_Slots[slot]);
  m_Slots[slot] = handle;
}

void CZL_BaseVehicle::SetGraphicComponent(GCLib::GraphicComponentInterface* component) {
  SetSlot(kSlotGraphic, NewHandle<GCLib::GraphicComponentInterface*, 0>(component));
}
void CZL_BaseVehicle::SetAIComponent(GameObjectComponent* component) {
  SetSlot(kSlotAI, NewHandle<GameObjectComponent*, 1>(component));
}
void CZL_BaseVehicle::SetInputPeripheral(InputPeripheral* peripheral) {
  if (m_poPhysicsComponent != nullptr) {
    // A null peripheral takes the filter away from the physics component. Without a physics
    // component only the slot is filled.
    m_poPhysicsComponent->SetInputFilter(peripheral != nullptr ? peripheral->GetInputFilter() : nullptr);
  }
  SetSlot(kSlotInputPeripheral, NewHandle<InputPeripheral*, 1>(peripheral));
}
void CZL_BaseVehicle::SetCodriverComponent(GameObjectComponent* component) {
  SetSlot(kSlotCodriver, NewHandle<GameObjectComponent*, 1>(component));
}
void CZL_BaseVehicle::SetGrassManager(PhysicsAnimators::GrassManager* manager) {
  // The slot gets its new handle before the old manager is deleted, so GetGrassManager does not
  // lead to a freed one. Passing the current manager again renews the handle and keeps the
  // manager.
  SetSlot(kSlotGrass, NewHandle<PhysicsAnimators::GrassManager*, 0>(manager));
  // The vehicle owns the manager in its slot.
  if (manager != m_pGrassManager) MemDelete(m_pGrassManager);
  m_pGrassManager = manager;
}

void CZL_BaseVehicle::UpdateBends() {
  if (PhysicsAnimators::GrassManager* grass = GetGrassManager()) grass->UpdateBends();
}
void CZL_BaseVehicle::SetSoundInputProvider(SoundInputProvider* provider) {
  SetSlot(kSlotSoundInput, NewHandle<SoundInputProvider*, 0>(provider));
}
void CZL_BaseVehicle::SetSoundComponent(CZL_SoundComponent* component) {
  SetSlot(kSlotSound, NewHandle<CZL_SoundComponent*, 0>(component));
}
void CZL_BaseVehicle::SetDamageComponent(GameObjectComponent* component) {
  SetSlot(kSlotDamage, NewHandle<GameObjectComponent*, 1>(component));
}

// Fills the slot only. Ownership lies with m_pDirtComponent, which CreateDirtComponent sets and
// the destructor frees.
void CZL_BaseVehicle::SetDirtComponent(DirtComponent* component) {
  SetSlot(kSlotDirt, NewHandle<DirtComponent*, 1>(component));
}

// Repeated calls keep the first component. It is built on the current physics component, which may
// be null.
void CZL_BaseVehicle::CreateDirtComponent() {
  if (m_pDirtComponent != nullptr) return;
  m_pDirtComponent = MemNew<DirtComponent>(m_poPhysicsComponent);
  if (m_pDirtComponent != nullptr) SetDirtComponent(m_pDirtComponent);
}

void CZL_BaseVehicle::CreateSoundInputProvider() {
  if (m_pSoundInputProvider != nullptr) return;
  VehicleSoundServices::ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  // Leaving here records nothing, so a later call can still make the provider once sound access
  // and a sound component exist.
  if (sound == nullptr || !sound->HasSoundComponent(*this)) return;
  const int wheels = m_poPhysicsComponent != nullptr ? static_cast<int>(m_poPhysicsComponent->GetNumWheels()) : 0;
  m_pSoundInputProvider = MemNew<SoundInputProvider>(this, wheels);
  if (m_pSoundInputProvider != nullptr) SetSoundInputProvider(m_pSoundInputProvider);
}

void CZL_BaseVehicle::UpdateSoundInputs(float elapsed) {
  if (SoundInputProvider* provider = GetSoundInputProvider()) provider->Update(elapsed);
}

// Leaves exactly kSlotCount null entries, which is what makes indexing by slot constant valid. Old
// handles are deleted first, because clearing the array of raw pointers would leak them.
void CZL_BaseVehicle::InitComponentSlots() {
  for (GameObjectComponentWrapperInterface* handle : m_Slots) MemDelete(handle);
  m_Slots.Clear();
  if (m_Slots.Capacity() < kSlotCount) m_Slots.Reserve(kSlotCount);
  while (m_Slots.Count() < kSlotCount) m_Slots.PushBack(nullptr);
}

// Needs SetUpComponents to have found the components and slot 0 to hold the graphics; with an
// empty slot 0 the control zones stay unbound. The co-driver is read from its slot, as it has no
// member of its own here.
void CZL_BaseVehicle::AttachComponents() {
  GameObjectComponent* owned[] = {m_poAIComponent, m_poPlayComponent, m_poDamageComponent, GetCodriverComponent(),
                                  m_poMotionFeedbackComponent};
  for (GameObjectComponent* component : owned) {
    if (component != nullptr) component->SetOwner(this);
  }
  BindControlZones();
}

void CZL_BaseVehicle::BindControlZones() {
  GCLib::GraphicComponentInterface* graphics = GetComponentSlot0();
  if (m_pControlZones == nullptr || graphics == nullptr) return;
  // A composite is searched for its "Vehicle" child first. If there is neither such a child nor a
  // bike component, the zones are left as they are.
  GCLib::GraphicComponentInterface* item = graphics->FindChildByRole(KIV::Hash64("Vehicle"));
  // A bike's own component is its "Vehicle" item.
  if (item == nullptr && graphics->IsKindOf(GCLib::GraphicComponentVehicle::kClassId)) item = graphics;
  if (item != nullptr) m_pControlZones->Bind(item);
}

// Brings the components to their race-start state, physics first. Damage, zones, dirt, grass and
// sound input are handled directly and need no installed access; the rest is started through
// VehicleServices.
void CZL_BaseVehicle::StartComponents() {
  if (m_poPhysicsComponent != nullptr) RacePhysicsAccess::Current().ResetComponent(*this);
  // The cast decides who starts the damage: a DamageComponent is initialised here, and any other
  // type goes through the access below. The null put in the list for the first case prevents a
  // second start.
  auto* damage = dynamic_cast<DamageComponent*>(m_poDamageComponent);
  if (damage != nullptr) damage->Init();
  if (m_pControlZones != nullptr) m_pControlZones->Restart();
  if (DirtComponent* dirt = GetDirtComponent()) dirt->Clean();
  // The bushes hear the bike's collisions before the sound input provider listens to the bushes.
  if (PhysicsAnimators::GrassManager* grass = GetGrassManager()) {
    grass->SetVehicle(m_poPhysicsComponent);
    grass->Subscribe();
  }
  if (SoundInputProvider* provider = GetSoundInputProvider()) provider->Start();
  VehicleServices::IComponentAccess* components = VehicleServices::GetComponentAccess();
  if (components == nullptr) return;
  GameObjectComponent* started[] = {damage != nullptr ? nullptr : m_poDamageComponent, GetCodriverComponent(),
                                    m_poMotionFeedbackComponent};
  for (GameObjectComponent* component : started) {
    if (component != nullptr) components->StartComponent(*this, *component);
  }
}

// Steps damage and dirt directly and the co-driver through the access. Motion feedback is started
// with the others but is not stepped here, and neither is physics.
void CZL_BaseVehicle::UpdateLogic(float timeStep) {
  // Every step: the cast is remembered for the component's type.
  auto* damage = KIV::CachedDynamicCast<DamageComponent>(m_poDamageComponent);
  if (damage != nullptr) damage->Update(timeStep);
  if (DirtComponent* dirt = GetDirtComponent()) dirt->Update(timeStep);
  VehicleServices::IComponentAccess* components = VehicleServices::GetComponentAccess();
  if (components == nullptr) return;
  // As at the start, a DamageComponent already updated above is left out, so one step does not
  // advance it twice.
  GameObjectComponent* updated[] = {damage != nullptr ? nullptr : m_poDamageComponent, GetCodriverComponent()};
  for (GameObjectComponent* component : updated) {
    if (component != nullptr) components->UpdateComponent(*this, *component, timeStep);
  }
}

// Only the co-driver is reset here, and only when an access is installed.
void CZL_BaseVehicle::ResetComponentsToStart() {
  VehicleServices::IComponentAccess* components = VehicleServices::GetComponentAccess();
  if (components == nullptr) return;
  if (GameObjectComponent* codriver = GetCodriverComponent()) components->ResetComponent(*this, *codriver);
}

// Writes physics, play and then the slots in index order. Nothing marks an absent component in the
// stream, so the reader must have the same set of components or its reads fall out of step.
void CZL_BaseVehicle::WriteState(NET::BitStream& stream) const {
  // The slots' handles and then their components lie apart from the vehicle: their lines are asked
  // for ahead, the handles' before the physics record and the components' (the handles then at
  // hand) before the play record, so that each arrives while a record is written. Only the handles
  // that keep state write (the others' writes do nothing): their components alone are asked for and
  // written.
  for (const GameObjectComponentWrapperInterface* handle : m_Slots) __builtin_prefetch(handle);
  if (m_poPhysicsComponent != nullptr) m_poPhysicsComponent->WriteFullSyncState(stream);
  for (const GameObjectComponentWrapperInterface* handle : m_Slots) {
    // GetWrapped reads the handle itself, hence the earlier prefetch of the handles. Prefetching
    // is only a hint: a null address does not fault, and the bytes written are the same without
    // it.
    if (handle != nullptr && handle->KeepsState()) __builtin_prefetch(handle->GetWrapped());
  }
  // The dirt parts, read after the AI record, are asked for the same way in two steps.
  const DirtComponent* dirt = GetDirtComponent();
  if (dirt != nullptr) dirt->PrefetchOwnState();
  if (m_poPlayComponent != nullptr) m_poPlayComponent->WriteState(stream);
  if (dirt != nullptr) dirt->PrefetchState();
  for (const GameObjectComponentWrapperInterface* handle : m_Slots) {
    if (handle != nullptr && handle->KeepsState()) handle->WriteState(stream);
  }
}

// Mirrors the order of WriteState; a change to one needs the same change in the other.
void CZL_BaseVehicle::ReadState(NET::BitStream& stream) {
  // After a failed physics record the position of the following records is unknown, so play and
  // slot states are left untouched.
  if (m_poPhysicsComponent != nullptr && !m_poPhysicsComponent->ReadFullSyncState(stream)) return;
  if (m_poPlayComponent != nullptr) m_poPlayComponent->ReadState(stream);
  for (GameObjectComponentWrapperInterface* handle : m_Slots) {
    if (handle != nullptr) handle->ReadState(stream);
  }
}

void CZL_BaseVehicle::WriteActiveState(NET::BitStream& stream) const { stream.WriteBit(IsActive); }

void CZL_BaseVehicle::ReadActiveState(NET::BitStream& stream, bool apply) {
  // The bit is consumed even when apply is false, so whatever follows in the stream is still read
  // from the right place.
  const bool active = stream.ReadBit();
  if (stream.HasFailed()) return;
  // SetActive is skipped when nothing changes, because it would also make a hidden active vehicle
  // visible.
  if (apply && active != IsActive) SetActive(active);
}

void CZL_BaseVehicle::SetConfig(CVehicleCfg* config) { m_pConfig = config; }

// The physics component's config takes precedence over m_pConfig. The answer is worked out on each
// call and stored in a member so that a reference can be returned; a kept reference shows the
// latest result, not the one at the time of the call.
const bool& CZL_BaseVehicle::IsLocalHuman() const {
  const CVehicleCfg* config = m_poPhysicsComponent != nullptr && m_poPhysicsComponent->GetConfig() != nullptr
                                  ? m_poPhysicsComponent->GetConfig()
                                  : m_pConfig;
  m_bLocalHuman = config != nullptr && config->IsLocalHuman();
  return m_bLocalHuman;
}

// Null when the vehicle has no play component.
CAbsVehicleResults* CZL_BaseVehicle::GetPlayResults() const {
  const CZL_PlayComponent* play = CZL_PlayComponent::Of(*this);
  return play != nullptr ? play->GetResults() : nullptr;
}

// The vehicle is polymorphic; g++ gives its member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_BaseVehicle::GetMetadata() {
  using V = CZL_BaseVehicle;
  return DescribeClass<V, 14, kNotCreatable>({"CZL_BaseVehicle"}, [](ClassProperties& p) {
    p.Add<::ParticipantId>("ParticipantId", offsetof(V, ParticipantId), sizeof(::ParticipantId));
    p.Add<CObjectId>("vehicleId", offsetof(V, vehicleId), sizeof(CObjectId));
    p.Add<CObjectId>("PilotId", offsetof(V, PilotId), sizeof(CObjectId));
    p.Add<CObjectId>("TeamId", offsetof(V, TeamId), sizeof(CObjectId));
    p.Add<GString>("UniqueName", offsetof(V, UniqueName), sizeof(GString));
    // Registered as a getter, not an offset, because the member behind it is current only after
    // IsLocalHuman() has run.
    p.AddGetter<GBool, V>("IsLocalHuman", &V::IsLocalHuman);
    p.Add<GBool>("IsVisible", offsetof(V, IsVisible), sizeof(GBool));
    p.Add<GBool>("IsActive", offsetof(V, IsActive), sizeof(GBool));
    // The physics and sound components are reflected with their classes.
    p.Add<GameObjectComponent*>("m_poAIComponent", offsetof(V, m_poAIComponent), sizeof(void*));
    p.Add<GameObjectComponent*>("m_poPlayComponent", offsetof(V, m_poPlayComponent), sizeof(void*));
    p.Add<GameObjectComponent*>("m_poDamageComponent", offsetof(V, m_poDamageComponent), sizeof(void*));
    p.AddGetter<CObjectId, V>("ParticipantObjId", &V::GetParticipantObjId);
  });
}

#pragma GCC diagnostic pop

// Start-up object: the vehicle's class is known by name before any data is read.
extern const KIV::Metadata::Class* const g_forcedZL_BaseVehicleClasses[];
// The extern declaration gives this const array external linkage; by default it would be local to
// the file, and an unused local could be dropped. Its initialiser runs GetMetadata at start-up.
const KIV::Metadata::Class* const g_forcedZL_BaseVehicleClasses[] = {CZL_BaseVehicle::GetMetadata()};
