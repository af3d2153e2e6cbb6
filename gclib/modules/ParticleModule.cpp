/*
 * Turns what a vehicle does into emission rates on its own copies of shared template emitters.
 * ScanWorld sorts the emitters of the particle world by tag into template groups and sets them to
 * rate 0; AddVehicle clones those groups into a row per vehicle; Update then has UpdateRow set the
 * clones' rates through SetBase or SetEmission. The scan has to come before the vehicles, because
 * a row copies the groups as they stand at that moment. Clones live in the same particle systems
 * as their templates, so ReleaseRow has to take them out again when a vehicle leaves. A row's
 * wheel sets keep the module's order, so an index found in one is valid in the other.
 */
#include "gclib/modules/ParticleModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gamelib/graphics/GraphicsManager.h"
#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace GraphicModule {

namespace {

// The smallest positive normal float. UpdateRow uses it as "greater than zero" for the exhaust
// timer, so a zero, negative or denormal product counts as run out.
constexpr float kSmallestNormal = 1.1754944e-38f;
const CObjectId kWaterId("Water");
const CObjectId kEngineArea("Engine");
const KIV::uint64 kVehicleRoleId = KIV::Hash64("Vehicle");
const char* const kWheelNames[] = {"FrontLeftWheel", "FrontRightWheel", "RearLeftWheel", "RearRightWheel", "FrontWheel", "RearWheel"};

// Held without ownership: Install only stores the pointer and nothing here deletes it, so the
// installer has to keep the object alive while it is installed.
ParticleResourceAccess* g_particleResourceAccess = nullptr;

// The log is built on the first call, so it can be used whatever the order in which the program's
// static objects are initialised.
const KIV::LogContext& ParticleModuleLog() {
  static const KIV::LogContext log("/GCLib/Modules/Particles");
  return log;
}

IGraphicModule* NewParticleModule() { return new ParticleModule(); }

// The initialiser runs with the static objects of the program and enters the class in the
// registry, so the module can be created by class id without an explicit call.
const bool g_particleModuleRegistered = [] {
  RegisterParticleModule();
  return true;
}();

// Copies the 16 floats in memory order without transposing, so the caller must pass a full matrix
// laid out like GMatrix.
KIV::GMatrix ParticleModuleMatrix(const float* values) {
  KIV::GMatrix m;
  std::memcpy(&m.m[0][0], values, sizeof(float) * 16);
  return m;
}

// The "GameTags" of an emitter as identifiers (split at commas; an empty token is the empty name's).
bool ReadEmitterTags(const KIV::Particle::Emitter* emitter, KIV::CGrowableArray<CObjectId>& out) {
  // Callers reuse one array over many emitters, so it is emptied before the early returns: a false
  // result also leaves no tags of the previous emitter behind.
  out.Clear();
  if (emitter->GetPropertyCount() == 0) return false;
  const char* tags = emitter->GetProperty("GameTags");
  if (tags == nullptr) return false;
  const char* start = tags;
  // The terminator is handled like a comma, which is what stores the last token. "A,B" gives two
  // tags, "A,,B" three with an empty one in the middle, and an empty string one empty tag. Spaces
  // are kept, so "A, B" passes " B" on with its leading space.
  for (const char* at = tags;; ++at) {
    if (*at == ',' || *at == '\0') {
      std::string token(start, static_cast<size_t>(at - start));
      out.PushBack(CObjectId(token.c_str()));
      if (*at == '\0') break;
      start = at + 1;
    }
  }
  return true;
}

bool HasTag(const KIV::CGrowableArray<CObjectId>& tags, const CObjectId& id) {
  for (const CObjectId& tag : tags) {
    if (tag == id) return true;
  }
  return false;
}

// A missing text is converted as an empty one. The buffer limits the result to 255 characters and
// the terminator.
std::string ParticleModuleText(CZL_XmlElement* element) {
  char narrow[256] = {};
  const char16_t* text = element->GetStringW();
  ZLXmlText::Utf16ToLatin1(text != nullptr ? text : u"", narrow, sizeof narrow);
  return narrow;
}

}  // namespace

ParticleResourceAccess* ParticleResourceAccess::Get() { return g_particleResourceAccess; }
void ParticleResourceAccess::Install(ParticleResourceAccess* access) { g_particleResourceAccess = access; }

void RegisterParticleModule() {
  (void)g_particleModuleRegistered;
  ModuleRegistry::Instance().Register(ParticleModule::kClassId, &NewParticleModule);
}

// ---- emitter groups ---------------------------------------------------------------------------------

ParticleModule::EmitterGroup& ParticleModule::EmitterGroup::operator=(const EmitterGroup& other) {
  // Without this check Release would empty the source of the copy before it is read.
  if (this == &other) return *this;
  Release();
  // Both groups end up holding their own reference on each emitter, so either can be released
  // first. Release left baseSet false and it is not copied, so the first SetBase on the copy
  // writes the rates even if the source already had that factor.
  for (KIV::Particle::Emitter* e : other.emitters) {
    e->AddRef();
    emitters.PushBack(e);
  }
  baseMatrices = other.baseMatrices;
  baseRates = other.baseRates;
  baseSpreads = other.baseSpreads;
  rateHandles = other.rateHandles;
  speedHandles = other.speedHandles;
  onContact = other.onContact;
  skid = other.skid;
  wetDriven = other.wetDriven;
  hardness = other.hardness;
  rampStart = other.rampStart;
  rampEnd = other.rampEnd;
  return *this;
}

