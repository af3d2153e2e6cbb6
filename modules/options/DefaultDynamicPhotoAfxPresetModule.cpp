/*
 * Serves lookups by id and by index straight from the addon's list, without copying. Returned
 * pointers refer to the list's own elements, so they are good only while the list keeps them in
 * place.
 */
#include "modules/options/DefaultDynamicPhotoAfxPresetModule.h"

#include "gamedata/profile/DynamicPhotoAfxPreset.h"

const ClassID DefaultDynamicPhotoAfxPresetModule::s_ClassID("DefaultDynamicPhotoAfxPresetModule",
                                                           &IDynamicPhotoAfxPresetModule::s_ClassID);

int DefaultDynamicPhotoAfxPresetModule::GetPresetCount() { return m_pPresets != nullptr ? m_pPresets->Addons.Count() : 0; }

const DB::IPhotoAfxPreset* DefaultDynamicPhotoAfxPresetModule::FindPhotoPreset(const CObjectId& id) {
  for (int i = 0; i < GetPresetCount(); ++i) {
    if (m_pPresets->Addons[i].GetId() == id) return &m_pPresets->Addons[i];
  }
  return nullptr;
}

const DB::IPhotoAfxPreset* DefaultDynamicPhotoAfxPresetModule::GetPhotoPreset(int index) {
  // A null addon has a count of 0, so this test also keeps it from being dereferenced.
  if (index < 0 || index >= GetPresetCount()) return nullptr;
  return &m_pPresets->Addons[index];
}
