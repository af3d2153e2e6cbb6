#include "cameralib/targets/HvrCameraTarget.h"

#include <cmath>

#include "cameralib/CameraData.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/pilot/Rider.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace cameralib {

namespace {

using KIV::GMatrix;
using KIV::GVector3;

void SetRow(GMatrix& m, int row, const GVector3& v) {
  m.m[row][0] = v.x;
  m.m[row][1] = v.y;
  m.m[row][2] = v.z;
  m.m[row][3] = row == 3 ? 1.0f : 0.0f;
}

GVector3 Row(const GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

GVector3 Normalised(GVector3 v, const GVector3& fallback) {
  const float length = v.Length();
  if (!(length > 1e-6f)) return fallback;
  return {v.x / length, v.y / length, v.z / length};
}

GVector3 Cross(const GVector3& a, const GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Rows right, up, forward from a look direction and an up hint; a look along the hint keeps the
// hint's own frame rather than a degenerate one.
GMatrix LookAt(const GVector3& direction, const GVector3& upHint, const GVector3& position) {
  const GVector3 forward = Normalised(direction, {0.0f, 0.0f, 1.0f});
  GVector3 right = Normalised(Cross(upHint, forward), {1.0f, 0.0f, 0.0f});
  const GVector3 up = Cross(forward, right);
  GMatrix m = GMatrix::IDENTITY;
  SetRow(m, 0, right);
  SetRow(m, 1, up);
  SetRow(m, 2, forward);
  SetRow(m, 3, position);
  return m;
}

}  // namespace

// A named value read from the target through one of its member functions.
class CZL_HvrCameraTarget::MemberStateVar : public BaseStateVar {
 public:
  using Reader = float (CZL_HvrCameraTarget::*)() const;
  MemberStateVar(const char* name, const CZL_HvrCameraTarget& target, Reader reader)
      : BaseStateVar(CObjectId(name)), m_target(target), m_reader(reader) {}
  float GetValue(const CZL_FunctionalDependencySource&) const override { return (m_target.*m_reader)(); }

 private:
  const CZL_HvrCameraTarget& m_target;
  Reader m_reader;
};

CZL_HvrCameraTarget::CZL_HvrCameraTarget(CZL_BaseVehicle* vehicle)
    : m_pVehicle(vehicle),
      m_part0(GMatrix::IDENTITY),
      m_respawnSubscription(this) {
  for (GMatrix& part : m_parts) part = GMatrix::IDENTITY;
  if (CZL_PhysicsComponent* physics = GetPhysics()) physics->SubscribeRespawnObserver(m_respawnSubscription);
  const struct {
    const char* name;
    MemberStateVar::Reader reader;
  } vars[] = {{"Velocity", &CZL_HvrCameraTarget::GetVelocityKmh}, {"Fall", &CZL_HvrCameraTarget::GetFall}};
  for (const auto& v : vars) AddOwnedStateVar(MemNew<MemberStateVar>(v.name, *this, v.reader));
}

bool CZL_HvrCameraTarget::AddOwnedStateVar(BaseStateVar* variable) {
  if (variable == nullptr) return false;
  if (!m_ownedVars.PushBack(variable)) {
    MemDelete(variable);
    return false;
  }
  return AddStateVar(variable);
}

CZL_HvrCameraTarget::~CZL_HvrCameraTarget() {
  m_respawnSubscription.UnsubscribeAll();
  for (int i = 0; i < m_ownedVars.Count(); ++i) MemDelete(m_ownedVars[i]);
  m_ownedVars.Free();
}

CZL_PhysicsComponent* CZL_HvrCameraTarget::GetPhysics() const {
  return m_pVehicle != nullptr ? m_pVehicle->GetPhysicsComponent() : nullptr;
}

void CZL_HvrCameraTarget::RebuildBodyMatrix() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) {
    m_part0 = GMatrix::IDENTITY;
    return;
  }
  const CIReference& body = physics->m_reference;
  m_part0 = body.m_pose;
  SetRow(m_part0, 0, Row(body.m_pose, 0));
  SetRow(m_part0, 1, Row(body.m_pose, 1));
  SetRow(m_part0, 2, Row(body.m_pose, 2));
  SetRow(m_part0, 3, body.m_position);
}

const GMatrix& CZL_HvrCameraTarget::GetMatrix(int index) const {
  if (index >= 1 && index <= kPartCount) return m_parts[index - 1];
  RebuildBodyMatrix();
  return m_part0;
}

