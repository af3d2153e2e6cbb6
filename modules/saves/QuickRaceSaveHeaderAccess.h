#pragma once
// The quick-race controller's save header: a SaveGame::QuickRaceSaveHeader describing the quick-race
// configuration that is open when the header is made. Install() gives the controller its creator.
#include "flow/modes/QuickRaceHeaderAccess.h"
#include "modules/saves/SaveHeaders.h"

class QuickRaceSaveHeaderAccess : public IQuickRaceSaveHeader {
 public:
  // Bound to the published quick-race configuration when there is one.
  QuickRaceSaveHeaderAccess();

  SaveGame::BaseSaveHeader* GetHeader() override { return &m_Header; }
  bool IsStarted() const override { return m_Header.IsStarted; }
  void SetStarted(bool started) override { m_Header.IsStarted = started; }
  bool IsValid() override { return m_Header.IsValid(); }

  SaveGame::QuickRaceSaveHeader& GetQuickRaceHeader() { return m_Header; }

  static void Install();

 private:
  SaveGame::QuickRaceSaveHeader m_Header;
};