void ParticleModule::EmitterGroup::Append(KIV::Particle::Emitter* emitter) {
  // The new emitter does not have the rate of the last SetBase factor, so the next call must not
  // be skipped.
  baseSet = false;
  emitter->AddRef();
  emitters.PushBack(emitter);
  baseMatrices.PushBack(ParticleModuleMatrix(emitter->GetLocalMatrix()));
  const KIV::Particle::EmitterParam& param = emitter->GetParameter();
  // The parameters are recorded as they are now and become the full rate that later factors scale,
  // so an emitter has to be appended before it is silenced.
  baseRates.PushBack(param.rate);
  baseSpreads.PushBack(param.spread);
  rateHandles.PushBack(emitter->GetRatioHandle());
  speedHandles.PushBack(emitter->GetSpeedHandle());
  onContact.PushBack(0);
  skid.PushBack(0);
  wetDriven.PushBack(0);
  hardness.PushBack(0.0f);
  rampStart.PushBack(1.0f);
  rampEnd.PushBack(10.0f);
}

// Starts as a plain copy, which holds a reference on each template, then swaps the entries one by
// one for clones. Flags, ramps, base values and property handles stay those of the template. The
// result is the number of clones, which is also the new Count().
int ParticleModule::EmitterGroup::Clone(const EmitterGroup& templates, KIV::CWorld* world) {
  *this = templates;
  int made = 0;
  for (; made < Count(); ++made) {
    KIV::Particle::Emitter* source = emitters[made];
    // A template is cloned only into its system while the world still lists that system.
    KIV::Particle::CParticleSystem* system = source->GetSystem();
    // Without a world, or with a system the world no longer lists, the pointer is cleared and the
    // check below ends the loop.
    if (world == nullptr || (system != nullptr && !world->GetObjects().ContainsObject(system))) system = nullptr;
    auto* clone = KIV::NewObject<KIV::Particle::Emitter>(source->GetName());
    if (clone == nullptr || system == nullptr || !clone->Init(*source)) {
      KIV::SafeRelease(clone);
      break;
    }
    // A clone starts silent, so nothing is emitted between joining the system and the first update
    // of its row.
    clone->SetEmissionRate(0.0f, 0.0f);
    system->AddEmitter(clone);
    emitters[made] = clone;  // the template's reference goes, the clone's own stays
    source->Release();
  }
  // What could not be cloned is dropped from every array.
  while (Count() > made) {
    // The entries from the failed one on still hold template references from the copy, so they are
    // released here. With 5 templates and a failure at index 2, entries 4, 3 and 2 go and 2 clones
    // remain. Each array has to shrink together, or the indexes would no longer match.
    const int last = Count() - 1;
    emitters[last]->Release();
    emitters.PopBack();
    baseMatrices.PopBack();
    baseRates.PopBack();
    baseSpreads.PopBack();
    rateHandles.PopBack();
    speedHandles.PopBack();
    onContact.PopBack();
    skid.PopBack();
    wetDriven.PopBack();
    hardness.PopBack();
    rampStart.PopBack();
    rampEnd.PopBack();
  }
  return made;
}

// Gives back only the group's own references. It does not take the emitters out of their particle
// systems; for clones, ReleaseRow does that first.
void ParticleModule::EmitterGroup::Release() {
  baseSet = false;
  for (KIV::Particle::Emitter* e : emitters) e->Release();
  emitters.Clear();
  baseMatrices.Clear();
  baseRates.Clear();
  baseSpreads.Clear();
  rateHandles.Clear();
  speedHandles.Clear();
  onContact.Clear();
  skid.Clear();
  wetDriven.Clear();
  hardness.Clear();
  rampStart.Clear();
  rampEnd.Clear();
}

// UpdateRow passes the gated wheel speed as a, the gated slip as b, a factor for wet-driven
// emitters as c and the ground's hardness as d.
void ParticleModule::EmitterGroup::SetEmission(float a, float b, float c, float d) {
  baseSet = false;
  for (int i = 0; i < Count(); ++i) {
    // An emitter with hardness 0 ignores d, since k stays 1; with hardness 1, k is d itself. For d
    // = 0.4 that gives 1 or 0.4.
    float k = 1.0f - hardness[i] * (1.0f - d);
    if (wetDriven[i] != 0) k *= c;
    const float l = k * a;
    const float o = k * b;
    const float span = rampEnd[i] - rampStart[i];
    // The ramp turns l into a share of the base rate. From 1 to 10, l = 5.5 gives 4.5 / 9 = 0.5,
    // and l = 1 or less gives nothing after the clamp. A ramp without width would divide by zero,
    // so it counts as fully open.
    const float f = span != 0.0f ? (l - rampStart[i]) / span : 1.0f;
    const bool skidding = skid[i] != 0;
    // The slip multiplies the ramp before the clamp: f = 0.5 and o = 0.5 give a quarter of the
    // base rate, while f = 2 and o = 0.5 already give all of it.
    const float t = std::clamp(skidding ? f * o : f, 0.0f, 1.0f);
    const float value = skidding ? o : l;
    KIV::Particle::Emitter* e = emitters[i];
    // An emitter with a rate handle gets the raw value, without ramp or base rate. The speed
    // handle below is independent of this choice and takes the same raw value.
    if (rateHandles[i] == kNoHandle) {
      e->SetEmissionRate(baseRates[i] * t, baseSpreads[i] * t);
    } else {
      e->SetValue(rateHandles[i], value);
    }
    if (speedHandles[i] != kNoHandle) e->SetValue(speedHandles[i], value);
  }
}

