/*
 * Turns a vehicle's collisions into short bursts from particle emitters. Attach reads the
 * behaviour parameters into four parallel arrays, where one index stands for an emitter, its
 * material, its record and its countdown. SetGameObject subscribes to the vehicle's collisions;
 * OnVehicleCollision then picks emitters by material, places them in a frame built from the
 * contact and starts their countdowns. Update counts down, turns the emission off and lets the
 * behaviour go inactive once nothing runs.
 */
#include "gclib/behaviours/CollisionParticlesBehaviour.h"

#include "physics/world/Object.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Particle.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

GraphicBehaviourInterface* NewCollisionParticlesBehaviour() { return new CollisionParticlesBehaviour(); }

const bool g_collisionParticlesRegistered = [] {
  RegisterCollisionParticlesBehaviour();
  return true;
}();

const KIV::LogContext& CollisionParticlesLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/CollisionParticles");
  return log;
}

KIV::GVector3 CollisionCross(const KIV::GVector3& a, const KIV::GVector3& b) {
  return KIV::GVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float CollisionLength(const KIV::GVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// One field: up to the next comma (or the end).
bool CollisionField(const char*& at, std::string& out) {
  // The cursor becomes null after the last field. A text ending in a comma still yields one more,
  // empty field: "a," gives "a", then "", then false.
  if (at == nullptr) return false;
  const char* comma = std::strchr(at, ',');
  out.assign(at, comma != nullptr ? static_cast<size_t>(comma - at) : std::strlen(at));
  at = comma != nullptr ? comma + 1 : nullptr;
  return true;
}

bool CollisionNumber(const std::string& text, float& out) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text has to be a number, so "1.5x" fails because parsing stops at the x. strtod also
  // accepts "inf" and "nan", which the finite test turns away. out is untouched on failure.
  if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > 1.0e6) return false;
  out = static_cast<float>(value);
  return true;
}

bool CollisionInteger(const std::string& text, KIV::int32& out, long low, long high) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || *end != '\0' || value < low || value > high) return false;
  out = static_cast<KIV::int32>(value);
  return true;
}

}  // namespace

void RegisterCollisionParticlesBehaviour() {
  (void)g_collisionParticlesRegistered;
  GraphicBehaviourRegistry::Instance().Register(CollisionParticlesBehaviour::kClassId, &NewCollisionParticlesBehaviour);
}

// Starts active, so the first Update sets the idle emitters to zero emission and then switches the
// behaviour off.
CollisionParticlesBehaviour::CollisionParticlesBehaviour() { SetActive(true); }

CollisionParticlesBehaviour::~CollisionParticlesBehaviour() {
  // Unsubscribing comes first so that no collision can reach emitters that Clear has released.
  m_Observer.UnsubscribeAll();
  Clear();
}

void CollisionParticlesBehaviour::Clear() {
  for (KIV::Particle::Emitter* e : m_Emitters) e->Release();
  m_Emitters.Clear();
  m_Materials.Clear();
  m_Records.Clear();
  m_Remaining.Clear();
}

// Numbers go into a copy that replaces the record only at the end, while the material buffer is
// filled as soon as the first field passes. "METAL,1,0,0.5,0,30" gives mode 1, offset (0, 0.5, 0)
// and 30 updates; "METAL,0" keeps the record's offset and gets a duration of 1.
bool CollisionParticlesBehaviour::ParseEmitterParameter(const char* text, char* material, int materialSize, CollisionEmitterRecord& record) {
  if (text == nullptr || material == nullptr || materialSize <= 0) return false;
  const char* at = text;
  std::string field;
  if (!CollisionField(at, field) || field.empty() || static_cast<int>(field.size()) >= materialSize) return false;
  std::memcpy(material, field.c_str(), field.size() + 1);
  KIV::int32 mode = 0;
  if (!CollisionField(at, field) || !CollisionInteger(field, mode, -1000000, 1000000)) return false;
  CollisionEmitterRecord read = record;
  read.mode = mode;
  read.duration = 1;
  // Once a comma follows the mode, all three offset components are required: "METAL,0,1,2" is
  // refused.
  if (at != nullptr) {
    for (float& component : read.offset) {
      if (!CollisionField(at, field) || !CollisionNumber(field, component)) return false;
    }
    // A duration is 1 to 100000 updates.
    if (at != nullptr && (!CollisionField(at, field) || !CollisionInteger(field, read.duration, 1, 100000))) return false;
    if (at != nullptr) return false;
  }
  record = read;
  return true;
}

