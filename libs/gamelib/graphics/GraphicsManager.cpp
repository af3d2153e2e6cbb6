/*
 * Runs the visual side of a race: it loads graphic modules from an XML list, keeps the graphic
 * components of vehicles and track with their behaviour inputs, and tells the modules of race,
 * world, vehicle and component changes. Update works out one clock per frame, runs the standard
 * modules, then the registered components, then the modules' second pass. Hooks and reflections
 * refer to the race and the world, so they are taken back while those still exist. The rider
 * animation may start before the physics step on a predicted clock, and is finished before the
 * world changes or everything is detached.
 */
#include "gamelib/play/PlayComponent.h"
#include "gamelib/graphics/GraphicsManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "challenges/PhysicsSimulation.h"
#include "collidables/CollidableObjectManagerThreadSync.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/drawables/DrawableLine.h"
#include "gamelib/graphics/GraphicsManagerServices.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/world/GameWorld.h"
#include "gamelib/world/ThreadWorldData.h"
#include "gclib/ZL_GameFileMng.h"
#include "gclib/behaviours/CameraBasedLodBehaviour.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/WheelItemLink.h"
#include "gclib/component/ViewHooks.h"
#include "gclib/modules/GraphicModule.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/RagdollController.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Suspension.h"
#include "renderlib/ThreadReflectionMatrix.h"
#include "renderlib/WorldScene.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"
#include "gamelib/RaceLogContexts.h"

// The context is a function-local static, built at the first call, so static initialisers in other
// places can log through it whatever the order they run in.
const KIV::LogContext& GameGfxLog() {
  static const KIV::LogContext log("/Game/Gfx");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext& g_gameGfxLogAtStartUp = GameGfxLog();

namespace {

// Set from outside and not owned. It may be null, so the methods here test it before use and do
// without its answers.
GraphicsManagerServices::IGraphicsManagerAccess* g_graphicsManagerAccess = nullptr;

const KIV::LogContext& GraphicsLog() {
  return ::GameGfxLog();
}

// SetBehaviourGroups switches both groups, while UnhookBehaviours walks the behaviours of the race
// group only.
const CObjectId kRaceGroup("Race");
const CObjectId kPauseGroup("Pause");

// The physics vehicle's wheel count, -1 without one.
int WheelCount(const CZL_BaseVehicle& vehicle) {
  const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  return physics != nullptr ? static_cast<int>(physics->GetNumWheels()) : -1;
}

bool IsWheelSteering(const CZL_BaseVehicle& vehicle, int wheel) {
  const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  if (physics == nullptr || wheel < 0) return false;
  const Physics::Wheel* w = physics->GetWheel(static_cast<KIV::uint32>(wheel));
  // The wheel itself is tested for null first, since a null wheel would otherwise match an empty
  // steering slot.
  return w != nullptr && (physics->GetSteeringWheel(0) == w || physics->GetSteeringWheel(1) == w);
}

// The identifier of an attribute's text; the empty text (or an absent attribute) gives the empty
// name's identifier.
CObjectId AttributeId(CZL_XmlElement* element, const char16_t* name) {
  char narrow[256];
  const char16_t* text = element->GetAttributeW(name);
  ZLXmlText::Utf16ToLatin1(text != nullptr ? text : u"", narrow, sizeof narrow);
  return CObjectId(narrow);
}

// A "ClassId" text: a hex literal is the class identifier itself, any other text its name identifier.
KIV::uint64 ClassIdAttribute(CZL_XmlElement* element) {
  char narrow[256];
  const char16_t* text = element->GetAttributeW(u"ClassId");
  ZLXmlText::Utf16ToLatin1(text != nullptr ? text : u"", narrow, sizeof narrow);
  return GraphicModule::ClassIdOfText(narrow);
}

// Without the access's answer, the vehicle on show is race camera 0's, at its physics position.
bool SightVehicleOnShow(CAbsRace* race, float out[3]) {
  // On false the output is left untouched. Positions that are not finite are refused, so a vehicle
  // thrown out of the world does not put NaN into the matrix that Update hands to the track's
  // components.
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  CZL_BaseVehicle* vehicle = race != nullptr && cameras != nullptr ? cameras->GetFollowedObject(*race, 0) : nullptr;
  const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  if (physics == nullptr) return false;
  const KIV::GVector3& p = physics->m_reference.m_position;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  return true;
}

}  // namespace

namespace GraphicsManagerServices {
IGraphicsManagerAccess* GetGraphicsManagerAccess() { return g_graphicsManagerAccess; }
void SetGraphicsManagerAccess(IGraphicsManagerAccess* access) { g_graphicsManagerAccess = access; }
}  // namespace GraphicsManagerServices

using GraphicsManagerServices::GetGraphicsManagerAccess;

// The modules are loaded here, before a race or world is set, so they hear the notifications of
// both. If the list cannot be read the manager still works, only without modules. The draw line
// stays empty until CreateDrawLine gives it a buffer.
CZL_GraphicsManager::CZL_GraphicsManager(int viewCount) : m_iViewCount(viewCount) {
  m_Drawables.Reserve(kDrawableCapacity);
  m_pDrawLine = KIV::NewObject<KIV::CZL_DrawableLine>();
  LoadModules(kModulesFile);
}

// The order matters. An animation advance under way is finished first; the track's components go
// while the modules still exist, because unregistering notifies them; only then are the modules
// deleted. The entries own their inputs but not their components, and the vehicles are only
// forgotten, not deleted.
CZL_GraphicsManager::~CZL_GraphicsManager() {
  FinishAnimationAhead();
  RemoveDynamicReflections();
  RemoveTrackComponents();
  for (KIV::CZL_DrawableSpline* drawable : m_Drawables) {
    if (drawable != nullptr) drawable->Release();
  }
  m_Drawables.Free();
  KIV::SafeRelease(m_pDrawLine);
  for (GraphicModule::IGraphicModule* module : m_Modules) delete module;
  m_Modules.Free();
  for (ComponentEntry& entry : m_Entries) delete entry.input;
  m_Entries.Free();
  m_StandardModules.Free();
  m_Vehicles.Free();
}

// ---- modules ----------------------------------------------------------------------------------------

bool CZL_GraphicsManager::LoadModules(const char* path) {
  // The result tells whether the list could be read, not whether its entries gave modules: an
  // entry of unknown class is passed over and the result is still true. Once opened, the document
  // is closed on both paths.
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return false;
  CZL_XmlDoc* document = xml->OpenDocument(path, true);
  if (document == nullptr) return false;
  const bool loaded = xml->ReadOrWrite(document, false) && document->GetRoot() != nullptr;
  if (!loaded) {
    GraphicsLog().Warning("%s cannot be read: the race has no graphic modules", path);
  } else {
    for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      const char16_t* tag = child->GetNameW();
      if (tag == nullptr || !ZLXmlText::EqualsLatin1(tag, "Module")) continue;
      const KIV::uint64 classId = ClassIdAttribute(child);
      const CObjectId name = AttributeId(child, u"Name");
      // An entry without the Attribute text counts as a standard module, and only standard modules
      // get Update and PostUpdate. The others still receive notifications and resets.
      const CObjectId attribute =
          child->HasAttribute(u"Attribute") ? AttributeId(child, u"Attribute")
                                            : CObjectId::FromUInt64(GraphicModule::kStandardModuleId);
      // A second entry with the same name and class finds the module made by the first and loads
      // its configuration on top of it.
      if (GraphicModule::IGraphicModule* module = GetOrCreateModule(name, classId, attribute)) {
        module->LoadConfig(child);
      }
    }
  }
  xml->Close(document);
  if (loaded) GraphicsLog().Info("%d graphic modules from %s", m_Modules.Count(), path);
  return loaded;
}

