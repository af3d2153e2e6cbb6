#pragma once
// KIV::CThreadWorldHelper<KIV::SWorldHelper>: hands a world to the engine, or takes it back, at the
// thread manager's synchronisation point. Made through the thread manager (CreateSync), given the
// world, the engine and the flag (1 add, 0 remove) and added to the manager; it acts in its
// synchronisation call and then reports itself finished.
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

  void Set(CWorld* world, CEngine* engine, int flag);
  bool Synchronize() override;

  // Makes a helper through the engine's thread manager and adds it; false when it cannot be made.
  static bool Post(CWorld* world, CEngine* engine, int flag);

 private:
  CWorld* m_world = nullptr;
  CEngine* m_engine = nullptr;
  int m_flag = 0;
};

}  // namespace KIV