void ParticleModule::EmitterGroup::SetBase(float factor) {
  // Skips the emitter calls when the factor has not changed, the usual case for an idle effect.
  // The bits are compared, so a repeated NaN counts as equal, while 0 and -0 count as different
  // and merely cost one more pass.
  if (baseSet && std::memcmp(&factor, &baseFactor, sizeof factor) == 0) return;
  for (int i = 0; i < Count(); ++i) emitters[i]->SetEmissionRate(baseRates[i] * factor, baseSpreads[i] * factor);
  baseFactor = factor;
  baseSet = true;
}

// ---- the module ---------------------------------------------------------------------------------------

ParticleModule::VechicleContainer::~VechicleContainer() = default;

ParticleModule::ParticleModule() = default;

// The rows go first, because ReleaseRow takes the clones out of particle systems that the world
// may still hold. The template groups are released after this body by their own destructors; their
// references keep those emitters alive past the release of the world.
ParticleModule::~ParticleModule() {
  for (VechicleContainer* row : m_Rows) {
    ReleaseRow(*row);
    delete row;
  }
  m_Rows.Clear();
  for (KIV::Particle::Emitter* e : m_AllEmitters) e->Release();
  KIV::SafeRelease(m_pWorld);
}

float ParticleModule::RatioOfLevel(KIV::int32 level) const {
  return level >= 0 && level < kLodLevels ? m_LodRatios[level] : m_LodRatios[kLodLevels - 1];
}

// A null element is allowed: the default ratios and the current filter stay, and the particle
// world is still created.
void ParticleModule::LoadConfig(CZL_XmlElement* element) {
  if (element != nullptr) {
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      const char16_t* tag = child->GetNameW();
      if (tag == nullptr) continue;
      if (ZLXmlText::EqualsLatin1(tag, "ResourceFilter")) {
        m_ResourceFilter = ParticleModuleText(child);
      } else if (ZLXmlText::EqualsLatin1(tag, "EmitterRatio")) {
        for (CZL_XmlElement* lod = child->GetFirstChild(); lod != nullptr; lod = lod->GetNext()) {
          if (!lod->IsElement()) continue;
          // The zeroed buffer lets the check below read name[3] and name[4] even for a short name.
          // "lod10" fails on name[4], so it cannot overwrite the entry of lod1.
          char name[32] = {};
          ZLXmlText::Utf16ToLatin1(lod->GetNameW(), name, sizeof name);
          // Only "lod0" to "lod9" have an entry.
          if (std::strncmp(name, "lod", 3) != 0 || name[3] < '0' || name[3] > '9' || name[4] != '\0') {
            ParticleModuleLog().Warning("\"EmitterRatio\" child \"%s\" has no level (lod0 to lod9): ignored", name);
            continue;
          }
          const float value = lod->GetFloat(m_LodRatios[name[3] - '0']);
          // NaN, infinity and negative values are refused, since they would spread into every
          // wheel rate. Zero is accepted and silences the wheel emitters at that level; values
          // above 1 are accepted too.
          if (std::isfinite(value) && value >= 0.0f) {
            m_LodRatios[name[3] - '0'] = value;
          } else {
            ParticleModuleLog().Warning("\"EmitterRatio\" \"%s\" is not a ratio: kept", name);
          }
        }
      }
    }
  }
  if (m_pWorld == nullptr) m_pWorld = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
}

void ParticleModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  if (vehicle == nullptr || sender == nullptr) return;
  GCLib::GraphicComponentInterface* composite = vehicle->GetComponentSlot0();
  GCLib::GraphicComponentInterface* sub = composite != nullptr ? composite->FindChildByRole(kVehicleRoleId) : nullptr;
  if (sub == nullptr) {
    ParticleModuleLog().Info("a vehicle without a \"Vehicle\" graphic component gets no particles");
    return;
  }
  // The sender arrives untyped and the cast is not checked, so whoever raises this event has to
  // pass the graphics manager.
  auto* modules = static_cast<CZL_GraphicsManager*>(const_cast<void*>(sender));
  CZL_GraphicsManager::ComponentEntry* entry = modules->FindEntry(sub);
  // The class id is compared before the downcast further down, which relies on it.
  if (entry == nullptr || entry->input == nullptr || entry->input->GetClassId() != GCLib::BehaviourInputVehicle::kClassId) {
    ParticleModuleLog().Info("a vehicle whose \"Vehicle\" component has no vehicle input gets no particles");
    return;
  }
  // Vehicle, input and graphic component are already known to exist here, so a refusal can only
  // mean that the physics component is absent.
  if (!AddVehicle(vehicle, static_cast<GCLib::BehaviourInputVehicle*>(entry->input))) {
    ParticleModuleLog().Info("a vehicle without physics gets no particles");
  }
}
void ParticleModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { RemoveVehicle(vehicle); }
// The world passed in is not used: the scan works on the particle world the module itself created.
void ParticleModule::OnWorldSet(KIV::CWorld* world) {
  (void)world;
  ScanWorld();
}
void ParticleModule::OnWorldCleared() { RestoreTemplates(); }

