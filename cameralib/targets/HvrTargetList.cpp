/*
 * Maps the race's participants to camera targets and walks between them. Lookups go through
 * m_pRace at the time of the call, so without a race there are no participants, targets come back
 * null and the rewind value is 0. Next and previous share Step, which falls back on the default
 * target when it has no starting vehicle or finds none visible.
 */
#include "cameralib/targets/HvrTargetList.h"

#include "cameralib/race/RaceViewManager.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

class CZL_HvrTargetList::RewindVar : public cameralib::BaseStateVar {
 public:
  explicit RewindVar(const CZL_HvrTargetList& list) : BaseStateVar(CObjectId("Rewind")), m_list(list) {}
  float GetValue(const cameralib::CZL_FunctionalDependencySource&) const override { return m_list.GetRewind(); }

 private:
  const CZL_HvrTargetList& m_list;
};

CZL_HvrTargetList::CZL_HvrTargetList() : m_pRewind(MemNew<RewindVar>(*this)) {
  // The list owns this variable, which refers back to it; a failed allocation leaves "Rewind"
  // unpublished.
  if (m_pRewind != nullptr) AddStateVar(m_pRewind);
}

CZL_HvrTargetList::~CZL_HvrTargetList() { MemDelete(m_pRewind); }

float CZL_HvrTargetList::GetRewind() const {
  const CZL_RaceViewManger* views = m_pRace != nullptr ? m_pRace->GetRaceViews() : nullptr;
  return views != nullptr && views->IsRewinding() ? 1.0f : 0.0f;
}

int CZL_HvrTargetList::GetCount() const { return m_pRace != nullptr ? m_pRace->GetParticipantCount() : 0; }

CZL_BaseVehicle* CZL_HvrTargetList::VehicleOf(int participant) const {
  const CAbsVehicleData* data = m_pRace != nullptr ? m_pRace->GetVehicleData(participant) : nullptr;
  return data != nullptr ? data->Vehicle : nullptr;
}

cameralib::CZL_BaseTarget* CZL_HvrTargetList::GetTarget(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  const CZL_BaseVehicle* vehicle = VehicleOf(index);
  return vehicle != nullptr && vehicle->IsVisible ? vehicle->GetCameraTarget() : nullptr;
}

cameralib::CZL_BaseTarget* CZL_HvrTargetList::GetDefaultTarget() const {
  if (m_pRace == nullptr) return nullptr;
  const auto& humans = m_pRace->GetHumanParticipants();
  // Unlike in GetTarget, visibility is not tested, so a hidden first human still yields a target.
  if (humans.Count() == 0 || humans[0] == nullptr || humans[0]->Vehicle == nullptr) return nullptr;
  return humans[0]->Vehicle->GetCameraTarget();
}

cameralib::CZL_BaseTarget* CZL_HvrTargetList::Step(const cameralib::CZL_BaseTarget* target, int direction) const {
  const int n = GetCount();
  const auto* hvr = dynamic_cast<const cameralib::CZL_HvrCameraTarget*>(target);
  const CZL_BaseVehicle* current = hvr != nullptr ? hvr->GetVehicle() : nullptr;
  // Passing this check also proves m_pRace non-null, since GetCount is 0 without a race.
  if (n <= 0 || current == nullptr) return GetDefaultTarget();
  const CZL_BaseVehicleManager* vehicles = m_pRace->GetVehicleManager();
  const bool running = m_pRace->RaceTime > 0.0f && vehicles != nullptr;
  int index = current->GetIndex();
  for (int tries = 0; tries < n; ++tries) {
    int candidate = -1;
    if (running) {
      candidate = direction > 0 ? vehicles->GetVehicleBehind(index, true, false)
                                : vehicles->GetVehicleAhead(index, true, false);
    }
    // Also taken in a running race when the order query answers negative. With n = 4, next from 3
    // gives 4 and wraps to 0; previous from 0 gives -1 and wraps to 3.
    if (candidate < 0) candidate = index + direction;  // before the start: by index
    if (candidate >= n) candidate = 0;
    if (candidate < 0) candidate = n - 1;
    // Moving on even to a hidden vehicle lets the next try start from there; otherwise each try
    // would test the same candidate.
    index = candidate;
    const CZL_BaseVehicle* vehicle = VehicleOf(index);
    if (vehicle != nullptr && vehicle->IsVisible) return vehicle->GetCameraTarget();
  }
  return GetDefaultTarget();
}

cameralib::CZL_BaseTarget* CZL_HvrTargetList::GetNextTarget(const cameralib::CZL_BaseTarget* target) const {
  return Step(target, 1);
}

cameralib::CZL_BaseTarget* CZL_HvrTargetList::GetPreviousTarget(const cameralib::CZL_BaseTarget* target) const {
  return Step(target, -1);
}
