/*
 * Opens, tracks and closes dialog views in memory, so that the dialog manager can be tested
 * without real widgets. While a FakeViews object lives it is the registered view access, and each
 * view it opens stays in its map after closing for the test to inspect. A view copies its template
 * and parameters but only borrows its responses. A test answers through Press or Answer, the
 * manager withdraws through SetCloseResponse, and these paths meet in Finish, which writes the
 * outstanding answers and then lets the responses go.
 */
#pragma once
// Dialog views for the tests: a widget side whose views keep what they were opened with, answer a
// button press and close when withdrawn, as the dialog views of the widget layer do.
#include <map>
#include <memory>
#include <string>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/dialogs/DialogViews.h"

namespace dialogtest {

class FakeView : public IMessageDispatcher::IMessageObj {
 public:
  using Response = IMessageDispatcher::IMessageResponse;

  FakeView(const DialogTemplate& dialog, Response* response, const TextLib::TextEntry& params)
      : dialog(dialog), params(params), m_response(response) {
    Hold(response);
  }
  // Unlinks the responses, which would otherwise keep pointing at a dead view.
  ~FakeView() override { Detach(); }

  void SetEventListener(IMessageDispatcher::IMessageEventListener*) override {}
  IMessageDispatcher::IMessageEventListener* ClearEventListener(IMessageDispatcher::IMessageEventListener*) override {
    return nullptr;
  }
  // Drops the pointer without writing an answer and returns the response if it was held here,
  // otherwise null. Unlike Detach it leaves the response's own link alone.
  Response* ForgetResponse(Response* response) override {
    if (response != nullptr && response == m_response) {
      m_response = nullptr;
      return response;
    }
    if (response != nullptr && response == m_closing) {
      m_closing = nullptr;
      return response;
    }
    return nullptr;
  }

  // The player presses the button: its answer, then the view closes.
  void Press(int button) {
    // The index is not checked here; it must be that of an existing button.
    const DialogButton& pressed = dialog.buttons[button];
    if (m_response != nullptr) m_response->SetResponse(pressed.response, pressed.value);
    m_answered = true;
    Finish();
  }
  // The player gives that answer (as a button of it would), then the view closes.
  void Answer(const CObjectId& response) {
    if (m_response != nullptr) m_response->SetResponse(response, KIV::GVariant());
    m_answered = true;
    Finish();
  }
  // The view's own response gets kClosed only if no answer was given, so a pressed button is not
  // overwritten; the withdrawal's response gets it either way. Detaching comes last because it
  // clears both pointers, and a second call then writes nothing.
  void Finish() {
    finished = true;
    if (m_response != nullptr && !m_answered) m_response->SetResponse(DialogResponses::kClosed, KIV::GVariant());
    if (m_closing != nullptr) m_closing->SetResponse(DialogResponses::kClosed, KIV::GVariant());
    Detach();
  }
  // The fake closes at once instead of over several frames. A null response is accepted: the view
  // still closes, only nobody is told.
  void SetCloseResponse(Response* response) {
    m_closing = response;
    Hold(response);
    closing = true;
    Finish();
  }
  void Detach() {
    Release(m_response);
    Release(m_closing);
    m_response = nullptr;
    m_closing = nullptr;
  }
  // The text parameter of that name as text ("" when absent; "key:" and the key's value for a
  // dictionary text).
  std::string Param(const char* name) const {
    // Parameter names are stored as wide text and narrowed for the comparison. An empty result can
    // also mean an empty value, so HasParam is the way to test for absence.
    for (const TextLib::TextEntry::Param& param : params.GetParams()) {
      KIV::TString<char> own;
      own.AssignWide(param.name.c_str());
      if (!own.Equals(name)) continue;
      KIV::TString<char> text;
      text.AssignWide(param.value.text.c_str());
      if (param.value.kind == TextLib::TextEntry::kParamReference) return "key:" + std::to_string(param.value.key.ToUInt64());
      return text.c_str();
    }
    return "";
  }
  bool HasParam(const char* name) const {
    for (const TextLib::TextEntry::Param& param : params.GetParams()) {
      KIV::TString<char> own;
      own.AssignWide(param.name.c_str());
      if (own.Equals(name)) return true;
    }
    return false;
  }
  Response* GetResponse() const { return m_response; }

  DialogTemplate dialog;
  TextLib::TextEntry params;
  // Set however the view ended, whereas closing is set only by a withdrawal.
  bool finished = false;
  bool closing = false;

 private:
  void Hold(Response* response) {
    if (auto* async = dynamic_cast<AsyncMessageResponse*>(response)) async->AttachDialog(this);
  }
  void Release(Response* response) {
    auto* async = dynamic_cast<AsyncMessageResponse*>(response);
    // The response may have been attached to another view since, and that newer link must not be
    // cut.
    if (async != nullptr && async->GetAttachedDialog() == this) async->AttachDialog(nullptr);
  }

  Response* m_response = nullptr;
  Response* m_closing = nullptr;
  bool m_answered = false;
};

class FakeViews : public Widgets::IDialogViewAccess {
 public:
  FakeViews() { Widgets::SetDialogViewAccess(this); }
  // Clears the access instead of restoring an earlier one, so only one FakeViews should live at a
  // time.
  ~FakeViews() override { Widgets::SetDialogViewAccess(nullptr); }

  void SetDialogPlayer(CZL_ZPlayer* p) override { player = p; }
  Widgets::DialogViewHandle OpenDialogView(const DialogTemplate& request, IMessageDispatcher::IMessageResponse* response,
                                           const TextLib::TextEntry& textParams,
                                           IMessageDispatcher::IMessageAdditionalInfos*,
                                           IMessageDispatcher::IMessageEventListener*) override {
    // Handles start at 1 and are not reused, so the ordered map keeps the views in the order of
    // opening.
    const Widgets::DialogViewHandle handle = ++m_next;
    views[handle] = std::make_unique<FakeView>(request, response, textParams);
    return handle;
  }
  bool Exists(Widgets::DialogViewHandle view) override { return Find(view) != nullptr; }
  bool IsFinished(Widgets::DialogViewHandle view) override {
    FakeView* found = Find(view);
    // An unknown handle counts as finished, and below as closing too, so a caller does not wait
    // for a view that does not exist.
    return found == nullptr || found->finished;
  }
  bool IsClosing(Widgets::DialogViewHandle view) override {
    FakeView* found = Find(view);
    return found == nullptr || found->closing;
  }
  void SetCloseResponse(Widgets::DialogViewHandle view, IMessageDispatcher::IMessageResponse* response) override {
    if (FakeView* found = Find(view)) found->SetCloseResponse(response);
  }
  void DetachResponses(Widgets::DialogViewHandle view) override {
    if (FakeView* found = Find(view)) found->Detach();
  }
  void DetachAllDialogViews() override {
    ++detachAllCalls;
    for (auto& view : views) view.second->Detach();
  }

  FakeView* Find(Widgets::DialogViewHandle view) {
    auto it = views.find(view);
    return it != views.end() ? it->second.get() : nullptr;
  }
  // The view opened last.
  FakeView* Last() { return views.empty() ? nullptr : views.rbegin()->second.get(); }

  std::map<Widgets::DialogViewHandle, std::unique_ptr<FakeView>> views;
  CZL_ZPlayer* player = nullptr;
  int detachAllCalls = 0;

 private:
  Widgets::DialogViewHandle m_next = 0;
};

}  // namespace dialogtest
