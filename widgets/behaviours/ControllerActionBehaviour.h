#pragma once
// ControllerActionBehaviour: hands actions of its target on. "AddAction" calls the owner view's
// controller with a named action and a typed value, "AddPropagateAction" propagates a behaviour
// action to it, "AddFSMAction" queues a movie transition of the view's movie, and "AddGlobalAction"
// raises an event of the event registry (with the first result of a metadata query as its
// parameters when a query is given).
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "widgets/behaviours/Behaviour.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& ControllerActionBehaviourClassId();

class ControllerActionBehaviour : public TBehaviour<UIElement> {
 public:
  using Text = KIV::TString<char>;
  struct Entry {
    Text name;
    KIV::GVariant value;
    Text query;
  };
  using EntryMap = KIV::MapArray<CObjectId, Entry, CObjectIdLess>;

  ControllerActionBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {}

  const ClassID& GetClassID() const override { return ControllerActionBehaviourClassId(); }
  // The four maps in turn; always false.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;

  // ---- descriptor keys; an incoming action keeps its first entry
  void AddAction(const DataView::StringArray<32>& items);           // in, out [, value [, type]]
  void AddPropagateAction(const DataView::StringArray<32>& items);  // in, out [, value]
  void AddFSMAction(const DataView::StringArray<32>& items);        // in, out [, value]
  void AddGlobalAction(const DataView::StringArray<128>& items);    // in, event path [, query]
  static void RegisterProperties(CPropertiesRegister& r);

  const EntryMap& GetActions() const { return m_actions; }
  const EntryMap& GetGlobalActions() const { return m_global; }

 private:
  static void AddText(EntryMap& map, const DataView::StringArray<32>& items);
  static void RaiseGlobal(const Entry& entry);

  EntryMap m_actions;
  EntryMap m_propagate;
  EntryMap m_fsm;
  EntryMap m_global;
};

}  // namespace Widgets
