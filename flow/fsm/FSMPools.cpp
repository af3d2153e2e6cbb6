#include "flow/fsm/FSMPools.h"

#include "flow/fsm/FSMState.h"
#include "genericlib/StaticInit.h"
#include "kiv/core/LogContext.h"

// The pools are reachable from any unit at any time (a machine built by a start-up object of another
// unit), hence start-up objects with constant initialisation, built by whichever comes first.
static constinit StaticInit::TStartupObject<FSMTransitionPool> g_FSMTransitionPool;
static constinit StaticInit::TStartupObject<FSMStateListPool> g_FSMStateListPool;

static void FSMTransitionPoolTeardown() { g_FSMTransitionPool.Teardown(); }
static void FSMStateListPoolTeardown() { g_FSMStateListPool.Teardown(); }

FSMTransitionPool* GetFSMTransitionPool() {
  if (FSMTransitionPool* pool = g_FSMTransitionPool.Get()) return pool->IsCreated() ? pool : nullptr;
  FSMTransitionPool* pool =
      g_FSMTransitionPool.Build(&FSMTransitionPoolTeardown, kFSMTransitionListCount, kFSMTransitionEntryCount);
  return pool != nullptr && pool->IsCreated() ? pool : nullptr;
}

FSMStateListPool* GetFSMStateListPool() {
  if (FSMStateListPool* pool = g_FSMStateListPool.Get()) return pool->IsCreated() ? pool : nullptr;
  FSMStateListPool* pool = g_FSMStateListPool.Build(&FSMStateListPoolTeardown, kFSMStateListCount, kFSMStateEntryCount);
  return pool != nullptr && pool->IsCreated() ? pool : nullptr;
}

const KIV::LogContext& FSMCoreLog() {
  static const KIV::LogContext log("/fsm/state");
  return log;
}

// Start-up objects: the log context and both pools exist before main.
[[maybe_unused]] static const KIV::LogContext* const g_pFSMCoreLogAtStartup = &FSMCoreLog();
[[maybe_unused]] static FSMTransitionPool* const g_pFSMTransitionPoolAtStartup = GetFSMTransitionPool();
[[maybe_unused]] static FSMStateListPool* const g_pFSMStateListPoolAtStartup = GetFSMStateListPool();