GraphicModule::IGraphicModule* CZL_GraphicsManager::GetOrCreateModule(const CObjectId& name, KIV::uint64 classId,
                                                                      const CObjectId& attribute) {
  // A name belongs to one module. Asking for a known name with another class gives null, not a
  // second module, so the caller must check the result.
  for (GraphicModule::IGraphicModule* module : m_Modules) {
    if (module->GetName() == name) return module->GetClassId() == classId ? module : nullptr;
  }
  GraphicModule::IGraphicModule* module = GraphicModule::ModuleRegistry::Instance().Create(classId);
  if (module == nullptr) return nullptr;
  module->SetName(name);
  module->SetAttribute(attribute);
  // A module that cannot be stored is deleted at once, as nothing else would own it.
  if (!m_Modules.PushBack(module)) {
    delete module;
    return nullptr;
  }
  // Standard modules are kept as indices into m_Modules, in the order of the file, which is
  // therefore their update order. The indices hold because modules are only appended until the
  // destructor frees both lists; removing or sorting modules would break them.
  if (attribute.ToUInt64() == GraphicModule::kStandardModuleId) m_StandardModules.PushBack(m_Modules.Count() - 1);
  return module;
}

// With several modules of one class, the first loaded is returned.
GraphicModule::IGraphicModule* CZL_GraphicsManager::FindByClassId(KIV::uint64 classId) const {
  for (GraphicModule::IGraphicModule* module : m_Modules) {
    if (module->GetClassId() == classId) return module;
  }
  return nullptr;
}

// N is the event number and the argument a pointer carried as an integer: 0 vehicle added, 1
// vehicle leaving, 2 component entry added, 3 component leaving, 4 world set, 5 world leaving, 6
// race set. All modules hear it in load order, standard or not.
template <int N>
void CZL_GraphicsManager::Broadcast(std::uintptr_t argument) {
  const GraphicModule::NotifyParams<N> params(this, argument);
  for (GraphicModule::IGraphicModule* module : m_Modules) module->OnNotify(params);
}

// ---- race and world ---------------------------------------------------------------------------------

void CZL_GraphicsManager::SetRace(CAbsRace* race) {
  // A null race is announced as well, with argument 0, so modules must be ready for it.
  m_pRace = race;
  Broadcast<6>(reinterpret_cast<std::uintptr_t>(race));
}

void CZL_GraphicsManager::SetWorld(CGameWorld* world) {
  // An animation advance started for this frame is completed before the world changes under it.
  FinishAnimationAhead();
  if (world == nullptr) {
    // The world must not keep matrices that go with this manager.
    RemoveDynamicReflections();
    // Sent while m_pWorld still points to the old world; the reflections are already gone, since
    // removing them needs that pointer.
    Broadcast<5>(0);
    m_pWorld = nullptr;
    return;
  }
  // A change of world goes through the full leave of the old one first, so the modules get event 5
  // before event 4. Setting the same world again does this too.
  if (m_pWorld != nullptr) SetWorld(nullptr);
  m_pWorld = world;
  HookScenes();
  Broadcast<4>(reinterpret_cast<std::uintptr_t>(world));
}

void CZL_GraphicsManager::HookScenes() {
  // Every scene applies the behaviours' buffered levels of detail and hidden flags of a view before
  // it draws it; until a world has scenes the hook is retried every frame.
  m_bScenesPending = m_pWorld == nullptr || m_pWorld->GetSceneCount() == 0;
  // Without a world the pending flag stays true, so Update calls this again each frame and
  // StartAnimationAhead refuses to start.
  if (m_pWorld == nullptr) return;
  for (int i = 0; i < m_pWorld->GetSceneCount(); ++i) {
    if (RenderLib::CWorldScene* scene = m_pWorld->GetSceneAt(i)) scene->SetViewHooks(&GCLib::ApplyLodView, &GCLib::ApplyHiddenView);
  }
}

// ---- vehicles and components ------------------------------------------------------------------------

void CZL_GraphicsManager::AddVehicle(CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return;
  // A vehicle already known is skipped, so AddAllVehicles can be called again after new vehicles
  // have joined without registering the old ones twice.
  for (CZL_BaseVehicle* known : m_Vehicles) {
    if (known == vehicle) return;
  }
  if (!m_Vehicles.PushBack(vehicle)) return;
  // The components are registered before the vehicle is announced, so a module that hears event 0
  // finds their entries already in place.
  RegisterGraphicComponent(vehicle->GetComponentSlot1());
  RegisterGraphicComponent(vehicle->GetComponentSlot0());
  Broadcast<0>(reinterpret_cast<std::uintptr_t>(vehicle));
}

