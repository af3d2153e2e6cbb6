/*
 * Turns two lever objects about their Y axis by the clutch and the front brake of the bound
 * vehicle. Attach finds the objects, and Update looks for them again once the items have changed,
 * before it touches either one. Each turn starts from the stored rest matrix and not from the
 * drawn one, so turns do not add up from frame to frame. When the brake leaves or returns to zero,
 * a later update logs the angle found in the object itself.
 */
#include "gclib/behaviours/LeverBehaviour.h"

#include <cmath>

#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& LeverLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Levers");
  return log;
}

constexpr float kLeverDegreesToRadians = 0.017453292f;

// A NaN fails the first comparison and gives 0, which leaves the lever at its rest.
float LeverClamp(float x) { return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f; }

}  // namespace

float LeverBehaviour::LeftLeverValue(const Physics::Vehicle& vehicle) {
  return LeverClamp(vehicle.GetEngine().m_sData.clutch);
}

float LeverBehaviour::RightLeverValue(const Physics::Vehicle& vehicle) { return LeverClamp(vehicle.m_fFrontBrake); }

bool LeverBehaviour::FindLevers() {
  static const char* const kTags[2] = {"LEVER_L", "LEVER_R"};
  const GraphicItem* item = FindGraphicItem(KIV::Hash64("Levers"));
  KIV::CObject3d* found[2] = {nullptr, nullptr};
  bool both = true;
  // The search ends at the first missing lever; the second loop then drops both, so Update never
  // turns one alone.
  for (int side = 0; both && side < 2; ++side) {
    found[side] = item != nullptr ? item->FindObject3dById(KIV::Hash64(kTags[side])) : nullptr;
    if (found[side] == nullptr) {
      LeverLog().Warning("In graphic item, expected to find object with tag %s, found nothing. Check logical name in "
                         "BikeBehaviourConfig.xml \n",
                         kTags[side]);
      both = false;
    }
  }
  for (int side = 0; side < 2; ++side) {
    KIV::CObject3d* const lever = both ? found[side] : nullptr;
    // A kept object is skipped because its local matrix may already be turned: reading it again
    // would make that turn the new rest.
    if (lever == m_pLevers[side]) continue;
    HoldObject(lever);
    KIV::SafeRelease(m_pLevers[side]);
    m_pLevers[side] = lever;
    m_Rest[side] = lever != nullptr ? ReadLocalMatrix(lever) : KIV::GMatrix::IDENTITY;
  }
  return both;
}

LeverBehaviour::~LeverBehaviour() {
  for (KIV::CObject3d*& lever : m_pLevers) KIV::SafeRelease(lever);
}

bool LeverBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return m_pLevers[0] != nullptr;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  SetItemsChanged(false);  // found now: the first update need not look again
  return FindLevers();
}

void LeverBehaviour::SetGameObject(void* gameObject) {
  const auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  m_pVehicle = physics;
  m_iVehicle = physics != nullptr ? physics->Index : -1;
}

void LeverBehaviour::Update(BehaviourInput*) {
  if (TakeItemsChanged()) FindLevers();
  if (m_pLevers[0] == nullptr || m_pLevers[1] == nullptr) return;
  if (m_bReadBack) {
    m_bReadBack = false;
    const KIV::GMatrix now = ReadLocalMatrix(m_pLevers[1]);
    // With the rest at identity and a first row of (cos a, 0, -sin a) now, the two arguments come
    // out as sin a and cos a, so the result is a.
    const KIV::GMatrix& rest = m_Rest[1];
    // The turn between the rest and the drawn matrix about Y, from their first rows.
    const float turn = std::atan2(now.m[0][0] * rest.m[0][2] - now.m[0][2] * rest.m[0][0],
                                  now.m[0][0] * rest.m[0][0] + now.m[0][2] * rest.m[0][2]);
    LeverLog().Info("vehicle %d: right lever %s, drawn turned %.1f degrees", m_iVehicle, m_bPulled ? "pulled" : "released",
                    turn / kLeverDegreesToRadians);
  }
  if (m_pVehicle == nullptr) return;
  static const KIV::GVector3 kAxis{0.0f, 1.0f, 0.0f};
  const float left = LeftLeverValue(*m_pVehicle);
  const float right = RightLeverValue(*m_pVehicle);
  const BufferLock held;  // both levers' stores
  // The levers turn in opposite directions: a clutch of 1 gives 30 degrees, a brake of 0.5 gives
  // 0.5 * -30 = -15.
  m_Turned[0].Store(held, m_pLevers[0], kAxis, left * kTurnDegrees * kLeverDegreesToRadians, m_Rest[0]);
  m_Turned[1].Store(held, m_pLevers[1], kAxis, right * -kTurnDegrees * kLeverDegreesToRadians, m_Rest[1]);
  const bool pulled = right > 0.0f;
  // Only a change sets the flag, so a held brake does not log every frame.
  if (pulled != m_bPulled) {
    m_bPulled = pulled;
    m_bReadBack = true;
  }
}

}  // namespace GCLib