int ParticleModule::FindWheelSet(const CObjectId& wheelId) const {
  for (int i = 0; i < kWheelSets; ++i) {
    // Free sets are skipped, so the zero identifier that marks them is not found as a wheel.
    if (!m_Wheels[i].IsFree() && m_Wheels[i].wheelId == wheelId) return i;
  }
  return -1;
}

int ParticleModule::ClaimWheelSet(const CObjectId& wheelId) {
  // An existing set is looked for first, so that one wheel name cannot occupy two sets.
  const int found = FindWheelSet(wheelId);
  if (found >= 0) return found;
  for (int i = 0; i < kWheelSets; ++i) {
    if (m_Wheels[i].IsFree()) {
      m_Wheels[i].wheelId = wheelId;
      return i;
    }
  }
  return -1;
}

int ParticleModule::CollectByTag(EmitterGroup& group, const CObjectId& tag) {
  int added = 0;
  KIV::CGrowableArray<CObjectId> tags;
  for (KIV::Particle::Emitter* e : m_AllEmitters) {
    if (!ReadEmitterTags(e, tags) || !HasTag(tags, tag)) continue;
    // Append records the parameters before the next line silences the template. From then on the
    // template serves only as a source for clones, and its recorded rate is what the clones scale.
    group.Append(e);
    e->SetEmissionRate(0.0f, 0.0f);
    ++added;
  }
  return added;
}

void ParticleModule::CollectWheelEmitters(const CObjectId& wheelId) {
  CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  KIV::CGrowableArray<CObjectId> tags;
  for (KIV::Particle::Emitter* e : m_AllEmitters) {
    if (!ReadEmitterTags(e, tags) || !HasTag(tags, wheelId)) continue;
    // A set is claimed only once an emitter carries the wheel's name, which is how six possible
    // names can share four sets.
    const int s = ClaimWheelSet(wheelId);
    if (s < 0) {
      ParticleModuleLog().Warning("emitter \"%s\": a fifth wheel name is refused", e->GetName());
      continue;
    }
    WheelEmitterSet& set = m_Wheels[s];
    for (const CObjectId& tag : tags) {
      // Every tag is tried as a material group, and tags that are neither a group nor "Water",
      // such as the wheel name or the flags, fall out below. Without a catalog only the water
      // emitters are collected.
      const CollisionLib::MaterialGroup* group = catalog != nullptr ? catalog->FindGroup(tag) : nullptr;
      if (group == nullptr && !(tag == kWaterId)) continue;
      int entry = -1;
      for (int i = 0; i < set.materialIds.Count(); ++i) {
        // Material group and tag have to match together, so each pair has one entry, and emitters
        // with the same pair share one group.
        if (set.materialGroups[i] == group && set.materialIds[i] == tag) entry = i;
      }
      if (entry < 0) {
        set.materialGroups.PushBack(group);
        set.materialIds.PushBack(tag);
        set.groups.PushBack(EmitterGroup());
        entry = set.groups.Count() - 1;
      }
      EmitterGroup& g = set.groups[entry];
      // An emitter tagged with two materials joins two groups. AddVehicle clones group by group,
      // so such a template gives two clones per wheel, each driven by its own material.
      g.Append(e);
      const int last = g.Count() - 1;
      // Append put the defaults in the last entry, so the flags have to be written to that index
      // straight afterwards.
      g.onContact[last] = HasTag(tags, CObjectId("OnContact")) ? 1 : 0;
      g.skid[last] = HasTag(tags, CObjectId("SkidEmitter")) ? 1 : 0;
      g.wetDriven[last] = HasTag(tags, CObjectId("DriveByWetAmount")) ? 1 : 0;
      g.hardness[last] = HasTag(tags, CObjectId("TerrainHardness")) ? 1.0f : 0.0f;
    }
    // Silenced only after the loop, so that an emitter joining several groups is read with the
    // same parameters by each Append in it.
    e->SetEmissionRate(0.0f, 0.0f);
  }
}

void ParticleModule::ScanWorld() {
  if (m_pWorld == nullptr) m_pWorld = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  // The full scan runs once, as nothing resets m_bActive after it is set below. A second pass
  // would append the same templates to their groups again, and later vehicles would get double
  // clones.
  if (m_pWorld == nullptr || m_bActive) return;
  if (ParticleResourceAccess* access = ParticleResourceAccess::Get()) {
    // A resource that fails to load is only reported. The scan goes on with what the world holds,
    // and the module still becomes active.
    if (!m_ResourceFilter.empty() && !access->AddParticleObjects(m_ResourceFilter.c_str(), m_pWorld)) {
      ParticleModuleLog().Warning("no particle resource \"%s\"", m_ResourceFilter.c_str());
    }
  }
  for (KIV::Particle::Emitter* e : m_AllEmitters) e->Release();
  m_AllEmitters.Clear();
  auto& objects = m_pWorld->GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    // The exact class id is compared, which makes the downcast on the next line valid.
    if (object == nullptr || object->GetClassID() != KIV::Particle::Emitter::kClassId) continue;
    auto* emitter = static_cast<KIV::Particle::Emitter*>(object);
    emitter->AddRef();
    m_AllEmitters.PushBack(emitter);
  }
  CollectByTag(m_Exhaust, CObjectId("EXHAUST"));
  CollectByTag(m_EngineSmoke, CObjectId("EngineSmoke"));
  CollectByTag(m_Visibility, CObjectId("FollowInputVisibility"));
  for (const char* wheel : kWheelNames) CollectWheelEmitters(CObjectId(wheel));
  m_bActive = true;
  // Clears bit 0 of the flags of each system that holds a collected emitter; systems without one
  // keep their flags. This comes after the collecting, when the templates have already been set to
  // rate 0.
  auto enable = [](const EmitterGroup& group) {
    for (KIV::Particle::Emitter* e : group.emitters) {
      if (KIV::Particle::CParticleSystem* system = e->GetSystem()) system->SetFlags(system->GetFlags() & ~1u);
    }
  };
  enable(m_Exhaust);
  enable(m_EngineSmoke);
  enable(m_Visibility);
  int wheelGroups = 0;
  for (const WheelEmitterSet& set : m_Wheels) {
    for (const EmitterGroup& group : set.groups) {
      enable(group);
      ++wheelGroups;
    }
  }
  ParticleModuleLog().Info("particle world of \"%s\": %d emitters, exhaust %d, engine smoke %d, visibility %d, %d wheel groups",
                           m_ResourceFilter.c_str(), m_AllEmitters.Count(), m_Exhaust.Count(), m_EngineSmoke.Count(), m_Visibility.Count(),
                           wheelGroups);
}

