#include "animation/motion/Motion.h"

#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionManager.h"

namespace AnimKit {

Motion::Motion(const char* name) : m_nameId(MCore::GenerateStringId(name)) {
  if (MCore::UniqueIdGenerator* ids = MCore::GetIdGenerator()) {
    m_id = ids->GenerateUniqueId();
  }
  if (MotionManager* manager = GetMotionManager()) {
    manager->AddMotion(this);
  }
}

Motion::~Motion() {
  if (EventManager* events = GetEventManager()) {
    events->OnDeleteMotion(this);
  }
  if (m_autoUnregister) {
    if (MotionManager* manager = GetMotionManager()) {
      manager->RemoveMotion(this, false);
    }
  }
}

void Motion::SetName(const char* name) { m_nameId = MCore::GenerateStringId(name); }

const char* Motion::GetName() const { return MCore::GetStringById(m_nameId); }

}  // namespace AnimKit
