#include "flow/dialogs/DialogManager.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/layers/UnreadableMovie.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/TextHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/TextCodec.h"
#include "xmllib/ZL_XmlDoc.h"

using DialogLock = std::lock_guard<os::CriticalSection>;

const KIV::LogContext& DialogsLog() {
  static const KIV::LogContext log("/GAME/DIALOGS");
  return log;
}

static constexpr CObjectId kDialogIdVirtualKeyboard{"VirtualKeyboard"};
static constexpr CObjectId kDialogIdDeviceSelector{"DeviceSelector"};
static constexpr CObjectId kDialogIdKeyboardView{"VIRTUAL_KEYBOARD"};
// Values wider than this are cut when they become text parameters.
static constexpr int kTextParamLength = 256;

// ---- parameter records ---------------------------------------------------------------------------

bool DialogManager::ParamNameLess::operator()(const ParamName& a, const ParamName& b) const {
  return std::strcmp(a.c_str(), b.c_str()) < 0;
}

static bool DialogParamNameFits(const char* name) {
  return name != nullptr && std::strlen(name) <= static_cast<size_t>(DialogManager::ParamName::kMaxLength);
}

bool DialogManager::DialogParams::Add(const char* name, const KIV::GVariant& value) {
  if (!DialogParamNameFits(name)) return false;
  return m_entries.Insert(ParamName(name), value).second;
}

bool DialogManager::DialogParams::Set(const char* name, const KIV::GVariant& value) {
  if (!DialogParamNameFits(name)) return false;
  KIV::GVariant* found = m_entries.Find(ParamName(name));
  if (found == nullptr) return false;
  *found = value;
  return true;
}

const KIV::GVariant& DialogManager::DialogParams::Get(const char* name) const {
  static const KIV::GVariant s_empty{};
  if (!DialogParamNameFits(name)) return s_empty;
  const KIV::GVariant* found = m_entries.Find(ParamName(name));
  return found != nullptr ? *found : s_empty;
}

bool DialogManager::ExpectedResponses::Add(const CObjectId& response) {
  m_responses.PushBack(response);
  return true;
}

CObjectId DialogManager::ExpectedResponses::GetAt(int index) const {
  if (index < 0 || index >= m_responses.Count()) return CObjectId();
  return m_responses[index];
}

// ---- life ----------------------------------------------------------------------------------------

DialogManager::DialogManager() {
  m_dialogs.Reserve(64);
  m_queue.Reserve(16);
  m_shown.Reserve(16);
}

DialogManager::~DialogManager() {
  DialogLock guard(m_lock);
  KIV::CGrowableArray<IMessageResponse*> held;
  held.PushBack(m_pKeyboardResponse);
  for (const PendingClose& entry : m_closeStack) held.PushBack(entry.response);
  for (DialogRequest* request : m_queue) {
    held.PushBack(request->response);
    MemDelete(request);
  }
  m_queue.Free();
  m_closeStack.Free();
  m_pKeyboardResponse = nullptr;
  for (IMessageResponse* response : held) UnlinkResponse(response);
  m_shown.Free();
  m_dialogs.Free();
  m_globalParams.Free();
  m_strings.Free();
}

void DialogManager::ReleaseResponse(IMessageResponse* response) { MemDelete(response); }
void DialogManager::ReleaseExpectedResponses(IExpectedResponses* responses) {
  MemDelete(responses);
}
void DialogManager::ReleaseParams(IMessageParams* params) { MemDelete(params); }
void DialogManager::ReleaseAdditionalInfos(IMessageAdditionalInfos* infos) { MemDelete(infos); }

IMessageDispatcher::IMessageResponse* DialogManager::CreateResponse() { return MemNew<AsyncMessageResponse>(); }
IMessageDispatcher::IExpectedResponses* DialogManager::CreateExpectedResponses() {
  return MemNew<ExpectedResponses>();
}
IMessageDispatcher::IMessageParams* DialogManager::CreateParams() { return MemNew<DialogParams>(); }

void DialogManager::SetUIPlayer(CZL_ZPlayer* player) {
  DialogLock guard(m_lock);
  m_pUIPlayer = player;
  if (Widgets::IDialogViewAccess* views = Widgets::GetDialogViewAccess()) views->SetDialogPlayer(player);
}

