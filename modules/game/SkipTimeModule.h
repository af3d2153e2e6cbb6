#pragma once
// SkipTimeModule: counts the race time the player skipped (the skip-time page) between StartCounting
// and StopCounting, only inside a race and while the mode allows it.
#include "modules/ModuleInterfaces.h"

class SkipTimeModule : public ISkipTimeModule {
 public:
  static const ClassID s_ClassID;  // "SkipTimeModule", parent "ISkipTimeModule"
  // The two limits of the database's globals.
  SkipTimeModule();
  const ClassID& GetClassID() const override { return s_ClassID; }

  void StartCounting() override;
  void StopCounting() override;
  void AddTime(float seconds) override;
  void SetEnabled(bool on) override { m_bEnabled = on; }
  void SetAllowed(bool on) override { m_bAllowed = on; }

  float GetTime() const { return m_fTime; }
  bool IsCounting() const { return m_bCounting; }
  float GetFirstLimit() const { return m_fFirst; }
  float GetSecondLimit() const { return m_fSecond; }

 private:
  float m_fFirst = 0.0f;
  float m_fSecond = 0.0f;
  float m_fTime = 0.0f;
  bool m_bEnabled = false;
  bool m_bCounting = false;
  bool m_bAllowed = false;
};
