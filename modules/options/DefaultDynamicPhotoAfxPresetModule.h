/*
 * Declares a module that answers preset queries from a list held elsewhere, storing just a pointer
 * to it.
 */
#pragma once
// Read access to the player's photo-mode after-effect presets (not owned).
#include "modules/ModuleInterfaces.h"

namespace GameData {
class DynamicPhotoAfxPresetAddon;
}

class DefaultDynamicPhotoAfxPresetModule : public IDynamicPhotoAfxPresetModule {
 public:
  static const ClassID s_ClassID;  // "DefaultDynamicPhotoAfxPresetModule", parent "IDynamicPhotoAfxPresetModule"

  // Null is accepted and reads as an empty list; otherwise the addon must outlive the module, as
  // each query goes through the pointer.
  explicit DefaultDynamicPhotoAfxPresetModule(GameData::DynamicPhotoAfxPresetAddon* presets) : m_pPresets(presets) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  int GetPresetCount() override;
  const DB::IPhotoAfxPreset* FindPhotoPreset(const CObjectId& id) override;
  const DB::IPhotoAfxPreset* GetPhotoPreset(int index) override;

 private:
  GameData::DynamicPhotoAfxPresetAddon* m_pPresets;
};