void CZL_GraphicsManager::AddAllVehicles() {
  CZL_BaseVehicleManager* vehicles = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  if (vehicles == nullptr) return;
  for (CZL_BaseVehicle* vehicle : vehicles->GetVehicles()) AddVehicle(vehicle);
}

void CZL_GraphicsManager::RemoveVehicle(CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return;
  // The modules hear that the vehicle is leaving while its components are still registered and
  // hooked.
  Broadcast<1>(reinterpret_cast<std::uintptr_t>(vehicle));
  if (GCLib::GraphicComponentInterface* component = vehicle->GetComponentSlot0()) {
    const int children = component->GetChildCount();
    // Unregistering takes out one entry and not those of the children, so the children are taken
    // out by their own calls, before the parent.
    for (int i = 0; i < children; ++i) UnregisterGraphicComponent(component->GetChild(i));
    UnregisterGraphicComponent(component);
  }
  for (int i = 0; i < m_Vehicles.Count(); ++i) {
    if (m_Vehicles[i] == vehicle) {
      m_Vehicles.EraseAt(i);
      break;
    }
  }
}

void CZL_GraphicsManager::RegisterGraphicComponent(GCLib::GraphicComponentInterface* component) {
  if (component == nullptr) return;
  // A component already registered gets no second entry, but its children are still visited, so a
  // repeated call picks up children added since.
  if (FindEntry(component) == nullptr) {
    ComponentEntry entry;
    entry.component = component;
    const KIV::uint64 inputClass = component->GetInputClassId();
    // Input class 0 means the component takes no input. Its entry then holds null, which Update
    // passes on as it is.
    if (inputClass != 0) entry.input = GCLib::CreateBehaviourInput(inputClass, m_iViewCount);
    if (!m_Entries.PushBack(entry)) {
      delete entry.input;
      return;
    }
    // The address is that of the entry's place in the array and is good only during the
    // notification: the swap that follows, and later additions or removals, can put another entry
    // there.
    Broadcast<2>(reinterpret_cast<std::uintptr_t>(&m_Entries[m_Entries.Count() - 1]));
    // The new entry joins the registered range at its end.
    std::swap(m_Entries[m_iRegistered], m_Entries[m_Entries.Count() - 1]);
    // Entries below m_iRegistered are those that Update, Reset and SetBehaviourGroups walk. With 3
    // entries, all registered, the new one at index 3 swaps with itself and the count becomes 4.
    ++m_iRegistered;
  }
  const int children = component->GetChildCount();
  for (int i = 0; i < children; ++i) RegisterGraphicComponent(component->GetChild(i));
}

void CZL_GraphicsManager::UnregisterGraphicComponent(GCLib::GraphicComponentInterface* component) {
  if (component == nullptr) return;
  int index = -1;
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].component == component) {
      index = i;
      break;
    }
  }
  if (index < 0) return;
  // The modules hear of it before anything of the entry changes.
  Broadcast<3>(reinterpret_cast<std::uintptr_t>(component));
  // The behaviours let go of the vehicle and its links before the input is deleted and the entry
  // disappears.
  UnhookBehaviours(component);
  delete m_Entries[index].input;
  m_Entries[index].input = nullptr;
  // The last registered entry fills the gap, the last entry the place it left.
  if (index < m_iRegistered) {
    // With A, B, C, D registered, removing B lowers the count to 3 and swaps B with D, giving A,
    // D, C, B; B is then last and is popped. The order of entries is therefore not kept, and
    // nothing may rely on it.
    --m_iRegistered;
    std::swap(m_Entries[index], m_Entries[m_iRegistered]);
    index = m_iRegistered;
  }
  std::swap(m_Entries[index], m_Entries[m_Entries.Count() - 1]);
  m_Entries.PopBack();
}

void CZL_GraphicsManager::AddTrackComponent(GCLib::GraphicComponentInterface* component) {
  // The manager takes ownership: the component is deleted here if it cannot be stored, otherwise
  // by RemoveTrackComponents. Null or an already listed component changes nothing.
  if (component == nullptr || m_TrackComponents.Find(component) >= 0) return;
  if (!m_TrackComponents.PushBack(component)) {
    delete component;
    return;
  }
  RegisterGraphicComponent(component);
}

void CZL_GraphicsManager::RemoveTrackComponents() {
  while (!m_TrackComponents.IsEmpty()) {
    GCLib::GraphicComponentInterface* component = m_TrackComponents[m_TrackComponents.Count() - 1];
    // Taken off the list before it is unregistered and deleted, so the list never holds a deleted
    // component, even while the modules are being notified.
    m_TrackComponents.PopBack();
    const int children = component->GetChildCount();
    for (int i = 0; i < children; ++i) UnregisterGraphicComponent(component->GetChild(i));
    UnregisterGraphicComponent(component);
    delete component;
  }
  m_TrackComponents.Free();
}

CZL_GraphicsManager::ComponentEntry* CZL_GraphicsManager::FindEntry(GCLib::GraphicComponentInterface* component) {
  // The result points into m_Entries and is good only until the next component is registered or
  // unregistered, so it should not be stored.
  if (component == nullptr) return nullptr;
  for (ComponentEntry& entry : m_Entries) {
    if (entry.component == component) return &entry;
  }
  return nullptr;
}

int CZL_GraphicsManager::SetBehaviourGroups(int raceState, int pauseState) {
  int result = 0;
  for (int i = 0; i < m_iRegistered; ++i) {
    m_Entries[i].component->SetGroupActive(kRaceGroup.ToUInt64(), raceState);
    // The value returned is that of the pause switch on the last registered component, or 0 when
    // none is registered.
    result = m_Entries[i].component->SetGroupActive(kPauseGroup.ToUInt64(), pauseState) ? 1 : 0;
  }
  return result;
}