void DialogManager::SetResponse(IMessageResponse* response, const CObjectId& id) {
  if (response != nullptr) response->SetResponse(id, KIV::GVariant());
}

// ---- requests ------------------------------------------------------------------------------------

DialogRequestId DialogManager::ShowMessage(const CObjectId& dialog, IMessageAdditionalInfos* infos,
                                           IMessageEventListener* listener) {
  return MakeRequest(dialog, nullptr, nullptr, nullptr, infos, listener);
}

DialogRequestId DialogManager::ShowMessageWithParams(const CObjectId& dialog, const IMessageParams* params,
                                                     IMessageAdditionalInfos* infos, IMessageEventListener* listener) {
  return MakeRequest(dialog, nullptr, nullptr, params, infos, listener);
}

DialogRequestId DialogManager::ShowMessageWithResponse(const CObjectId& dialog, IMessageResponse* response,
                                                       const IExpectedResponses* expected,
                                                       IMessageAdditionalInfos* infos,
                                                       IMessageEventListener* listener) {
  return MakeRequest(dialog, response, expected, nullptr, infos, listener);
}

DialogRequestId DialogManager::ShowMessageFull(const CObjectId& dialog, IMessageResponse* response,
                                               const IExpectedResponses* expected, const IMessageParams* params,
                                               IMessageAdditionalInfos* infos, IMessageEventListener* listener) {
  return MakeRequest(dialog, response, expected, params, infos, listener);
}

DialogRequestId DialogManager::MakeRequest(const CObjectId& dialog, IMessageResponse* response,
                                           const IExpectedResponses* expected, const IMessageParams* params,
                                           IMessageAdditionalInfos* infos, IMessageEventListener* listener) {
  DialogLock guard(m_lock);
  if (response != nullptr) response->SetResponse(DialogResponses::kWaiting, KIV::GVariant());
  if (dialog == kDialogIdDeviceSelector || dialog == kDialogIdVirtualKeyboard) {
    return MakeKeyboardRequest(response, params);
  }
  DialogRequest* request = MemNew<DialogRequest>();
  if (request == nullptr) {
    DialogsLog().Error("out of memory for a dialog request");
    return DialogRequestId::None();
  }
  if (const DialogEntry* entry = m_dialogs.Find(dialog)) {
    request->dialog = entry->dialog;
  } else {
    // A dialog that no list defines: one button per expected response.
    request->dialog.family.Assign("generic");
    request->dialog.exclusiveNavigation = true;
    const int count = expected != nullptr ? expected->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
      DialogButton button;
      button.response = expected->GetAt(i);
      request->dialog.buttons.PushBack(button);
    }
  }
  request->response = response;
  LinkResponse(response);
  request->infos = infos;
  if (const auto* source = dynamic_cast<const DialogParams*>(params)) request->params = *source;
  request->listener = listener;
  request->dialogId = dialog;
  request->id = m_counter;
  if (!m_queue.PushBack(request)) {
    MemDelete(request);
    DialogsLog().Error("out of memory for the dialog queue");
    return DialogRequestId::None();
  }
  if (++m_counter.low == 0) ++m_counter.high;
  return request->id;
}

// The variant as wide text: wide strings as they are, anything else through its text form.
static void DialogVariantToWide(const KIV::GVariant& value, KIV::TString<char16_t>& out) {
  if (value.GetType() == KIV::kVariantWString) {
    out.Assign(value.GetWString().c_str());
    return;
  }
  KIV::TString<char> narrow;
  value.ToString(narrow);
  out.AssignNarrow(narrow.c_str());
}

static void DialogVariantToNarrow(const KIV::GVariant& value, KIV::TString<char>& out) {
  if (value.GetType() == KIV::kVariantWString) {
    out.AssignWide(value.GetWString().c_str());
    return;
  }
  out.Clear();
  value.ToString(out);
}