// Affects the templates only; the clones in the rows keep their rates. baseSet is cleared because
// the emitters no longer have the rates of the last SetBase factor.
void ParticleModule::RestoreTemplates() {
  auto restore = [](EmitterGroup& group) {
    group.baseSet = false;
    for (int i = 0; i < group.Count(); ++i) group.emitters[i]->SetEmissionRate(group.baseRates[i], group.baseSpreads[i]);
  };
  restore(m_Exhaust);
  restore(m_EngineSmoke);
  restore(m_Visibility);
  for (WheelEmitterSet& set : m_Wheels) {
    for (EmitterGroup& group : set.groups) restore(group);
  }
}

bool ParticleModule::AddVehicle(CZL_BaseVehicle* vehicle, GCLib::BehaviourInputVehicle* input) {
  // The checks come before the allocation and the subscription, so a false result leaves nothing
  // to undo.
  if (vehicle == nullptr || input == nullptr || vehicle->GetPhysicsComponent() == nullptr) return false;
  GCLib::GraphicComponentInterface* composite = vehicle->GetComponentSlot0();
  GCLib::GraphicComponentInterface* sub = composite != nullptr ? composite->FindChildByRole(kVehicleRoleId) : nullptr;
  if (sub == nullptr) return false;
  // The row is an observer known to the physics by address, so it must not move. m_Rows therefore
  // holds pointers, and reordering them leaves the rows in place.
  auto* row = new VechicleContainer();
  row->vehicle = vehicle;
  row->input = input;
  row->component = sub;
  row->physics = vehicle->GetPhysicsComponent();
  // May be null for a vehicle without damage; UpdateRow then leaves the engine smoke clones
  // silent.
  row->damage = static_cast<DamageComponent*>(vehicle->GetDamageComponent());
  row->physics->SubscribeExhaustObserver(row->exhaustSubscription);
  auto attachLocal = [sub](const EmitterGroup& group) {
    for (KIV::Particle::Emitter* clone : group.emitters) {
      KIV::Particle::CParticleSystem* system = clone->GetSystem();
      auto* local = system != nullptr ? static_cast<GameLib::LocalParticlesBehaviour*>(system->GetBehaviour(GameLib::LocalParticlesBehaviour::kClassId))
                                      : nullptr;
      if (local == nullptr) continue;
      // The system is shared by every vehicle's clones: each clone follows its own vehicle's node.
      if (KIV::CObject3d* node = sub->FindObject3d(CObjectId(local->GetParentName()).ToUInt64())) local->SetParent(clone, node);
    }
  };
  row->engineSmoke.Clone(m_EngineSmoke, m_pWorld);
  attachLocal(row->engineSmoke);
  row->exhaust.Clone(m_Exhaust, m_pWorld);
  attachLocal(row->exhaust);
  row->visibility.Clone(m_Visibility, m_pWorld);
  attachLocal(row->visibility);
  // Wheel clones are not attached to a node: UpdateRow places them at the contact point. Sets are
  // copied index by index, free ones included, so that an index from FindWheelSet fits the row
  // too.
  for (int s = 0; s < kWheelSets; ++s) {
    const WheelEmitterSet& from = m_Wheels[s];
    WheelEmitterSet& to = row->wheels[s];
    to.wheelId = from.wheelId;
    to.materialGroups = from.materialGroups;
    to.materialIds = from.materialIds;
    for (const EmitterGroup& group : from.groups) {
      to.groups.PushBack(EmitterGroup());
      // Clone may drop emitters but not the group itself. Even an empty group keeps its place, so
      // it still lines up with materialGroups and materialIds.
      to.groups[to.groups.Count() - 1].Clone(group, m_pWorld);
    }
  }
  m_Rows.PushBack(row);
  return true;
}

