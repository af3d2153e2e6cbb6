#pragma once
// CZL_ZActionWrapper: a clip action that a widget queues on its movie. It runs the inner action (a
// play, stop, go-to or enable action of the movie's pool) on the clip its interface holds when it
// runs, not when it was queued, waits its frames first, and tells whoever waits for it how it went.
#include "kiv/core/Functor.h"
#include "movieplayer/actions/ZL_ZAction.h"

class CZL_ZCallbackInterface;

class CZL_ZActionWrapper : public CZL_ZAction {
 public:
  using Completion = KIV::GFunctor1<const ZActionResult*>;

  // The frame delay is kept in the action's value: the wrapper fits one block of the action pool.
  CZL_ZActionWrapper(CZL_ZAction* inner, CZL_ZCallbackInterface* target, Completion* done, KIV::int32 frameDelay);
  // The inner action goes back to the pool once it ran; one that never ran goes back with the
  // wrapper when the interface still knows its movie, else with the movie's pool.
  ~CZL_ZActionWrapper() override;

  // The wrapper of inner, from the movie's pool; inner is released when none can be had.
  static CZL_ZActionWrapper* Wrap(CZL_ZFlashFile* movie, CZL_ZAction* inner, CZL_ZCallbackInterface* target,
                                  Completion* done, KIV::int32 frameDelay);

  // "NoInterfaceProvided", "ActionIsNull", "Delay" (one frame fewer to wait), "NoPlacedObj", else the
  // inner action's answer and, when it succeeds, its result.
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return m_pInner != nullptr ? m_pInner->GetKindName() : "wrapper"; }
  CZL_ZAction* GetInner() const { return m_pInner; }
  KIV::int32 GetFrameDelay() const { return GetValue(); }
  // The interface is going: the wrapper then completes with "NoInterfaceProvided".
  void ForgetTarget() { m_pInterface = nullptr; }

 private:
  CZL_ZAction* m_pInner;
  CZL_ZCallbackInterface* m_pInterface;
  Completion* m_pDone;
};
