/*
 * Holds the life of a dialog view from request to answer. SetUpRequest stores the request and lays
 * it out; SelectChoice or Answer records the first answer and arms the close. The exit animation
 * starts once navigation is enabled and the time restriction has passed, checked at once and then
 * from Update. The answer itself goes out in Close, which tells the listener first and then the
 * responses. A registry under one lock maps handles to open views, and async responses hold a link
 * back to their view that must be cut before either goes away.
 */
#include "widgets/dialogs/DialogViewBase.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "os/CriticalSection.h"
#include "os/PerformanceCounter.h"

namespace Widgets {

namespace {

// Null selects the performance counter.
std::atomic<DialogClock> g_clock{nullptr};

const KIV::LogContext& DialogViewLog() {
  static const KIV::LogContext log("/GAME/DIALOGS/VIEWS");
  return log;
}

// The open dialog views, in the order they were made.
os::CriticalSection& RegistryLock() {
  // A local static is built on first use, so the lock is ready even for a view made during static
  // initialisation.
  static os::CriticalSection s_lock;
  return s_lock;
}
std::vector<DialogViewBase*>& Registry() {
  static std::vector<DialogViewBase*> s_views;
  return s_views;
}
// Starts at 1 because Find treats 0 as no handle.
DialogViewHandle g_nextHandle = 1;

// Releases the lock on every way out of a scope, early returns included. Copying is deleted
// because a copy would leave the lock a second time.
class RegistryGuard {
 public:
  RegistryGuard() { RegistryLock().Enter(); }
  ~RegistryGuard() { RegistryLock().Leave(); }
  RegistryGuard(const RegistryGuard&) = delete;
  RegistryGuard& operator=(const RegistryGuard&) = delete;
};

const CObjectId& ClosedResponseId() { return DialogResponses::kClosed; }

// The parameter of that name as narrow text; false when the request has none.
bool FindParam(const TextLib::TextEntry& params, const char* name, KIV::TString<char>& out) {
  // Names and values are wide and are narrowed before use. The first parameter with a matching
  // name wins, and out is untouched when none matches.
  for (const TextLib::TextEntry::Param& param : params.GetParams()) {
    KIV::TString<char> own;
    own.AssignWide(param.name.c_str());
    if (!own.Equals(name)) continue;
    out.AssignWide(param.value.text.c_str());
    return true;
  }
  return false;
}

// With start 100 and end 300, alignment 0 gives 100, 1 gives 300 and 2 gives 200. An unknown
// alignment gives 0, not the start.
float Place(long alignment, float start, float end) {
  switch (alignment) {
    case 0: return start;
    case 1: return end;
    case 2: return start + (end - start) * 0.5f;
    default: return 0.0f;
  }
}

}  // namespace

void SetDialogClock(DialogClock clock) { g_clock.store(clock); }

std::int64_t DialogClockMicroseconds() {
  // The pointer is loaded once, so the test and the call use the same clock even if SetDialogClock
  // runs in between.
  const DialogClock clock = g_clock.load();
  return clock != nullptr ? clock() : os::GetPerformanceTimeMicroseconds();
}

const ClassID& DialogViewBase::StaticClassId() {
  static const ClassID s_id("DialogViewBase", nullptr);
  return s_id;
}

const ClassID& DialogInfo::StaticClassId() {
  static const ClassID s_id("DialogInfo", nullptr);
  return s_id;
}

namespace {
// Built before the program starts, as every class identity is.
[[maybe_unused]] const bool g_dialogIdsBuilt = (DialogViewBase::StaticClassId(), DialogInfo::StaticClassId(), true);
}  // namespace

// Stands for "not answered yet": DeliverAnswer compares against it to decide whether the requester
// gets an answer or the closed response.
const CObjectId& DialogViewBase::NoResponseId() {
  static const CObjectId s_id("__NO__RESPONSE__");
  return s_id;
}

DialogViewBase::DialogViewBase(CZL_ZFlashFile* file) : CZL_ZPluginView(file), m_answerId(NoResponseId()) {
  m_clockStart = DialogClockMicroseconds();
  // The choices' icons come from the libraries of that set.
  CZL_ZPlayer* player = file != nullptr ? file->GetPlayer() : nullptr;
  if (player != nullptr && player->GetTextureManager() != nullptr && KIV::TSingleton<TextureLibrarySets>::HasInstance()) {
    TextureLibrarySets::GetInstance()->LoadLibrariesForTexture(player->GetTextureManager(), CObjectId("IconsButtonTextureSet"));
  }
  // The handle is drawn and the view entered under one lock, so two views made at once cannot
  // share a handle.
  RegistryGuard guard;
  m_handle = g_nextHandle++;
  Registry().push_back(this);
}

// The view leaves the registry first, so that Find can no longer return it during the rest of the
// teardown. The listener then learns with a null object that the view is gone, and the responses
// lose their link to it. No answer is sent from here; that is the work of Close.
DialogViewBase::~DialogViewBase() {
  {
    RegistryGuard guard;
    auto& views = Registry();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
  }
  if (m_pListener != nullptr) m_pListener->OnMessageObj(nullptr);
  m_pListener = nullptr;
  DetachResponses();
}

// The lock covers the search and not the use of the result, so the caller must know that the view
// stays alive.
DialogViewBase* DialogViewBase::Find(DialogViewHandle handle) {
  if (handle == 0) return nullptr;
  RegistryGuard guard;
  for (DialogViewBase* view : Registry()) {
    if (view->m_handle == handle) return view;
  }
  return nullptr;
}

// Cuts the links without reporting an answer; the views stay open and registered.
void DetachAllDialogViews() {
  RegistryGuard guard;
  for (DialogViewBase* view : Registry()) view->DetachResponses();
}

// Takes the same lock as the registry functions, so until UnlockDialogViews no other thread can
// add or remove a view. Each call needs its matching unlock.
void DialogViewBase::LockDialogViews() { RegistryLock().Enter(); }
void DialogViewBase::UnlockDialogViews() { RegistryLock().Leave(); }

int DialogViewBase::GetOpenCount() {
  RegistryGuard guard;
  return static_cast<int>(Registry().size());
}

// ---- responses

void DialogViewBase::Link(Response* response) {
  if (auto* async = dynamic_cast<AsyncMessageResponse*>(response)) async->AttachDialog(this);
}

// The link is cleared just when it still points to this view; a response since attached to another
// dialog keeps that one.
void DialogViewBase::Unlink(Response* response) {
  auto* async = dynamic_cast<AsyncMessageResponse*>(response);
  if (async != nullptr && async->GetAttachedDialog() == this) async->AttachDialog(nullptr);
}

// The members are cleared before the links are cut, so a call that comes back into this view
// meanwhile finds no response. One response in both roles is unlinked once.
void DialogViewBase::DetachResponses() {
  Response* requester = m_pRequester;
  Response* record = m_pRecord;
  m_pRequester = nullptr;
  m_pRecord = nullptr;
  Unlink(requester);
  if (record != requester) Unlink(record);
}

// Drops the view's pointer without calling the response, which is only compared and never
// dereferenced. Null means that the view did not hold it.
IMessageDispatcher::IMessageResponse* DialogViewBase::ForgetResponse(Response* response) {
  if (response == nullptr) return nullptr;
  if (response == m_pRequester) {
    m_pRequester = nullptr;
    return response;
  }
  if (response == m_pRecord) {
    m_pRecord = nullptr;
    return response;
  }
  return nullptr;
}

void DialogViewBase::SetEventListener(IMessageDispatcher::IMessageEventListener* listener) {
  m_pListener = listener;
  if (listener != nullptr) listener->OnMessageObj(this);
}

// Returns the listener held before the call, whether or not it was cleared. Passing null or
// another listener therefore changes nothing and just reads the current one.
IMessageDispatcher::IMessageEventListener* DialogViewBase::ClearEventListener(
    IMessageDispatcher::IMessageEventListener* listener) {
  IMessageDispatcher::IMessageEventListener* kept = m_pListener;
  if (listener != nullptr && listener == m_pListener) m_pListener = nullptr;
  return kept;
}

// ---- the request

DialogViewHandle DialogViewBase::SetUpRequest(const DialogTemplate& request, const TextLib::TextEntry& textParams,
                                              Response* requester, IMessageDispatcher::IMessageAdditionalInfos* infos) {
  // The request must be stored before Layout, which reads it in the derived views. The previous
  // responses are detached first, so they keep no link to a view that now serves another
  // requester.
  m_request = request;
  DetachResponses();
  m_pRequester = requester;
  Link(requester);
  Layout(textParams, infos);
  return m_handle;
}

void DialogViewBase::Layout(const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* /*infos*/) {
  KIV::TString<char> h, v, x0, x1, y0, y1;
  // The position changes only if all six parameters are present; a partial set leaves the view
  // where it is.
  if (!FindParam(textParams, "ALIGNMENT_H", h) || !FindParam(textParams, "ALIGNMENT_V", v) ||
      !FindParam(textParams, "ABS_POS_X_START", x0) || !FindParam(textParams, "ABS_POS_X_END", x1) ||
      !FindParam(textParams, "ABS_POS_Y_START", y0) || !FindParam(textParams, "ABS_POS_Y_END", y1)) {
    return;
  }
  const auto real = [](const KIV::TString<char>& text) {
    const float value = std::strtof(text.c_str(), nullptr);
    // A position that is no number places nothing off the screen.
    return value == value && value < 1e30f && value > -1e30f ? value : 0.0f;
  };
  const float x = Place(std::strtol(h.c_str(), nullptr, 10), real(x0), real(x1));
  const float y = Place(std::strtol(v.c_str(), nullptr, 10), real(y0), real(y1));
  SetPosition(x, y);
}

// The index is noted for the log only while no answer exists, so a second press cannot alter what
// DeliverAnswer reports.
void DialogViewBase::SelectChoice(int index) {
  if (index < 0 || index >= m_request.buttons.Count()) return;
  if (!m_answered) m_answerIndex = index;
  Answer(m_request.buttons[index].response, m_request.buttons[index].value);
}

const char* DialogViewBase::GetTypeText() const { return m_request.family.IsEmpty() ? nullptr : m_request.family.c_str(); }

bool DialogViewBase::IsTextSet(const TextLib::TextEntry& text) { return text.GetKey() != CObjectId() || text.HasText(); }

void DialogViewBase::ApplyTextParams(TextLib::TextEntry& text, const TextLib::TextEntry& textParams) {
  for (const TextLib::TextEntry::Param& param : textParams.GetParams()) text.SetParam(param.name, param.value);
}

// ---- answer and close

void DialogViewBase::Answer(const CObjectId& response, const KIV::GVariant& value) {
  // The first answer wins. Nothing is sent yet: the values wait here until Close delivers them.
  if (m_answered) return;
  m_answerId = response;
  m_answerValue = value;
  ArmClose(nullptr);
}

// Can also be reached without an answer, in which case later choices are refused and the requester
// receives the closed response. A new record replaces the old one, which is unlinked first.
void DialogViewBase::ArmClose(Response* record) {
  if (record != nullptr && record != m_pRecord) {
    Unlink(m_pRecord);
    m_pRecord = record;
    Link(record);
  }
  m_answered = true;
  // An exit already on its way is not started again.
  if (m_exitPlayed || m_closed) return;
  m_closeArmed = true;
  // If the close is not due yet, m_closeArmed stays set and Update asks again.
  if (IsCloseDue()) PlayExit();
}

KIV::int64 DialogViewBase::ElapsedMilliseconds() const {
  const std::int64_t elapsed = DialogClockMicroseconds() - m_clockStart;
  // A clock that has gone backwards counts as 0. Part milliseconds are dropped: 1999 microseconds
  // give 1.
  return elapsed > 0 ? static_cast<KIV::int64>(elapsed / 1000) : 0;
}

// The first call fixes the deadline as the shortest restriction still ahead, and later calls keep
// it. With restrictions of 2000 and 5000, a first call at 1500 gives 2000, at 3000 gives 5000 and
// at 6000 gives 0. The comparison is strict, so a deadline of 2000 is met from 2001 on, and never
// before navigation is enabled.
bool DialogViewBase::IsCloseDue() {
  const KIV::int64 elapsed = ElapsedMilliseconds();
  if (m_deadline == kNoDeadline) {
    std::vector<KIV::uint64> times;
    for (const DialogTimeRestriction& restriction : m_request.timeRestrictions) times.push_back(restriction.deltaTime);
    std::sort(times.begin(), times.end());
    m_deadline = 0;
    for (KIV::uint64 time : times) {
      if (time > static_cast<KIV::uint64>(elapsed)) {
        // Kept as a signed count: a time past any clock never comes.
        m_deadline = time > static_cast<KIV::uint64>(INT64_MAX) ? INT64_MAX : static_cast<KIV::int64>(time);
        break;
      }
    }
  }
  return m_navigationEnabled && elapsed > m_deadline;
}

// Both flags change before the file test, so the exit counts as played even without a movie. The
// jump to the label is queued ahead of the play action so that playback continues from there.
void DialogViewBase::PlayExit() {
  m_closeArmed = false;
  m_exitPlayed = true;
  CZL_ZFlashFile* file = GetFlashFile();
  if (file == nullptr) return;
  file->SetHoldAtEnd(false);
  if (CZL_ZActionGoToLabel* go = NewGoToLabelAction(file, nullptr)) {
    go->SetLabel("FRM_EXIT");
    file->QueueAction(go);
  }
  if (CZL_ZActionPlay* play = NewPlayAction(file, nullptr)) file->QueueAction(play);
}

void DialogViewBase::MarkClosed() {
  m_closed = true;
  if (m_pListener != nullptr) m_pListener->OnMessageEvent("DialogClosed");
}

void DialogViewBase::DeliverAnswer() {
  if (m_answerIndex >= 0) {
    DialogViewLog().Info("%s closes with choice %d", GetFlashFile() != nullptr ? GetFlashFile()->GetName() : "dialog", m_answerIndex);
  } else {
    DialogViewLog().Info("%s closes without a choice", GetFlashFile() != nullptr ? GetFlashFile()->GetName() : "dialog");
  }
  // Both pointers are copied because DetachResponses clears them. Detaching comes first, so a
  // response is no longer tied to this view when its SetResponse runs.
  Response* requester = m_pRequester;
  Response* record = m_pRecord;
  DetachResponses();
  if (requester != nullptr) {
    if (m_answerId == NoResponseId()) {
      requester->SetResponse(ClosedResponseId(), KIV::GVariant());
    } else {
      requester->SetResponse(m_answerId, m_answerValue);
    }
  }
  // The record learns just that the dialog closed, whatever was chosen. If it is also the
  // requester, it already has its response and is not overwritten.
  if (record != nullptr && record != requester) record->SetResponse(ClosedResponseId(), KIV::GVariant());
}

void DialogViewBase::OnNavigationEnabled() {
  m_navigationEnabled = true;
  // Restarting the clock makes the time restrictions count from the moment navigation opens, not
  // from construction.
  m_clockStart = DialogClockMicroseconds();
}

// ---- the movie view

void DialogViewBase::Init() {
  CZL_ZPluginView::Init();
  BindNames();
}

void DialogViewBase::Close() {
  // MarkClosed sets the flag before the answer goes out, so a repeated or nested Close does not
  // deliver it twice.
  if (!m_closed) {
    MarkClosed();
    DeliverAnswer();
  }
  CZL_ZPluginView::Close();
}

void DialogViewBase::OnFrameLabel(const char* label) {
  // Compares ten characters without regard to case, so a longer label with this beginning matches
  // too.
  if (label != nullptr && strncasecmp(label, "FRM_NAV_EN", 10) == 0) OnNavigationEnabled();
  CZL_ZPluginView::OnFrameLabel(label);
}

void DialogViewBase::Update(float dt) {
  CZL_ZPluginView::Update(dt);
  if (m_closeArmed && IsCloseDue()) PlayExit();
}

bool DialogViewBase::OnInputReleased(KIV::int32 input) {
  // The input code sits in bits 8 to 15: 0x1234 gives 0x12. Cancel answers with the request's
  // default button, and a default outside the choices is ignored by SelectChoice.
  const KIV::uint8 code = static_cast<KIV::uint8>((static_cast<KIV::uint32>(input) >> 8) & 0xFF);
  if (code == kCancelInput) SelectChoice(m_request.defaultButton);
  return CZL_ZPluginView::OnInputReleased(input);
}

}  // namespace Widgets
