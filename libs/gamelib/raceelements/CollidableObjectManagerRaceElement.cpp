/*
 * Keeps the target of the race's collidable-object manager either on the vehicle or at the camera
 * while the element is active. Activate saves the manager's mode, applies the configured one and
 * subscribes to the camera-cut event. Update then moves the target to the camera, while a cut
 * places it there outright. Both look the manager up again on each call, so no pointer to it is
 * kept between steps. Deactivate puts the saved mode back and leaves the event.
 */
#include "gamelib/raceelements/CollidableObjectManagerRaceElement.h"

#include <cstddef>

#include "challenges/PhysicsSimulation.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GVector.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

// The simulation is reached through the vehicle manager, so a race without one yields null and
// callers must test the result.
PhysicsSimulation* RaceSimulation(const CAbsRace& race) {
  CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
  return vehicles != nullptr ? vehicles->GetPhysicsSimulation() : nullptr;
}

CollidableObjectManager* RaceCollidables(CAbsRace& race) { return GetRaceCollidableObjectManager(race); }

// The manager, when both it and the camera's position are at hand.
CollidableObjectManager* CollidableCameraTarget(CAbsRace& race, KIV::GVector3& position) {
  CollidableObjectManager* collidables = RaceCollidables(race);
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  // On a null return the position must not be used, since the camera may not have supplied one.
  if (collidables == nullptr || cameras == nullptr || !cameras->GetCurrentCameraPosition(race, position)) return nullptr;
  return collidables;
}

}  // namespace

CollidableObjectManager* GetRaceCollidableObjectManager(const CAbsRace& race) {
  PhysicsSimulation* simulation = RaceSimulation(race);
  return simulation != nullptr ? simulation->GetCollidableObjectManager() : nullptr;
}

CollidableObjectManager* GetRaceSecondCollidableObjectManager(const CAbsRace& race) {
  PhysicsSimulation* simulation = RaceSimulation(race);
  return simulation != nullptr ? simulation->GetSecondCollidableObjectManager() : nullptr;
}

const KIV::uint64& CollidableObjectManagerRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CollidableObjectManagerRaceElementConfig");
  return s_id;
}
RaceElement* CollidableObjectManagerRaceElement::Config::CreateElement() const {
  return MemNew<CollidableObjectManagerRaceElement>();
}

// True only with a race and a config present, which is why callers dereference m_pRace right after
// it without a test of their own.
bool CollidableObjectManagerRaceElement::FollowsCamera() const {
  const auto* config = static_cast<const Config*>(m_pConfig);
  return m_pRace != nullptr && config != nullptr && !config->AttachTargetToVehicle;
}

void CollidableObjectManagerRaceElement::Activate(void*) {
  const auto* config = static_cast<const Config*>(m_pConfig);
  if (config == nullptr) return;
  if (m_pRace != nullptr) {
    if (CollidableObjectManager* collidables = RaceCollidables(*m_pRace)) {
      // The mode must be read before the next line overwrites it, or Deactivate would restore the
      // configured value instead of the earlier one.
      m_bSavedAttached = collidables->IsTargetAttachedToVehicle();
      collidables->SetTargetAttachedToVehicle(config->AttachTargetToVehicle);
    }
    // Puts the target at the camera at once, so the first Update does not have to move it there
    // from wherever it was.
    if (!config->AttachTargetToVehicle) OnCameraDiscontinuity();
  }
  if (!config->CameraDiscontinuityEventName.IsEmpty()) {
    // Bound before subscribing, so the handler already has its method when an event arrives.
    m_CameraCutHandler.Bind(this, &CollidableObjectManagerRaceElement::OnCameraDiscontinuity);
    m_CameraCutHandler.Subscribe(config->CameraDiscontinuityEventName.c_str());
  }
}

void CollidableObjectManagerRaceElement::OnCameraDiscontinuity() {
  if (!FollowsCamera()) return;
  KIV::GVector3 position;
  if (CollidableObjectManager* collidables = CollidableCameraTarget(*m_pRace, position)) {
    // The camera has jumped, so the target is placed at the new point rather than moved towards it
    // as in Update.
    collidables->PlaceTargetAt(position);
  }
}

int CollidableObjectManagerRaceElement::Update(const StepInfo*) {
  if (!FollowsCamera()) return 0;
  KIV::GVector3 position;
  if (CollidableObjectManager* collidables = CollidableCameraTarget(*m_pRace, position)) {
    collidables->MoveTargetTo(position);
  }
  return 0;
}

int CollidableObjectManagerRaceElement::Deactivate(void*) {
  if (m_pRace != nullptr) {
    if (CollidableObjectManager* collidables = RaceCollidables(*m_pRace)) {
      collidables->SetTargetAttachedToVehicle(m_bSavedAttached);
    }
  }
  // Runs even without a race, because the subscription does not depend on one.
  m_CameraCutHandler.Leave();
  return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CollidableObjectManagerRaceElement::Config::GetMetadata() {
  using C = CollidableObjectManagerRaceElement::Config;
  // The 2 matches the number of properties added below and has to change with them.
  return DescribeClass<C, 2>({"CollidableObjectManagerRaceElementConfig", RaceElement::Config::GetMetadata(),
                              StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GBool>("AttachTargetToVehicle", offsetof(C, AttachTargetToVehicle), sizeof(GBool));
                               p.Add<GString>("CameraDiscontinuityEventName",
                                              offsetof(C, CameraDiscontinuityEventName), sizeof(GString));
                             });
}

#pragma GCC diagnostic pop