// For unit vectors glancing is the sine of the angle between direction and normal: 0 for a head-on
// hit, 1 for a pure scrape. Direction (1, 0, 0) on normal (0, 1, 0) gives X = (0, 0, 1), glancing
// 1 and a first row of (1, 0, 0), the slide along the surface.
KIV::GMatrix CollisionParticlesBehaviour::CollisionFrame(const KIV::GVector3& direction, const KIV::GVector3& normal, float& glancing) {
  KIV::GVector3 n = normal;
  KIV::GVector3 x = CollisionCross(direction, n);
  glancing = CollisionLength(x);
  // Near a head-on hit the cross product is too short to give a direction, so X comes from a
  // coordinate axis, chosen so that it does not lie close to n.
  if (glancing > 0.0001f) {
    x = KIV::GVector3{x.x / glancing, x.y / glancing, x.z / glancing};
  } else {
    // Perpendicular to n from its components.
    x = std::fabs(n.x) < 0.9f ? CollisionCross(KIV::GVector3{1.0f, 0.0f, 0.0f}, n) : CollisionCross(KIV::GVector3{0.0f, 1.0f, 0.0f}, n);
    const float l = CollisionLength(x);
    if (l > 0.0f) x = KIV::GVector3{x.x / l, x.y / l, x.z / l};
  }
  const KIV::GVector3 first = CollisionCross(n, x);
  // Keeps the y of X from being negative. Turning X and n together leaves n x X as it was, so the
  // frame keeps its handedness; the third row may then be the reversed normal.
  if (x.y < 0.0f) {
    x = KIV::GVector3{-x.x, -x.y, -x.z};
    n = KIV::GVector3{-n.x, -n.y, -n.z};
  }
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const KIV::GVector3 rows[3] = {first, x, n};
  for (int r = 0; r < 3; ++r) {
    m.m[r][0] = rows[r].x;
    m.m[r][1] = rows[r].y;
    m.m[r][2] = rows[r].z;
  }
  return m;
}

VehicleCollisionObs<CollisionParticlesBehaviour>& CollisionParticlesBehaviour::GetObserver() {
  m_Observer.Bind(this);
  return m_Observer;
}

