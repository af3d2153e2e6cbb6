#pragma once
// KIV::ThreadSync: an object that the engine's thread manager runs at its synchronisation point,
// the moment of each frame at which the game thread and the renderer are in step.
//
// Operations, in slot order after the destructor:
//   1 ExecutePhaseOne, 2 ExecutePhaseTwo, 3 ExecuteSynchronize: the renderer-side entries; by default
//     they forward to 4, 5 and 6. The headless engine has no renderer thread and does not call them.
//   4 RunPhaseOne, 5 RunPhaseTwo, 6 Synchronize: what CThreadManager::RunSyncPoint calls on the main
//     thread, each frame: the first phase of every registered object, then the second phase of every
//     one, then the synchronisation of every one. Synchronize answering true means the object is
//     finished: the manager drops and destroys it at the end of that synchronisation point.
//
// Header values: an ordering key (the manager runs objects with a lower key first; equal keys in the
// order they were added) and two buffer indices, the game-side and the render-side one. A new object
// holds 0, 0 and 1; the thread manager stamps its current indices into objects made through it
// (CThreadManager::CreateSync / InitializeSync) and swaps them at every synchronisation point.
//
// Objects handed to a thread manager belong to it and are allocated through the engine allocator as
// single objects (CThreadManager::CreateSync does that).
#include "kiv/core/Types.h"

namespace KIV {

class CThreadManager;

class KIV_API ThreadSync {
 public:
  ThreadSync();
  virtual ~ThreadSync();
  ThreadSync(const ThreadSync&) = delete;
  ThreadSync& operator=(const ThreadSync&) = delete;

  virtual void ExecutePhaseOne();
  virtual void ExecutePhaseTwo();
  virtual bool ExecuteSynchronize();
  virtual void RunPhaseOne();
  virtual void RunPhaseTwo();
  virtual bool Synchronize();

  int32 GetSyncId() const { return m_syncId; }
  void SetSyncId(int32 id) { m_syncId = id; }
  // which: 0 the game-side index, 1 the render-side index.
  uint32 GetBufferIndex(int which) const { return m_bufferIndex[which == 0 ? 0 : 1]; }
  void SetBufferIndices(uint32 gameSide, uint32 renderSide) {
    m_bufferIndex[0] = gameSide;
    m_bufferIndex[1] = renderSide;
  }
  // Both indices as one value, the game-side index in the low half.
  uint64 GetSyncStamp() const { return (static_cast<uint64>(m_bufferIndex[1]) << 32) | m_bufferIndex[0]; }
  void SetSyncStamp(uint64 stamp) {
    SetBufferIndices(static_cast<uint32>(stamp), static_cast<uint32>(stamp >> 32));
  }

  // The manager the object is registered with, or null.
  CThreadManager* GetThreadManager() const { return m_manager; }

  // A render-side object: what its operations write only the render reads, what they read nothing
  // writes between a frame's synchronisation point and its render, and game code reaches both only
  // through calls that first finish a held render (CEngine::FinishHeldRender). When a frame's render is
  // held, the synchronisation point leaves such an object for the held render, which runs its three
  // operations first (CThreadManager::RunHeldSyncs), before the worlds' synchronisation and the draw, on
  // the render thread while the next race step runs. Such an object does not read its buffer indices. Off at construction.
  bool RunsWithRender() const { return m_withRender; }
  void SetRunsWithRender(bool value) { m_withRender = value; }

  // Runs the destructor and gives the memory back to the engine allocator. Null is ignored.
  static void Destroy(ThreadSync* sync);

 private:
  friend class CThreadManager;

  int32 m_syncId = 0;
  uint32 m_bufferIndex[2] = {0, 1};
  CThreadManager* m_manager = nullptr;  // guarded by that manager's lock
  bool m_finished = false;              // Synchronize answered true in the running pass
  bool m_withRender = false;
};

}  // namespace KIV