DialogRequestId DialogManager::MakeKeyboardRequest(IMessageResponse* response, const IMessageParams* params) {
  KIV::TString<char16_t> title;
  KIV::TString<char16_t> desc;
  KIV::TString<char16_t> text;
  KIV::int32 maxLength = 0;
  if (params != nullptr) {
    DialogVariantToWide(params->Get("Title"), title);
    DialogVariantToWide(params->Get("Desc"), desc);
    DialogVariantToWide(params->Get("Text"), text);
    maxLength = params->Get("MaxLenText").GetInt();
  }
  IMessageResponse* previous = m_pKeyboardResponse;
  m_pKeyboardResponse = response;
  LinkResponse(response);
  UnlinkResponse(previous);
  m_keyboardTitle.SetWString(title.c_str());
  m_keyboardDesc.SetWString(desc.c_str());
  m_keyboardText.SetWString(text.c_str());
  m_iKeyboardMaxLen = maxLength;

  DialogParams inner;
  KIV::GVariant value;
  value.SetBool(true);
  inner.Add("CaseSensitive", value);
  inner.Add("LangSpecific", value);
  if (!text.IsEmpty()) inner.Add("InputText", m_keyboardText);
  if (!title.IsEmpty()) inner.Add("Title", m_keyboardTitle);
  value.SetInt(maxLength - 1);
  inner.Add("MaxLength", value);
  return MakeRequest(kDialogIdKeyboardView, response, nullptr, &inner, nullptr, nullptr);
}

void DialogManager::ClearKeyboardResponse(IMessageResponse* response) {
  DialogLock guard(m_lock);
  if (response == nullptr || m_pKeyboardResponse != response) return;
  m_pKeyboardResponse = nullptr;
  UnlinkResponse(response);
}

IMessageDispatcher::IMessageResponse* DialogManager::GetKeyboardResponse() {
  DialogLock guard(m_lock);
  return m_pKeyboardResponse;
}

// ---- withdrawals ---------------------------------------------------------------------------------

int DialogManager::FindShown(const DialogRequestId& request) const {
  for (int i = 0; i < m_shown.Count(); ++i) {
    if (m_shown[i].id == request) return i;
  }
  return -1;
}

int DialogManager::FindQueued(const DialogRequestId& request) const {
  for (int i = 0; i < m_queue.Count(); ++i) {
    if (m_queue[i]->id == request) return i;
  }
  return -1;
}

bool DialogManager::IsClosePending(const DialogRequestId& request) const {
  for (const PendingClose& entry : m_closeStack) {
    if (entry.id == request) return true;
  }
  return false;
}

void DialogManager::CloseMessage(const DialogRequestId& request, IMessageResponse* response, bool closeView) {
  DialogLock guard(m_lock);
  Widgets::IDialogViewAccess* views = Widgets::GetDialogViewAccess();
  const int shown = FindShown(request);
  if (shown >= 0) {
    const Widgets::DialogViewHandle view = m_shown[shown].view;
    if (IsClosePending(request)) return;
    if (views != nullptr && views->IsFinished(view)) return;
    if (response != nullptr) response->SetResponse(DialogResponses::kClosing, KIV::GVariant());
    // The view's own answer must no longer overwrite the withdrawal.
    if (closeView && views != nullptr) views->DetachResponses(view);
    m_closeStack.PushBack(PendingClose{request, response});
    LinkResponse(response);
    return;
  }
  const int queued = FindQueued(request);
  if (queued < 0) return;
  DialogRequest* withdrawn = m_queue[queued];
  if (!closeView && withdrawn->response != nullptr) SetResponse(withdrawn->response, DialogResponses::kClosed);
  m_queue.EraseAt(queued);
  IMessageResponse* held = withdrawn->response;
  MemDelete(withdrawn);
  UnlinkResponse(held);
}

void DialogManager::CloseAllMessages() {
  DialogLock guard(m_lock);
  Widgets::IDialogViewAccess* views = Widgets::GetDialogViewAccess();
  if (views != nullptr) views->DetachAllDialogViews();
  for (const ShownDialog& shown : m_shown) {
    if (views != nullptr) views->DetachResponses(shown.view);
    if (!IsClosePending(shown.id)) m_closeStack.PushBack(PendingClose{shown.id, nullptr});
  }
  KIV::CGrowableArray<DialogRequest*> requests(static_cast<KIV::CGrowableArray<DialogRequest*>&&>(m_queue));
  for (DialogRequest* request : requests) {
    SetResponse(request->response, DialogResponses::kClosed);
    IMessageResponse* response = request->response;
    MemDelete(request);
    UnlinkResponse(response);
  }
}

