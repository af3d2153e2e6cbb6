#pragma once
// ThreadCommandManager: a queue of commands filled from any thread and drained by the engine's
// thread manager at its synchronisation point (it is a KIV::ThreadSync added there by its owner).
//
// One-shot commands (kind 0) run once and are deleted. Persistent commands (kind 1) run on every
// pass until their Execute answers true, and get two per-run hooks. Commands added while a pass
// runs (by other threads or by the commands themselves) run in the same Process call. Commands are
// made through the engine allocator (MemNew) and belong to the queue once it took them.
#include "genericlib/CriticalSectionLock.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

class CThreadCommand {
 public:
  CThreadCommand() = default;
  virtual ~CThreadCommand();
  CThreadCommand(const CThreadCommand&) = delete;
  CThreadCommand& operator=(const CThreadCommand&) = delete;

  // For a persistent command, true means finished.
  virtual bool Execute() = 0;
  virtual void RunFirstHook() {}
  virtual void RunSecondHook() {}
};

class ThreadCommandManager : public KIV::ThreadSync {
 public:
  enum eCommandKind : int { kOneShot = 0, kPersistent = 1 };

  ThreadCommandManager();
  ~ThreadCommandManager() override;

  // Takes the command (true) unless the queue is finishing or aborting or the kind is neither 0
  // nor 1 (false: the caller keeps the command and must delete it).
  bool AddCommand(CThreadCommand* command, int kind);

  // The first hook of every persistent command, when bit 0 of the enable flags is set.
  void RunPhaseOne() override;
  // The second hook, when bit 1 is set.
  void RunPhaseTwo() override;
  // Process: runs the queued commands; true when the queue is done (finishing or aborting).
  bool Synchronize() override;
  bool Process() { return Synchronize(); }

  // Deletes every command held.
  void ClearAll();

  void SetEnableFlags(KIV::uint32 flags) { m_enableFlags = flags; }
  KIV::uint32 GetEnableFlags() const { return m_enableFlags; }
  void SetFinishing(bool value) { m_finishing = value; }
  void SetAborting(bool value) { m_aborting = value; }
  void SetClearAfterRun(bool value) { m_clearAfterRun = value; }
  int GetPersistentCount() const { return m_persistent.Count(); }
  int GetQueuedCount() const;

 private:
  static void DeleteAll(KIV::CGrowableArray<CThreadCommand*>& commands);

  KIV::CGrowableArray<CThreadCommand*> m_oneShot;
  KIV::CGrowableArray<CThreadCommand*> m_incomingOneShot;
  KIV::CGrowableArray<CThreadCommand*> m_persistent;
  KIV::CGrowableArray<CThreadCommand*> m_incomingPersistent;
  KIV::CGrowableArray<CThreadCommand*> m_finished;
  bool m_finishing = false;
  bool m_aborting = false;
  bool m_clearAfterRun = false;
  mutable CriticalSectionRecord m_lock;
  KIV::uint32 m_enableFlags = 3;
};