void CZL_GraphicsManager::DetachAll() {
  // An advance still running is finished before behaviours are unhooked and components reset. All
  // entries are unhooked first, while the whole set of components still exists; the track's
  // components and the vehicles are removed after that.
  FinishAnimationAhead();
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].component == nullptr) continue;
    UnhookBehaviours(m_Entries[i].component);
    m_Entries[i].component->Reset();
  }
  // The track's components go with the race (their crowd listens to the race's vehicles).
  RemoveTrackComponents();
  while (!m_Vehicles.IsEmpty()) {
    CZL_BaseVehicle* last = m_Vehicles[m_Vehicles.Count() - 1];
    const int before = m_Vehicles.Count();
    RemoveVehicle(last);
    // RemoveVehicle returns at once for a null entry and erases nothing; popping it here keeps the
    // loop from running for ever.
    if (m_Vehicles.Count() == before) m_Vehicles.PopBack();
  }
}

// ---- behaviours -------------------------------------------------------------------------------------

void CZL_GraphicsManager::HookBehaviours() {
  // Counted afresh at each call, so hooking again does not add to the old total. Only the children
  // of the two slot components are hooked, not the slot components' own behaviours and not deeper
  // levels.
  m_iCameraLods = 0;
  for (CZL_BaseVehicle* vehicle : m_Vehicles) {
    for (GCLib::GraphicComponentInterface* component : {vehicle->GetComponentSlot0(), vehicle->GetComponentSlot1()}) {
      if (component == nullptr) continue;
      const int children = component->GetChildCount();
      for (int i = 0; i < children; ++i) HookComponentBehaviours(component->GetChild(i), *vehicle);
    }
  }
  if (m_iCameraLods > 0) {
    const cameralib::CZL_CameraMng* cameras = m_pRace != nullptr ? m_pRace->GetRaceCameraManager() : nullptr;
    GraphicsLog().Info("%d camera-based level(s) of detail follow %s", m_iCameraLods,
                       cameras != nullptr ? "the race's cameras" : "no camera manager (the race has none)");
  }
}

void CZL_GraphicsManager::HookComponentBehaviours(GCLib::GraphicComponentInterface* component,
                                                  CZL_BaseVehicle& vehicle) {
  if (component == nullptr) return;
  GraphicsManagerServices::IGraphicsManagerAccess* access = GetGraphicsManagerAccess();
  const int count = component->GetBehaviourCount();
  for (int i = 0; i < count; ++i) {
    GCLib::GraphicBehaviourInterface* behaviour = component->GetBehaviourAt(i);
    if (behaviour == nullptr) continue;
    // Done for each behaviour even without the access, which is needed only for the links made in
    // the switch.
    behaviour->SetGameObject(&vehicle);
    // The level of detail that follows the active camera hears the race's camera switches.
    if (behaviour->GetClassId() == kCameraBasedLodBehaviour) {
      // The class identifier serves as the type check for this cast. Without a race the behaviour
      // is bound to no cameras, which also drops an earlier binding.
      auto* lod = static_cast<GCLib::CameraBasedLodBehaviour*>(behaviour);
      lod->BindCameraSet(m_pRace != nullptr ? m_pRace->GetRaceCameraManager() : nullptr);
      ++m_iCameraLods;
    }
    if (access == nullptr) continue;
    switch (const KIV::uint32 id = behaviour->GetClassId()) {
      case kDeformationBehaviour:
      case kLightBehaviour:
      case kAttachPartBehaviour:
      case kCameraBasedLodBehaviour:
      case kDirtBehaviour:
      case kDirtWheelBehaviour:
      case kCrewCodriverBehaviour:
      case kLeverBehaviour:
        access->LinkBehaviour(behaviour, id, vehicle, *this);
        break;
      default:
        break;
    }
  }
}

void CZL_GraphicsManager::UnhookBehaviours(GCLib::GraphicComponentInterface* component) {
  if (component == nullptr) return;
  GraphicsManagerServices::IGraphicsManagerAccess* access = GetGraphicsManagerAccess();
  // A component without a race group has nothing to unhook itself, but its children are still
  // walked.
  if (const GCLib::BehaviourGroup* race = component->FindGroup(kRaceGroup.ToUInt64())) {
    for (int i = 0; i < race->behaviours.Count(); ++i) {
      GCLib::GraphicBehaviourInterface* behaviour = race->behaviours[i];
      if (behaviour == nullptr) continue;
      behaviour->ClearGameObject();
      if (behaviour->GetClassId() == kCameraBasedLodBehaviour) {
        // Ends the tie made in HookComponentBehaviours, so the behaviour no longer refers to
        // cameras that go with the race.
        static_cast<GCLib::CameraBasedLodBehaviour*>(behaviour)->BindCameraSet(nullptr);
      }
      if (access == nullptr) continue;
      switch (const KIV::uint32 id = behaviour->GetClassId()) {
        case kDeformationBehaviour:
        case kLightBehaviour:
        case kAttachPartBehaviour:
        case kCameraBasedLodBehaviour:
        case kDirtBehaviour:
        case kDirtWheelBehaviour:
          access->ClearBehaviourLinks(behaviour, id);
          break;
        default:
          break;
      }
    }
  }
  const int children = component->GetChildCount();
  // DetachAll calls this for each entry, and children have entries of their own, so a behaviour
  // can be unhooked more than once. The steps here must stay harmless when repeated.
  for (int i = 0; i < children; ++i) UnhookBehaviours(component->GetChild(i));
}

// ---- wheels -----------------------------------------------------------------------------------------

void CZL_GraphicsManager::SetupWheelItems() {
  for (CZL_BaseVehicle* vehicle : m_Vehicles) {
    GCLib::GraphicComponentInterface* component = vehicle->GetComponentSlot0();
    // WheelCount gives -1 without physics, so such a vehicle is skipped; one with physics but zero
    // wheels still goes through and has its wheel list cleared.
    if (component == nullptr || WheelCount(*vehicle) < 0) continue;
    BindWheels(*vehicle, component);
  }
}