void DialogManager::ForgetResponse(IMessageResponse* response) {
  if (response == nullptr) return;
  DialogLock guard(m_lock);
  for (PendingClose& entry : m_closeStack) {
    if (entry.response == response) entry.response = nullptr;
  }
  for (DialogRequest* request : m_queue) {
    if (request->response == response) request->response = nullptr;
  }
  if (m_pKeyboardResponse == response) m_pKeyboardResponse = nullptr;
}

void DialogManager::LinkResponse(IMessageResponse* response) {
  if (auto* async = dynamic_cast<AsyncMessageResponse*>(response)) async->AttachDispatcher(this);
}

bool DialogManager::HoldsResponse(const IMessageResponse* response) const {
  if (response == nullptr) return false;
  if (m_pKeyboardResponse == response) return true;
  for (const PendingClose& entry : m_closeStack) {
    if (entry.response == response) return true;
  }
  for (const DialogRequest* request : m_queue) {
    if (request->response == response) return true;
  }
  return false;
}

void DialogManager::UnlinkResponse(IMessageResponse* response) {
  auto* async = dynamic_cast<AsyncMessageResponse*>(response);
  if (async == nullptr || HoldsResponse(response)) return;
  if (async->GetAttachedDispatcher() == this) async->AttachDispatcher(nullptr);
}

// ---- the frame -----------------------------------------------------------------------------------

void DialogManager::Update() {
  DialogLock guard(m_lock);
  Widgets::IDialogViewAccess* views = Widgets::GetDialogViewAccess();

  // Reap what ended. Without a widget layer nothing ends by itself.
  if (views != nullptr) {
    for (int i = m_shown.Count() - 1; i >= 0; --i) {
      const Widgets::DialogViewHandle view = m_shown[i].view;
      if (!views->Exists(view) || views->IsFinished(view) || views->IsClosing(view)) m_shown.EraseAt(i);
    }
  }

  // Serve the withdrawals from the top of the stack.
  while (!m_closeStack.IsEmpty()) {
    const PendingClose entry = m_closeStack[m_closeStack.Count() - 1];
    m_closeStack.EraseAt(m_closeStack.Count() - 1);
    const int shown = FindShown(entry.id);
    if (shown >= 0) {
      if (views != nullptr) {
        views->SetCloseResponse(m_shown[shown].view, entry.response);
      } else {
        // No view to close: the dialog ends here.
        SetResponse(entry.response, DialogResponses::kClosed);
      }
      m_shown.EraseAt(shown);
    } else {
      SetResponse(entry.response, DialogResponses::kClosed);
    }
    UnlinkResponse(entry.response);
  }

  // Show every queued request. Requests made while the views open wait for the next frame. An empty
  // queue keeps its block, so a frame without requests makes none.
  if (m_queue.IsEmpty()) return;
  KIV::CGrowableArray<DialogRequest*> requests(static_cast<KIV::CGrowableArray<DialogRequest*>&&>(m_queue));
  m_queue.Reserve(16);
  for (DialogRequest* request : requests) {
    TextLib::TextEntry textParams;
    BuildTextParams(request->dialogId, request->params, textParams);
    Widgets::DialogViewHandle view = 0;
    if (views != nullptr) {
      view = views->OpenDialogView(request->dialog, request->response, textParams, request->infos, request->listener);
      // A question whose movie is damaged can be neither seen nor answered, and its asker would wait
      // for the answer for good; a notice without choices is withdrawn by its asker and goes on.
      const char* movie = view == 0 ? views->GetUnreadableMovie() : nullptr;
      const std::string source = movie != nullptr ? Layers::DescribeUnreadableMovie(movie, nullptr) : std::string();
      if (!source.empty() && request->dialog.buttons.Count() > 0) {
        const char* name = FindString(request->dialogId);
        char what[160];
        if (name != nullptr) {
          std::snprintf(what, sizeof what, "the question \"%s\"", name);
        } else {
          std::snprintf(what, sizeof what, "the question 0x%016llx",
                        static_cast<unsigned long long>(request->dialogId.ToUInt64()));
        }
        Layers::EndGameWithoutMovie(what, movie, source, "the question cannot be asked");
      }
    } else {
      DialogsLog().Info("dialog request %llu (0x%016llx) shown without a view",
                        static_cast<unsigned long long>(request->id.ToUInt64()),
                        static_cast<unsigned long long>(request->dialogId.ToUInt64()));
    }
    if (view != 0) {
      const char* name = FindString(request->dialogId);
      if (name != nullptr) DialogsLog().Info("dialog \"%s\" shown", name);
    }
    m_shown.PushBack(ShownDialog{request->id, view, request->dialogId});
    IMessageResponse* response = request->response;
    MemDelete(request);
    UnlinkResponse(response);
  }
}

