#pragma once
// UI::Resources: the UI library's resource service. It owns the texture manager "UI Texture Manager"
// of the 2D page layer, loads and unloads the fonts and textures that page resource dictionaries list,
// and answers the sprite and font look-ups of the page-layer widgets.
#include <string>

#include "genericlib/CObjectId.h"
#include "kiv/core/Singleton.h"

namespace KIV {
class CEngine;
}

namespace UI {

class Font;
class ResourceDictionary;
class SpriteEntry;
class TextureManager;

class Resources : public KIV::TSingleton<Resources> {
 public:
  static constexpr const char* kTextureManagerName = "UI Texture Manager";
  // Stands for "GfxPak/IconsBtnNav.lib" in dictionaries (any case).
  static constexpr const char* kNavigationButtonsAlias = "[NavigationButtonsLib]";

  Resources() = default;
  ~Resources();

  void CreateTextureManager(KIV::CEngine* engine);
  void DestroyTextureManager();
  TextureManager* GetTextureManager() const { return m_textures; }

  // The "FileName" values of a dictionary's "Font" and "Texture" lists. Names containing ".dds" are
  // texture files, the others sprite libraries; everything loads synchronously and failures are
  // ignored. Unloading releases the same ids.
  void LoadDictionary(const ResourceDictionary& dictionary);
  void UnloadDictionary(const ResourceDictionary& dictionary);

  SpriteEntry* FindSprite(const KIV::CObjectId& id);
  bool ReleaseTexture(const KIV::CObjectId& id);
  Font* FindFont(const KIV::CObjectId& id) const;

  // The alias rule.
  static std::string ResolveLibraryName(const std::string& name);

 private:
  TextureManager* m_textures = nullptr;
};

}  // namespace UI