void CZL_GraphicsManager::BindWheels(CZL_BaseVehicle& vehicle, GCLib::GraphicComponentInterface* component) {
  GraphicsManagerServices::IGraphicsManagerAccess* access = GetGraphicsManagerAccess();
  // The wheels are the bike's: the slot-0 component's sub-component "Vehicle" (the component itself
  // when it has none).
  if (GCLib::GraphicComponentInterface* sub = component->FindChildByRole(CObjectId("Vehicle").ToUInt64())) {
    component = sub;
  }
  if (access != nullptr) access->StoreRiderBones(vehicle, component);
  const int wheels = WheelCount(vehicle);
  // A working copy of the item list. An item claimed by a wheel is erased from it, so two wheels
  // can never share one, and equal tags are handed out in item order.
  KIV::CGrowableArray<GCLib::GraphicItem*> work;
  const int items = component->GetGraphicItemCount();
  for (int i = 0; i < items; ++i) work.PushBack(component->GetGraphicItem(i));
  // Only the vehicle component keeps a wheel list.
  auto* wheelList = dynamic_cast<GCLib::GraphicComponentVehicle*>(component);
  // Cleared first, so that binding a vehicle again replaces the records and does not add a second
  // set.
  if (wheelList != nullptr) wheelList->ClearWheelRecords();
  KIV::CGrowableArray<GraphicsManagerServices::WheelBinding> bindings;
  CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  for (int w = 0; w < wheels; ++w) {
    // Only on a two-wheeler does the steering wheel look for its own tag. With four wheels each
    // one looks for WHEEL, so which item belongs to which wheel depends on the order of the
    // component's items.
    const KIV::uint64 tag = KIV::Hash64(IsWheelSteering(vehicle, w) && wheels == 2 ? "STEERING_WHEEL" : "WHEEL");
    GraphicsManagerServices::WheelBinding binding;
    binding.wheel = w;
    for (int i = 0; i < work.Count(); ++i) {
      if (work[i] != nullptr && work[i]->HasTag(tag)) {
        binding.item = work[i];
        work.EraseAt(i);
        break;
      }
    }
    // The wheel's mount and size from the item's named objects (none without an item: the record
    // keeps its unmeasured defaults and the physics wheel its mount).
    WheelItemLink link;
    link.m_iWheelIndex = w;
    link.m_pItem = binding.item;
    Physics::WheelGeometry& measured = binding.geometry;
    if (binding.item != nullptr) {
      const Physics::Suspension* suspension = physics != nullptr ? physics->GetSuspension(w) : nullptr;
      // Four wheels are measured as a car's; any other count takes the bike's way.
      if (wheels == 4) {
        CZL_BaseVehicleManager::FillCarWheelGeometry(binding.item, measured, suspension, link);
      } else {
        CZL_BaseVehicleManager::FillBikeWheelGeometry(binding.item, measured, suspension, link);
      }
      GraphicsLog().Info("wheel %d of vehicle %d measured from \"%s\": radius %.3f, width %.3f, mount %.3f,%.3f,%.3f, hub %.3f,%.3f,%.3f, rake %.3f",
                     w, static_cast<int>(vehicle.GetIndex()), binding.item->GetName().c_str(), measured.radius, measured.width,
                     measured.handleToChassisOffset.x, measured.handleToChassisOffset.y, measured.handleToChassisOffset.z,
                     measured.spokeToSuspensionOffset.x, measured.spokeToSuspensionOffset.y,
                     measured.spokeToSuspensionOffset.z, measured.rake);
    }
    if (wheelList != nullptr) {
      GCLib::GraphicComponentVehicle::WheelRecord record;
      record.wheel = binding.wheel;
      record.item = binding.item;
      record.radius = link.m_fRadius;
      wheelList->AddWheelRecord(record);
    }
    // Pushed for each wheel, with or without an item, so position i is wheel i. The physics
    // records built below rely on this: skipping a wheel without an item would give later wheels
    // the wrong geometry.
    bindings.PushBack(binding);
  }
  // The physics vehicle copies record i into suspension i; a wheel left unmeasured keeps its mount.
  if (wheels > 0 && physics != nullptr) {
    KIV::CGrowableArray<Physics::SuspensionGeometry> records;
    for (int i = 0; i < bindings.Count(); ++i) records.PushBack(bindings[i].geometry);
    const int taken = physics->SetupWheelGeometry(records.Data(), records.Count());
    GraphicsLog().Info("vehicle %d rides on %d of its %d measured wheel(s)", static_cast<int>(vehicle.GetIndex()), taken,
                       wheels);
    records.Free();
  }
  work.Free();
  bindings.Free();
}

// ---- race start and per frame ----------------------------------------------------------------------

void CZL_GraphicsManager::StartForRace(PhysicsSimulation* simulation) {
  // The modules keep their own running state; their base has nothing to start. The collidable
  // objects' poses reach their 3D objects at the engine's synchronisation point.
  AddDynamicReflections();
  // Without a simulation the reflections have still been set up; only the collidables'
  // synchronisation is left out.
  if (simulation == nullptr) return;
  for (CollidableObjectManager* manager :
       {simulation->GetCollidableObjectManager(), simulation->GetSecondCollidableObjectManager()}) {
    if (manager == nullptr) continue;
    CollidableObjectManagerThreadSync* sync = CollidableObjectManagerThreadSync::Create(manager);
    if (sync == nullptr) continue;
    if (m_pWorld != nullptr) {
      m_pWorld->AddThreadSync(sync);
    } else {
      // Without a world there is nothing to hand the object to, so it is destroyed here and not
      // leaked.
      KIV::ThreadSync::Destroy(sync);
    }
  }
}

namespace {
// The flagged objects among these and, recursively, among their children.
void CollectReflecting(KIV::CObject3d* object, std::vector<KIV::CObject3d*>& kept) {
  if (object == nullptr) return;
  // A flagged object is taken and its children are still searched; an object without the flag does
  // not stop the search below it either.
  if ((object->GetFlags() & CZL_GraphicsManager::kDynamicReflectionFlag) != 0) kept.push_back(object);
  for (int i = 0; i < object->GetChildCount(); ++i) CollectReflecting(object->GetChildAt(i), kept);
}
}  // namespace

