/*
 * Leans bushes that a moving vehicle touches and lets some of them rise again. OnCollision turns
 * the touched body at once and notes bushes of the bender category in a fixed table of slots;
 * UpdateBends walks that table and turns those not touched since its last pass one step back. Both
 * start from the body's current orientation and the direction RestUp gives, so no bend angle is
 * stored. The vehicle has to be set before Subscribe, or no contact arrives.
 */
#include "collidables/GrassManager.h"

#include <cmath>
#include <cstddef>

#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/Object.h"

namespace PhysicsAnimators {

namespace {

using V3 = KIV::GVector3;

KIV::LogContext g_grassLog("/GAME/Physics/Animators/Grass");

constexpr float kHalfPi = 1.57079632679f;
constexpr float kPi = 3.14159265359f;

inline float GrassDot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 GrassCross(const V3& a, const V3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float GrassLength(const V3& v) { return std::sqrt(GrassDot(v, v)); }

// Unit quaternions as the physics world keeps them: v' = q v q*.
inline V3 GrassRotate(const KIV::GQuaternion& q, const V3& v) {
  // Expands q v q* to v + w t + u x t with t = 2(u x v), which holds only for a unit q. A quarter
  // turn about z, q = (0, 0, 0.707, 0.707), takes (1, 0, 0) over t2 = (0, 1.414, 0) and c = (-1,
  // 0, 0) to (0, 1, 0).
  const V3 u{q.x, q.y, q.z};
  const V3 t = GrassCross(u, v);
  const V3 t2{2.0f * t.x, 2.0f * t.y, 2.0f * t.z};
  const V3 c = GrassCross(u, t2);
  return {v.x + q.w * t2.x + c.x, v.y + q.w * t2.y + c.y, v.z + q.w * t2.z + c.z};
}
inline KIV::GQuaternion GrassMultiply(const KIV::GQuaternion& a, const KIV::GQuaternion& b) {
  // The product turns by b first, then by a; with the arguments swapped, GrassTurn would turn
  // about the bush's own axes instead of the world's.
  KIV::GQuaternion r;
  r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  r.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  r.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  return r;
}
// The turn of the angle about the unit axis, applied in world space before the orientation.
inline KIV::GQuaternion GrassTurn(const KIV::GQuaternion& orientation, const V3& unitAxis, float angle) {
  const float s = std::sin(angle * 0.5f);
  KIV::GQuaternion turn;
  turn.x = unitAxis.x * s;
  turn.y = unitAxis.y * s;
  turn.z = unitAxis.z * s;
  turn.w = std::cos(angle * 0.5f);
  return GrassMultiply(turn, orientation);
}
inline float GrassAngle(float cosine) {
  // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN. The
  // cut at 0.9999 also makes leans below about 0.014 rad read as 0.
  if (cosine < -0.9999f) return kPi;
  if (cosine > 0.9999f) return 0.0f;
  return std::acos(cosine);
}

// The bush's rest up direction: the y axis of its track object's placed transform (the body itself
// reports its current pose), else of the body's matrix.
V3 RestUp(const Physics::Object& body) {
  KIV::GMatrix m;
  if (const CDeformableCollidableObj3d* object = body.GetUserObject()) {
    m = object->GetInitialTransform();
  } else {
    body.GetMatrix(m);
  }
  const V3 y{m.m[1][0], m.m[1][1], m.m[1][2]};
  // Dividing by the length takes out the object's scale. The test is negated so that a NaN length
  // also ends in the world's up.
  const float length = GrassLength(y);
  if (!(length > 1e-6f) || !std::isfinite(length)) return {0.0f, 1.0f, 0.0f};
  return {y.x / length, y.y / length, y.z / length};
}

}  // namespace

GrassManager::GrassManager() : m_subscription(this) {}

GrassManager::~GrassManager() { m_subscription.UnsubscribeAll(); }

GrassManager* GrassManager::Create(const GrassManagerProperties& properties) {
  GrassManager* manager = MemNew<GrassManager>();
  if (manager != nullptr) manager->Properties = properties;
  return manager;
}

void GrassManager::Subscribe() {
  m_subscription.UnsubscribeAll();
  // The contacts of the vehicle's body as the world reports them: the vehicle's merged collisions
  // keep only contacts that pushed, and a bush (a trigger) never pushes.
  if (m_vehicle != nullptr) m_vehicle->SubscribeObjectObserver(m_subscription);
}

void GrassManager::OnCollision(const Physics::CollisionInfo& info) {
  // 1.
  Physics::Object* bush = info.otherObject;
  if (bush == nullptr) return;
  const KIV::uint64 mask = bush->GetBehaviourMask();
  const KIV::uint64 kinds = Physics::g_collisionCategoryBender.mask | Physics::g_collisionCategoryYelder.mask;
  if ((mask & Physics::g_collisionCategoryTrigger.mask) == 0 || (mask & kinds) == 0) return;
  // 2.
  if ((mask & Physics::g_collisionCategoryBender.mask) != 0) RegisterBend(bush, Properties.RaiseRadPerFrame);
  // 3.
  const Physics::Object* vehicle = info.ownObject;
  if (vehicle == nullptr) return;
  V3 velocity;
  vehicle->GetLinearVelocity(velocity);
  if (!(GrassLength(velocity) > 0.01f)) return;
  // 4. The reach: half the bike's box diagonal, scaled.
  V3 vehicleAt, bushAt;
  KIV::GQuaternion vehicleRotation, orientation;
  vehicle->GetTransform(vehicleAt, vehicleRotation);
  bush->GetTransform(bushAt, orientation);
  V3 low, high;
  vehicle->GetLocalBounds(low, high);
  const float reach = 0.5f * GrassLength({high.x - low.x, high.y - low.y, high.z - low.z}) * Properties.BushDistanceMultiplier;
  if (!(reach > 0.0f)) return;
  const float ratio = GrassLength({vehicleAt.x - bushAt.x, vehicleAt.y - bushAt.y, vehicleAt.z - bushAt.z}) / reach;
  if (!(ratio < 1.0f)) return;
  // 5.
  const float target = (1.0f - ratio) * kHalfPi * Properties.MaxBendMultiplier;
  const V3 up = GrassRotate(orientation, {0.0f, 1.0f, 0.0f});
  const V3 rest = RestUp(*bush);
  const float bend = GrassAngle(GrassDot(rest, up));
  // 6. Leaned further towards the target: away from its rest, or over along the bike's way when
  // it stands upright.
  if (bend < target) {
    // A turn about rest x up carries up further from rest, so adding target - bend lands on the
    // target. A bush already bent further is left alone.
    V3 axis = GrassCross(rest, up);
    float turn = target - bend;
    // Both vectors have unit length, so this is the sine of the lean; near zero it gives no
    // dependable axis. Turning about up x velocity tips the top along the way of travel.
    if (GrassLength(axis) < Properties.AngleDirectionThreshold) {
      axis = GrassCross(up, velocity);
      turn = target;
    }
    const float length = GrassLength(axis);
    if (length > 1e-6f && std::isfinite(length)) {
      const V3 unit{axis.x / length, axis.y / length, axis.z / length};
      bush->SetTransform(bushAt, GrassTurn(orientation, unit, turn));
    }
  }
  // 7.
  m_publisher.Notify([&](Physics::VehicleCollisionsObserver& observer) { observer.OnCollision(info); });
}

void GrassManager::RegisterBend(Physics::Object* body, float rate) {
  // The body is looked for first, so a bush holds one slot at most; a second one would raise it
  // twice per frame.
  for (BendSlot& slot : m_slots) {
    if (slot.body != body) continue;
    slot.bentThisFrame = true;
    slot.rate = rate;
    return;
  }
  for (BendSlot& slot : m_slots) {
    if (slot.body != nullptr) continue;
    slot.body = body;
    slot.bentThisFrame = true;
    slot.rate = rate;
    ++m_iHeld;
    return;
  }
  // Full: the first bush not touched this frame stops rising where it is and gives up its slot.
  for (int i = 0; i < kSlotCount; ++i) {
    if (m_slots[i].bentThisFrame) continue;
    Raise(i, true);
    // The slot passes from one bush to another, so m_iHeld stays as it is.
    m_slots[i].body = body;
    m_slots[i].bentThisFrame = true;
    return;
  }
}

void GrassManager::UpdateBends() {
  if (m_iHeld == 0) return;
  for (int i = 0; i < kSlotCount; ++i) {
    BendSlot& slot = m_slots[i];
    if (slot.body == nullptr) continue;
    if (slot.bentThisFrame) {
      // Clearing the mark skips one pass; the bush rises from the next pass that finds no new
      // contact.
      slot.bentThisFrame = false;
      continue;
    }
    if (Raise(i, false)) {
      slot.body = nullptr;
      slot.bentThisFrame = false;
      --m_iHeld;
    }
  }
}

bool GrassManager::Raise(int index, bool force) {
  BendSlot& slot = m_slots[index];
  Physics::Object* body = slot.body;
  if (body == nullptr) return true;
  V3 at;
  KIV::GQuaternion orientation;
  body->GetTransform(at, orientation);
  const V3 up = GrassRotate(orientation, {0.0f, 1.0f, 0.0f});
  const V3 rest = RestUp(*body);
  const float bend = GrassAngle(GrassDot(up, rest));
  // A lean smaller than one step would be overshot by the turn below. With a rate of 0.03, a lean
  // of 0.94 takes 31 steps down to 0.01 and ends on the following pass.
  if (bend < slot.rate || force) {
    body->SetTransform(at, orientation);
    return true;
  }
  // The operands are the other way round than in OnCollision: up x rest turns up towards rest.
  const V3 axis = GrassCross(up, rest);
  const float length = GrassLength(axis);
  if (length < Properties.AngleDirectionThreshold) {
    body->SetTransform(at, orientation);
    return true;
  }
  // Back towards its rest by the rate.
  body->SetTransform(at, GrassTurn(orientation, {axis.x / length, axis.y / length, axis.z / length}, slot.rate));
  return false;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define GRASS_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* GrassManagerProperties::GetMetadata() {
  using P = GrassManagerProperties;
  return DescribeClass<P, 4>({"GrassManagerProperties"}, [](ClassProperties& p) {
    p.Add<GReal>("RaiseRadPerFrame", GRASS_MEMBER(P, RaiseRadPerFrame));
    p.Add<GReal>("BushDistanceMultiplier", GRASS_MEMBER(P, BushDistanceMultiplier));
    p.Add<GReal>("MaxBendMultiplier", GRASS_MEMBER(P, MaxBendMultiplier));
    p.Add<GReal>("AngleDirectionThreshold", GRASS_MEMBER(P, AngleDirectionThreshold));
  });
}

KIV::Metadata::Class* GrassManager::GetMetadata() {
  using G = GrassManager;
  return DescribeClass<G, 1>({"GrassManager"}, [](ClassProperties& p) {
    p.Add<GrassManagerProperties>("Properties", GRASS_MEMBER(G, Properties));
  });
}

#undef GRASS_MEMBER
#pragma GCC diagnostic pop

bool GrassManagerProperties::Check(const char* source) const {
  const struct {
    const char* field;
    float value, low, high;
  } fields[] = {{"RaiseRadPerFrame", RaiseRadPerFrame, 1e-6f, kPi},
                {"BushDistanceMultiplier", BushDistanceMultiplier, 0.0f, 100.0f},
                {"MaxBendMultiplier", MaxBendMultiplier, 0.0f, 2.0f},
                {"AngleDirectionThreshold", AngleDirectionThreshold, 0.0f, 1.0f}};
  for (const auto& f : fields) {
    // Negated so that NaN, which fails both comparisons, is refused as well. The first bad field
    // ends the check, so only one is logged.
    if (!(f.value >= f.low && f.value <= f.high)) {
      g_grassLog.Error("%s: \"%s\" is %g, not %g to %g", source != nullptr ? source : "", f.field, f.value, f.low, f.high);
      return false;
    }
  }
  return true;
}

GrassManagerProperties* ReadGrassManagerProperties(const char* fileName) {
  if (fileName == nullptr) return nullptr;
  XmlMetadataReader reader;
  auto* read = static_cast<GrassManagerProperties*>(reader.ReadFile(fileName, nullptr, GrassManagerProperties::GetMetadata()));
  if (read == nullptr) {
    g_grassLog.Error("the grass settings \"%s\" cannot be read", fileName);
    return nullptr;
  }
  if (!read->Check(fileName)) {
    // The reader made this record and no one else receives it, so it is freed here through its
    // class's instancer.
    GrassManagerProperties::GetMetadata()->GetInstancer()->Destroy(read);
    return nullptr;
  }
  return read;
}

}  // namespace PhysicsAnimators

KIV::Metadata::Class* g_pGrassManagerPropertiesMetadata = PhysicsAnimators::GrassManagerProperties::GetMetadata();
KIV::Metadata::Class* g_pGrassManagerMetadata = PhysicsAnimators::GrassManager::GetMetadata();