void ParticleModule::ReleaseRow(VechicleContainer& row) {
  // Unsubscribing comes first, so that no exhaust event reaches a row that is being taken apart.
  row.exhaustSubscription.UnsubscribeAll();
  auto drop = [](EmitterGroup& group) {
    // Zero speed and slip bring the ramp to 0, and emitters driven by a handle get the value 0.
    group.SetEmission(0.0f, 0.0f, 0.1f, 0.0f);
    for (KIV::Particle::Emitter* clone : group.emitters) {
      // The system the clone went into, also once the particle world no longer lists it. Taking the
      // clone out makes every behaviour of the system forget it, a local one its follow too.
      if (KIV::Particle::CParticleSystem* system = clone->GetSystem()) system->RemoveEmitter(clone);
    }
    // Comes after the removal from the systems: until here the group's reference keeps each clone
    // alive.
    group.Release();
  };
  drop(row.exhaust);
  drop(row.engineSmoke);
  drop(row.visibility);
  for (WheelEmitterSet& set : row.wheels) {
    for (EmitterGroup& group : set.groups) drop(group);
  }
}

void ParticleModule::RemoveVehicle(const CZL_BaseVehicle* vehicle) {
  for (int i = 0; i < m_Rows.Count(); ++i) {
    if (m_Rows[i]->vehicle != vehicle) continue;
    ReleaseRow(*m_Rows[i]);
    delete m_Rows[i];
    // The last row fills the gap, so removal does not shift the others but does change their
    // order. Removing A from A, B, C leaves C, B. The bike numbers in the log are these positions,
    // so they can change when a vehicle leaves.
    m_Rows[i] = m_Rows[m_Rows.Count() - 1];
    m_Rows.PopBack();
    return;
  }
}

namespace {

// Particles a bike's clones have emitted since they were made.
KIV::uint32 EmittedByRow(const ParticleModule::VechicleContainer& row) {
  KIV::uint32 total = 0;
  auto add = [&total](const ParticleModule::EmitterGroup& group) {
    for (const KIV::Particle::Emitter* e : group.emitters) total += e->GetEmittedCount();
  };
  add(row.exhaust);
  add(row.engineSmoke);
  add(row.visibility);
  for (const ParticleModule::WheelEmitterSet& set : row.wheels) {
    for (const ParticleModule::EmitterGroup& group : set.groups) add(group);
  }
  return total;
}

// How far the group's particles of the last 0.05 s stand from the bike at most (the
// count of such particles goes to `fresh`).
float FarthestFreshParticle(const ParticleModule::EmitterGroup& group, const float bike[3], int& fresh) {
  float farthest = 0.0f;
  for (const KIV::Particle::Emitter* e : group.emitters) {
    const std::vector<float>& p = e->GetParticlePositions();
    // Each particle takes four floats: its position and then its age. The bound needs all four to
    // be present, so with 10 floats two particles are read and the last two values are ignored.
    for (size_t i = 0; i + 3 < p.size(); i += 4) {
      if (p[i + 3] > 0.05f) continue;
      const float dx = p[i] - bike[0], dy = p[i + 1] - bike[1], dz = p[i + 2] - bike[2];
      farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy + dz * dz));
      // Adds to the caller's count, so one counter can run over several groups but has to start at
      // zero. Without fresh particles the distance returned is 0.
      ++fresh;
    }
  }
  return farthest;
}

// The average damage of the engine's parts, read again only once they changed.
float EngineDamage(ParticleModule::VechicleContainer& row) {
  // The caller has to make sure that row.damage is not null, as UpdateRow does.
  if (!row.damage->PartsUnchangedSince(row.damageStamp)) row.engineDamage = row.damage->GetAverageDamage(kEngineArea);
  return row.engineDamage;
}

}  // namespace

