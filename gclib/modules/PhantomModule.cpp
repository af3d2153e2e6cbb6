/*
 * Drives the visibility, pose and shader colours of the race's ghost graphics once per Update, and
 * draws the trail of one followed ghost. The entries are the shared state: an entry joins a
 * participant, the ghost registered for it, an owner pointer that keys its slot in the pool, and a
 * graphic. Race settings, register callbacks and hand-overs fill the entries. Update then measures
 * depths, sorts by them, deals out slots in that order and lets Prepare write what ApplyToModel
 * passes on to the root objects. Graphics can be attached only to entries that exist, and a trail
 * needs a world, then a drawer, then a registered ghost with a trajectory.
 */
#include "gclib/modules/PhantomModule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/drawables/DrawablePhantomSpline.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "genericlib/meta/MakeProperty.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/Camera.h"
#include "kiv/render/ColorSpace.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/world/Base3dWorld.h"
#include "vehicle/VehicleCfg.h"

namespace GraphicModule {

namespace {

// A function-local static is built on first call, so logging does not depend on the order in which
// static objects are initialised.
const KIV::LogContext& PhantomLog() {
  static const KIV::LogContext log("/GCLib/Modules/Phantom");
  return log;
}

// A configuration value that does not read keeps the default; distances must rise.
bool Finite(float value) { return std::isfinite(value); }

}  // namespace

// The class and its properties are statics filled under build.First(); later calls return the same
// object. Values are placed by byte offset, so the type given to MakeProperty must match the field
// it points at.
KIV::Metadata::Class* PhantomModule::Config::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(Config), nullptr, 0, "Module", nullptr, 0, nullptr, nullptr, nullptr);
  // The size must cover the MakeProperty calls below; a new parameter needs both a larger array
  // and its own call.
  static KIV::Metadata::Property s_p[11];
  if (build.First()) {
    int i = 0;
    MakeProperty<GReal>(s_p[i++], "m_fadeInMinDistance", offsetof(Config, m_fadeInMinDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "m_fadeInMaxDistance", offsetof(Config, m_fadeInMaxDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "m_fadeOutMinDistance", offsetof(Config, m_fadeOutMinDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "m_fadeOutMaxDistance", offsetof(Config, m_fadeOutMaxDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "m_fSlotReleaseTime", offsetof(Config, m_fSlotReleaseTime), sizeof(GReal), false);
    MakeProperty<GInt>(s_p[i++], "m_SlotPhantomNumber", offsetof(Config, m_SlotPhantomNumber), sizeof(GInt), false);
    MakeProperty<GReal>(s_p[i++], "m_HueShift", offsetof(Config, m_HueShift), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "m_Reflectivity", offsetof(Config, m_Reflectivity), sizeof(GReal), false);
    MakeProperty<CObjectId>(s_p[i++], "m_ExcludedPhanthom", offsetof(Config, m_ExcludedPhanthom), sizeof(CObjectId), false);
    MakeProperty<GReal>(s_p[i++], "m_SplineEdgeLength", offsetof(Config, m_SplineEdgeLength), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "m_SplineYOffset", offsetof(Config, m_SplineYOffset), sizeof(GReal), false);
    s_class.SetProperties(s_p, i);
  }
  return &s_class;
}

KIV::Metadata::Class* PhantomModule::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(PhantomModule), nullptr, 0, "PhantomModule", nullptr, 0, nullptr, nullptr,
                                      nullptr);
  static KIV::Metadata::Property s_p[1];
  if (build.First()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The class has virtual functions, so offsetof on it is only conditionally supported and draws
    // the warning silenced around this one line. Prepare reads the flag on each pass, so a change
    // shows at the next Update.
    MakeProperty<GBool>(s_p[0], "PhantomVisible", offsetof(PhantomModule, PhantomVisible), sizeof(GBool), false);
#pragma GCC diagnostic pop
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

PhantomModule::PhantomModule()
    : m_Pool(1, 1.0f, SlotPool::Counter::kPhantom),
      m_RegisterObserver(this),
      m_EventsObserver(this),
      m_RegisterSubscription(&m_RegisterObserver),
      m_EventsSubscription(&m_EventsObserver) {
  // One subscription object listens to several ghosts at once, so this is set before the first
  // ghost is subscribed.
  m_EventsSubscription.SetMultiple();
  // Member initialisers have already run, so this reads the default of 5 slots for level 0, the
  // level Update acquires from.
  m_Pool.SetCapacity(0, m_Config.m_SlotPhantomNumber);
  KIV::MetadataRegistry::GetInstance()->AddEntry(kRegistryName, this, GetMetadata());
}

// Callbacks are detached and the trail is stopped while the entries still exist; only then are the
// entries and model references dropped.
PhantomModule::~PhantomModule() {
  KIV::MetadataRegistryContext* registry = KIV::MetadataRegistry::GetInstance();
  void* object = nullptr;
  const KIV::Metadata::Class* cls = nullptr;
  // A later module may have taken the name: only this one's entry goes.
  if (registry->FindEntry(KIV::Hash64(kRegistryName), &object, &cls) && object == this) registry->RemoveEntry(kRegistryName);
  m_RegisterSubscription.UnsubscribeAll();
  DestroySplineDrawer();
  m_EventsSubscription.UnsubscribeAll();
  for (int i = 0; i < m_Entries.Count(); ++i) m_Entries[i].graphic = nullptr;
  m_Entries.Free();
  // Pairs with the AddRef in SetGraphicObjects, one release per stored root. Null roots are not
  // stored there, so no test is needed here.
  for (DrawnModel& model : m_Models) {
    for (KIV::CObject3d* root : model.roots) root->Release();
  }
  m_Models.clear();
}

// Reads into a copy and commits it at the end, so rejected values never reach m_Config. A null
// element changes nothing.
void PhantomModule::LoadConfig(CZL_XmlElement* element) {
  if (element == nullptr) return;
  Config read = m_Config;
  XmlMetadataReader reader;
  reader.ReadElement(element, &read, Config::GetMetadata());
  // The strict comparisons keep both divisors in Fade above zero. The middle one may be equal: the
  // fully visible range then shrinks to a single depth.
  const bool ordered = Finite(read.m_fadeInMinDistance) && Finite(read.m_fadeInMaxDistance) &&
                       Finite(read.m_fadeOutMinDistance) && Finite(read.m_fadeOutMaxDistance) &&
                       read.m_fadeInMinDistance < read.m_fadeInMaxDistance &&
                       read.m_fadeInMaxDistance <= read.m_fadeOutMinDistance &&
                       read.m_fadeOutMinDistance < read.m_fadeOutMaxDistance;
  // The four distances are kept or replaced as a group, since mixing old and new ones could break
  // the order. With the defaults, reading only a fade-in maximum of 250 fails 250 <= 200, so 15,
  // 20, 200 and 210 all stay.
  if (!ordered) {
    PhantomLog().Warning("\"Phantom\": the fade distances do not rise (in min < in max <= out min < out max): kept");
    read.m_fadeInMinDistance = m_Config.m_fadeInMinDistance;
    read.m_fadeInMaxDistance = m_Config.m_fadeInMaxDistance;
    read.m_fadeOutMinDistance = m_Config.m_fadeOutMinDistance;
    read.m_fadeOutMaxDistance = m_Config.m_fadeOutMaxDistance;
  }
  // The remaining values do not depend on one another, so each falls back to its current value
  // separately.
  if (!Finite(read.m_HueShift)) read.m_HueShift = m_Config.m_HueShift;
  if (!Finite(read.m_Reflectivity)) read.m_Reflectivity = m_Config.m_Reflectivity;
  // The trail's squares need a width; a height that is not a number would put it nowhere.
  if (!Finite(read.m_SplineEdgeLength) || read.m_SplineEdgeLength <= 0.0f) {
    PhantomLog().Warning("\"Phantom\": m_SplineEdgeLength must be a positive number: kept %g", m_Config.m_SplineEdgeLength);
    read.m_SplineEdgeLength = m_Config.m_SplineEdgeLength;
  }
  if (!Finite(read.m_SplineYOffset)) read.m_SplineYOffset = m_Config.m_SplineYOffset;
  // The pool keeps the slots and release time it was built with.
  m_Config = read;
}

void PhantomModule::OnWorldSet(KIV::CWorld* world) {
  // Must come first, because CreateSplineDrawer refuses to work while m_pWorld is null. A world
  // without an engine, device or thread manager still serves for the depths but gets no trail
  // here.
  SetWorld(world);
  // An engine's race world: the trail is drawn with the engine's device and synchronisation points.
  auto* race = dynamic_cast<RenderLib::Base3dWorld*>(world);
  KIV::CEngine* engine = race != nullptr ? race->GetEngine() : nullptr;
  if (engine != nullptr && engine->GetRenderDevice() != nullptr && engine->GetThreadManager() != nullptr) {
    // The drawer is handed a raw pointer, so the module owns the source and keeps it for as long
    // as the drawer.
    m_pEngineSource = std::make_unique<DeviceResourceSource>(engine->GetRenderDevice());
    if (CreateSplineDrawer(m_pEngineSource.get(), engine->GetThreadManager())) {
      PhantomLog().Info("ghost trails are drawn into the race world");
    }
  }
}
void PhantomModule::OnWorldCleared() { SetWorld(nullptr); }
void PhantomModule::OnRaceSet(CAbsRace* race) {
  // The race's ghost participants stand after its vehicles: each has its entry, its slot held by
  // its participant record, before its ghost comes.
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  // (Settings that count no vehicle tell no ghost apart.)
  if (settings != nullptr && settings->NumVehicles > 0) {
    // With NumVehicles 2 and 5 participants, indices 2, 3 and 4 are taken as ghosts.
    for (int i = settings->NumVehicles; i < settings->Partecipant.Count(); ++i) {
      const CVehicleCfg* ghost = settings->Partecipant[i];
      if (ghost == nullptr) continue;
      const CObjectId participant = ghost->ParticipantHash.GetId();
      // The Find test keeps a participant to one entry when the race is set again; the entry then
      // keeps its first owner.
      if (participant != m_Config.m_ExcludedPhanthom && Find(participant) == nullptr) AddEntry(participant, ghost);
    }
  }
  // Runs after the loop above because it registers the ghosts already present: OnGhostRegistered
  // then finds the prepared entries and leaves the participant record as slot owner. A null race
  // detaches the register but keeps the entries.
  SetRegister(race != nullptr ? race->GetPhantomRegistry() : nullptr);
}

void PhantomModule::SetWorld(KIV::CWorld* world) {
  // Setting the same world again leaves a running trail alone.
  if (world == m_pWorld) return;
  DestroySplineDrawer();  // it holds the world it draws into
  m_pWorld = world;
}

// Makes the drawer but starts nothing; OnFollowGhost starts the trail. A previous drawer is
// stopped before it is replaced.
bool PhantomModule::CreateSplineDrawer(IGraphicResourceSource* source, KIV::CThreadManager* threads) {
  if (m_pWorld == nullptr || threads == nullptr) return false;
  if (m_pSpline != nullptr) m_pSpline->Stop();
  m_pSpline = std::make_unique<DrawablePhantomSpline>(source, m_pWorld);
  m_pSpline->SetThreadManager(threads);
  return true;
}

// The drawer is stopped, then destroyed, and only then does the resource source it was given go.
// The clock is dropped too, since it is only used to move a running trail.
void PhantomModule::DestroySplineDrawer() {
  if (m_pSpline != nullptr) m_pSpline->Stop();
  m_pFollowedClock = nullptr;
  m_pSpline.reset();
  m_pEngineSource.reset();
}

// Switches registers in three steps: release the old ghosts, move the subscription, then take in
// the ghosts the new register already holds. Later arrivals come through the observer.
void PhantomModule::SetRegister(PhantomsRegister* ghosts) {
  if (ghosts == m_pRegister) return;
  // The ghosts of the register left behind are released with it.
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].ghost != nullptr) OnGhostUnregistered(m_Entries[i].participant);
  }
  m_pRegister = ghosts;
  m_RegisterSubscription.Subscribe(ghosts != nullptr ? &ghosts->GetPublisher() : nullptr);
  if (ghosts == nullptr) return;
  for (int i = 0; i < ghosts->GetCount(); ++i) OnGhostRegistered(ghosts->GetAt(i));
  PhantomLog().Info("%d ghosts of the race", m_Entries.Count());
}