void CZL_GraphicsManager::AddDynamicReflections() {
  GraphicsManagerServices::IGraphicsManagerAccess* access = GetGraphicsManagerAccess();
  KIV::CEngine* engine = m_pWorld != nullptr ? m_pWorld->GetEngine() : nullptr;
  KIV::CThreadManager* threads = engine != nullptr ? engine->GetThreadManager() : nullptr;
  // The access finds the model's objects and the thread manager makes the matrices, so without
  // either there are no dynamic reflections at all. A thread manager also implies a world, which
  // the loop then uses unchecked.
  if (access == nullptr || threads == nullptr) return;
  for (CZL_BaseVehicle* vehicle : m_Vehicles) {
    GCLib::GraphicComponentInterface* component = vehicle != nullptr ? vehicle->GetComponentSlot0() : nullptr;
    if (component == nullptr) continue;
    std::vector<KIV::CObject3d*> objects;
    access->CollectModelObjects(component, "Vehicle", objects);
    std::vector<KIV::CObject3d*> kept;
    for (KIV::CObject3d* object : objects) CollectReflecting(object, kept);
    // A vehicle with no flagged object gets no matrix; otherwise all its flagged objects share
    // one.
    if (kept.empty()) continue;
    auto* matrix = threads->CreateSync<RenderLib::CThreadReflectionMatrix>();
    if (matrix == nullptr) continue;
    // The game side writes, the render side reads: the manager's current indices.
    matrix->SetIndices(static_cast<KIV::int32>(matrix->GetBufferIndex(1)),
                       static_cast<KIV::int32>(matrix->GetBufferIndex(0)));
    // Recorded before the world or the thread manager knows of the matrix, so
    // RemoveDynamicReflections can find each one in use. If recording fails, nothing refers to the
    // matrix yet and it can be destroyed directly.
    if (!m_Reflections.PushBack({vehicle, matrix})) {
      KIV::ThreadSync::Destroy(matrix);
      continue;
    }
    for (KIV::CObject3d* object : kept) m_pWorld->AddDynamicReflection(object, matrix);
    threads->Add(matrix);
  }
}

void CZL_GraphicsManager::RemoveDynamicReflections() {
  for (ReflectionEntry& entry : m_Reflections) {
    // The world drops its objects' ties to the matrix before the matrix itself goes. A matrix
    // known to a thread manager leaves through that manager; one that is not is destroyed
    // directly.
    if (m_pWorld != nullptr) m_pWorld->RemoveDynamicReflection(entry.matrix);
    if (KIV::CThreadManager* threads = entry.matrix->GetThreadManager()) {
      threads->Remove(entry.matrix);
    } else {
      KIV::ThreadSync::Destroy(entry.matrix);
    }
  }
  m_Reflections.Free();
}

void CZL_GraphicsManager::Reset() {
  GCLib::AnimationHandOver::NoteWhileAhead("the graphics reset");
  // m_fLastTime is kept, so the first step after a reset can be negative while the frame count
  // starts again; ClockOf allows for that in the offset.
  m_fTimeOffset = 0.0f;
  for (int i = 0; i < m_iRegistered; ++i) m_Entries[i].component->Reset();
  for (GraphicModule::IGraphicModule* module : m_Modules) module->Reset();
}

void CZL_GraphicsManager::TransferObjects() {
  if (m_pWorld == nullptr) return;
  m_pWorld->TransferObject(m_pDrawLine, 0);
  for (KIV::CZL_DrawableSpline* drawable : m_Drawables) m_pWorld->TransferObject(drawable, 1);
}

// Changes no member, so the animation's early start and Update can work out the same clock from
// the same values; Update alone stores the result.
CZL_GraphicsManager::FrameClock CZL_GraphicsManager::ClockOf(bool started, float raceTime, KIV::int32 frameCount) const {
  FrameClock clock{m_fLastTime, 0.0f, m_fTimeOffset};
  if (started) {
    // The offset holds the time gathered before the start, so the clock runs on when race time
    // begins at 0. After 300 frames of 0.01 the offset is 3.0; race time 0 gives 3.0 and race time
    // 0.01 gives 3.01, a step of 0.01.
    clock.time = m_fTimeOffset + raceTime;
    clock.step = clock.time - m_fLastTime;
  } else {
    clock.time = static_cast<float>(static_cast<KIV::uint32>(frameCount)) * GetLogicPeriod();
    clock.step = clock.time - m_fLastTime;
    clock.offset += clock.step;
    // When the frame count restarts the step is negative: a last time of 100 and a new time of
    // 0.01 give -99.99, and the offset is held at 0 so that it does not pull the race's clock
    // below zero.
    if (clock.offset < 0.0f) clock.offset = 0.0f;
  }
  return clock;
}

namespace {
// A permission for one start: StartAnimationAhead clears it each time it is called.
bool g_animationAheadAllowed = false;
}  // namespace

void CZL_GraphicsManager::AllowAnimationAhead(bool allowed) { g_animationAheadAllowed = allowed; }

GraphicModule::AnimKitModule* CZL_GraphicsManager::AheadAnimationKit() const {
  // The modules the update runs before the kit fill the behaviours' inputs from the race and raise
  // the start's events on the race machine's changes: nothing the kit's advance reads or writes.
  for (KIV::int32 index : m_StandardModules) {
    GraphicModule::IGraphicModule* module = m_Modules[index];
    const KIV::uint64 id = module != nullptr ? module->GetClassId() : 0;
    if (id == GraphicModule::AnimKitModule::kClassId) return static_cast<GraphicModule::AnimKitModule*>(module);
    if (id != GraphicModule::ClassIds::kBikeInputFiller && id != GraphicModule::ClassIds::kRiderInputFiller &&
        id != GraphicModule::ClassIds::kStartingRaceEventModule) {
      return nullptr;
    }
  }
  return nullptr;
}