bool CollisionParticlesBehaviour::Attach(GraphicComponentInterface* component) {
  if (!ObserverBehaviour::Attach(component)) return false;
  Clear();
  CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  for (int p = 0; p < GetParameterCount(); ++p) {
    const BehaviourParameter& parameter = GetParameterAt(p);
    if (parameter.m_Id == kExecutionFlagParam) continue;
    CollisionEmitterRecord record;
    char name[64] = {};
    if (!ParseEmitterParameter(parameter.m_Value.c_str(), name, sizeof name, record)) {
      CollisionParticlesLog().Warning("collision emitter parameter \"%s\" is not \"material,mode,x,y,z,duration\": skipped",
                                      parameter.m_Value.c_str());
      continue;
    }
    KIV::Particle::Emitter* emitter = nullptr;
    for (int i = 0; i < GetGraphicItemCount() && emitter == nullptr; ++i) {
      // An object tagged with the id, else one named by it.
      const GraphicItem* item = GetGraphicItem(i);
      KIV::CObject3d* object = item->FindObject3dById(parameter.m_Id);
      for (int k = 0; object == nullptr && k < item->GetObjectCount(); ++k) {
        KIV::CObject3d* candidate = item->GetObject(k);
        if (candidate != nullptr && CObjectId(candidate->GetName()).ToUInt64() == parameter.m_Id) object = candidate;
      }
      if (object != nullptr) emitter = dynamic_cast<KIV::Particle::Emitter*>(object);
    }
    const CollisionLib::Material* material = catalog != nullptr ? catalog->FindMaterial(CObjectId(name)) : nullptr;
    // Skipping here, before anything is stored, keeps the four arrays in step.
    if (emitter == nullptr || material == nullptr) continue;
    const KIV::Particle::EmitterParam& param = emitter->GetParameter();
    // The authored rate and spread have to be read before the emission is zeroed below, since
    // later hits scale them.
    record.rate = param.rate;
    record.spread = param.spread;
    std::memcpy(&record.baseMatrix.m[0][0], emitter->GetLocalMatrix(), sizeof(float) * 16);
    record.ratioHandle = emitter->GetRatioHandle();
    record.speedHandle = emitter->GetSpeedHandle();
    emitter->SetEmissionRate(0.0f, 0.0f);
    emitter->AddRef();
    m_Materials.PushBack(material);
    m_Emitters.PushBack(emitter);
    m_Records.PushBack(record);
    m_Remaining.PushBack(0);
  }
  // Stays null without a catalogue, which turns off the metal test in OnVehicleCollision.
  m_pMetal = catalog != nullptr ? catalog->FindMaterial(CObjectId("METAL")) : nullptr;
  CollisionParticlesLog().Debug("\"%s\": %d collision emitters", GetName().c_str(), m_Emitters.Count());
  return true;
}

void CollisionParticlesBehaviour::SetGameObject(void* gameObject) {
  m_Observer.UnsubscribeAll();
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  if (vehicle != nullptr && vehicle->GetPhysicsComponent() != nullptr) {
    vehicle->GetPhysicsComponent()->SubscribeCollisionsObserver(m_Observer.GetSubscription());
    CollisionParticlesLog().Debug("\"%s\" hears its vehicle's collisions", GetName().c_str());
  }
}

void CollisionParticlesBehaviour::ClearGameObject() { m_Observer.UnsubscribeAll(); }