// Linear search for the first match, null if there is none. The pointer leads into the array:
// AddEntry may move the storage and Update reorders its contents, so it must not be kept across
// either.
PhantomModule::PhantomEntry* PhantomModule::Find(const CObjectId& participant) {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].participant == participant) return &m_Entries[i];
  }
  return nullptr;
}

const PhantomModule::PhantomEntry* PhantomModule::FindEntry(const CObjectId& participant) const {
  return const_cast<PhantomModule*>(this)->Find(participant);
}

// Returns null if the array cannot grow. The entry starts at kNewDepth, far beyond the default
// range, so it claims no slot until ComputeDepths has measured its ghost. With a null owner Update
// skips it and Prepare hides it.
PhantomModule::PhantomEntry* PhantomModule::AddEntry(const CObjectId& participant, const void* owner) {
  PhantomEntry entry;
  entry.participant = participant;
  entry.owner = owner;
  if (!m_Entries.PushBack(entry)) return nullptr;
  return &m_Entries[m_Entries.Count() - 1];
}

// Without an entry the call has no effect. ApplyToModel acts only on graphics recorded by
// SetGraphicObjects, so one set here alone gets its own fields written but moves no root objects.
void PhantomModule::SetGraphic(const CObjectId& participant, GCLib::BufferController* graphic) {
  if (PhantomEntry* entry = Find(participant)) entry->graphic = graphic;
}