bool CZL_GraphicsManager::StartAnimationAhead() {
  // The exchange stands first in the condition, so the permission is used up even when another
  // test refuses, and cannot linger into a later frame.
  if (!std::exchange(g_animationAheadAllowed, false) || m_pRace == nullptr || m_bScenesPending) return false;
  const CAbsRace& race = *m_pRace;
  // The update runs this frame only with the presentation's column on; a replay's playback poses
  // the riders in its own steps.
  if (!race.IsPauseColumnOn(CAbsRace::kPresentation) || race.Replay) return false;
  GraphicModule::AnimKitModule* kit = AheadAnimationKit();
  // A ragdoll that is driving a rider rules out the early start for this frame.
  if (kit == nullptr || GCLib::RagdollController::AnyDriving()) return false;
  // The clock as the step's end leaves it: the tick of a started race (the race starts, and stand-by
  // ends, in the work before the physics step), one more frame.
  const bool ticks = race.RaceStarted && !race.StandBy;
  // Must give the race time that Update will read after the physics step; otherwise the kit would
  // advance by a different step from the other modules. In stand-by or before the start the time
  // does not tick and is taken as it is.
  const float raceTime =
      ticks ? static_cast<float>(static_cast<double>(race.RaceTime) + static_cast<double>(GetLogicPeriod())) : race.RaceTime;
  // Only the step is used and nothing is stored, so m_fLastTime and the offset are unchanged when
  // Update works out the clock for the same frame.
  const FrameClock clock = ClockOf(race.RaceStarted, raceTime, race.ActualFrameCount + 1);
  return kit->StartAhead(clock.step);
}

bool CZL_GraphicsManager::FinishAnimationAhead() {
  // May be called at any time: without a kit, or with no advance under way, it does nothing and
  // returns false.
  auto* kit = static_cast<GraphicModule::AnimKitModule*>(FindByClassId(GraphicModule::AnimKitModule::kClassId));
  if (kit == nullptr || !kit->IsAhead()) return false;
  kit->FinishAhead();
  return true;
}

void CZL_GraphicsManager::Update() {
  if (m_bScenesPending) HookScenes();
  GraphicsManagerServices::IGraphicsManagerAccess* access = GetGraphicsManagerAccess();
  CZL_BaseVehicle* followed = m_pRace != nullptr && access != nullptr ? access->GetFollowedVehicle(*m_pRace) : nullptr;

  float position[3];
  // position is filled only when this is true; the focus point at the end of the update depends on
  // the same flag.
  const bool placed = followed != nullptr && access != nullptr && access->GetVehiclePosition(*followed, position);
  // The track's components (their crowd) follow the vehicle on show.
  float sighted[3];
  if (placed) std::memcpy(sighted, position, sizeof sighted);
  // The followed vehicle's position is preferred, and the race camera's vehicle is looked up only
  // without it. If both fail, the track's inputs keep their last matrix.
  if (!m_TrackComponents.IsEmpty() && (placed || SightVehicleOnShow(m_pRace, sighted))) {
    // No rotation, only the position in the fourth row. It is set before the component loop, so
    // the track's components use it in this same frame.
    KIV::GMatrix at = KIV::GMatrix::IDENTITY;
    at.m[3][0] = sighted[0];
    at.m[3][1] = sighted[1];
    at.m[3][2] = sighted[2];
    for (GCLib::GraphicComponentInterface* track : m_TrackComponents) {
      ComponentEntry* entry = FindEntry(track);
      if (entry != nullptr && entry->input != nullptr) entry->input->SetPhysicsMatrix(at, 0);
    }
  }

  // Without a race the clock stands still with step 0, but modules and components are still
  // updated.
  float time = m_fLastTime;
  float step = 0.0f;
  if (m_pRace != nullptr) {
    const FrameClock clock = ClockOf(m_pRace->RaceStarted, m_pRace->RaceTime, m_pRace->ActualFrameCount);
    time = clock.time;
    step = clock.step;
    m_fTimeOffset = clock.offset;
  }
  m_fLastTime = time;

  // The modules run before the components because they fill the inputs that the components read in
  // the loop below.
  for (KIV::int32 index : m_StandardModules) m_Modules[index]->Update(time, step);
  KIV::CCamera* cameras[2] = {nullptr, nullptr};
  int cameraCount = 0;
  if (m_pWorld != nullptr) {
    // A view takes at most two cameras, the size of the array.
    for (int i = 0; i < 2 && i < m_pWorld->GetNumberOfCameras(); ++i) cameras[cameraCount++] = m_pWorld->GetCurrentCamera(i);
  }
  {
    // One hold of the buffers' lock across the components: their own holds only count themselves into
    // it, so no mutex call is made per component. A resource worker's store (an attach on loading) may
    // wait for the whole pass in exchange. A component attached here attaches outside the hold, as an
    // attach outside the pass always has: the hold is dropped for it and taken again after it.
    assert(GCLib::buffer_lock_detail::t_holds == 0 && "no buffer lock is held when the components update");
    std::optional<GCLib::BufferLock> held;
    for (int i = 0; i < m_iRegistered; ++i) {
      // A component's update first walks a chain of objects of its own (its state, its groups' list,
      // its groups, their lists, its behaviours), each found through the one before: while this one
      // updates, the components a few places ahead are asked for one link each, the farthest for the
      // first, so each link is there when the next is asked for. Only hints.
      if (i + 4 < m_iRegistered) {
        // With i at 10, component 14 has its first 256 bytes and its input fetched, 13 is asked
        // for stage 3, 12 for stage 2 and 11 for stage 1. A component thus passes through all four
        // distances before its own turn.
        const char* ahead = reinterpret_cast<const char*>(m_Entries[i + 4].component);
        for (int line = 0; line < 4; ++line) __builtin_prefetch(ahead + 64 * line);
        __builtin_prefetch(m_Entries[i + 4].input);
      }
      for (int stage = 3; stage >= 1; --stage) {
        if (i + stage < m_iRegistered) m_Entries[i + stage].component->PrefetchUpdate(stage);
      }
      GCLib::BehaviourInput* input = m_Entries[i].input;
      if (input != nullptr) {
        // All inputs get the same time, step and cameras. This is done before the behaviours are
        // attached and updated.
        input->m_fTime = time;
        input->m_fTimeStep = step;
        input->SetViews(cameras, cameraCount);
      }
      GCLib::GraphicComponentInterface* component = m_Entries[i].component;
      if (!component->AreBehavioursAttached()) {
        held.reset();
        component->AttachBehaviours();
      }
      if (!held) held.emplace();
      component->Update(input);
    }
  }
  // Runs after all components have updated and after the buffers' lock is released at the end of
  // the block above.
  for (KIV::int32 index : m_StandardModules) m_Modules[index]->PostUpdate(time, step);

  if (m_pRace != nullptr && access != nullptr && access->HasRaceCamera(*m_pRace)) {
    // -1 stands for no centre. It is still sent to the drawables when the camera is of kind 1, no
    // vehicle is followed or no sample is found, so an old centre does not remain.
    int centre = -1;
    if (access->GetCameraKind(*m_pRace) != 1 && followed != nullptr) {
      if (const CZL_PlayComponent* play = CZL_PlayComponent::Of(*followed)) {
        const CZL_SampledSpline* spline = play->GetFollower().GetSpline();
        const CZL_SplineInfo* sample = play->GetFollower().GetCurrentSample();
        const CZL_BaseVehicleManager* vehicles = m_pRace->GetVehicleManager();
        const CZL_PlayManager* splines = vehicles != nullptr ? CZL_PlayManager::Existing(*vehicles) : nullptr;
        const CZL_SampledSpline* main = splines != nullptr ? splines->GetSpline(0) : nullptr;
        if (spline != nullptr && sample != nullptr) {
          // On a lead-in line the tracker's index is not the main line's: its nearest main sample is.
          if (main != nullptr && main != spline) {
            const CZL_SplineInfo* nearest = main->FindNearestSample(sample->Point);
            centre = nearest != nullptr ? main->IndexOf(nearest) : -1;
          } else {
            centre = spline->IndexOf(sample);
          }
        }
      }
    }
    for (KIV::CZL_DrawableSpline* drawable : m_Drawables) drawable->SetCentre(centre);
  }
  // Without a placed vehicle the world keeps the focus point it had.
  if (placed && m_pWorld != nullptr) m_pWorld->SetFocusPoint(position);
  UpdateVehicleViews();
}

