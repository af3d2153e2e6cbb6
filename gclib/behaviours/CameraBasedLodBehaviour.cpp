/*
 * Forces a level of detail according to the active camera. Attach fills the table from the
 * parameters, BindCameraSet subscribes to a camera manager, and later switches arrive at
 * OnCameraChanged through the listener. That method looks the camera up and either forces its
 * level or gives back the state saved earlier. Adding an entry does not apply it: it takes effect
 * at the next call of OnCameraChanged, so the table should be filled before a manager is bound.
 */
#include "gclib/behaviours/CameraBasedLodBehaviour.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cameralib/Camera.h"
#include "cameralib/CameraSet.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/ObjectId.h"

namespace GCLib {

namespace {
const KIV::LogContext& CameraLodLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/CameraLod");
  return log;
}

const KIV::uint64 kCameraLevelParam = KIV::Hash64("CameraLevel");
}  // namespace

CameraBasedLodBehaviour::CameraBasedLodBehaviour() {
  AddCameraSet(KIV::Hash64("Menu"));
  AddCameraSet(KIV::Hash64("PhotoModeCamera"));
}

CameraBasedLodBehaviour::~CameraBasedLodBehaviour() {
  // Unsubscribing goes first, so no camera switch can arrive and read a table that has already
  // been freed.
  m_Subscription.UnsubscribeAll();
  m_Levels.Free();
  m_CameraSets.Free();
}

bool CameraBasedLodBehaviour::Attach(GraphicComponentInterface* component) {
  if (!m_bAttached) {
    for (int i = 0; i < GetParameterCount(); ++i) {
      const BehaviourParameter& parameter = GetParameterAt(i);
      if (parameter.m_Id != kCameraLevelParam) continue;
      if (!AddCameraLevel(parameter.m_Value.c_str())) {
        CameraLodLog().Warning("behaviour %s: \"CameraLevel\" \"%s\" is no \"camera name,level\": left out", GetName().c_str(),
                               parameter.m_Value.c_str());
      }
    }
  }
  return GraphicBehaviourInterface::Attach(component);
}

bool CameraBasedLodBehaviour::AddCameraLevel(const char* text) {
  if (text == nullptr) return false;
  // The last comma splits the text, so a camera name may contain commas: "Garage, left,2" gives
  // the name "Garage, left" and level 2.
  const char* comma = std::strrchr(text, ',');
  if (comma == nullptr || comma == text) return false;
  const std::string name(text, static_cast<size_t>(comma - text));
  const char* digits = comma + 1;
  while (*digits == ' ') ++digits;
  char* end = nullptr;
  errno = 0;
  const long level = std::strtol(digits, &end, 10);
  // Text after the number, or a number too large for long, rejects the entry before anything is
  // stored.
  if (end == digits || *end != '\0' || errno != 0 || level < -1 || level > 31) return false;
  const KIV::uint64 id = KIV::CObjectId::ValueOfName(name.c_str());
  SetCameraLevel(id, static_cast<KIV::int32>(level));
  m_Names.emplace_back(id, name);
  return true;
}

// A camera given twice keeps one entry with the later level, so the lookup can stop at its first
// match.
void CameraBasedLodBehaviour::SetCameraLevel(KIV::uint64 camera, KIV::int32 level) {
  for (CameraLevel& entry : m_Levels) {
    if (entry.camera == camera) {
      entry.level = level;
      return;
    }
  }
  m_Levels.PushBack(CameraLevel{camera, level});
}

void CameraBasedLodBehaviour::AddCameraSet(KIV::uint64 setId) {
  if (m_CameraSets.Find(setId) < 0) m_CameraSets.PushBack(setId);
}

void CameraBasedLodBehaviour::BindCameraSet(cameralib::CZL_CameraMng* manager) {
  if (manager == m_pManager) return;
  m_Subscription.UnsubscribeAll();
  m_pManager = manager;
  if (manager == nullptr) return;
  m_Subscription.Subscribe(&manager->GetListeners());
  // The listener hears only of later switches, so the camera that is already active is taken here.
  OnCameraChanged(manager->GetCurrentChild());
}

void CameraBasedLodBehaviour::OnCameraChanged(cameralib::CZL_Camera* camera) {
  // A set names no picture of its own: its current camera does.
  for (int depth = 0; camera != nullptr && camera->GetNameId().ToUInt64() == KIV::kEmptyNameHash64 && depth < 16;
       ++depth) {
    // An unnamed camera that is not a set ends the search with null. The depth limit ends it for
    // sets that lead back to each other.
    camera = camera->IsSet() ? static_cast<cameralib::CZL_CameraSet*>(camera)->GetCurrentChild() : nullptr;
  }
  const KIV::uint64 id = camera != nullptr ? camera->GetNameId().ToUInt64() : KIV::kEmptyNameHash64;
  bool automatic = true;
  KIV::int32 level = -1;
  for (const CameraLevel& entry : m_Levels) {
    if (entry.camera != id) continue;
    level = entry.level;
    // An entry with level -1 has the same effect as no entry.
    automatic = level == -1;
    break;
  }
  // A camera of no entry gives back what was forced before the table took over (the player's
  // bike stays at the level the level-of-detail module forced it to); it never clears that itself.
  const bool wasForced = GetLodInfo().m_bForceLodLevel;
  const KIV::uint32 wasLevel = GetLodInfo().m_uiForcedLodLevel;
  if (!automatic) {
    // The state is saved only when the table takes over. If level 0 was forced before and two
    // table cameras force 2 and then 3, saving again at the second would store 2, and the next
    // camera without an entry would get 2 back instead of 0.
    if (!m_bTableForced) m_Before = GetLodInfo();
    m_bTableForced = true;
    SetForcedLod(static_cast<KIV::uint32>(level), false);
  } else if (m_bTableForced) {
    m_bTableForced = false;
    SetForcedLod(m_Before.m_uiForcedLodLevel, !m_Before.m_bForceLodLevel);
  }
  if (GetLodInfo().m_bForceLodLevel != wasForced || GetLodInfo().m_uiForcedLodLevel != wasLevel) {
    char unnamed[40];
    std::snprintf(unnamed, sizeof unnamed, "0x%016llX", static_cast<unsigned long long>(id));
    std::string name = camera != nullptr ? unnamed : "none";
    for (const auto& known : m_Names) {
      if (known.first == id) name = known.second;
    }
    if (GetLodInfo().m_bForceLodLevel) {
      CameraLodLog().Info("behaviour %s: camera %s: level %u", GetName().c_str(), name.c_str(), GetLodInfo().m_uiForcedLodLevel);
    } else {
      CameraLodLog().Info("behaviour %s: camera %s: the automatic level", GetName().c_str(), name.c_str());
    }
  }
  LodSelectionBehaviour::Reset();
}

}  // namespace GCLib
