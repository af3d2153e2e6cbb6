#pragma once
// ProceedState: a menu state that leaves by itself through the label "PROCEED": at once, after a
// number of machine updates ("WaitFrames", or "WaitSeconds" at the menu frame rate), and with
// "CloseAllLayers" only once the current layer group has closed all its layers.
//
// The wait frames are counted down in place: an entry after the first finds them at 0 and proceeds
// during its entry. With "CloseAllLayers" and no layers at all (no layer manager, or no current
// group) there is nothing to close: the state proceeds at its first update once the frames are over.
// A state that does work before it leaves does it in Proceed, then calls the base's Proceed: the work
// waits for the frames and layers the state waits for.
#include "flow/states/DefaultState.h"

class ProceedState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "ProceedState", parent DefaultState

  ProceedState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : DefaultState(labelHandler, name, controller) {}

  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetWaitFrames(unsigned int frames) { m_uWaitFrames = frames; }
  // Seconds times the menu frame rate, truncated toward zero.
  void SetWaitSeconds(float seconds);
  void SetCloseAllLayers(bool closeAllLayers) { m_bCloseAllLayers = closeAllLayers; }

  unsigned int GetWaitFrames() const { return m_uWaitFrames; }
  bool GetCloseAllLayers() const { return m_bCloseAllLayers; }
  bool HasProceeded() const { return m_bProceeded; }

 protected:
  void OnEnterHook() override;
  void OnUpdateHook() override;
  // Raises "PROCEED".
  virtual void Proceed();

 private:
  unsigned int m_uWaitFrames = 0;
  bool m_bCloseAllLayers = false;
  bool m_bProceeded = false;
};
