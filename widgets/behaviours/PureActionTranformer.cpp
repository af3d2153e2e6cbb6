#include "widgets/behaviours/PureActionTranformer.h"

#include <cstring>
#include <new>

namespace {

const CObjectId& DefaultId() {
  static const CObjectId s_id("Default");
  return s_id;
}

// Calls visit(text, length) for each "|"-separated part.
template <class Fn>
void ForEachPart(const char* text, Fn&& visit) {
  const char* cursor = text != nullptr ? text : "";
  while (true) {
    const char* bar = std::strchr(cursor, '|');
    visit(cursor, bar != nullptr ? static_cast<int>(bar - cursor) : static_cast<int>(std::strlen(cursor)));
    if (bar == nullptr) return;
    cursor = bar + 1;
  }
}

// "First:Second" or "Second" (first "Default").
void SplitPair(const char* text, int length, KIV::TString<char>& first, KIV::TString<char>& second) {
  const char* colon = static_cast<const char*>(std::memchr(text, ':', static_cast<size_t>(length)));
  if (colon == nullptr) {
    first = "Default";
    second = KIV::TString<char>(text, length);
    return;
  }
  first = KIV::TString<char>(text, static_cast<int>(colon - text));
  const char* rest = colon + 1;
  const int restLength = length - static_cast<int>(rest - text);
  const char* next = static_cast<const char*>(std::memchr(rest, ':', static_cast<size_t>(restLength)));
  second = KIV::TString<char>(rest, next != nullptr ? static_cast<int>(next - rest) : restLength);
}

}  // namespace

namespace Widgets {

const CObjectId& PureActionTranformer::GlobalEventSenderId() {
  static const CObjectId s_id("GlobalEvent");
  return s_id;
}

PureActionTranformer::~PureActionTranformer() {
  for (int i = 0; i < m_globalHandlers.Count(); ++i) delete m_globalHandlers[i].value;
}

void PureActionTranformer::AddTransforms(const char* inputs, const char* outputs) {
  ForEachPart(inputs, [&](const char* source, int sourceLength) {
    KIV::TString<char> sender, action;
    SplitPair(source, sourceLength, sender, action);
    SenderRules* senders = m_rules.GetOrInsert(CObjectId(action.c_str()));
    if (senders == nullptr) return;
    OutputList* list = senders->GetOrInsert(CObjectId(sender.c_str()));
    if (list == nullptr) return;
    ForEachPart(outputs, [&](const char* output, int outputLength) {
      KIV::TString<char> target, outAction;
      SplitPair(output, outputLength, target, outAction);
      list->PushBack(Output{CObjectId(outAction.c_str()), target});
    });
  });
}

void PureActionTranformer::AddGlobalTransforms(const char* eventPath, const char* outputs) {
  const char* path = eventPath != nullptr ? eventPath : "";
  const CObjectId pathId(path);
  if (m_globalHandlers.Find(pathId) == nullptr) {
    auto* handler = new (std::nothrow) Handler();
    if (handler == nullptr) return;
    handler->Bind(this, &PureActionTranformer::OnGlobalEvent);
    handler->Subscribe(path);
    if (!m_globalHandlers.Insert(pathId, handler).second) {
      delete handler;
      return;
    }
  }
  // The whole path is the source action: a "|" or ":" in a path must not split it.
  SenderRules* senders = m_rules.GetOrInsert(pathId);
  if (senders == nullptr) return;
  OutputList* list = senders->GetOrInsert(DefaultId());
  if (list == nullptr) return;
  ForEachPart(outputs, [&](const char* output, int outputLength) {
    KIV::TString<char> target, outAction;
    SplitPair(output, outputLength, target, outAction);
    list->PushBack(Output{CObjectId(outAction.c_str()), target});
  });
}

template <class Fn>
bool PureActionTranformer::Visit(const CObjectId& action, const CObjectId& channel, Fn&& visit) const {
  const SenderRules* senders = m_rules.Find(action);
  if (senders == nullptr) return false;
  bool any = false;
  for (const CObjectId* key : {&DefaultId(), &channel}) {
    const OutputList* list = senders->Find(*key);
    if (list == nullptr) continue;
    any = any || !list->IsEmpty();
    for (int i = 0; i < list->Count(); ++i) visit((*list)[i]);
  }
  return any;
}

bool PureActionTranformer::Lookup(const CObjectId& action, const CObjectId& channel, Outputs& out) const {
  return Visit(action, channel, [&out](const Output& output) {
    if (out.count < kMaxOutputs) out.items[out.count++] = output;
  });
}

bool PureActionTranformer::LookupRefs(const CObjectId& action, const CObjectId& channel, OutputRefs& out) const {
  return Visit(action, channel, [&out](const Output& output) {
    if (out.count < kMaxOutputs) out.items[out.count++] = &output;
  });
}

bool PureActionTranformer::TakeOutputs(Outputs& out) {
  const bool any = m_pending.count > 0;
  for (int i = 0; i < m_pending.count && out.count < kMaxOutputs; ++i) out.items[out.count++] = m_pending.items[i];
  m_pending.count = 0;
  return any;
}

void PureActionTranformer::OnGlobalEvent(EventRegistry::EventNode* node) {
  if (m_active && node != nullptr) Lookup(node->PathId, GlobalEventSenderId(), m_pending);
  if (m_delegate != nullptr) m_delegate->OnOutputs(this);
}

}  // namespace Widgets
