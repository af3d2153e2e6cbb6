#pragma once
// DialogHelper: the dialogs that the FSM XML declares for a view state and the view controllers of its
// layers, raised by key or trigger, and their answers read back.
//
// Each entry is keyed by the identifier of its key name and holds the dialog to show, the trigger
// text that shows it, the parameter bindings (parameter, source, wide flag) and the response
// bindings (response -> kind 0: an action for the views, kind 1: a label for the machine; target;
// flag). One dialog is pending at a time.
#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "kiv/core/MapArray.h"

class CMacroController;
class ViewController;

namespace KIV {
class MetadataRegistryContext;
}

class DialogHelper {
 public:
  using Text = KIV::TString<char>;
  enum ResultKind : KIV::int32 { kResultAction = 0, kResultLabel = 1 };

  struct ParamBinding {
    Text name;
    Text source;
    bool wide = false;
  };
  struct ResponseBinding {
    KIV::int32 kind = kResultAction;
    Text response;
    Text target;
    bool flag = false;
  };
  struct Entry {
    Text key;
    Text dialog;
    Text trigger;
    KIV::CGrowableArray<ParamBinding> params;
    KIV::MapArray<CObjectId, ResponseBinding, CObjectIdLess> responses;
  };
  struct Result {
    KIV::int32 kind = kResultAction;
    Text response;
    Text target;
    bool flag = false;
    ViewController* owner = nullptr;
  };

  DialogHelper() = default;
  ~DialogHelper();
  DialogHelper(const DialogHelper&) = delete;
  DialogHelper& operator=(const DialogHelper&) = delete;

  void SetDialog(const char* key, const char* dialog);
  void AddParam(const char* key, const char* param, const char* source, bool wide);
  void SetTrigger(const char* key, const char* trigger);
  // keyAndResponse is "key.response".
  void AddResponse(const char* keyAndResponse, KIV::int32 kind, const char* target, bool flag);

  // The key of the first entry (in key order) whose trigger equals the text; null when none.
  const CObjectId* FindByTrigger(const char* trigger) const;
  // False while a dialog is pending or when no entry has the key.
  bool ShowDialog(const CObjectId& key, ViewController* controller, KIV::MetadataRegistryContext* dataContext,
                  CMacroController* macroController);
  // The answer of the pending dialog: false while none is pending or it is still unanswered. Any
  // answer ends the pending dialog; one without a binding is dropped (false).
  bool TakeResult(Result& result);
  // Withdraws the pending dialog (when the owning state is left).
  void ClosePending();

  bool IsPending() const { return !m_pendingRequest.IsNone(); }
  const DialogRequestId& GetPendingRequest() const { return m_pendingRequest; }
  AsyncMessageResponse& GetResponse() { return m_response; }
  const Entry* FindEntry(const CObjectId& key) const { return m_entries.Find(key); }

 private:
  Entry* GetEntry(const char* key);

  KIV::MapArray<CObjectId, Entry, CObjectIdLess> m_entries;
  CObjectId m_currentKey;
  bool m_bHasCurrent = false;
  DialogManager::ExpectedResponses m_expected;
  DialogManager::DialogParams m_params;
  AsyncMessageResponse m_response;
  DialogRequestId m_pendingRequest;
  ViewController* m_pOwner = nullptr;
};
