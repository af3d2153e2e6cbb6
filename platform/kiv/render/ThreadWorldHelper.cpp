/*
 * Defers adding or removing a world until the thread manager synchronises. Post creates and fills
 * a helper and queues it; Synchronize later acts on the flag and gives up the world reference that
 * Set took.
 */
#include "kiv/render/ThreadWorldHelper.h"

#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

namespace KIV {

CThreadWorldHelper<SWorldHelper>::~CThreadWorldHelper() {
  if (m_world != nullptr) m_world->Release();
}

void CThreadWorldHelper<SWorldHelper>::Set(CWorld* world, CEngine* engine, int flag) {
  // The new world is referenced before the old one is released, so setting the same world twice is
  // harmless.
  if (world != nullptr) world->AddRef();
  if (m_world != nullptr) m_world->Release();
  m_world = world;
  m_engine = engine;
  m_flag = flag;
}

bool CThreadWorldHelper<SWorldHelper>::Synchronize() {
  if (m_world != nullptr && m_engine != nullptr) {
    if (m_flag != 0) {
      m_engine->AddWorld(m_world);
      if (m_afterAdd != nullptr) m_afterAdd(m_world);
    } else {
      m_engine->RemoveWorld(m_world);
      if (m_afterRemove != nullptr) m_afterRemove(m_world);
    }
  }
  // Released after the callback, which can therefore still use the world; clearing the pointer
  // keeps the destructor from releasing it again.
  if (m_world != nullptr) m_world->Release();
  m_world = nullptr;
  return true;
}

bool CThreadWorldHelper<SWorldHelper>::Post(CWorld* world, CEngine* engine, int flag, Callback afterAdd,
                                            Callback afterRemove) {
  if (engine == nullptr || engine->GetThreadManager() == nullptr) return false;
  CThreadManager* manager = engine->GetThreadManager();
  auto* helper = manager->CreateSync<CThreadWorldHelper<SWorldHelper>>();
  if (helper == nullptr) return false;
  helper->Set(world, engine, flag);
  helper->SetCallbacks(afterAdd, afterRemove);
  if (!manager->Add(helper)) {
    // A helper the manager did not accept is destroyed here.
    ThreadSync::Destroy(helper);
    return false;
  }
  return true;
}

}  // namespace KIV
