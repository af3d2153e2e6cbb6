/*
 * Holds a menu state until a frame countdown and, if asked for, the closing of the layer group are
 * over, then raises its label once per entry. Entry either proceeds at once or leaves it to the
 * update, which tests both conditions.
 */
#include "flow/states/ProceedState.h"

#include "flow/menu/MenuServices.h"

const ClassID ProceedState::s_ClassID("ProceedState", &DefaultState::s_ClassID);

void ProceedState::SetWaitSeconds(float seconds) {
  const float frames = seconds * GetMenuFrameRate();
  // Truncated toward zero; nothing negative, nothing past the counter.
  if (!(frames > 0.0f)) {
    m_uWaitFrames = 0;
  } else if (frames >= 4294967295.0f) {
    m_uWaitFrames = 0xFFFFFFFFu;
  } else {
    m_uWaitFrames = static_cast<unsigned int>(frames);
  }
}

void ProceedState::OnEnterHook() {
  m_bProceeded = false;
  if (m_bCloseAllLayers) {
    if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) layers->CloseAllLayersOfCurrentGroup();
    return;
  }
  if (m_uWaitFrames == 0) {
    m_bProceeded = true;
    Proceed();
  }
}

void ProceedState::OnUpdateHook() {
  // Counted before the test, so a wait of 3 proceeds in the third update.
  if (m_uWaitFrames > 0) --m_uWaitFrames;
  Layers::IMenuLayerAccess* layers = nullptr;
  if (m_bCloseAllLayers) {
    // Without layers (no layer manager, or no current group) there is nothing to wait for.
    layers = Layers::GetMenuLayerAccess();
    if (layers != nullptr && !layers->HasCurrentGroup()) layers = nullptr;
    if (layers != nullptr && layers->GetCurrentGroupPhase() != Layers::kLayerGroupClosed) return;
  }
  if (m_uWaitFrames != 0 || m_bProceeded) return;
  m_bProceeded = true;
  // The group leaves its closed phase before the label is raised.
  if (layers != nullptr) layers->SetCurrentGroupPhase(Layers::kLayerGroupIdle);
  Proceed();
}

void ProceedState::Proceed() { RaiseLabel("PROCEED"); }