// The first root is required because its controller becomes the entry's graphic and the key by
// which ApplyToModel finds the model. Later null roots are skipped.
bool PhantomModule::SetGraphicObjects(const CObjectId& participant, KIV::CObject3d* const* roots, int count) {
  PhantomEntry* entry = Find(participant);
  if (entry == nullptr || roots == nullptr || count <= 0 || roots[0] == nullptr) return false;
  GCLib::BufferController* graphic = GCLib::GetOrCreateBufferController(roots[0]);
  if (graphic == nullptr) return false;
  DrawnModel model;
  model.graphic = graphic;
  for (int i = 0; i < count; ++i) {
    if (roots[i] == nullptr) continue;
    // The reference keeps the root alive while the model is stored; the destructor gives it back.
    roots[i]->AddRef();
    model.roots.push_back(roots[i]);
  }
  m_Models.push_back(std::move(model));
  entry->graphic = graphic;
  // Until its ghost is drawn the model stands nowhere to be seen.
  HideGraphic(*entry);
  PhantomLog().Info("ghost %016llX drawn with its model's %d root object(s)",
                    static_cast<unsigned long long>(participant.ToUInt64()), count);
  return true;
}

// The component's own roots go in first, so its first root supplies the controller. Only direct
// children are visited, and an empty result makes SetGraphicObjects return false.
bool PhantomModule::SetGraphicComponent(const CObjectId& participant, const GCLib::GraphicComponentInterface* component) {
  if (component == nullptr) return false;
  std::vector<KIV::CObject3d*> roots;
  KIV::CGrowableArray<KIV::CObject3d*> found;
  component->CollectRootObjects3d(found);
  for (int r = 0; r < found.Count(); ++r) roots.push_back(found[r]);
  for (int c = 0; c < component->GetChildCount(); ++c) {
    if (const GCLib::GraphicComponentInterface* child = component->GetChild(c)) {
      child->CollectRootObjects3d(found);
      for (int r = 0; r < found.Count(); ++r) roots.push_back(found[r]);
    }
  }
  return SetGraphicObjects(participant, roots.data(), static_cast<int>(roots.size()));
}