// Neither argument is used; the time step comes from each vehicle's input.
void ParticleModule::Update(float, float) {
  // What each bike emitted since the last frame was emitted at the rates set then: a bike out of
  // every view then must have emitted nothing.
  for (int i = 0; i < m_Rows.Count(); ++i) {
    VechicleContainer* row = m_Rows[i];
    // This loop has to finish before UpdateRow sets new rates, since it judges what was emitted
    // under the old ones.
    const bool hidden = row->input->IsHiddenInAllViews();
    // The total is only asked for across an update out of every view: kept at its start, counted
    // from at the next.
    if (hidden || row->hiddenLastFrame) {
      const KIV::uint32 emitted = EmittedByRow(*row);
      if (row->hiddenLastFrame) {
        // The difference is unsigned, so it stays right when the total wraps: from 4294967290 to 4
        // is 10. For a bike that goes out of view at a total of 500 and stands at 503 on the next
        // update, 3 are counted.
        m_uiCulledEmitted += emitted - row->emittedLastFrame;
        row->hiddenEmitted += emitted - row->emittedLastFrame;
      }
      row->emittedLastFrame = emitted;
    }
    // Each spell out of every view is told at its start and its end with what the bike emitted.
    if (hidden && !row->hiddenLastFrame) {
      row->hiddenFrames = 0;
      row->hiddenEmitted = 0;
      ParticleModuleLog().Info("bike %d out of every view: its effects go silent", i);
    } else if (!hidden && row->hiddenLastFrame) {
      ParticleModuleLog().Info("bike %d in view again after %u frames: it emitted %u particles meanwhile", i, row->hiddenFrames,
                               row->hiddenEmitted);
    }
    if (hidden) ++row->hiddenFrames;
    row->hiddenLastFrame = hidden;
  }
  for (int i = 0; i < m_Rows.Count(); ++i) UpdateRow(*m_Rows[i], i);
  // The systems are the race world's: its particle pass steps them with the frames.
  if (m_pWorld == nullptr || m_Rows.IsEmpty()) return;
  ++m_iFrames;
  // Every 600 frames the log tells what lives, what the bikes out of every view emitted (nothing)
  // and where the bikes' newest particles are.
  if (m_iFrames % 600 != 0) return;
  int culled = 0;
  int exhaustFresh = 0, wheelFresh = 0;
  float exhaustFarthest = 0.0f, wheelFarthest = 0.0f;
  for (const VechicleContainer* row : m_Rows) {
    if (row->hiddenLastFrame) ++culled;
    // Row 3 of the matrix is the translation, here the position of the bike.
    const float* bike = &row->input->m_PhysicsMatrix.m[3][0];
    exhaustFarthest = std::max(exhaustFarthest, FarthestFreshParticle(row->exhaust, bike, exhaustFresh));
    for (const WheelEmitterSet& set : row->wheels) {
      for (const EmitterGroup& group : set.groups) wheelFarthest = std::max(wheelFarthest, FarthestFreshParticle(group, bike, wheelFresh));
    }
  }
  const KIV::uint32 culledEmitted = m_uiCulledEmitted;
  // Reset with each report, so the next one covers only what was emitted since.
  m_uiCulledEmitted = 0;
  auto& objects = m_pWorld->GetObjects();
  KIV::uint32 live = 0;
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object != nullptr && object->GetClassID() == KIV::Particle::CParticleSystem::kClassId) {
      // Counts whole systems, which the clones of all vehicles share, so this is a total and not a
      // figure per bike.
      live += static_cast<KIV::Particle::CParticleSystem*>(object)->GetParticleCount();
    }
  }
  ParticleModuleLog().Info("%u particles live over %d bikes; %d out of view emitted %u", live, m_Rows.Count(), culled, culledEmitted);
  ParticleModuleLog().Info("the bikes' newest particles: %d of exhaust within %.1f m of their bike, %d of wheels within %.1f m",
                           exhaustFresh, static_cast<double>(exhaustFarthest), wheelFresh, static_cast<double>(wheelFarthest));
}

