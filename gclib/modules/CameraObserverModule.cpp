/*
 * Measures each vehicle once, when it is added, and keeps its local box beside the object that
 * places it. Each update then picks one vehicle, the override if set and otherwise the one the
 * race camera follows, and looks up its entry. Only the world matrix is computed afresh before
 * both go to the world. When the lookup finds nothing usable, the world is not called that frame.
 */
#include "gclib/modules/CameraObserverModule.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/ObjectBox.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace GraphicModule {

namespace {
const KIV::LogContext& ObserverLog() {
  static const KIV::LogContext log("/GCLib/Modules/CameraObserver");
  return log;
}
const KIV::uint64 kObserverVehicleRole = KIV::Hash64("Vehicle");
const KIV::uint64 kObserverChassisObject = KIV::Hash64("CHASSIS");
}  // namespace

void CameraObserverModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new CameraObserverModule(); });
}

void CameraObserverModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  (void)sender;
  AddVehicle(vehicle);
}
void CameraObserverModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { RemoveVehicle(vehicle); }
// A world that is not a CGameWorld casts to null, which makes Update return at its first test.
void CameraObserverModule::OnWorldSet(KIV::CWorld* world) { SetWorld(dynamic_cast<CGameWorld*>(world)); }
void CameraObserverModule::OnWorldCleared() { SetWorld(nullptr); }
void CameraObserverModule::OnRaceSet(CAbsRace* race) { SetRace(race); }

bool CameraObserverModule::AddVehicle(CZL_BaseVehicle* vehicle) {
  GCLib::GraphicComponentInterface* composite = vehicle != nullptr ? vehicle->GetComponentSlot0() : nullptr;
  GCLib::GraphicComponentInterface* child = composite != nullptr ? composite->FindChildByRole(kObserverVehicleRole) : nullptr;
  if (child == nullptr) return false;
  Entry entry;
  entry.vehicle = vehicle;
  entry.component = child;
  // The chassis gives the box and the matrix; a model without one is placed by its main object.
  KIV::CObject3d* chassis = child->FindObject3d(kObserverChassisObject);
  if (chassis == nullptr) chassis = child->GetChassisObject();
  // The box is taken from the chassis alone, not from the main object that may stand in as the
  // item. An entry whose box is empty stays in the list, but Update passes it over.
  entry.box = ObjectLocalBox(chassis);
  entry.item = chassis != nullptr ? chassis : child->GetMainObject3d();
  m_Entries.PushBack(entry);
  return true;
}

void CameraObserverModule::RemoveVehicle(const CZL_BaseVehicle* vehicle) {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].vehicle != vehicle) continue;
    // The last entry fills the gap, so order is not kept: removing index 0 of three moves entry 2
    // to index 0.
    m_Entries[i] = m_Entries[m_Entries.Count() - 1];
    m_Entries.EraseAt(m_Entries.Count() - 1);
    m_iCached = 0;
    return;
  }
}

// The cached index is only a hint, checked against the range and the vehicle before use, so a
// stale one costs a scan. The returned pointer refers into the array; do not keep it across an add
// or a remove.
const CameraObserverModule::Entry* CameraObserverModule::FindEntry(const CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return nullptr;
  if (m_iCached >= 0 && m_iCached < m_Entries.Count() && m_Entries[m_iCached].vehicle == vehicle) return &m_Entries[m_iCached];
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].vehicle == vehicle) {
      m_iCached = i;
      return &m_Entries[i];
    }
  }
  return nullptr;
}

void CameraObserverModule::Update(float, float) {
  // IsReady also accepts a race without a world, so the world is tested here.
  if (m_pWorld == nullptr) return;
  CZL_BaseVehicle* observed = m_pOverride;
  if (observed == nullptr && m_pRace != nullptr) {
    RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
    observed = cameras != nullptr ? cameras->GetFollowedObject(*m_pRace, 0) : nullptr;
  }
  const Entry* entry = FindEntry(observed);
  if (entry == nullptr || entry->item == nullptr || entry->box.IsEmpty()) {
    // Both log branches share this counter: a message appears when it stands at 0, 600, 1200 and
    // so on, in whichever branch that frame takes.
    if ((m_uFrames++ % 600u) == 0u) {
      ObserverLog().Debug("the followed bike %p is not observed (%d bikes known, entry %p)", static_cast<void*>(observed),
                          m_Entries.Count(), static_cast<const void*>(entry));
    }
    return;
  }
  float matrix[16];
  entry->item->ComputeWorldMatrix(matrix);
  const float offset[3] = {0.0f, -0.4f, 0.0f};
  m_pWorld->SetObservedVehicle(matrix, &entry->box, kRadiusFactor, kHeightFactor, offset);
  if ((m_uFrames++ % 600u) == 0u) {
    // Here observed cannot be null, since FindEntry gives no entry for null. The logged length is
    // the box's local z extent: from -1.0 to 1.1 gives 2.10.
    ObserverLog().Info("the world observes participant %d at (%.1f, %.1f, %.1f), chassis %.2f m long (%d bikes known)",
                       observed->GetIndex(), matrix[12], matrix[13], matrix[14], entry->box.GetMax()[2] - entry->box.GetMin()[2],
                       m_Entries.Count());
  }
}

}  // namespace GraphicModule
