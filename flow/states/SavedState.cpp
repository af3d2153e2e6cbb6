/*
 * Moves a state through its phases; each handler sets the phase that picks the next update's call.
 */
#include "flow/states/SavedState.h"

const ClassID SavedState::s_ClassID("SavedState", &State::s_ClassID);

void SavedState::OnEnter() {
  NotifyEntered();
  FireEnterNode();
  m_iPhase = kPhaseEntering;
}

void SavedState::UpdateEntering() { m_iPhase = kPhaseActive; }

void SavedState::OnExit() {
  NotifyExited();
  FireExitNode();
  m_iPhase = kPhaseExiting;
}

void SavedState::UpdateExiting() { m_iPhase = kPhaseDone; }

void SavedState::Update() {
  // Leave clears the flag; until then nothing happens here.
  if (m_bActive) return;
  SaveLeftPage();
  m_iPhase = kPhaseExitRequested;
}