float CZL_HvrCameraTarget::GetSpeed() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr ? physics->m_fSpeed : 0.0f;
}

GVector3 CZL_HvrCameraTarget::GetVelocity() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr ? physics->m_reference.m_linearVelocity : GVector3{};
}

float CZL_HvrCameraTarget::GetVelocityKmh() const { return GetSpeed() * 3.6f; }

float CZL_HvrCameraTarget::GetFall() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr && physics->Rider != nullptr && physics->Rider->IsFallen() ? 1.0f : 0.0f;
}

void CZL_HvrCameraTarget::UpdateParts(SZL_CameraData& context) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const CIReference& body = physics->m_reference;
  const GVector3 position = body.m_position;
  const GVector3 bodyUp = Row(body.m_pose, 1);
  const GVector3 bodyForward = Row(body.m_pose, 2);

  // Contact sums: all wheels, even minus odd (front minus rear on a bike), first two minus the rest.
  GVector3 sum{}, alongA{}, acrossB{};
  const KIV::uint32 wheels = physics->GetNumWheels();
  for (KIV::uint32 i = 0; i < wheels; ++i) {
    const GVector3& p = physics->GetWheel(i)->m_sContact.m_positionBump;
    sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    const float a = (i % 2 == 0) ? 1.0f : -1.0f;
    const float b = i < 2 ? 1.0f : -1.0f;
    alongA = {alongA.x + a * p.x, alongA.y + a * p.y, alongA.z + a * p.z};
    acrossB = {acrossB.x + b * p.x, acrossB.y + b * p.y, acrossB.z + b * p.z};
  }

  if (m_fRespawnCountdown > 0.0f) m_fRespawnCountdown -= context.m_fTimeStep;

  // Part 1, the contact frame; without wheels (or with coinciding contacts) the body frame.
  const GVector3 forward1 = Normalised(alongA, bodyForward);
  const float along = acrossB.Dot(forward1);
  GVector3 right1 = {acrossB.x - along * forward1.x, acrossB.y - along * forward1.y, acrossB.z - along * forward1.z};
  right1 = Normalised(right1, Normalised(Cross(bodyUp, forward1), Row(body.m_pose, 0)));
  const GVector3 up1 = Cross(forward1, right1);
  const GVector3 average = wheels > 0 ? GVector3{sum.x / wheels, sum.y / wheels, sum.z / wheels} : position;
  GMatrix& part1 = m_parts[0];
  part1 = GMatrix::IDENTITY;
  SetRow(part1, 0, right1);
  SetRow(part1, 1, up1);
  SetRow(part1, 2, forward1);
  SetRow(part1, 3, average);

  // The heading: the velocity once the bike runs on the ground, blended in between 2 and 6 m/s.
  GVector3 heading = bodyForward;
  if (physics->CountWheelsOnGround() > 0) {
    const GVector3& velocity = body.m_linearVelocity;
    const float v = velocity.Length();
    if (v > 6.0f) {
      heading = Normalised(velocity, bodyForward);
    } else if (v > 2.0f) {
      const GVector3 dir = Normalised(velocity, bodyForward);
      const float t = (v - 2.0f) * 0.25f;
      heading = {bodyForward.x + (dir.x - bodyForward.x) * t, bodyForward.y + (dir.y - bodyForward.y) * t,
                 bodyForward.z + (dir.z - bodyForward.z) * t};
    }
  }
  m_parts[1] = LookAt(heading, bodyUp, position);
  m_parts[3] = LookAt(heading, {0.0f, 1.0f, 0.0f}, position);

  // Part 5: the rider's ground heading at the body (the rider object's own frame is not kept apart).
  if (physics->Rider != nullptr) {
    GVector3 r = body.m_linearVelocity;
    GVector3 f{0.0f, 0.0f, 1.0f};
    if (r.Length() > 0.1f) {
      r.y = 0.0f;
      if (r.Length() > 0.1f) f = Normalised(r, f);
    }
    GMatrix& part5 = m_parts[4];
    part5 = GMatrix::IDENTITY;
    const GVector3 up{0.0f, 1.0f, 0.0f};
    SetRow(part5, 0, Cross(up, f));
    SetRow(part5, 1, up);
    SetRow(part5, 2, f);
    SetRow(part5, 3, position);
  }

  m_parts[5] = part1;
  SetRow(m_parts[5], 3, position);
  m_parts[6] = LookAt(bodyForward, bodyUp, position);
  // Part 8 stays the identity until the rider animation publishes its joint matrices.
}

}  // namespace cameralib