// ---- text parameters -----------------------------------------------------------------------------

void DialogManager::BuildTextParams(const CObjectId& dialog, const DialogParams& params,
                                    TextLib::TextEntry& out) const {
  const DialogEntry* entry = m_dialogs.Find(dialog);
  for (const auto& param : params.GetEntries()) {
    KIV::TString<char16_t> literal;
    DialogVariantToWide(param.value, literal);
    if (literal.Length() > kTextParamLength) literal = KIV::TString<char16_t>(literal.c_str(), kTextParamLength);

    const CObjectId nameId(param.key.c_str());
    const DialogParamDescriptor* declared = entry != nullptr ? entry->params.Find(nameId) : nullptr;
    if (declared == nullptr) declared = m_globalParams.Find(nameId);

    TextLib::TextEntry::ParamValue value(literal.c_str());
    if (declared != nullptr && declared->kind != DialogParamDescriptor::kData) {
      KIV::TString<char> narrow;
      DialogVariantToNarrow(param.value, narrow);
      const CObjectId* mapped = declared->values.Find(CObjectId(narrow.c_str()));
      const char* mappedText = nullptr;
      if (mapped != nullptr) {
        mappedText = FindString(*mapped);
        if (mappedText == nullptr) mappedText = "STRING NOT HASHED";
      }
      if (declared->kind == DialogParamDescriptor::kText) {
        if (mappedText != nullptr) {
          literal.AssignNarrow(mappedText);
          value = TextLib::TextEntry::ParamValue(literal.c_str());
        }
      } else {
        value = TextLib::TextEntry::ParamValue(mappedText != nullptr ? mappedText : narrow.c_str(), 0);
      }
    }
    TextLib::TextEntry::ParamName name;
    name.AssignNarrow(param.key.c_str());
    out.SetParam(name, value);
  }
}

// ---- inspection ----------------------------------------------------------------------------------

int DialogManager::GetQueuedCount() {
  DialogLock guard(m_lock);
  return m_queue.Count();
}

int DialogManager::GetShownCount() {
  DialogLock guard(m_lock);
  return m_shown.Count();
}

int DialogManager::GetPendingCloseCount() {
  DialogLock guard(m_lock);
  return m_closeStack.Count();
}

bool DialogManager::IsShown(const DialogRequestId& request) {
  DialogLock guard(m_lock);
  return FindShown(request) >= 0;
}

bool DialogManager::IsQueued(const DialogRequestId& request) {
  DialogLock guard(m_lock);
  return FindQueued(request) >= 0;
}

bool DialogManager::GetDialogOfRequest(const DialogRequestId& request, CObjectId& dialog) {
  DialogLock guard(m_lock);
  const int queued = FindQueued(request);
  if (queued >= 0) {
    dialog = m_queue[queued]->dialogId;
    return true;
  }
  const int shown = FindShown(request);
  if (shown < 0) return false;
  dialog = m_shown[shown].dialogId;
  return true;
}

bool DialogManager::FindShownRequest(const CObjectId& dialog, DialogRequestId& request) {
  DialogLock guard(m_lock);
  for (const ShownDialog& shown : m_shown) {
    if (shown.dialogId != dialog) continue;
    request = shown.id;
    return true;
  }
  return false;
}

DialogRequestId DialogManager::GetRequestCounter() {
  DialogLock guard(m_lock);
  return m_counter;
}

void DialogManager::SetRequestCounter(const DialogRequestId& counter) {
  DialogLock guard(m_lock);
  m_counter = counter;
}

const DialogManager::DialogEntry* DialogManager::FindDialog(const CObjectId& dialog) const {
  return m_dialogs.Find(dialog);
}

const char* DialogManager::FindString(const CObjectId& id) const {
  const KIV::TString<char>* text = m_strings.Find(id);
  return text != nullptr ? text->c_str() : nullptr;
}

// An empty text is not kept: its identifier has no text to show.
void DialogManager::AddString(const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  m_strings.Insert(CObjectId(text), KIV::TString<char>(text));
}
