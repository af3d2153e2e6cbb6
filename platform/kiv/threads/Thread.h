#pragma once
// KIV::CThread: a named operating-system thread that can be created suspended, with a stack size,
// a priority and a processor affinity, as the game's background threads need (resource worker,
// save core, network workers).
//
// Thread identifiers are small positive numbers given by the engine: a CThread gets its own when it
// is created, any other thread (the main thread included) the first time it asks for its id.
//
// Destroying (or closing) a CThread whose thread still runs lets the thread go on by itself, as
// closing a thread handle does; Wait joins it.
#include <memory>

#include "kiv/core/Types.h"

namespace KIV {

namespace threads_detail {
// A byte of each thread's own (not zero on a thread that renders for the program's thread), and the
// address of the one of the thread that loaded the library (null while it loads). Defined in Thread.cpp.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local char t_threadMark;
extern const char* g_programThreadMark;
}  // namespace threads_detail

// What the engine knows about the machine's processors.
struct SProcessorsInfo {
  uint32 processorCount;  // processors online
  uint32 availableMask;   // bit i: processor i (of the first 32) may run this process's threads
};

class KIV_API CThread {
 public:
  using EntryFunction = uint32 (*)(void* argument);

  static constexpr uint32 kInfinite = 0xFFFFFFFFu;
  static constexpr uint32 kNoThread = 0xFFFFFFFFu;

  enum EPriority {
    kPriorityLowest = -2,
    kPriorityBelowNormal = -1,
    kPriorityNormal = 0,
    kPriorityAboveNormal = 1,
    kPriorityHighest = 2,
  };

  CThread();
  ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts a thread that runs entry(argument); a suspended thread waits for Resume before it calls
  // entry. stackSize 0 takes the system's default. False when a thread is already attached or the
  // system refuses.
  bool Create(EntryFunction entry, void* argument, size_t stackSize, bool suspended);
  // Lets a suspended thread run; false when there is no thread.
  bool Resume();
  // Names shown by debuggers and the system (at most 15 characters are kept).
  bool SetName(const char* name);
  // A priority from EPriority; taken when the thread runs (best effort: false only without a thread).
  bool SetPriority(int priority);
  // Restricts the thread to the processors of mask (bit i = processor i); false when the system
  // refuses it or there is no thread.
  bool SetAffinityMask(uint64 mask);
  // Waits for the thread to end (true) or for the timeout (false); a thread that ended is joined.
  bool Wait(uint32 timeoutMs = kInfinite);
  // Lets a running thread go on by itself and detaches this object from it.
  void Close();

  bool IsCreated() const { return m_state != nullptr; }
  bool IsRunning() const;
  uint32 GetId() const;
  // The entry's result once the thread ended, else 0.
  uint32 GetExitCode() const;

  static const SProcessorsInfo& GetProcessorsInfo();
  // The engine id of the calling thread.
  static uint32 GetCurrentId();
  // True on a thread this class started (the schedulers' workers, loaders), false on the program's
  // own thread and on threads started otherwise.
  static bool IsStartedThread();
  // True on the thread that loaded the engine library, the program's own thread that runs its frames,
  // and on a thread marked as rendering for it; false on every other thread, started by this class or
  // not. Inline: the culling asks it of every object.
  static bool IsProgramThread();
  // Marks the calling thread as rendering for the program's thread: the engine's render thread, which
  // draws a frame while the game thread runs a race step that touches no render object, so the two
  // never reach the same object's kept products at once.
  static void SetRendersForProgramThread(bool renders);

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

inline bool CThread::IsProgramThread() {
  return &threads_detail::t_threadMark == threads_detail::g_programThreadMark || threads_detail::t_threadMark != 0;
}

inline void CThread::SetRendersForProgramThread(bool renders) { threads_detail::t_threadMark = renders ? 1 : 0; }

// Names the thread with the engine id threadId: a live CThread, or the calling thread itself.
// False for an unknown id.
KIV_API bool SetThreadName(uint32 threadId, const char* name);

}  // namespace KIV
