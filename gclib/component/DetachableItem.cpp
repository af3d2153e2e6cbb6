/*
 * Moves all parts of an item together by storing one matrix per update through each part's buffer
 * controller, and registers the creators of the vehicle items. Setup looks the anchor and parts up
 * among the item's own objects, so these must be added first. The setters and attach notices
 * mostly just change state that the next Update reads.
 */
#include "gclib/component/DetachableItem.h"

#include "gclib/component/BlurredWheel.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/SectorBasedItem.h"
#include "gclib/component/WiperItem.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {

const KIV::uint64 kAnchor = KIV::Hash64("Anchor");
const KIV::uint64 kDummy = KIV::Hash64("Dummy");

template <class T>
GraphicItem* NewItem() {
  return new T();
}

// Makes the first registration during static initialisation.
const bool g_vehicleItemsRegistered = [] {
  RegisterVehicleItems();
  return true;
}();

}  // namespace

void RegisterVehicleItems() {
  (void)g_vehicleItemsRegistered;
  GraphicItemRegistry& registry = GetGraphicItemRegistry();
  registry.Register(SectorBasedItem::kClassId, &NewItem<SectorBasedItem>);
  registry.Register(WiperItem::kClassId, &NewItem<WiperItem>);
  registry.Register(DetachableItem::kClassId, &NewItem<DetachableItem>);
  registry.Register(DetachableParticleItem::kRegistryKey, &NewItem<DetachableParticleItem>);
  registry.Register(BlurredWheel::kClassId, &NewItem<BlurredWheel>);
}

namespace {
// Erases every element whose object is the one leaving.
template <typename T, typename ObjectOf>
void EraseEntriesOf(KIV::CGrowableArray<T>& array, const KIV::CObject3d* leaving, ObjectOf objectOf) {
  // Runs backwards, so erasing an element does not shift one that is still to be checked.
  for (int i = array.Count() - 1; i >= 0; --i) {
    if (objectOf(array[i]) == leaving) array.EraseAt(i);
  }
}
}  // namespace

DetachableItem::DetachableItem() = default;

DetachableItem::~DetachableItem() { m_Parts.Free(); }

bool DetachableItem::Setup() {
  m_Parts.Clear();
  m_pAnchor = FindObject3dById(kAnchor);
  m_bAnchorGone = false;
  KIV::CGrowableArray<KIV::CObject3d*> dummies;
  CollectEntriesWithId(dummies, kDummy);
  for (KIV::CObject3d* dummy : dummies) {
    Part part;
    part.Set(dummy);
    // A dummy without a controller has nowhere to store a matrix and is left out, so Setup can
    // fail although dummies exist.
    if (part.Controller() != nullptr) m_Parts.PushBack(part);
  }
  dummies.Free();
  return m_pAnchor != nullptr && !m_Parts.IsEmpty();
}

void DetachableItem::OnAttachChanged(bool attached) { m_bDetached = !attached; }

void DetachableItem::RemoveObjectEntry(int index) {
  // Read before the base class takes the entry out; afterwards the index no longer leads to this
  // object.
  KIV::CObject3d* leaving = GetObject(index);
  if (leaving != nullptr && leaving == m_pAnchor) {
    m_pAnchor = nullptr;
    m_bAnchorGone = true;
  }
  EraseEntriesOf(m_Parts, leaving, [](const Part& part) { return part.object; });
  GraphicItem::RemoveObjectEntry(index);
}

void DetachableItem::Update(const KIV::GMatrix& parent) {
  // One hold of the buffers' lock for the anchor's lookup and every part's store.
  const BufferLock held;
  KIV::GMatrix source = KIV::GMatrix::IDENTITY;
  // Hiding wins over the detached state, but only while the parent matrix applies.
  if (m_bParentApplies && m_bHidden) {
    // Out of sight: far above the track.
    source.m[3][1] = 1000.0f;
  } else if (m_bDetached) {
    source = m_PartMatrix;
    if (m_bParentApplies) m_PartMatrix.Multiply(source, parent);
  } else if (m_pAnchor != nullptr) {
    ComputeWorldMatrix(held, source, m_pAnchor);
  } else if (m_bAnchorGone) {
    return;
  }
  for (const Part& part : m_Parts) StoreMatrix(held, part.Controller(), source);
}

DetachableParticleItem::DetachableParticleItem() = default;

DetachableParticleItem::~DetachableParticleItem() { m_Emitters.Free(); }

bool DetachableParticleItem::Setup() {
  // Runs first because it fills m_Parts, from which the emitters are picked.
  const bool ready = DetachableItem::Setup();
  m_Emitters.Clear();
  for (const Part& part : m_Parts) {
    if (part.object->GetClassID() != KIV::Particle::Emitter::kClassId) continue;
    if (auto* emitter = dynamic_cast<KIV::Particle::Emitter*>(part.object)) m_Emitters.PushBack(emitter);
  }
  return ready;
}

void DetachableParticleItem::RemoveObjectEntry(int index) {
  KIV::CObject3d* leaving = GetObject(index);
  EraseEntriesOf(m_Emitters, leaving, [](const KIV::Particle::Emitter* emitter) -> const KIV::CObject3d* { return emitter; });
  // The emitter pointer is dropped first, then the base class lets go of the part and the entry.
  DetachableItem::RemoveObjectEntry(index);
}

void DetachableParticleItem::SetRates(float rate) {
  for (KIV::Particle::Emitter* emitter : m_Emitters) emitter->SetEmissionRate(rate);
}

void DetachableParticleItem::Reset() { SetRates(0.0f); }

void DetachableParticleItem::OnAttachChanged(bool attached) {
  DetachableItem::OnAttachChanged(attached);
  // A counter of 0 or more means a puff is still running; a second detach does not restart it.
  if (attached || m_iPuff >= 0) return;
  m_iPuff = kPuffUpdates;
  SetRates(kPuffRate);
}

void DetachableParticleItem::Update(const KIV::GMatrix& parent) {
  DetachableItem::Update(parent);
  // Tested before the countdown: set to 10, the counter reaches 0 after ten updates, and the
  // eleventh stops the emission and leaves it at -1.
  if (m_iPuff == 0) SetRates(0.0f);
  // The counter rests at -1 once the puff is over (no puff runs).
  if (m_iPuff >= 0) --m_iPuff;
}

}  // namespace GCLib