// Finds the model by its controller and passes the state on to its roots. A locked graphic leaves
// their hidden flags as they are, and a hidden one leaves their pose unchanged.
void PhantomModule::ApplyToModel(const GCLib::BufferController* graphic) {
  if (graphic == nullptr) return;
  for (const DrawnModel& model : m_Models) {
    if (model.graphic != graphic) continue;
    for (KIV::CObject3d* root : model.roots) {
      if (!graphic->m_bLocked) {
        for (int view = 0; view < 2; ++view) GCLib::SetHiddenDeferred(root, graphic->m_bHidden ? 1 : 0, view);
      }
      if (!graphic->m_bHidden) GCLib::UpdateObjectBufferController(graphic->m_WorldMatrix, root);
    }
    return;
  }
}

// Prefers an entry that is waiting without a ghost, so a ghost that returns gets its old owner and
// graphic back. If the participant already has a ghost, the second one is ignored.
void PhantomModule::OnGhostRegistered(Phantom* ghost) {
  if (ghost == nullptr) return;
  const CObjectId participant = ghost->GetParticipantObjId();
  if (participant == m_Config.m_ExcludedPhanthom) return;
  PhantomEntry* entry = nullptr;
  for (int i = 0; i < m_Entries.Count() && entry == nullptr; ++i) {
    if (m_Entries[i].participant == participant && m_Entries[i].ghost == nullptr) entry = &m_Entries[i];
  }
  // A ghost participant of the race gets its entry when its ghost comes; the ghost holds its own slot.
  if (entry == nullptr && Find(participant) == nullptr) entry = AddEntry(participant, ghost);
  if (entry == nullptr) return;
  entry->ghost = ghost;
  entry->participant = participant;
  m_EventsSubscription.Subscribe(&ghost->GetPublisher());
  const KIV::uint32 packed = ghost->PackedColor;
  // Red sits in the lowest byte. 0xFF336699 gives r 153, g 102, b 51 and a 255, stored as 0.6,
  // 0.4, 0.2 and 1.0.
  const float r = static_cast<float>(packed & 0xFFu);
  const float g = static_cast<float>((packed >> 8) & 0xFFu);
  const float b = static_cast<float>((packed >> 16) & 0xFFu);
  const float a = static_cast<float>((packed >> 24) & 0xFFu);
  entry->colour = KIV::GVector4{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  float h = 0.0f, s = 0.0f, v = 0.0f;
  // The conversion works on the 0 to 255 values, so its result is divided by 255 afterwards. Alpha
  // takes no part in the hue shift and is copied.
  KIV::RGB2HSV(r, g, b, h, s, v);
  float sr = 0.0f, sg = 0.0f, sb = 0.0f;
  KIV::HSV2RGB(h + m_Config.m_HueShift, s, v, sr, sg, sb);
  entry->shiftedColour = KIV::GVector4{sr / 255.0f, sg / 255.0f, sb / 255.0f, a / 255.0f};
}

void PhantomModule::HideGraphic(PhantomEntry& entry) {
  if (entry.graphic == nullptr || entry.graphic->m_bLocked) return;
  entry.graphic->m_bHidden = true;
  ApplyToModel(entry.graphic);
}

// The entry outlives its ghost and keeps its owner and graphic for a later return. Only the ghost,
// the depth and, if it was followed, the trail are reset.
void PhantomModule::OnGhostUnregistered(const CObjectId& participant) {
  PhantomEntry* entry = Find(participant);
  if (entry == nullptr) return;
  if (entry->ghost != nullptr) entry->ghost->GetPublisher().Unsubscribe(&m_EventsSubscription);
  entry->ghost = nullptr;
  // ComputeDepths skips entries without a ghost, so this value stays; it lies past the default
  // fade range, where the next Update releases the slot.
  entry->depth = kReleasedDepth;
  HideGraphic(*entry);
  if (participant == m_Followed) {
    // The trail goes with its ghost.
    if (m_pSpline != nullptr && m_pSpline->IsRunning()) m_pSpline->Stop();
    m_Followed = CObjectId();
    m_pFollowedClock = nullptr;
  }
}

// Passes the drawn identity of a to b. Slots are looked up by owner, so exchanging the owners
// moves the slot without touching the pool. The ghost pointers stay with their entries.
void PhantomModule::OnGhostHandedOver(const CObjectId& a, const CObjectId& b, const CObjectId& key) {
  PhantomEntry* from = Find(a);
  PhantomEntry* to = Find(b);
  if (from == nullptr || from == to || from->owner == nullptr) return;
  // If b already carries the key, the hand-over has been done and a repeated call must not swap
  // back.
  if (to != nullptr && to->key == key) return;
  if (from->key != key) return;
  // The index survives a reallocation in AddEntry, which the pointer would not.
  const int fromIndex = static_cast<int>(from - &m_Entries[0]);
  if (to == nullptr) {
    to = AddEntry(b, nullptr);
    if (to == nullptr) return;
    from = &m_Entries[fromIndex];  // the array may have moved
  }
  // What b held is saved before it is overwritten, because a receives b's old owner and graphic
  // below.
  const CObjectId previousKey = to->key;
  const void* previousOwner = to->owner;
  GCLib::BufferController* previousGraphic = to->graphic;
  to->participant = b;
  to->key = from->key;
  to->colour = from->colour;
  to->shiftedColour = from->shiftedColour;
  to->owner = from->owner;
  to->graphic = from->graphic;
  from->owner = previousOwner;
  from->graphic = previousGraphic;
  // A new b has no key to give back, in which case a keeps its own.
  if (!previousKey.IsEmpty()) from->key = previousKey;
  // Sends a to the end of the order. If it still has a ghost, the next ComputeDepths can measure
  // it again.
  from->depth = kReleasedDepth;
  HideGraphic(*from);
}

// The old trail stops before the new trajectory is looked up, so following a ghost without one
// leaves no trail running.
void PhantomModule::OnFollowGhost(const CObjectId& participant) {
  if (m_pSpline == nullptr) return;
  if (m_pSpline->IsRunning()) m_pSpline->Stop();
  m_pFollowedClock = nullptr;
  const PhantomTrajectory* trajectory = FindTrajectory(participant);
  if (trajectory == nullptr) return;
  m_pSpline->Start(trajectory, m_Config.m_SplineEdgeLength, m_Config.m_SplineYOffset);
  m_pSpline->SetHidden(false);
  // The trail starts at the run's beginning; a played ghost's clock moves it on at every update.
  m_pSpline->SetTime(0.0f);
  // The clock may be null; Update then never calls SetTime and the trail stays at time 0.
  for (int i = 0; i < m_Entries.Count() && m_pFollowedClock == nullptr; ++i) {
    const PhantomEntry& entry = m_Entries[i];
    if (entry.participant == participant && entry.ghost != nullptr) m_pFollowedClock = entry.ghost->GetClock();
  }
  m_pSpline->Restart();
  m_Followed = participant;
  PhantomLog().Info("the trail of ghost %016llX: %d samples", static_cast<unsigned long long>(participant.ToUInt64()),
                    m_pSpline->GetSampleCount());
}

const PhantomTrajectory* PhantomModule::FindTrajectory(const CObjectId& participant) const {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    const PhantomEntry& entry = m_Entries[i];
    if (entry.participant == participant && entry.ghost != nullptr) return entry.ghost->GetTrajectory();
  }
  return nullptr;
}

