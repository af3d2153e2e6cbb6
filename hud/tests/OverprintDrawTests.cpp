// The overprint draw counter: nested pauses keep the HUD hidden until the last resume, a resume
// without its flag lowers the counter, and the drawing side sees the counter at the next
// synchronisation point through the one synchronisation object of the program.
#include <gtest/gtest.h>

#include "hud/OverprintManager.h"
#include "kiv/threads/ThreadManager.h"

namespace {

// Puts the counter back at `value` (tests share the program-wide counter).
void ResetCounterTo(KIV::int32 value) {
  while (GetOverprintDrawCounter() > value) EnableOverprintDraw(false);
  while (GetOverprintDrawCounter() < value) EnableOverprintDraw(true);
}

TEST(OverprintDrawTest, NestedWithdrawalsHideTheHudUntilAsManyGrants) {
  ResetCounterTo(1);
  EXPECT_TRUE(IsOverprintDrawVisible()) << "visible at the start";
  EnableOverprintDraw(false);  // pause
  EnableOverprintDraw(false);  // pause again
  EnableOverprintDraw(true);   // one resume
  EXPECT_EQ(GetOverprintDrawCounter(), 0);
  EXPECT_FALSE(IsOverprintDrawVisible()) << "still hidden after the first resume";
  EnableOverprintDraw(true);
  EXPECT_TRUE(IsOverprintDrawVisible());
  // Not clamped: below zero it takes as many grants to come back.
  ResetCounterTo(-2);
  EnableOverprintDraw(true);
  EnableOverprintDraw(true);
  EXPECT_FALSE(IsOverprintDrawVisible());
  EnableOverprintDraw(true);
  EXPECT_TRUE(IsOverprintDrawVisible());
  ResetCounterTo(1);
}

TEST(OverprintDrawTest, OneSynchronisationObjectCopiesTheCounterAtEachSyncPoint) {
  ResetCounterTo(1);
  KIV::CThreadManager threads;
  OverprintManager::SetThreadManager(&threads);
  OverprintManager* manager = OverprintManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  if (OverprintManager::GetDrawSync() == nullptr) {
    // A manager made before a thread manager existed: the next one registers the object.
    manager->Release();
    manager = OverprintManager::GetInstance();
  }
  ASSERT_NE(OverprintManager::GetDrawSync(), nullptr);
  const int syncs = threads.GetSyncCount();
  OverprintManager second;
  EXPECT_EQ(threads.GetSyncCount(), syncs) << "a second manager reuses the object";
  EXPECT_TRUE(threads.Contains(OverprintManager::GetDrawSync()));

  EnableOverprintDraw(false);
  EXPECT_EQ(GetOverprintDrawSideCounter(), 1) << "the drawing side waits for the sync point";
  threads.RunSyncPoint();
  EXPECT_EQ(GetOverprintDrawSideCounter(), 0);
  EXPECT_TRUE(threads.Contains(OverprintManager::GetDrawSync())) << "it stays registered";
  EnableOverprintDraw(true);
  threads.RunSyncPoint();
  EXPECT_EQ(GetOverprintDrawSideCounter(), 1);
  // The thread manager goes with the test: so do the object and the manager that made it.
  threads.Remove(OverprintManager::GetDrawSync());
  manager->Release();
  OverprintManager::SetThreadManager(nullptr);
}

}  // namespace