void CZL_GraphicsManager::UpdateVehicleViews() {
  CThreadWorldData* data = m_pWorld != nullptr ? m_pWorld->GetThreadWorldData() : nullptr;
  if (data == nullptr) return;
  const int buffer = static_cast<int>(data->GameIndex());
  KIV::uint32& count = data->GetRecordCount(buffer);
  // Emptied before the checks that may return early, so a frame without race or cameras leaves no
  // records from an earlier use of this buffer. count refers to the buffer's own counter, so
  // raising it below publishes a record.
  count = 0;
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (m_pRace == nullptr || cameras == nullptr) return;
  const int views = std::min(m_pWorld->GetNumberOfCameras(), 2);
  for (int view = 0; view < views; ++view) {
    CZL_BaseVehicle* vehicle = cameras->GetFollowedObject(*m_pRace, view);
    const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    if (physics == nullptr) continue;
    // The physics position serves until a chassis object is found, whose world matrix then gives
    // the drawn position from elements 12 to 14.
    KIV::GVector3 point = physics->m_reference.m_position;
    GCLib::GraphicComponentInterface* component = vehicle->GetComponentSlot0();
    if (component != nullptr) {
      if (GCLib::GraphicComponentInterface* sub = component->FindChildByRole(CObjectId("Vehicle").ToUInt64())) {
        component = sub;
      }
    }
    if (KIV::CObject3d* chassis = component != nullptr ? component->GetChassisObject() : nullptr) {
      float world[16];
      chassis->ComputeWorldMatrix(world);
      point = {world[12], world[13], world[14]};
    }
    // A bike thrown out of the world gives no capture point.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) continue;
    // Indexed by count and not by view, so the records have no gaps: if view 0 has no vehicle,
    // record 0 holds view 1 with its own camera.
    CThreadWorldData::VehicleViewRecord& record = data->GetVehicleView(buffer, static_cast<int>(count));
    record.camera = m_pWorld->GetCurrentCamera(view);
    record.capturePoint[0] = point.x;
    record.capturePoint[1] = point.y;
    record.capturePoint[2] = point.z;
    KIV::GMatrix yaw;
    physics->GetYawMatrix(yaw);
    static_assert(sizeof yaw <= sizeof record.renderData, "the yaw frame fits the render data");
    // The yaw matrix may be smaller than the render data, so the rest is zeroed and does not keep
    // bytes from an earlier frame.
    std::memset(record.renderData, 0, sizeof record.renderData);
    std::memcpy(record.renderData, &yaw, sizeof yaw);
    ++count;
  }
}

// ---- drawables --------------------------------------------------------------------------------------

KIV::CZL_DrawableSpline* CZL_GraphicsManager::AddDrawableSpline(IGraphicResourceSource* source,
                                                               const CZL_SampledSpline& spline, bool custom,
                                                               float width, float height, KIV::uint32 colour) {
  // Unless custom is set, the width, height and colour passed in are ignored: the first two come
  // from the game's configuration, or from its defaults when none is loaded, and the colour is the
  // default one.
  if (!custom) {
    const CZL_GameConfig* config = CZL_GameFileMng::GetInstance()->GetGameConfig();
    width = config != nullptr ? config->m_Spline.SplineWidth : GameConfigSpline().SplineWidth;
    height = config != nullptr ? config->m_Spline.SplineTrackOffset : GameConfigSpline().SplineTrackOffset;
    colour = kDefaultSplineColour;
  }
  KIV::CZL_DrawableSpline* drawable = KIV::NewObject<KIV::CZL_DrawableSpline>();
  if (drawable == nullptr) return nullptr;
  drawable->Build(source, spline, colour, width, height, nullptr);
  // The list keeps the creating reference, which the destructor releases, so the caller must not
  // release the pointer it gets. If the list cannot grow, the drawable is released here and null
  // returned.
  if (!m_Drawables.PushBack(drawable)) {
    drawable->Release();
    return nullptr;
  }
  return drawable;
}

void CZL_GraphicsManager::SetSplineColour(const CObjectId& splineId, KIV::uint32 colour) {
  // Tints each drawable of the spline, as one spline may have been added several times. An unknown
  // identifier changes nothing.
  for (KIV::CZL_DrawableSpline* drawable : m_Drawables) {
    if (drawable->GetSplineId() == splineId) drawable->SetTint(colour);
  }
}
