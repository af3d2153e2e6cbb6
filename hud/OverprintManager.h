#pragma once
// The race HUD (the overprint) is drawn only while the program's draw counter is above zero: pausing
// withdraws a grant, resuming gives one back, so nested pauses keep the HUD hidden until the last one
// ends. The counter starts at 1 and is not clamped. Its visible flag (counter > 0) is the race
// controller's "AreOverprintVisible". The drawing side reads its own copy, taken at every
// synchronisation point of the engine's thread manager by one synchronisation object that the first
// OverprintManager registers and that lives as long as the program.
//
// Main thread only; no lock (the copy is taken while the threads are in step).
#include "genericlib/IObject.h"
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

class CMacroController;

namespace KIV {
class CThreadManager;
}

// A grant (true) raises the counter, a withdrawal lowers it; the visible flag follows.
void EnableOverprintDraw(bool grant);
KIV::int32 GetOverprintDrawCounter();
bool IsOverprintDrawVisible();
// The drawing side's copy of the counter.
KIV::int32 GetOverprintDrawSideCounter();

class OverprintEnableDrawThreadsync : public KIV::ThreadSync {
 public:
  ~OverprintEnableDrawThreadsync() override;
  // Both copy the counter to the drawing side; the object stays registered.
  bool ExecuteSynchronize() override;
  bool Synchronize() override;
};

class OverprintManager : public IObject {
 public:
  // The manager, made through the engine allocator on first use; null when that fails (a later call
  // tries again).
  static OverprintManager* GetInstance();
  // The synchronisation object, or null before a manager could register one.
  static OverprintEnableDrawThreadsync* GetDrawSync();
  // The thread manager the synchronisation object joins: the application engine's unless one is set
  // here (tests without an application).
  static void SetThreadManager(KIV::CThreadManager* manager);

  OverprintManager();
  ~OverprintManager() override;

  // The race controller of the running race (set at the race's start, cleared at its end).
  CMacroController* GetContext() const { return m_pContext; }
  void SetContext(CMacroController* controller) { m_pContext = controller; }

  KIV::uint8 m_uFlag = 0;

 private:
  CMacroController* m_pContext = nullptr;
};
