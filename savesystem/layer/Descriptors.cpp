/*
 * Implements ownership and lookup for the descriptors that the configuration readers fill, and the
 * reset of the save state. A package deletes its files, and each file frees its own path copy.
 */
#include "savesystem/layer/Descriptors.h"

#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "savesystem/layer/SaveState.h"

namespace SaveSystem {

SaveFileDescriptor::~SaveFileDescriptor() { SetDefaultTarget(nullptr); }

// The old copy is freed first, so path must not point into it. Null just clears; a failed
// allocation also leaves null.
void SaveFileDescriptor::SetDefaultTarget(const char* path) {
  if (m_pDefaultTarget != nullptr) AllocatorFree(m_pDefaultTarget, 0, "", 0, "");
  m_pDefaultTarget = nullptr;
  if (path == nullptr) return;
  const size_t length = std::strlen(path);
  m_pDefaultTarget = static_cast<char*>(MemAlloc(length + 1, 0, "", 0, ""));
  if (m_pDefaultTarget != nullptr) std::memcpy(m_pDefaultTarget, path, length + 1);
}

PackageDescriptor::~PackageDescriptor() {
  for (SaveFileDescriptor* file : m_SaveFiles) MemDelete(file);
}

const SaveFileDescriptor* PackageDescriptor::FindSaveFile(const CObjectId& id, int* index) const {
  for (int i = 0; i < m_SaveFiles.Count(); ++i) {
    if (m_SaveFiles[i]->m_Id == id) {
      // Written only on a hit.
      if (index != nullptr) *index = i;
      return m_SaveFiles[i];
    }
  }
  return nullptr;
}

bool BinderGroup::HasFile(const CObjectId& id) const { return m_FileIds.Find(id) >= 0; }

void SaveState::Reset() {
  m_bAutosaveEnabled = true;
  m_bFirstFlowPending = true;
  // Entries stay in both maps; only their values return to the defaults.
  for (auto& entry : m_KnownPackages) entry.value = true;
  for (auto& entry : m_Selections) entry.value = PackageSelection{};
  m_CurrentPackageId = CObjectId();
  m_CurrentGroupId = CObjectId();
  m_CurrentInstanceName = "";
}

}  // namespace SaveSystem
