/*
 * Runs a rolling start as a small state machine of two flags and a timer: waiting, started,
 * finished. Activate resets it and picks the two vehicles. Each Update first checks whether the
 * rider's approach is over, then advances the timer and, once the delay has passed, keeps both
 * vehicles under AI control until the finish.
 */
#include "gamelib/elements/RollingStartingGridRaceElement.h"

#include <cstddef>

#include "ai/RaceAISide.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

const KIV::uint64& RollingStartingGridRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RollingStartingGridRaceElementConfig");
  return s_id;
}

RaceElement* RollingStartingGridRaceElement::Config::CreateElement() const {
  return MemNew<RollingStartingGridRaceElement>();
}

RollingStartingGridRaceElement::RollingStartingGridRaceElement() {
  // The node is held from construction to destruction, so repeated activations share it.
  EventRegistry::GetInstance()->AssignNode(m_pFinishedNode, "Race/RollingStartingGridFinished");
}

RollingStartingGridRaceElement::~RollingStartingGridRaceElement() {
  EventRegistry::GetInstance()->ReleaseNode(m_pFinishedNode);
  m_pFinishedNode = nullptr;
}

void RollingStartingGridRaceElement::Activate(void*) {
  m_bFinished = false;
  m_bStarted = false;
  m_fTimer = 0.0f;
  m_pPaceVehicle = nullptr;
  m_pRiderVehicle = nullptr;
  CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  // The vehicles were cleared above, so after this return Update does nothing.
  if (manager == nullptr) return;
  for (int i = 0; i < manager->GetVehicleCount(); ++i) {
    CZL_BaseVehicle* vehicle = manager->GetItem(i);
    // The last match wins: among several vehicles of one kind, the one latest in the manager's
    // order is kept.
    if (vehicle == nullptr) continue;
    (vehicle->IsLocalHuman() ? m_pRiderVehicle : m_pPaceVehicle) = vehicle;
  }
}

namespace {

// The vehicle's play component skips its play rules (or follows them again); nothing without one.
void SetSkipPlayRules(CZL_BaseVehicle& vehicle, bool skip) {
  if (CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle)) component->SkipPlayRules = skip;
}

}  // namespace

int RollingStartingGridRaceElement::Update(const StepInfo* step) {
  // The rolling start needs both vehicles.
  if (m_bFinished || m_pPaceVehicle == nullptr || m_pRiderVehicle == nullptr) return 0;
  CZL_PhysicsComponent* riderPhysics = m_pRiderVehicle->GetPhysicsComponent();
  static const CObjectId s_approach("ApproachStart");
  CObjectId state;
  // m_bStarted is needed because before the start the rider is in some other state, which would
  // read as an approach already over. While the state can't be read, the start goes on.
  if (m_bStarted && RaceAISide::GetCurrentState(*m_pRiderVehicle, state) && state != s_approach) {
    SetSkipPlayRules(*m_pRiderVehicle, false);
    if (riderPhysics != nullptr) riderPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    // Rules and control are back with the rider before listeners run, but IsFinished still returns
    // false to them.
    if (m_pFinishedNode != nullptr) m_pFinishedNode->Fire(nullptr, nullptr);
    m_bFinished = true;
    RaceAISide::SetSpeedMultiplier(*m_pPaceVehicle, 1.0f);
  }
  m_fTimer += step != nullptr ? step->fDeltaTime : 0.0f;
  const auto* config = static_cast<const Config*>(m_pConfig);
  const float delay = config != nullptr ? config->AIStartDelay : 0.0f;
  // This repeats on each step until the finish. With a delay of 2.0 and steps of 0.5 it first runs
  // on the fourth step, and the approach is checked from the fifth. m_bFinished is tested again
  // because it may have been set just above; without that the rider would go straight back to AI
  // control.
  if (m_fTimer >= delay && !m_bFinished) {
    SetSkipPlayRules(*m_pPaceVehicle, true);
    RaceAISide::SetSpeedMultiplier(*m_pPaceVehicle, config != nullptr ? config->AIInitialSpeedMult : 1.0f);
    RaceAISide::RequestState(*m_pPaceVehicle, CObjectId("FollowSpline"));
    RaceAISide::RequestState(*m_pRiderVehicle, s_approach);
    m_bStarted = true;
    SetSkipPlayRules(*m_pRiderVehicle, true);
    if (riderPhysics != nullptr) riderPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  }
  return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RollingStartingGridRaceElement::Config::GetMetadata() {
  using C = RollingStartingGridRaceElement::Config;
  return DescribeClass<C, 2>(
      {"RollingStartingGridraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        // The size of GReal is given for a float field, so the two types must stay the same size.
        p.Add<GReal>("AIStartDelay", offsetof(C, AIStartDelay), sizeof(GReal));
        p.Add<GReal>("AIInitialSpeedMult", offsetof(C, AIInitialSpeedMult), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop
