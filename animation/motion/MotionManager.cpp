#include "animation/motion/MotionManager.h"

#include <cstring>

#include "animation/kit/AnimKitManager.h"
#include "animation/motion/Motion.h"

namespace AnimKit {

MotionManager* GetMotionManager() {
  const AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetMotionManager() : nullptr;
}

MotionManager::MotionManager() : m_motions(312) { m_motions.Reserve(400); }

MotionManager::~MotionManager() {
  while (!m_motions.IsEmpty()) {
    Motion* m = m_motions[0];
    const uint32_t before = m_motions.GetLength();
    delete m;  // removes itself
    if (m_motions.GetLength() == before) {
      m_motions.Remove(0);  // one that does not unregister itself
    }
  }
  m_motions.Free();
}

void MotionManager::AddMotion(Motion* motion) {
  MCore::LockGuard guard(m_motionLock);
  m_motions.Add(motion);
}

int32_t MotionManager::FindIndex(const Motion* motion) const {
  for (uint32_t i = 0; i < m_motions.GetLength(); ++i) {
    if (m_motions[i] == motion) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t MotionManager::FindMotionIndexByFileName(const char* fileName) const {
  for (uint32_t i = 0; i < m_motions.GetLength(); ++i) {
    if (std::strcmp(m_motions[i]->GetFileName(), fileName ? fileName : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

Motion* MotionManager::FindMotionByFileName(const char* fileName) const {
  const int32_t i = FindMotionIndexByFileName(fileName);
  return i < 0 ? nullptr : m_motions[static_cast<uint32_t>(i)];
}

int32_t MotionManager::FindMotionIndexByName(const char* name) const {
  for (uint32_t i = 0; i < m_motions.GetLength(); ++i) {
    if (std::strcmp(m_motions[i]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t MotionManager::FindMotionIndexByID(uint32_t id) const {
  for (uint32_t i = 0; i < m_motions.GetLength(); ++i) {
    if (m_motions[i]->GetID() == id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

Motion* MotionManager::FindMotionByID(uint32_t id) const {
  const int32_t i = FindMotionIndexByID(id);
  return i < 0 ? nullptr : m_motions[static_cast<uint32_t>(i)];
}

void MotionManager::RemoveMotion(uint32_t index, bool deleteIt) {
  Motion* motion = nullptr;
  {
    // Playing motion instances, motion-set entries and blend-setup motion nodes let go of the
    // motion here once they are part of the kit.
    MCore::LockGuard guard(m_motionLock);
    motion = m_motions[index];
    m_motions.Remove(index);
  }
  if (deleteIt) {
    // Destroyed outside the lock: its destructor must not remove it a second time.
    motion->SetAutoUnregister(false);
    delete motion;
  }
}

bool MotionManager::RemoveMotion(Motion* motion, bool deleteIt) {
  const int32_t i = FindIndex(motion);
  if (i < 0) {
    return false;
  }
  RemoveMotion(static_cast<uint32_t>(i), deleteIt);
  return true;
}

bool MotionManager::RemoveMotionByName(const char* name, bool deleteIt) {
  const int32_t i = FindMotionIndexByName(name);
  if (i < 0) {
    return false;
  }
  RemoveMotion(static_cast<uint32_t>(i), deleteIt);
  return true;
}

bool MotionManager::RemoveMotionByID(uint32_t id, bool deleteIt) {
  const int32_t i = FindMotionIndexByID(id);
  if (i < 0) {
    return false;
  }
  RemoveMotion(static_cast<uint32_t>(i), deleteIt);
  return true;
}

bool MotionManager::RemoveMotionByFileName(const char* fileName, bool deleteIt) {
  const int32_t i = FindMotionIndexByFileName(fileName);
  if (i < 0) {
    return false;
  }
  RemoveMotion(static_cast<uint32_t>(i), deleteIt);
  return true;
}

void MotionManager::Clear(bool deleteThem) {
  if (deleteThem) {
    while (!m_motions.IsEmpty()) {
      RemoveMotion(m_motions.GetLength() - 1, true);
    }
    return;
  }
  MCore::LockGuard guard(m_motionLock);
  m_motions.Clear(true);
}

}  // namespace AnimKit