void ParticleModule::UpdateRow(VechicleContainer& row, int index) {
  GCLib::BehaviourInputVehicle& input = *row.input;
  const bool culled = input.IsHiddenInAllViews();
  const float lod = RatioOfLevel(input.GetFinestLod());

  // Exhaust: an event makes the clones emit at full rate for about one period.
  float factor = row.exhaustTimer - row.exhaustPeriod >= 0.0f ? row.exhaustIntensity : 1.0f;
  // With factor 0 the timer below goes back to the full period. Going out of view therefore ends a
  // burst for good, and it does not resume on return.
  if (culled) factor = 0.0f;
  row.exhaust.SetBase(factor);
  if (factor > 0.0f && !row.toldExhaust && row.exhaust.Count() > 0) {
    row.toldExhaust = true;
    ParticleModuleLog().Info("bike %d: exhaust burst at %g particles/s", index,
                             static_cast<double>(row.exhaust.emitters[0]->GetEmissionRate()));
  }
  // At rest the timer equals the period and the factor is 0, so it is simply set again. An event
  // gives factor 1 and the timer starts to fall; below the period the factor stays 1. With 0.3 and
  // steps of 0.125 it goes 0.175, 0.05, -0.075; the fourth update still emits and resets it, and
  // the fifth is silent.
  if (row.exhaustTimer * factor >= kSmallestNormal) {
    row.exhaustTimer -= input.m_fTimeStep;
  } else {
    row.exhaustTimer = row.exhaustPeriod;
  }
  // An event is used up by one update, whether it started anything or not: one that arrives in the
  // middle of a burst does not extend it.
  row.exhaustIntensity = 0.0f;

  row.visibility.SetBase(culled ? 0.0f : 1.0f);
  if (row.physics == nullptr) return;
  if (row.damage != nullptr) {
    const float engine = EngineDamage(row);
    // The damage itself is the factor: a base rate of 40 and a damage of 0.25 give 10 particles a
    // second.
    row.engineSmoke.SetBase(culled ? 0.0f : engine);
    // Told once a damaged engine smokes at a particle a second or more.
    if (!row.toldSmoke && row.engineSmoke.Count() > 0 && row.engineSmoke.emitters[0]->GetEmissionRate() >= 1.0f) {
      row.toldSmoke = true;
      ParticleModuleLog().Info("bike %d: engine smoke at %g particles/s (engine damage %.3f)", index,
                               static_cast<double>(row.engineSmoke.emitters[0]->GetEmissionRate()), static_cast<double>(engine));
    }
  }

  // Input and physics may report different wheel counts; the smaller one keeps w valid for both.
  const int wheels = std::min(input.m_Wheels.Count(), static_cast<int>(row.physics->GetNumWheels()));
  for (int w = 0; w < wheels; ++w) {
    const GCLib::VehicleWheelInput& wheel = input.m_Wheels[w];
    const Physics::Wheel* physicsWheel = row.physics->GetWheel(static_cast<KIV::uint32>(w));
    if (physicsWheel == nullptr) continue;
    const int s = FindWheelSet(CObjectId::FromUInt64(wheel.m_uiGraphicItemId));
    if (s < 0) continue;
    WheelEmitterSet& set = row.wheels[s];
    // A row made before the scan has free sets without groups. It only takes the identifier here,
    // and the group loop below finds nothing to drive.
    if (set.IsFree()) set.wheelId = CObjectId::FromUInt64(wheel.m_uiGraphicItemId);
    // The contact frame: direction, up, their cross product, the contact point.
    const float* x = wheel.m_Direction;
    const float* y = wheel.m_Up;
    // The rows are the axes and the position; the last column stays that of the identity.
    // Direction (0, 0, 1) and up (0, 1, 0) give (-1, 0, 0) as the third axis. It has length 1 only
    // if the two inputs are perpendicular unit vectors.
    KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
    for (int c = 0; c < 3; ++c) {
      frame.m[0][c] = x[c];
      frame.m[1][c] = y[c];
      frame.m[3][c] = wheel.m_ContactPosition[c];
    }
    frame.m[2][0] = x[1] * y[2] - x[2] * y[1];
    frame.m[2][1] = x[2] * y[0] - x[0] * y[2];
    frame.m[2][2] = x[0] * y[1] - x[1] * y[0];
    const bool contact = physicsWheel->m_bOnGround;
    // The speed of the tread, so a wheel spinning on the spot throws dirt as well. In the air it
    // is 0, which is below the start of the ramp and stops emitters with and without the skid
    // flag.
    const float speed = contact ? std::fabs(wheel.m_fRotationSpeed * wheel.m_fRadius) : 0.0f;
    const bool wet = physicsWheel->m_sContact.m_wetPercentage > 0.01f;
    const CollisionLib::TerrainFollower* follower = physicsWheel->GetTerrainFollower();
    const CollisionLib::Material* material = follower != nullptr ? follower->GetMaterial() : nullptr;
    const float skidAmount = std::fabs(wheel.m_fSlipRatio);
    for (int p = 0; p < set.groups.Count(); ++p) {
      EmitterGroup& group = set.groups[p];
      const CollisionLib::MaterialGroup* materialGroup = set.materialGroups[p];
      // A material is one bit and a group is a mask of them. A water entry the catalog knows no
      // group for has a null group, so it can only emit through the wet case below.
      const bool matches = materialGroup != nullptr && material != nullptr && (materialGroup->members & material->bit) != 0;
      const bool isWater = set.materialIds[p] == kWaterId;
      // On wet ground only the water groups emit, whatever the material. On dry ground only the
      // groups containing the material do, which includes a water group if it matches.
      const bool emit = (matches ? (!wet || isWater) : (wet && isWater)) && !culled;
      // The ratio scales speed and slip before the ramp, so the rate falls by more than the ratio.
      // At speed 10 on hard ground a ratio of 1 gives the full rate, while 0.5 gives (5 - 1) / 9,
      // about 0.44.
      const float g = (emit ? 1.0f : 0.0f) * lod;
      // Has to be read before SetEmission, since the log lines below compare the rate before and
      // after it. The first emitter stands for the whole group.
      const float before = group.Count() > 0 ? group.emitters[0]->GetEmissionRate() : 0.0f;
      // A ground that reports no hardness counts as hard.
      group.SetEmission(g * speed, g * skidAmount, 1.0f, wheel.m_fSurfaceValue > 0.0f ? wheel.m_fSurfaceValue : 1.0f);
      // Only an emitter that can emit in the next step uses its place: the idle ones keep theirs until
      // they emit again, placed then at the contact of that frame.
      for (int i = 0; i < group.Count(); ++i) {
        if (!group.emitters[i]->CanEmit()) continue;
        KIV::GMatrix placed;
        // Starts from the template's stored matrix each time, so the offset from the contact point
        // stays the same and does not add up over the frames.
        group.baseMatrices[i].Multiply(placed, frame);
        group.emitters[i]->SetLocalMatrix(&placed.m[0][0]);
      }
      // The log masks have 32 bits, and shifting by 32 or more would be undefined. Wheels from 32
      // on get no bit, which keeps them out of the log but does not affect their emission.
      const KIV::uint32 wheelBit = w < 32 ? 1u << w : 0u;
      const float after = group.Count() > 0 ? group.emitters[0]->GetEmissionRate() : 0.0f;
      // The log follows one jump per wheel: the stop is told once, and the return only after a
      // stop was told. A rate above 0 before the call also means that the group has a first
      // emitter to name.
      if ((row.toldAirborne & wheelBit) == 0 && wheelBit != 0 && !contact && before > 0.0f && after == 0.0f) {
        row.toldAirborne |= wheelBit;
        ParticleModuleLog().Info("bike %d: wheel %d in the air, \"%s\" stops", index, w, group.emitters[0]->GetName());
      } else if ((row.toldAirborne & ~row.toldLanding & wheelBit) != 0 && contact && before == 0.0f && after > 0.0f) {
        row.toldLanding |= wheelBit;
        ParticleModuleLog().Info("bike %d: wheel %d back on the ground, \"%s\" throws again at %g particles/s", index, w,
                                 group.emitters[0]->GetName(), static_cast<double>(after));
      }
      if ((row.toldDirt & wheelBit) == 0 && wheelBit != 0 && group.Count() > 0 &&
          group.emitters[0]->GetEmissionRate() > 0.0f) {
        row.toldDirt |= wheelBit;
        ParticleModuleLog().Info("bike %d: wheel %d throws \"%s\" at %g particles/s", index, w,
                                 group.emitters[0]->GetName(), static_cast<double>(group.emitters[0]->GetEmissionRate()));
      }
    }
  }
}

}  // namespace GraphicModule