void CollisionParticlesBehaviour::OnVehicleCollision(const Physics::CollisionInfo& collision) {
  const KIV::GVector3& velocity = collision.contactVelocity;
  const float s = CollisionLength(velocity);
  // Written as a negated comparison so that a NaN speed is refused too. It also keeps the division
  // below away from zero.
  if (!(s >= kMinimumSpeed) || !std::isfinite(s)) return;
  // Metal rubbing on another moving body (a bike against a bike) throws nothing: metal contacts count
  // against fixed bodies only.
  if (m_pMetal != nullptr && collision.contactMaterial.id == m_pMetal->id && collision.otherObject != nullptr &&
      collision.otherObject->GetInverseMass() > 0.0f) {
    return;
  }
  const KIV::GVector3 d{velocity.x / s, velocity.y / s, velocity.z / s};
  bool fired = false;
  for (int i = 0; i < m_Emitters.Count(); ++i) {
    if ((m_Materials[i]->bit & collision.contactMaterial.bit) == 0) continue;
    CollisionEmitterRecord& record = m_Records[i];
    float glancing = 0.0f;
    const KIV::GMatrix frame = CollisionFrame(d, collision.contactNormal, glancing);
    float v = std::isfinite(collision.impulse) ? collision.impulse : 0.0f;
    // The strength is normally the impulse. An emitter with a ratio property takes the speed
    // instead once glancing reaches 0.5, which for unit vectors is 30 degrees off the normal.
    if (record.ratioHandle != 0xFFFF && glancing - 0.5f >= 0.0f) v = s;
    // A burst under way gives way only to a stronger hit; an equal one is ignored.
    if (m_Remaining[i] > 0 && record.strength >= v) continue;
    // A collision comes in the race step, alongside which the world's particle pass may step this
    // emitter's system with the held render.
    KIV::CEngine::FinishHeldRender();
    record.strength = v;
    // A stronger hit during a burst restarts the countdown but keeps the count from the burst's
    // start, so the logged total covers the whole burst.
    if (m_Remaining[i] == 0) record.emittedAtFire = m_Emitters[i]->GetEmittedCount();
    m_Remaining[i] = record.duration;
    record.baseMatrix.Multiply(record.contactFrame, frame);
    // The contact point overwrites whatever translation the product left, so the emitter's
    // authored position does not count.
    record.contactFrame.m[3][0] = collision.contactPoint.x;
    record.contactFrame.m[3][1] = collision.contactPoint.y;
    record.contactFrame.m[3][2] = collision.contactPoint.z;
    m_Emitters[i]->SetLocalMatrix(&record.contactFrame.m[0][0]);
    if (record.ratioHandle == 0xFFFF) {
      // With the scale of 10000 a strength of 1000 gives w of about 0.10 and 10000 gives about
      // 0.63, so an authored rate of 200 becomes about 126.
      const float w = 1.0f - std::exp(-v / m_fCurveScale);
      m_Emitters[i]->SetEmissionRate(w * record.rate, w * record.spread);
    } else {
      m_Emitters[i]->SetValue(record.ratioHandle, v);
    }
    if (record.speedHandle != 0xFFFF) m_Emitters[i]->SetValue(record.speedHandle, v);
    fired = true;
    // The first hit of each emitter is told; later ones only in the debug log.
    const bool first = !record.told;
    record.told = true;
    const KIV::Particle::Emitter& e = *m_Emitters[i];
    if (first) {
      CollisionParticlesLog().Info("collision fires \"%s\" at (%.1f, %.1f, %.1f), %.2f m/s, strength %.0f: %.1f particles/s",
                                   e.GetName(), collision.contactPoint.x, collision.contactPoint.y, collision.contactPoint.z, s, v,
                                   e.GetEmissionRate());
    } else {
      CollisionParticlesLog().Debug("collision fires \"%s\" at (%.1f, %.1f, %.1f), strength %.0f", e.GetName(),
                                    collision.contactPoint.x, collision.contactPoint.y, collision.contactPoint.z, v);
    }
  }
  if (fired) SetActive(true);
}

void CollisionParticlesBehaviour::Update(BehaviourInput* input) {
  bool busy = false;
  for (int i = 0; i < m_Emitters.Count(); ++i) {
    CollisionEmitterRecord& record = m_Records[i];
    // An untouched countdown still equals the duration, which marks a hit that came since the last
    // Update.
    if (m_Remaining[i] == record.duration && input != nullptr) {
      // Just fired: at the contact, the offset turned with the vehicle in mode 1.
      const float* o = record.offset;
      float offset[3] = {o[0], o[1], o[2]};
      if (record.mode == 1) {
        const KIV::GMatrix& m = input->m_PhysicsMatrix;
        for (int c = 0; c < 3; ++c) offset[c] = o[0] * m.m[0][c] + o[1] * m.m[1][c] + o[2] * m.m[2][c];
      }
      KIV::GMatrix placed = record.contactFrame;
      for (int c = 0; c < 3; ++c) placed.m[3][c] = record.contactFrame.m[3][c] + offset[c];
      m_Emitters[i]->SetLocalMatrix(&placed.m[0][0]);
    }
    if (m_Remaining[i] > 0) {
      --m_Remaining[i];
      busy = true;
      if (m_Remaining[i] == 0 && record.told && !record.toldEnd) {
        record.toldEnd = true;
        CollisionParticlesLog().Info("\"%s\" stops after %u particles", m_Emitters[i]->GetName(),
                                     m_Emitters[i]->GetEmittedCount() - record.emittedAtFire);
      }
    } else {
      // Reached one update after the countdown hits zero. With a duration of 3 the counter goes 3,
      // 2, 1, 0 over three updates and the fourth stops the emission; if no other emitter runs,
      // the behaviour then goes inactive.
      m_Emitters[i]->SetEmissionRate(0.0f, 0.0f);
    }
  }
  SetActive(busy);
}

}  // namespace GCLib
