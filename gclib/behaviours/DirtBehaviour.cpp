/*
 * Carries the dirt of the four rims over to the sectors of the body's sector-based items. Attach
 * collects the items and sets the coarse colour, Bind resolves rim slots, sector weights and dirt
 * types, and Update turns the current levels into weighted sums for every sector. Control planes
 * take a separate path through ZoneStep, which runs on attaching, on binding zones and on each
 * placement notice. Attach and SetGameObject may therefore come in either order.
 */
#include "gclib/behaviours/DirtBehaviour.h"

#include "gclib/component/GraphicItem.h"
#include "gclib/component/SectorBasedItem.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& BodyDirtLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Dirt");
  return log;
}

}  // namespace

// The order fixes which entry of m_Rims belongs to which rim. Bind uses each name twice, to find
// the part and to fetch its weights, so it must match the dirt properties exactly.
const char* const DirtBehaviour::kRimNames[kRims] = {"RimFrontLeft", "RimRearLeft", "RimFrontRight", "RimRearRight"};

DirtBehaviour::DirtBehaviour() : m_ZoneSubscription(this) {}

DirtBehaviour::~DirtBehaviour() {
  // Ends the subscription first, so that no zone notice can reach a behaviour that is being
  // destroyed.
  m_ZoneSubscription.UnsubscribeAll();
  m_Items.Free();
}

// False tells the caller that the id is not one of the two handled here; neither set is changed
// then.
bool DirtBehaviour::ReadParameter(const BehaviourParameter& parameter) {
  if (parameter.m_Id == KIV::Hash64("FineDirtParam")) {
    m_Fine.Read(parameter.m_Value.c_str());
  } else if (parameter.m_Id == KIV::Hash64("CoarseDirtParam")) {
    m_Coarse.Read(parameter.m_Value.c_str());
  } else {
    return false;
  }
  return true;
}

bool DirtBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_Items.Clear();
  for (GraphicItem* item : m_GraphicItems) {
    if (item != nullptr && item->GetClassId() == SectorBasedItem::kClassId) m_Items.PushBack(static_cast<SectorBasedItem*>(item));
  }
  // Both sets go back to their defaults before the parameters are read, so a value from an earlier
  // attachment does not linger when its parameter is absent.
  m_Fine = DirtParameterSet();
  m_Coarse = DirtParameterSet();
  for (int p = 0; p < GetParameterCount(); ++p) ReadParameter(GetParameterAt(p));
  // The first channel is the coarse dirt's: its colour and opacity are set once.
  for (SectorBasedItem* item : m_Items) {
    item->SetVectorAComponent(0, m_Coarse.alpha);
    item->SetColourRow(0, m_Coarse.colour);
  }
  // Zones bound before this point found no items to write to, so their planes are passed on now.
  ZoneStep();
  return true;
}

// Clears what the items show and the log's memory, not the dirt itself: the next Update writes the
// sums of the current levels again.
void DirtBehaviour::Reset() {
  for (SectorBasedItem* item : m_Items) item->ResetSectors();
  m_iLoggedTenth = 0;
  for (int s = 0; s < kSectors; ++s) m_LastCoarse[s] = m_LastFine[s] = 0.0f;
  BodyDirtLog().Info("vehicle %d: body dirt cleared on %d sector item(s)", m_iVehicle, m_Items.Count());
}

void DirtBehaviour::SetGameObject(void* gameObject) {
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  if (vehicle == nullptr) return ClearGameObject();
  const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
  m_iVehicle = physics != nullptr ? physics->Index : -1;
  BindZones(vehicle->GetControlZonesSettings());
  Bind(vehicle->GetDirtComponent());
}

void DirtBehaviour::ClearGameObject() {
  BindZones(nullptr);
  Bind(nullptr);
}

void DirtBehaviour::BindZones(ControlZonesSettings* zones) {
  // Binding the same zones again returns early and so does not subscribe a second time.
  if (zones == m_pZones) return;
  m_pZones = zones;
  if (zones == nullptr) return;
  m_ZoneSubscription.Subscribe(&zones->GetObservers());
  // Places the planes at once instead of waiting for the next placement notice.
  ZoneStep();
}

