#pragma once
// PureActionTranformer: rules that rename actions and fan them out by sender. A rule says that an
// action from a sender ("Default": any sender) delivers other actions to named targets; one action
// yields at most 16 outputs: those of its "Default" rules first, then those of its sender's.
// Global events of the event registry can be sources too: the raised event, from the sender
// "GlobalEvent", fills the pending outputs, which the delegate then takes.
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"

class PureActionTranformer;

namespace Widgets {

class PureActionTranformerDelegate {
 public:
  virtual ~PureActionTranformerDelegate() = default;
  virtual void OnTransformedActions(PureActionTranformer* transformer) = 0;
};

}  // namespace Widgets

class PureActionTranformer {
 public:
  static constexpr int kMaxOutputs = 16;

  struct Output {
    CObjectId action;
    KIV::TString<char> target;  // "" or "Default": the receiver's own target
  };
  // Up to kMaxOutputs outputs, copied.
  struct Outputs {
    Output items[kMaxOutputs];
    int count = 0;
  };
  // Up to kMaxOutputs outputs, pointing into the rules (valid until rules are added).
  struct OutputRefs {
    const Output* items[kMaxOutputs] = {};
    int count = 0;
  };

  PureActionTranformer() = default;
  ~PureActionTranformer();
  PureActionTranformer(const PureActionTranformer&) = delete;
  PureActionTranformer& operator=(const PureActionTranformer&) = delete;

  void SetActive(bool active) { m_active = active; }
  bool IsActive() const { return m_active; }
  void SetDelegate(Widgets::PureActionTranformerDelegate* delegate) { m_delegate = delegate; }

  // sources "Sender:Action|Action...", outputs "Target:Action|Action...": every pair is one rule.
  void AddRules(const char* sources, const char* outputs);
  // The event path as source (sender "Default"); subscribes once per path.
  void AddGlobalRules(const char* eventPath, const char* outputs);

  // The outputs of action from sender; false when neither the "Default" nor the sender's rules hold any.
  bool Transform(const CObjectId& action, const CObjectId& sender, Outputs& out) const;
  bool LookupRefs(const CObjectId& action, const CObjectId& sender, OutputRefs& out) const;
  // Moves the pending global-event outputs into out; true when there were any.
  bool TakeOutputs(Outputs& out);

  int GetGlobalHandlerCount() const { return m_globalHandlers.Count(); }

  // The sender global events are transformed from.
  static const CObjectId& GlobalEventSenderId();

 private:
  using OutputList = KIV::CGrowableArray<Output>;
  using SenderRules = KIV::MapArray<CObjectId, OutputList, CObjectIdLess>;
  using Handler = RegistryMethodHandlerMultiple<PureActionTranformer>;

  void OnGlobalEvent(EventRegistry::EventNode* node);
  template <class Fn>
  bool Visit(const CObjectId& action, const CObjectId& sender, Fn&& visit) const;

  bool m_active = true;
  KIV::MapArray<CObjectId, SenderRules, CObjectIdLess> m_rules;
  KIV::MapArray<CObjectId, Handler*, CObjectIdLess> m_globalHandlers;
  Outputs m_pending;
  Widgets::PureActionTranformerDelegate* m_delegate = nullptr;
};
