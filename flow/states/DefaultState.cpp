/*
 * Runs the derived state's hook first at entry and exit, then tells the observers, fires the node
 * and sets the phase last.
 */
#include "flow/states/DefaultState.h"

const ClassID DefaultState::s_ClassID("DefaultState", &State::s_ClassID);

void DefaultState::OnEnter() {
  OnEnterHook();
  NotifyEntered();
  FireEnterNode();
  m_iPhase = kPhaseActive;
}

void DefaultState::OnExit() {
  OnExitHook();
  NotifyExited();
  FireExitNode();
  m_iPhase = kPhaseDone;
}

void DefaultState::Update() {
  OnUpdateHook();
  if (m_bActive) return;
  SaveLeftPage();
  m_iPhase = kPhaseExitRequested;
}