void DirtBehaviour::Bind(DirtComponent* dirt) {
  // The race makes the dirt parts after it hands the vehicle over: a binding that found no store is
  // tried again on the next update.
  if (dirt == m_pDirt && m_bBound) return;
  m_pDirt = dirt;
  if (dirt == nullptr) {
    // With no dirt there is nothing to look up later, so the binding counts as complete and Update
    // does not retry it.
    for (Rim& rim : m_Rims) rim.slot = -1;
    m_bBound = true;
    return;
  }
  const DirtPropertiesStore* store = dirt->GetStore();
  int found = 0, weights = 0;
  for (int r = 0; r < kRims; ++r) {
    Rim& rim = m_Rims[r];
    const CObjectId name(kRimNames[r]);
    const DirtPartEntry* entry = store != nullptr ? store->FindPart(name) : nullptr;
    // A slot is kept only if the store knows the rim's name and the vehicle has a part at that
    // index.
    rim.slot = entry != nullptr && dirt->GetPart(entry->index) != nullptr ? entry->index : -1;
    const std::vector<float>& list = dirt->GetWeights(name);
    // A short list is filled up with zeros and a long one is cut: four weights leave sectors 4 and
    // 5 at 0.
    for (int s = 0; s < kSectors; ++s) rim.weights[s] = s < static_cast<int>(list.size()) ? list[s] : 0.0f;
    found += rim.slot >= 0 ? 1 : 0;
    weights += static_cast<int>(list.size()) < kSectors ? static_cast<int>(list.size()) : kSectors;
  }
  const DirtTypeEntry* fine = store != nullptr ? store->FindDirtType(CObjectId("Fine")) : nullptr;
  const DirtTypeEntry* coarse = store != nullptr ? store->FindDirtType(CObjectId("Coarse")) : nullptr;
  m_iFine = fine != nullptr ? fine->index : -1;
  m_iCoarse = coarse != nullptr ? coarse->index : -1;
  // Only a found store ends the retries; without one the next Update calls Bind again with the
  // same pointer.
  m_bBound = store != nullptr;
  if (m_bBound) {
    BodyDirtLog().Info("vehicle %d: body dirt from %d of %d rim(s), %d sector weight(s), on %d sector item(s) (fine type %d, "
                       "coarse type %d)",
                       m_iVehicle, found, kRims, weights, m_Items.Count(), m_iFine, m_iCoarse);
  }
}

void DirtBehaviour::ComputeSectorDirt(float coarse[kSectors], float fine[kSectors]) const {
  for (int s = 0; s < kSectors; ++s) coarse[s] = fine[s] = 0.0f;
  if (m_pDirt == nullptr) return;
  for (const Rim& rim : m_Rims) {
    const DirtyPart* part = rim.slot >= 0 ? m_pDirt->GetPart(rim.slot) : nullptr;
    if (part == nullptr) continue;
    if (m_iCoarse >= 0) {
      const float amount = part->GetLevel(m_iCoarse);
      for (int s = 0; s < kSectors; ++s) coarse[s] += rim.weights[s] * amount;
    }
    if (m_iFine >= 0) {
      const float amount = part->GetLevel(m_iFine);
      for (int s = 0; s < kSectors; ++s) fine[s] += rim.weights[s] * amount;
    }
  }
}

void DirtBehaviour::Update(BehaviourInput*) {
  if (m_pDirt != nullptr && !m_bBound) Bind(m_pDirt);
  float coarse[kSectors], fine[kSectors];
  ComputeSectorDirt(coarse, fine);
  for (SectorBasedItem* item : m_Items) {
    // Written on every update, bound or not; without dirt the sums are zero, which wipes what was
    // there.
    for (int s = 0; s < kSectors; ++s) item->SetSectorPair(s, coarse[s], fine[s]);
  }
  int dirtiest = 0;
  float most = 0.0f;
  for (int s = 0; s < kSectors; ++s) {
    const float x = coarse[s] > fine[s] ? coarse[s] : fine[s];
    // Strictly greater, so a tie goes to the lower sector and a body without dirt reports sector
    // 0.
    if (x > most) {
      most = x;
      dirtiest = s;
    }
  }
  // The cast cuts off the fraction: 0.37 gives 3, and the next log line comes when the value
  // leaves the range from 0.3 to 0.4.
  const int tenth = static_cast<int>(most * 10.0f);
  if (tenth != m_iLoggedTenth && !m_Items.IsEmpty() && m_Items[0]->GetMaterialCount() > 0) {
    m_iLoggedTenth = tenth;
    // What the material holds is the last frame's write: it is logged beside the last frame's sums.
    float drawn[4] = {0, 0, 0, 0};
    const KIV::Material* material = m_Items[0]->GetMaterial(0);
    const KIV::int32 index = material->GetParamIndex(SectorBasedItem::kSectorSemantics[dirtiest]);
    // A material without this sector's parameter leaves the zeros in place, and the log shows them
    // as drawn.
    if (index >= 0) material->GetParamByIndex(index, drawn, sizeof drawn);
    BodyDirtLog().Info("vehicle %d: body dirt (coarse fine) front %.3f %.3f middle %.3f %.3f rear %.3f %.3f, "
                       "dirtiest sector %d (last frame %.3f %.3f, drawn %.3f %.3f)",
                       m_iVehicle, coarse[0], fine[0], coarse[2], fine[2], coarse[4], fine[4], dirtiest,
                       m_LastCoarse[dirtiest], m_LastFine[dirtiest], drawn[0], drawn[1]);
  }
  // Stored after the log line, which needs the sums of the update before this one.
  for (int s = 0; s < kSectors; ++s) {
    m_LastCoarse[s] = coarse[s];
    m_LastFine[s] = fine[s];
  }
}

void DirtBehaviour::ZoneStep() {
  // Also covers a placement notice that arrives while no zones are bound.
  if (m_pZones == nullptr) return;
  float planes[3][4];
  m_pZones->GetControlPlanes(planes);
  for (SectorBasedItem* item : m_Items) item->SetControlPlanes(planes);
}

}  // namespace GCLib