// Without a camera the depths of the previous frame stay, as they do for an entry whose ghost is
// missing or has no state.
void PhantomModule::ComputeDepths() {
  // A race world keeps one current camera per view: view 0's gives the depths.
  KIV::CCamera* camera = nullptr;
  if (auto* race = dynamic_cast<RenderLib::Base3dWorld*>(m_pWorld)) {
    camera = race->GetCurrentCamera(0);
  } else if (m_pWorld != nullptr) {
    camera = m_pWorld->GetCurrentCamera();
  }
  if (camera == nullptr) return;
  const float* m = camera->GetWorldMatrix();  // refreshed when stale
  for (int i = 0; i < m_Entries.Count(); ++i) {
    PhantomEntry& entry = m_Entries[i];
    if (entry.ghost == nullptr || entry.ghost->GetState() == nullptr) continue;
    const KIV::GVector3& p = entry.ghost->GetState()->Position;
    // Projects the offset from the camera position (elements 12 to 14) onto its third axis (8 to
    // 10). For a camera at the origin looking along z, a ghost at (3, 0, 50) has depth 50:
    // sideways distance does not count, and a ghost behind is negative.
    entry.depth = (p.x - m[12]) * m[8] + (p.y - m[13]) * m[9] + (p.z - m[14]) * m[10];
  }
}

