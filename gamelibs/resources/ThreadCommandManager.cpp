/*
 * Collects commands in two incoming arrays under the lock and runs them from two working arrays
 * that the draining pass fills. Synchronize moves incoming commands across, executes them without
 * holding the lock, and repeats until nothing new has arrived. Finished persistent commands are
 * deleted after that loop, while the others stay for the next pass and its hooks.
 */
#include "gamelibs/resources/ThreadCommandManager.h"

#include "genericlib/MemoryHelpers.h"

CThreadCommand::~CThreadCommand() = default;

ThreadCommandManager::ThreadCommandManager() { CriticalSectionLock::Init(m_lock, 0, "ThreadCommandManager"); }

ThreadCommandManager::~ThreadCommandManager() {
  ClearAll();
  m_finished.Free();
}

bool ThreadCommandManager::AddCommand(CThreadCommand* command, int kind) {
  if (command == nullptr || m_finishing || m_aborting || (kind != kOneShot && kind != kPersistent)) return false;
  CriticalSectionLock guard(m_lock);
  return (kind == kOneShot ? m_incomingOneShot : m_incomingPersistent).PushBack(command);
}

void ThreadCommandManager::RunPhaseOne() {
  if ((m_enableFlags & 1u) == 0) return;
  for (CThreadCommand* command : m_persistent) command->RunFirstHook();
}

void ThreadCommandManager::RunPhaseTwo() {
  if ((m_enableFlags & 2u) == 0) return;
  for (CThreadCommand* command : m_persistent) command->RunSecondHook();
}

bool ThreadCommandManager::Synchronize() {
  if (m_aborting) {
    ClearAll();
    return true;
  }
  // With both enable bits clear the commands stay queued, unless the queue is finishing, when they
  // still get a run.
  if (m_enableFlags == 0 && !m_finishing) return false;
  int firstPersistent = 0;
  for (;;) {
    {
      CriticalSectionLock guard(m_lock);
      for (CThreadCommand* command : m_incomingOneShot) m_oneShot.PushBack(command);
      for (CThreadCommand* command : m_incomingPersistent) m_persistent.PushBack(command);
      m_incomingOneShot.Clear();
      m_incomingPersistent.Clear();
    }
    // Indexes, not iterators: a command may add further commands (to the incoming arrays).
    for (int i = 0; i < m_oneShot.Count(); ++i) {
      m_oneShot[i]->Execute();
      MemDelete(m_oneShot[i]);
    }
    m_oneShot.Clear();
    // Later rounds start past the persistent commands already run, so each executes once per pass.
    // With three held and one added meanwhile, the second round runs index 3 only.
    for (int i = firstPersistent; i < m_persistent.Count(); ++i) {
      if (m_persistent[i]->Execute()) m_finished.PushBack(m_persistent[i]);
    }
    firstPersistent = m_persistent.Count();
    CriticalSectionLock guard(m_lock);
    if (m_incomingOneShot.IsEmpty() && m_incomingPersistent.IsEmpty()) break;
  }
  // Removal waits until here because erasing during the rounds would shift the indexes that
  // firstPersistent relies on.
  for (CThreadCommand* command : m_finished) {
    for (int i = 0; i < m_persistent.Count(); ++i) {
      if (m_persistent[i] != command) continue;
      m_persistent.EraseAt(i);
      break;
    }
    MemDelete(command);
  }
  m_finished.Clear();
  if (m_clearAfterRun) ClearAll();
  return m_finishing;
}

void ThreadCommandManager::DeleteAll(KIV::CGrowableArray<CThreadCommand*>& commands) {
  for (CThreadCommand* command : commands) MemDelete(command);
  commands.Clear();
}

void ThreadCommandManager::ClearAll() {
  CriticalSectionLock guard(m_lock);
  DeleteAll(m_oneShot);
  DeleteAll(m_persistent);
  DeleteAll(m_incomingOneShot);
  DeleteAll(m_incomingPersistent);
  // The request is used up here, so a later pass keeps its persistent commands unless the flag is
  // set again.
  m_clearAfterRun = false;
}

int ThreadCommandManager::GetQueuedCount() const {
  CriticalSectionLock guard(m_lock);
  return m_oneShot.Count() + m_incomingOneShot.Count() + m_persistent.Count() + m_incomingPersistent.Count();
}
