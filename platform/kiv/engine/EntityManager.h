#pragma once
// The engine's entity manager: the behaviours the engine updates each frame, in the order they were
// added.
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/engine/Behaviour.h"

namespace KIV {

class CEngine;

class KIV_API CEntityManager {
 public:
  explicit CEntityManager(CEngine* engine);
  ~CEntityManager();
  CEntityManager(const CEntityManager&) = delete;
  CEntityManager& operator=(const CEntityManager&) = delete;

  // Registers the behaviour under a name (null counts as ""), takes a reference of its own and gives
  // it the engine. False for null and for a behaviour that is already registered.
  bool AddBehaviour(IBehaviourBase* behaviour, const char* name);

  int GetBehaviourCount() const { return static_cast<int>(m_entries.size()); }
  IBehaviourBase* GetBehaviour(int index) const;
  const char* GetBehaviourName(int index) const;
  // The first behaviour registered under this name, or null.
  IBehaviourBase* FindBehaviour(const char* name) const;

  // One frame: the secondary update of every enabled behaviour, then the update of every enabled
  // behaviour, in registration order. Behaviours added during the frame are first updated in the
  // next one.
  void UpdateFrame(float time, float elapsed);
  // The two halves of UpdateFrame, for a caller with work between them: the first answers how many
  // behaviours the frame has, which the second takes.
  size_t SecondaryUpdateAll(float time, float elapsed);
  void UpdateAll(size_t count, float time, float elapsed);

  // Stops and releases every behaviour, the last added first.
  void ReleaseAll();

  void Reserve(int count);

 private:
  struct Entry {
    IBehaviourBase* behaviour;
    std::string name;
  };

  CEngine* m_engine;
  std::vector<Entry> m_entries;
  bool m_releasing = false;
};

}  // namespace KIV
