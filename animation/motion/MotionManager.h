#pragma once
// The kit's registry of loaded motions: motions add themselves when built and leave when destroyed.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Lock.h"

namespace AnimKit {

class Motion;
class MotionSet;

class MotionManager {
 public:
  MCORE_MEMORYOBJECTCATEGORY(312)

  MotionManager();
  // Destroys the motions still listed.
  ~MotionManager();
  MotionManager(const MotionManager&) = delete;
  MotionManager& operator=(const MotionManager&) = delete;

  // The motion lock (spinning on a non-blocking try); not re-entrant.
  void Lock() { m_motionLock.Acquire(); }
  void Unlock() { m_motionLock.Release(); }

  void AddMotion(Motion* motion);
  uint32_t GetNumMotions() const { return m_motions.GetLength(); }
  Motion* GetMotion(uint32_t i) const { return m_motions[i]; }
  // Exact text comparisons; null or -1 when nothing matches.
  Motion* FindMotionByFileName(const char* fileName) const;
  int32_t FindMotionIndexByFileName(const char* fileName) const;
  int32_t FindMotionIndexByName(const char* name) const;
  Motion* FindMotionByID(uint32_t id) const;
  int32_t FindMotionIndexByID(uint32_t id) const;

  void RemoveMotion(uint32_t index, bool deleteIt);
  bool RemoveMotion(Motion* motion, bool deleteIt);
  bool RemoveMotionByName(const char* name, bool deleteIt);
  bool RemoveMotionByID(uint32_t id, bool deleteIt);
  bool RemoveMotionByFileName(const char* fileName, bool deleteIt);
  // Motion sets (every set of the tree registers). The name and file-name finders ignore letter
  // case.
  void AddMotionSet(MotionSet* set);
  uint32_t GetNumMotionSets() const { return m_motionSets.GetLength(); }
  MotionSet* GetMotionSet(uint32_t i) const { return m_motionSets[i]; }
  MotionSet* FindMotionSetByFileName(const char* fileName) const;
  MotionSet* FindMotionSetByName(const char* name) const;
  MotionSet* FindMotionSetByID(uint32_t id) const;
  int32_t FindMotionSetIndexByID(uint32_t id) const;
  uint32_t GetNumRootMotionSets() const;
  MotionSet* FindRootMotionSet(uint32_t index) const;
  // The parent forgets the set; with delete it is destroyed.
  void RemoveMotionSet(uint32_t index, bool deleteIt);
  bool RemoveMotionSet(MotionSet* set, bool deleteIt);
  bool RemoveMotionSetByName(const char* name, bool deleteIt);
  bool RemoveMotionSetByID(uint32_t id, bool deleteIt);

  // Motions, then motion sets.
  void Clear(bool deleteThem);

 private:
  int32_t FindIndex(const Motion* motion) const;
  // Stops and removes every motion instance that plays the motion, queued ones too.
  void ReleaseMotionInstances(const Motion* motion);
  void ResetMotionNodes();

  MCore::Array<Motion*> m_motions;
  MCore::Array<MotionSet*> m_motionSets;
  MCore::Lock m_motionLock;
  MCore::Lock m_motionSetLock;
};

// The kit's motion manager, null while the kit is down.
MotionManager* GetMotionManager();

}  // namespace AnimKit
