/*
 * Turns declared dialog entries into shown dialogs and their answers into results. The setters
 * fill m_entries, ShowDialog resolves one entry's parameters and keeps the request, and TakeResult
 * has to be polled, since nothing here subscribes to m_response. While m_pendingRequest is set, a
 * further ShowDialog is refused, until TakeResult sees an answer or ClosePending withdraws the
 * dialog.
 */
#include "flow/dialogs/DialogHelper.h"

#include <cstring>

#include "flow/dialogs/DialogParamSource.h"

// The body runs before the members are destroyed, so the request is withdrawn while m_response
// still exists.
DialogHelper::~DialogHelper() { ClosePending(); }

// Creates the entry on first use, so the setters may name a key in any order.
DialogHelper::Entry* DialogHelper::GetEntry(const char* key) {
  Entry* entry = m_entries.GetOrInsert(CObjectId(key));
  if (entry != nullptr && entry->key.IsEmpty() && key != nullptr) entry->key.Assign(key);
  return entry;
}

void DialogHelper::SetDialog(const char* key, const char* dialog) {
  if (Entry* entry = GetEntry(key)) entry->dialog.Assign(dialog != nullptr ? dialog : "");
}

void DialogHelper::AddParam(const char* key, const char* param, const char* source, bool wide) {
  if (Entry* entry = GetEntry(key)) {
    entry->params.PushBack(ParamBinding{Text(param != nullptr ? param : ""), Text(source != nullptr ? source : ""), wide});
  }
}

void DialogHelper::SetTrigger(const char* key, const char* trigger) {
  if (Entry* entry = GetEntry(key)) entry->trigger.Assign(trigger != nullptr ? trigger : "");
}

void DialogHelper::AddResponse(const char* keyAndResponse, KIV::int32 kind, const char* target, bool flag) {
  if (keyAndResponse == nullptr) return;
  const char* dot = std::strchr(keyAndResponse, '.');
  if (dot == nullptr) return;
  // Splits at the first dot: "quit.yes.now" gives key "quit" and response "yes.now". A repeated
  // response replaces its earlier binding, whereas AddParam appends.
  const Text key(keyAndResponse, static_cast<int>(dot - keyAndResponse));
  Entry* entry = GetEntry(key.c_str());
  if (entry == nullptr) return;
  ResponseBinding binding{kind, Text(dot + 1), Text(target != nullptr ? target : ""), flag};
  entry->responses.InsertOrAssign(CObjectId(dot + 1), binding);
}

const CObjectId* DialogHelper::FindByTrigger(const char* trigger) const {
  if (trigger == nullptr) return nullptr;
  for (const auto& entry : m_entries) {
    if (entry.value.trigger.Equals(trigger)) return &entry.key;
  }
  return nullptr;
}

bool DialogHelper::ShowDialog(const CObjectId& key, ViewController* controller,
                              KIV::MetadataRegistryContext* dataContext, CMacroController* macroController) {
  if (IsPending()) return false;
  const Entry* entry = m_entries.Find(key);
  if (entry == nullptr) return false;
  DialogManager* manager = DialogManager::GetInstance();
  if (manager == nullptr) return false;
  m_currentKey = key;
  m_bHasCurrent = true;

  m_params.Clear();
  for (const ParamBinding& binding : entry->params) {
    KIV::GVariant value;
    KIV::TString<char16_t> wide;
    // Module text wins and is passed wide whatever the binding's flag says; the flag only matters
    // for metadata text.
    if (DialogQueryModuleText(macroController, binding.source.c_str(), wide)) {
      value.SetWString(wide.c_str());
    } else {
      // Without a data context the parameter is left out, and the dialog is still shown.
      if (dataContext == nullptr) continue;
      KIV::TString<char> narrow;
      DialogQueryMetadataText(dataContext, binding.source.c_str(), narrow);
      if (binding.wide) {
        wide.AssignNarrow(narrow.c_str());
        value.SetWString(wide.c_str());
      } else {
        value.SetString(narrow.c_str());
      }
    }
    m_params.Add(binding.name.c_str(), value);
  }
  m_pendingRequest = manager->ShowMessageFull(CObjectId(entry->dialog.c_str()), &m_response, &m_expected, &m_params,
                                              nullptr, nullptr);
  m_pOwner = controller;
  return true;
}

bool DialogHelper::TakeResult(Result& result) {
  if (!IsPending()) return false;
  const CObjectId answer = m_response.GetResponseId();
  if (answer == DialogResponses::kWaiting) return false;
  // Cleared before the lookup, so the early return for an unbound answer still leaves the helper
  // free to show another dialog.
  m_pendingRequest = DialogRequestId::None();
  // Looked up again by key, so responses bound while the dialog was up count too.
  const Entry* entry = m_bHasCurrent ? m_entries.Find(m_currentKey) : nullptr;
  const ResponseBinding* binding = entry != nullptr ? entry->responses.Find(answer) : nullptr;
  if (binding == nullptr) return false;
  result.kind = binding->kind;
  result.response = binding->response;
  result.target = binding->target;
  result.flag = binding->flag;
  result.owner = m_pOwner;
  return true;
}

void DialogHelper::ClosePending() {
  if (!IsPending()) return;
  // With no manager left there is nothing to withdraw from, and only the pending mark is cleared.
  if (DialogManager::HasInstance()) DialogManager::GetInstance()->CloseMessage(m_pendingRequest, nullptr, true);
  m_pendingRequest = DialogRequestId::None();
}