// Ramps linearly at both ends of the range. With the defaults, depth 17 gives (17 - 15) / 5 = 0.4,
// depth 100 gives 1 and depth 205 gives (210 - 205) / 10 = 0.5.
float PhantomModule::Fade(const PhantomEntry& entry) const {
  const Config& c = m_Config;
  const float d = entry.depth;
  if (d <= c.m_fadeInMinDistance || d >= c.m_fadeOutMaxDistance) return 0.0f;
  if (d >= c.m_fadeInMaxDistance && d <= c.m_fadeOutMinDistance) return 1.0f;
  if (d < c.m_fadeInMaxDistance) return (d - c.m_fadeInMinDistance) / (c.m_fadeInMaxDistance - c.m_fadeInMinDistance);
  return (c.m_fadeOutMaxDistance - d) / (c.m_fadeOutMaxDistance - c.m_fadeOutMinDistance);
}

// Requires a ghost, which Update checks before calling. It must run after the slots are dealt out,
// since a ghost without a level 0 slot is hidden.
void PhantomModule::Prepare(PhantomEntry& entry) {
  GCLib::BufferController* graphic = entry.graphic;
  const Slot* slot = entry.owner != nullptr ? m_Pool.FindByOwner(entry.owner) : nullptr;
  const bool hidden = !(entry.ghost->GetState() != nullptr && slot != nullptr && slot->level == 0 && PhantomVisible);
  if (graphic == nullptr) return;
  // The vectors are this frame's: the graphic's list does not grow frame after frame.
  graphic->m_ShaderParams.Clear();
  if (!graphic->m_bLocked) graphic->m_bHidden = hidden;
  if (hidden) {
    ApplyToModel(graphic);
    return;
  }
  const Phantom::State& state = *entry.ghost->GetState();
  state.Orientation.ToMatrix(graphic->m_WorldMatrix);
  // The translation goes in the fourth row, the same layout ComputeDepths reads from the camera
  // matrix.
  graphic->m_WorldMatrix.m[3][0] = state.Position.x;
  graphic->m_WorldMatrix.m[3][1] = state.Position.y;
  graphic->m_WorldMatrix.m[3][2] = state.Position.z;
  graphic->m_WorldMatrix.m[3][3] = 1.0f;
  const float f = Fade(entry);
  // The tolerance puts the real limit near 0.039, so a fade that rounds to just under 0.04 still
  // shows. With the defaults, depth 15.1 fades to 0.02 and is hidden, while 15.2 gives about 0.04
  // and is drawn.
  if (!graphic->m_bLocked && f < 0.04f && std::fabs(f - 0.04f) > 0.001f) graphic->m_bHidden = true;
  const KIV::GVector4& c = entry.colour;
  const KIV::GVector4& s = entry.shiftedColour;
  // The order of the three vectors matters, as they carry no names: the colour at a tenth, the
  // full colour, then the hue-shifted one. The fade scales only the fourth component.
  graphic->m_ShaderParams.PushBack(KIV::GVector4{c.x * 0.1f, c.y * 0.1f, c.z * 0.1f, c.w * f});
  graphic->m_ShaderParams.PushBack(KIV::GVector4{c.x, c.y, c.z, c.w * f});
  graphic->m_ShaderParams.PushBack(KIV::GVector4{s.x, s.y, s.z, s.w * f});
  graphic->m_fReflectivity = m_Config.m_Reflectivity;
  // Comes last so that the objects receive the final hidden flag and matrix.
  ApplyToModel(graphic);
}

