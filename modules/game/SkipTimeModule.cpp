#include "modules/game/SkipTimeModule.h"

#include <cmath>

#include "gamelib/AbsRace/AbsRace.h"

const ClassID SkipTimeModule::s_ClassID("SkipTimeModule", &ISkipTimeModule::s_ClassID);

SkipTimeModule::SkipTimeModule() {
  // The database's skip-time globals join here once the globals table carries them.
}

void SkipTimeModule::StartCounting() {
  m_bCounting = true;
  m_fTime = 0.0f;
}

void SkipTimeModule::StopCounting() {
  m_bCounting = false;
  m_fTime = 0.0f;
}

void SkipTimeModule::AddTime(float seconds) {
  if (!m_bAllowed || !m_bEnabled || !m_bCounting || GetCurrentRace() == nullptr) return;
  if (!std::isfinite(seconds)) return;
  m_fTime += seconds;
}
