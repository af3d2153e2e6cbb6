#pragma once
// PureActionTranformer: rules that rename actions and fan them out by sender (the channel). A rule
// says that an action from a sender ("Default": any sender) delivers other actions to named targets;
// one action yields at most 16 outputs: those of its "Default" rules first, then those of its
// sender's. Global events of the event registry can be sources too: while the table is active, the
// raised event, from the channel "GlobalEvent", parks its outputs (16 at most) until the owner takes
// them; the delegate is told each time. The table sends nothing itself.
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"

namespace Widgets {

class PureActionTranformer;

class PureActionTranformerDelegate {
 public:
  virtual ~PureActionTranformerDelegate() = default;
  virtual void OnOutputs(PureActionTranformer* table) = 0;
};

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
  void SetDelegate(PureActionTranformerDelegate* delegate) { m_delegate = delegate; }

  // inputs "Channel:Action|Action...", outputs "Target:Action|Action...": every pair is one rule.
  void AddTransforms(const char* inputs, const char* outputs);
  // The event path as input (channel "Default"); subscribes once per path.
  void AddGlobalTransforms(const char* eventPath, const char* outputs);

  // Appends the outputs of action from channel to out (which holds 16 at most); false when neither
  // the "Default" nor the channel's rules hold any.
  bool Lookup(const CObjectId& action, const CObjectId& channel, Outputs& out) const;
  bool LookupRefs(const CObjectId& action, const CObjectId& channel, OutputRefs& out) const;
  // Moves the pending global-event outputs to the end of out; true when there were any.
  bool TakeOutputs(Outputs& out);
  int GetPendingCount() const { return m_pending.count; }

  int GetGlobalHandlerCount() const { return m_globalHandlers.Count(); }

  // The sender global events are transformed from.
  static const CObjectId& GlobalEventSenderId();

 private:
  using OutputList = KIV::CGrowableArray<Output>;
  using SenderRules = KIV::MapArray<CObjectId, OutputList, CObjectIdLess>;
  using Handler = RegistryMethodHandlerMultiple<PureActionTranformer>;

  void OnGlobalEvent(EventRegistry::EventNode* node);
  template <class Fn>
  bool Visit(const CObjectId& action, const CObjectId& channel, Fn&& visit) const;

  bool m_active = false;
  KIV::MapArray<CObjectId, SenderRules, CObjectIdLess> m_rules;
  KIV::MapArray<CObjectId, Handler*, CObjectIdLess> m_globalHandlers;
  Outputs m_pending;
  PureActionTranformerDelegate* m_delegate = nullptr;
};

}  // namespace Widgets
