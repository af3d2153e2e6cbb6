#pragma once
// UIElementCommon: the element part of views and widgets. Besides the child tree of an element it
// keeps the element's behaviours, sorted by priority, and a queue of actions that it delivers to
// them one at a time: an action posted while another is being delivered waits, so handlers never
// nest, and of two queued actions with the same id only the later is delivered.
#include "kiv/meta/GVariant.h"
#include "widgets/plugins/Plugin.h"

namespace Widgets {

class Behaviour;

class UIElementCommon : public Plugin {
 public:
  struct BehaviourEntry {
    KIV::uint32 priority;  // the behaviour's priority when sorted, compared unsigned
    Behaviour* behaviour;
  };

  UIElementCommon(const char* name, View* ownerView) : Plugin(name, ownerView) {}
  ~UIElementCommon() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // A behaviour that is kept as a child also becomes one of the element's behaviours.
  bool AddChild(UIElement* element) override;
  bool IsEnabledInHierarchy() const override;
  void SetElementEnabled(bool enabled) { m_enabled = enabled; }
  bool IsElementEnabled() const { return m_enabled; }

  // The behaviour targets the element and joins its list (stable by unsigned priority).
  static void AddBehaviour(UIElementCommon* element, Behaviour* behaviour);
  // Nothing when the element is disabled in its hierarchy or has no behaviours.
  void PostAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender);
  // Each enabled behaviour in list order until one answers true; "SORT_BEHAVIOURS_PRIORITY"
  // re-sorts the list by the current priorities first.
  void DispatchAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender);

  int GetBehaviourCount() const { return m_behaviours.Count(); }
  const BehaviourEntry& GetBehaviourEntry(int index) const { return m_behaviours[index]; }
  int GetQueuedActionCount() const { return m_queue.Count(); }

 protected:
  // After each delivered notification: the widgets that run commands of their own.
  virtual void AfterDelivery(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) {
    (void)action;
    (void)value;
    (void)sender;
  }

 private:
  struct QueuedAction {
    CObjectId id;
    KIV::GVariant value;
    CObjectId sender;
  };
  void SortBehaviours();

  KIV::CGrowableArray<BehaviourEntry> m_behaviours;
  KIV::CGrowableArray<QueuedAction> m_queue;
  bool m_enabled = true;
  bool m_delivering = false;
};

// The element's queue when it has one (an element part of a view or widget); nothing otherwise.
void PostActionTo(UIElement* element, const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender);

}  // namespace Widgets
