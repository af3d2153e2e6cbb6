/*
 * Hides or shows a vehicle's detachable parts per view, following the hide flags of the behaviour
 * input. Attach collects the parts and notes which carry the cockpit tag, SetGameObject supplies
 * the vehicle whose cockpit flags are read, and Update combines both for each part and view. All
 * visibility writes of one update share a single buffer lock.
 */
#include "gclib/behaviours/DetachedPartSwitchBehaviour.h"

#include "gclib/component/BufferController.h"
#include "gclib/component/DetachableItem.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& SwitchLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/DetachedParts");
  return log;
}

constexpr KIV::uint64 kCockpitVisibleTag = KIV::Hash64("COCKPIT_VISIBLE");

}  // namespace

DetachedPartSwitchBehaviour::DetachedPartSwitchBehaviour() { m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS; }

DetachedPartSwitchBehaviour::~DetachedPartSwitchBehaviour() { m_Entries.Free(); }

bool DetachedPartSwitchBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_Entries.Clear();
  m_Entries.Reserve(m_GraphicItems.Count());
  // Walking backwards makes entry 0 the detachable item with the highest index; that is the part
  // the log follows.
  for (int i = m_GraphicItems.Count() - 1; i >= 0; --i) {
    GraphicItem* item = m_GraphicItems[i];
    // The class id is compared first because the static_cast below checks nothing itself.
    if (item == nullptr || item->GetClassId() != DetachableItem::kClassId) continue;
    m_Entries.PushBack(Entry{static_cast<DetachableItem*>(item), item->HasTag(kCockpitVisibleTag)});
  }
  return true;
}

void DetachedPartSwitchBehaviour::SetGameObject(void* gameObject) {
  m_pVehicle = static_cast<const CZL_BaseVehicle*>(gameObject);
  const CZL_PhysicsComponent* physics = m_pVehicle != nullptr ? m_pVehicle->GetPhysicsComponent() : nullptr;
  m_iVehicle = physics != nullptr ? physics->Index : -1;
  int cockpit = 0;
  for (const Entry& entry : m_Entries) cockpit += entry.cockpitVisible ? 1 : 0;
  SwitchLog().Info("vehicle %d: detached-part switch over %d part(s), %d cockpit-visible", m_iVehicle,
                   m_Entries.Count(), cockpit);
}

bool DetachedPartSwitchBehaviour::IsCockpitView() const {
  return m_pVehicle != nullptr && m_pVehicle->CockpitView[0] != 0 && m_pVehicle->CockpitView[1] != 0;
}

void DetachedPartSwitchBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr) return;
  const bool cockpit = IsCockpitView();
  const int logged = m_iLoggedHidden;
  {
    const BufferLock held;  // every part's stores under one hold
    for (const Entry& entry : m_Entries) {
      // Bounded by kMaxViews as well, so a larger view count cannot index past the per-view flags.
      for (int view = 0; view < input->m_iViewCount && view < BehaviourInput::kMaxViews; ++view) {
        // With the view's hide flag set and the cockpit in use, a tagged part gives true && !true
        // and stays shown, while an untagged one is hidden. Without the hide flag both are shown.
        const bool hidden = input->m_bHide[view] && !(entry.cockpitVisible && cockpit);
        entry.item->SetHidden(held, hidden, view);
        if (view == 0 && &entry == &m_Entries[0]) m_iLoggedHidden = hidden ? 1 : 0;
      }
    }
  }
  // Logged after the hold: the buffers' lock is held no longer than the stores need.
  if (m_iLoggedHidden != logged) {
    SwitchLog().Info("vehicle %d: detachable part \"%s\" %s in view 0", m_iVehicle, m_Entries[0].item->GetName().c_str(),
                     m_iLoggedHidden != 0 ? "hidden" : "shown");
  }
}

}  // namespace GCLib
