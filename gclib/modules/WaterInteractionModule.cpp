/*
 * Gathers the wheel contacts and speeds of the known vehicles into one flat array and hands it to
 * the world on each update. Adding a vehicle grows the array by its wheel count and removing it
 * shrinks the array by the same amount, while FillEntries rewrites it from the front, so no
 * vehicle has a fixed place in it.
 */
#include "gclib/modules/WaterInteractionModule.h"

#include "gamelib/world/GameWorld.h"
#include "kiv/core/LogContext.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GraphicModule {

namespace {
const KIV::LogContext& WaterLog() {
  static const KIV::LogContext log("/GCLib/Modules/Water");
  return log;
}
}  // namespace

void WaterInteractionModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new WaterInteractionModule(); });
}

void WaterInteractionModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  (void)sender;
  AddVehicle(vehicle);
}
void WaterInteractionModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { RemoveVehicle(vehicle); }
// A world that is not a CGameWorld becomes null here, and Update then does nothing.
void WaterInteractionModule::OnWorldSet(KIV::CWorld* world) { SetWorld(dynamic_cast<CGameWorld*>(world)); }
void WaterInteractionModule::OnWorldCleared() { SetWorld(nullptr); }

void WaterInteractionModule::AddVehicle(CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return;
  m_Vehicles.PushBack(vehicle);
  const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
  const int wheels = physics != nullptr ? static_cast<int>(physics->GetNumWheels()) : kDefaultWheels;
  m_Entries.resize(m_Entries.size() + static_cast<size_t>(wheels));
  m_Reserved.push_back(wheels);
}

void WaterInteractionModule::RemoveVehicle(const CZL_BaseVehicle* vehicle) {
  const int index = m_Vehicles.Find(const_cast<CZL_BaseVehicle*>(vehicle));
  if (index < 0) return;
  m_Vehicles.EraseAt(index);
  // Uses the count stored on arrival, since the wheel count may have changed since. With
  // reservations of 2 and 4, removing the first vehicle cuts six entries to four. Cutting at the
  // end is enough because the next fill rewrites the positions.
  m_Entries.resize(m_Entries.size() - static_cast<size_t>(m_Reserved[static_cast<size_t>(index)]));
  m_Reserved.erase(m_Reserved.begin() + index);
}

void WaterInteractionModule::FillEntries() {
  size_t next = 0;
  for (int v = 0; v < m_Vehicles.Count(); ++v) {
    const CZL_PhysicsComponent* physics = m_Vehicles[v]->GetPhysicsComponent();
    // Skipped without advancing next, so the contacts of later vehicles stay packed.
    if (physics == nullptr) continue;
    for (KIV::uint32 w = 0; w < physics->GetNumWheels(); ++w) {
      // A physics vehicle that grew wheels since it came writes only the entries it reserved.
      if (next >= m_Entries.size()) return;
      const KIV::GVector3& contact = physics->GetWheel(w)->m_sContact.m_positionNoBump;
      m_Entries[next++].Set(contact.x, contact.y, contact.z, physics->m_fSpeed);
    }
  }
}

void WaterInteractionModule::Update(float, float) {
  if (m_pWorld == nullptr) return;
  FillEntries();
  m_pWorld->SetWaterInteractionPoints(m_Entries);
  // Logs on the first update and each 600th after it; the counter also advances while there are no
  // entries.
  if ((m_uFrames++ % 600u) == 0u && !m_Entries.empty()) {
    const KIV::GVector4& first = m_Entries[0];
    WaterLog().Info("%d wheel contacts of %d bikes to the water pass, the first at (%.1f, %.1f, %.1f) at %.1f m/s",
                    static_cast<int>(m_Entries.size()), m_Vehicles.Count(), first.x, first.y, first.z, first.w);
  }
}

}  // namespace GraphicModule
