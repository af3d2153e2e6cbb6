#include "savesystem/layer/SaveSystemCore.h"

#include <cstdio>

#include "genericlib/MemoryHelpers.h"

namespace SaveSystem {

SaveSystemCore::~SaveSystemCore() {
  for (auto& entry : m_Packages) MemDeleteTagged(entry.value, 0, "", 0, "");
}

void SaveSystemCore::InsertPackage(PackageDescriptor* descriptor) {
  if (descriptor == nullptr) return;
  if (PackageDescriptor** old = m_Packages.Find(descriptor->m_PackageId)) {
    MemDeleteTagged(*old, 0, "", 0, "");
    *old = descriptor;
    return;
  }
  if (m_Packages.Insert(descriptor->m_PackageId, descriptor).first == nullptr) {
    MemDeleteTagged(descriptor, 0, "", 0, "");
  }
}

PackageDescriptor* SaveSystemCore::FindPackage(const CObjectId& id) const {
  PackageDescriptor* const* found = m_Packages.Find(id);
  return found != nullptr ? *found : nullptr;
}

void SaveSystemCore::SetSaveRoot(const char* folder) {
  std::snprintf(m_szSaveRoot, sizeof(m_szSaveRoot), "%s\\Saves\\", folder != nullptr ? folder : "");
}

FlowRunner::~FlowRunner() {
  for (auto& entry : m_Flows) MemDeleteTagged(entry.value, 0, "", 0, "");
}

bool FlowRunner::AddFlow(const CObjectId& id, BehaviourFlow* flow) {
  if (flow == nullptr) return false;
  if (id.IsEmpty() || flow->m_Behaviours.IsEmpty() || m_Flows.Find(id) != nullptr ||
      m_Flows.Insert(id, flow).first == nullptr) {
    MemDeleteTagged(flow, 0, "", 0, "");
    return false;
  }
  return true;
}

const BehaviourFlow* FlowRunner::FindFlow(const CObjectId& id) const {
  BehaviourFlow* const* found = m_Flows.Find(id);
  return found != nullptr ? *found : nullptr;
}

}  // namespace SaveSystem
