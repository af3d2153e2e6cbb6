#include "widgets/core/FastWidget.h"

#include <cstring>

#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"

namespace Widgets {

namespace {

// Runs a go-to action of the movie's pool on the widget's behalf and hands its result to the
// widget's listener once it ran. The wrapped action is released with the wrapper.
class CompletingAction : public CZL_ZAction {
 public:
  CompletingAction(SpritePlayback* target, CZL_ZAction* inner, FastWidget::Completion* done, CZL_ZFlashFile* movie)
      : CZL_ZAction(target, 1), m_pInner(inner), m_pDone(done), m_pMovie(movie) {}
  ~CompletingAction() override {
    if (m_pInner != nullptr) m_pInner->Release(m_pMovie);
  }
  bool DoAction(CZL_ZFlashFile* file) override {
    const bool ran = m_pInner != nullptr && m_pInner->DoAction(file);
    ZActionResult result;
    result.success = ran ? 1 : 0;
    result.result = ran ? kNoError : kNoPlacedObj;
    result.action = this;
    if (m_pDone != nullptr) (*m_pDone)(&result);
    return ran;
  }
  const char* GetKindName() const override { return m_pInner != nullptr ? m_pInner->GetKindName() : "widget"; }

 private:
  CZL_ZAction* m_pInner;
  FastWidget::Completion* m_pDone;
  CZL_ZFlashFile* m_pMovie;
};

// The action as queued: wrapped when someone waits for its result.
CZL_ZAction* WithCompletion(CZL_ZAction* action, FastWidget::Completion* done, CZL_ZFlashFile* movie,
                            SpritePlayback* clip) {
  if (action == nullptr || done == nullptr) return action;
  CompletingAction* wrapper = CZL_ZAction::Make<CompletingAction>(movie, clip, action, done, movie);
  if (wrapper == nullptr) action->Release(movie);
  return wrapper;
}

}  // namespace

const CObjectId& StateChangedId() {
  static const CObjectId s_id("STATE_CHANGED");
  return s_id;
}
const CObjectId& EnabledNotificationId() {
  static const CObjectId s_id("EVENT_ENABLED");
  return s_id;
}

FastWidget::FastWidget(const char* name, View* ownerView) : UIElementCommon(name, ownerView), m_states("STATE_") {}

FastWidget::~FastWidget() = default;

const ClassID& FastWidget::StaticClassId() { return FastWidgetClassId(); }

void FastWidget::SetPlacedObject(CZL_ZPlacedObj* object) { m_pPlacedObj = object; }

CZL_ZFlashFile* FastWidget::GetMovie() const { CZL_ZDisplayList* list = m_pPlacedObj != nullptr ? m_pPlacedObj->GetDisplayList() : nullptr;
  return list != nullptr ? list->GetFlashFile() : nullptr; }

SpritePlayback* FastWidget::GetClip() const { return m_pPlacedObj != nullptr ? m_pPlacedObj->GetPlayback() : nullptr; }

void FastWidget::SetEnabled(bool enabled) {
  const bool was = IsElementEnabled();
  SetElementEnabled(enabled);
  CZL_ZFlashFile* movie = GetMovie();
  if (movie != nullptr) {
    movie->QueueAction(CZL_ZAction::Make<CZL_ZActionSetEnable>(movie, GetClip(), m_pPlacedObj, enabled));
  }
  if (enabled && !was) NotifyEnabled();
}

void FastWidget::SetEnabledImmediate(bool enabled) {
  SetElementEnabled(enabled);
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetEnable(enabled);
  if (enabled) NotifyEnabled();
}

void FastWidget::NotifyEnabled() {
  RaiseNotification(EnabledNotificationId());
  for (const auto& entry : GetChildWidgets()) {
    if (entry.value != nullptr && entry.value->IsA(FastWidgetClassId())) static_cast<FastWidget*>(entry.value)->NotifyEnabled();
  }
}

bool FastWidget::QueueGoToLabel(const char* label, Completion* done, CZL_ZFlashFile* movie, KIV::int32 parameter) {
  if (movie == nullptr) movie = GetMovie();
  if (movie == nullptr) return false;
  CZL_ZActionGoToLabel* go = NewGoToLabelAction(movie, GetClip());
  if (go == nullptr) return false;
  if (label != nullptr) go->SetLabel(label);
  go->SetValue(parameter);
  CZL_ZAction* queued = WithCompletion(go, done, movie, GetClip());
  if (queued == nullptr) return false;
  movie->QueueAction(queued);
  return true;
}

bool FastWidget::QueueGoToFrame(KIV::uint16 frame, Completion* done, CZL_ZFlashFile* movie, bool stopAfter) {
  if (movie == nullptr) movie = GetMovie();
  if (movie == nullptr) return false;
  CZL_ZActionGoToFrame* go = NewGoToFrameAction(movie, GetClip());
  if (go == nullptr) return false;
  go->SetFrame(frame);
  CZL_ZAction* queued = WithCompletion(go, done, movie, GetClip());
  if (queued == nullptr) return false;
  movie->QueueAction(queued);
  if (stopAfter) movie->QueueAction(NewStopAction(movie, GetClip()));
  return true;
}

bool FastWidget::SetState(const char* name) {
  const bool changed = m_states.GoToState(name, true);
  if (changed) RaiseNotification(StateChangedId());
  return changed;
}

void FastWidget::SetStateRecursively(const char* name) {
  if (m_states.GoToState(name, false)) RaiseNotification(StateChangedId());
  for (const auto& entry : GetChildWidgets()) {
    if (entry.value != nullptr && entry.value->IsA(FastWidgetClassId())) {
      static_cast<FastWidget*>(entry.value)->SetStateRecursively(name);
    }
  }
}

bool FastWidget::OnStateClipPlaced(const char* clipName, FastWidget* clipWidget) {
  if (clipName == nullptr || clipWidget == nullptr) return false;
  KIV::TString<char> upper(clipName);
  upper.ToUpperCase();
  if (std::strncmp(upper.c_str(), "STATE_", 6) != 0) return false;
  const bool changed = m_states.RegisterStateWidget(upper.c_str(), clipWidget);
  if (changed) RaiseNotification(StateChangedId());
  return changed;
}

bool FastWidget::OnFrameLabel(const char* label) {
  const bool ended = m_states.OnFrameLabel(label);
  const bool taken = UIElementCommon::OnFrameLabel(label);
  return ended || taken;
}

UIElement* FastWidget::FindChild(const char* name, bool recursive) {
  UIElement* found = UIElementCommon::FindChild(name, recursive);
  if (found != nullptr) return found;
  FastWidget* state = m_states.FindStateWidget(m_states.GetCurrentState().c_str());
  return state != nullptr && state != this ? state->FindChild(name, recursive) : nullptr;
}

void FastWidget::RaiseNotification(const CObjectId& notification) { PostAction(notification, KIV::GVariant(), GetElementId()); }

}  // namespace Widgets
