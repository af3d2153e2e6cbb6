/*
 * Delivers actions to an element's behaviours in priority order, one action at a time. PostAction
 * either delivers directly or, when called from within a delivery, queues the action; the
 * outermost call then empties the queue before it returns. DispatchAction walks the sorted list
 * that AddBehaviour and SortBehaviours maintain, and AfterDelivery follows each dispatch.
 */
#include "widgets/core/UIElementCommon.h"

#include <algorithm>

#include "widgets/behaviours/Behaviour.h"

namespace Widgets {

const ClassID& UIElementCommon::StaticClassId() { return UIElementCommonClassId(); }

UIElementCommon::~UIElementCommon() {
  // The behaviours are child plug-ins, deleted with the children.
  m_behaviours.Free();
  m_queue.Clear();
}

bool UIElementCommon::AddChild(UIElement* element) {
  if (!Plugin::AddChild(element)) return false;
  // The class test is what makes the static_cast valid; other children are kept without joining
  // the list.
  if (element->IsA(BehaviourClassId())) AddBehaviour(this, static_cast<Behaviour*>(element));
  return true;
}

bool UIElementCommon::IsEnabledInHierarchy() const { return m_enabled && Plugin::IsEnabledInHierarchy(); }

void UIElementCommon::AddBehaviour(UIElementCommon* element, Behaviour* behaviour) {
  if (element == nullptr || behaviour == nullptr) return;
  behaviour->AddTarget(element);
  // The cast to unsigned puts negative priorities last: -1 becomes 4294967295 and sorts after 0
  // and 10. Equal priorities keep the order in which they were attached.
  element->m_behaviours.PushBack(BehaviourEntry{static_cast<KIV::uint32>(behaviour->GetPriority()), behaviour});
  std::stable_sort(element->m_behaviours.begin(), element->m_behaviours.end(),
                   [](const BehaviourEntry& a, const BehaviourEntry& b) { return a.priority < b.priority; });
}

void UIElementCommon::SortBehaviours() {
  // An entry holds a copy of the priority, so the copies are refreshed before sorting.
  for (BehaviourEntry& entry : m_behaviours) entry.priority = static_cast<KIV::uint32>(entry.behaviour->GetPriority());
  std::stable_sort(m_behaviours.begin(), m_behaviours.end(),
                   [](const BehaviourEntry& a, const BehaviourEntry& b) { return a.priority < b.priority; });
}

void UIElementCommon::PostAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) {
  if (!IsEnabledInHierarchy() || m_behaviours.IsEmpty()) return;
  // Another action is being delivered: this one waits its turn.
  if (m_delivering) {
    m_queue.PushBack(QueuedAction{action, value, sender});
    return;
  }
  // Nothing queued: delivered from the caller's arguments, without a copy.
  m_delivering = true;
  // m_delivering stays set through AfterDelivery as well, so actions posted from there are also
  // queued.
  DispatchAction(action, value, sender);
  AfterDelivery(action, value, sender);
  while (!m_queue.IsEmpty()) {
    // Drops each entry that has a later one with the same id: A, B, A becomes B, A. After an erase
    // i stays put, because the next entry has moved into its place. The pass runs again before
    // each delivery, since handlers may have posted more.
    for (int i = 0; i < m_queue.Count();) {
      bool later = false;
      for (int j = i + 1; j < m_queue.Count() && !later; ++j) later = m_queue[j].id == m_queue[i].id;
      if (later) {
        m_queue.EraseAt(i);
      } else {
        ++i;
      }
    }
    // A copy: handlers may post, which may move the queue.
    const QueuedAction current = m_queue[0];
    m_queue.EraseAt(0);
    DispatchAction(current.id, current.value, current.sender);
    AfterDelivery(current.id, current.value, current.sender);
  }
  m_delivering = false;
}

void UIElementCommon::DispatchAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) {
  // Sorted before the walk, so this same action already reaches the behaviours in the new order.
  if (action == SortBehavioursPriorityId()) SortBehaviours();
  // By index: a handler may attach behaviours.
  for (int i = 0; i < m_behaviours.Count(); ++i) {
    Behaviour* behaviour = m_behaviours[i].behaviour;
    if (behaviour->IsEnabled() && behaviour->HandleAction(action, value, sender)) return;
  }
}

void PostActionTo(UIElement* element, const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) {
  // Elements of other classes have no queue, and the cast would be invalid for them.
  if (element != nullptr && element->IsA(UIElementCommonClassId())) {
    static_cast<UIElementCommon*>(element)->PostAction(action, value, sender);
  }
}

}  // namespace Widgets