// The steps depend on one another: sorting needs fresh depths, slots are offered in sorted order,
// and Prepare needs the slots settled. The first argument is not used.
void PhantomModule::Update(float, float deltaTime) {
  ComputeDepths();
  // Equal depths keep their order, so a frame repeats exactly.
  std::vector<PhantomEntry> sorted(m_Entries.begin(), m_Entries.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PhantomEntry& x, const PhantomEntry& y) { return x.depth < y.depth; });
  // Entries are copied back by value in their new order, so an index or pointer taken before this
  // line may now mean another ghost.
  for (size_t i = 0; i < sorted.size(); ++i) m_Entries[static_cast<int>(i)] = sorted[i];
  m_Pool.Update(deltaTime);
  for (int i = 0; i < m_Entries.Count(); ++i) {
    PhantomEntry& entry = m_Entries[i];
    if (entry.owner == nullptr) continue;
    Slot* slot = m_Pool.FindByOwner(entry.owner);
    // The bounds are the ones at which Fade returns 0. Ghosts at depths -5, 30 and 120 are visited
    // in that order: with the defaults the first gives up any slot, then 30 is served before 120.
    if (entry.depth > m_Config.m_fadeInMinDistance && entry.depth < m_Config.m_fadeOutMaxDistance) {
      if (slot != nullptr) {
        m_Pool.SetSlotOwner(slot, entry.owner);
      } else if (Slot* free = m_Pool.Acquire(0).first) {
        m_Pool.SetSlotOwner(free, entry.owner);
      }
    } else if (slot != nullptr) {
      m_Pool.Release(slot);
    }
  }
  if (m_pFollowedClock != nullptr && m_pSpline != nullptr && m_pSpline->IsRunning()) {
    m_pSpline->SetTime(m_pFollowedClock->GetPhantomTime());
  }
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].ghost != nullptr) Prepare(m_Entries[i]);
  }
}

// Stores only a factory; the constructor, which publishes the metadata entry, runs when that
// factory is called.
void PhantomModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new PhantomModule(); });
}

}  // namespace GraphicModule
