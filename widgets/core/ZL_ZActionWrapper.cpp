/*
 * Runs a queued clip action against the clip its interface holds at that moment. Wrap takes over
 * the inner action; DoAction then counts the frame delay down, one per call, before it points the
 * inner action at the current clip and runs it. The wrapper owns the inner action but only borrows
 * the interface and the completion functor, so the functor must outlive it and a dying interface
 * must be dropped through ForgetTarget.
 */
#include "widgets/core/ZL_ZActionWrapper.h"

#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/views/ZL_ZCallbackInterface.h"

CZL_ZActionWrapper::CZL_ZActionWrapper(CZL_ZAction* inner, CZL_ZCallbackInterface* target, Completion* done,
                                       KIV::int32 frameDelay)
    : CZL_ZAction(inner != nullptr ? inner->GetTarget() : nullptr, inner != nullptr && inner->ChangesFrame() ? 1 : 0,
                  inner != nullptr && inner->IsStop() ? 1 : 0),
      m_pInner(inner), m_pInterface(target), m_pDone(done) {
  SetValue(frameDelay < 0 ? 0 : frameDelay);
}

CZL_ZActionWrapper::~CZL_ZActionWrapper() {
  if (m_pInner == nullptr || m_pInterface == nullptr) return;
  CZL_ZPlacedObj* object = m_pInterface->GetPlacedObj();
  CZL_ZDisplayList* list = object != nullptr ? object->GetDisplayList() : nullptr;
  if (list != nullptr && list->GetFlashFile() != nullptr) m_pInner->Release(list->GetFlashFile());
}

CZL_ZActionWrapper* CZL_ZActionWrapper::Wrap(CZL_ZFlashFile* movie, CZL_ZAction* inner, CZL_ZCallbackInterface* target,
                                             Completion* done, KIV::int32 frameDelay) {
  if (inner == nullptr) return nullptr;
  CZL_ZActionWrapper* wrapper =
      CZL_ZAction::Make<CZL_ZActionWrapper>(movie, inner, target, done, frameDelay);
  // The caller has given inner up either way, so without this its block would stay taken.
  if (wrapper == nullptr) inner->Release(movie);
  return wrapper;
}

bool CZL_ZActionWrapper::DoAction(CZL_ZFlashFile* file) {
  bool done = false;
  // Interface and inner action are tested before the delay, so a forgotten target ends the wait at
  // the next call.
  if (m_pInterface == nullptr) {
    SetResult(kNoInterfaceProvided);
  } else if (m_pInner == nullptr) {
    SetResult(kActionIsNull);
  } else if (GetValue() >= 1) {
    // With a delay of 2, two calls return false with kDelay, leaving 1 and then 0; the third runs
    // the action.
    SetValue(GetValue() - 1);
    SetResult(kDelay);
  } else if (m_pInterface->GetPlacedObj() == nullptr) {
    SetResult(kNoPlacedObj);
  } else {
    // The clip the interface holds now: it may have been re-bound since the action was queued.
    m_pInner->SetTarget(m_pInterface->GetPlacedObj()->GetPlayback());
    SetTarget(m_pInner->GetTarget());
    m_pInner->ResetResult();
    done = m_pInner->DoAction(file);
    if (done) SetResult(m_pInner->GetResult());
  }
  CZL_ZAction* ran = m_pInner;
  if (m_pInner != nullptr && !(GetResult() == kDelay)) {
    m_pInner->Release(file);
    // Cleared so that the destructor does not release it a second time.
    m_pInner = nullptr;
  }
  // The movie keeps a delayed action for the next frame; nobody is told until it ran.
  if (m_pDone != nullptr && !(GetResult() == kDelay)) {
    ZActionResult result;
    result.success = done ? 1 : 0;
    result.result = GetResult();
    result.action = ran;  // gone back to the pool: for comparison only
    (*m_pDone)(&result);
  }
  return done;
}
