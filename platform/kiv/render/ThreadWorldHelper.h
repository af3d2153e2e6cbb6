#pragma once
// KIV::CThreadWorldHelper<KIV::SWorldHelper>: hands a world to the engine, or takes it back, at the
// thread manager's synchronisation point. Made through the thread manager (CreateSync), given the
// world, the engine and the flag (1 add, 0 remove) and added to the manager; it acts in its
// synchronisation call, then calls the callback of what it did (after add, after remove) with the
// world, on the thread that synchronises, and reports itself finished.
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {

class CEngine;
class CWorld;

struct SWorldHelper {};

template <class T>
class CThreadWorldHelper;

template <>
class KIV_API CThreadWorldHelper<SWorldHelper> : public ThreadSync {
 public:
  CThreadWorldHelper() = default;
  // Holds a reference to the world until it acted.
  ~CThreadWorldHelper() override;

  using Callback = void (*)(CWorld* world);

  void Set(CWorld* world, CEngine* engine, int flag);
  void SetCallbacks(Callback afterAdd, Callback afterRemove) {
    m_afterAdd = afterAdd;
    m_afterRemove = afterRemove;
  }
  bool Synchronize() override;

  // Makes a helper through the engine's thread manager and adds it; false when it cannot be made.
  static bool Post(CWorld* world, CEngine* engine, int flag, Callback afterAdd = nullptr,
                   Callback afterRemove = nullptr);

 private:
  CWorld* m_world = nullptr;
  CEngine* m_engine = nullptr;
  int m_flag = 0;
  Callback m_afterAdd = nullptr;
  Callback m_afterRemove = nullptr;
};

}  // namespace KIV
