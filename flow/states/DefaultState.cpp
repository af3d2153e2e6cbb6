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
  // Saving the page into the data packages belongs to the states that have a data-package handler.
  m_iPhase = kPhaseExitRequested;
}
