#include "ui/textures/Resources.h"

#include <strings.h>

#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "ui/fonts/FontManager.h"
#include "ui/pages/ResourceDictionary.h"
#include "ui/textures/TextureManager.h"

namespace UI {

namespace {

const KIV::LogContext& ResourcesLog() {
  static const KIV::LogContext log("/UI/RESOURCES");
  return log;
}

bool IsTextureFile(const std::string& name) { return name.find(".dds") != std::string::npos; }

}  // namespace

Resources::~Resources() { DestroyTextureManager(); }

void Resources::CreateTextureManager(KIV::CEngine* engine) {
  DestroyTextureManager();
  m_textures = new (std::nothrow)
      TextureManager(engine != nullptr ? engine->GetRenderDevice() : nullptr, kTextureManagerName, nullptr);
}

void Resources::DestroyTextureManager() {
  delete m_textures;
  m_textures = nullptr;
}

std::string Resources::ResolveLibraryName(const std::string& name) {
  return strcasecmp(name.c_str(), kNavigationButtonsAlias) == 0 ? "GfxPak/IconsBtnNav.lib" : name;
}

void Resources::LoadDictionary(const ResourceDictionary& dictionary) {
  FontManager* fontManager = FontManager::GetInstance();
  for (const ResourceDictionary::Resource& font : dictionary.Font) {
    if (fontManager != nullptr) fontManager->GetFont(font.FileName.c_str());
  }
  if (m_textures == nullptr) return;
  for (const ResourceDictionary::Resource& texture : dictionary.Texture) {
    const std::string name = ResolveLibraryName(texture.FileName.c_str());
    const bool ok = IsTextureFile(name) ? m_textures->LoadTexture(name.c_str(), 4, false)
                                        : m_textures->LoadSpriteLibrary(name.c_str(), 4, false);
    if (!ok) ResourcesLog().Info("\"%s\" not loaded", name.c_str());
  }
}

void Resources::UnloadDictionary(const ResourceDictionary& dictionary) {
  FontManager* fontManager = FontManager::GetInstance();
  for (const ResourceDictionary::Resource& font : dictionary.Font) {
    if (fontManager != nullptr) fontManager->ReleaseFont(KIV::CObjectId(font.FileName.c_str()));
  }
  if (m_textures == nullptr) return;
  for (const ResourceDictionary::Resource& texture : dictionary.Texture) {
    const std::string name = ResolveLibraryName(texture.FileName.c_str());
    const KIV::CObjectId id(name.c_str());
    if (IsTextureFile(name)) {
      m_textures->ReleaseTexture(id);
    } else {
      m_textures->UnloadSpriteLibrary(id);
    }
  }
}

SpriteEntry* Resources::FindSprite(const KIV::CObjectId& id) {
  return m_textures != nullptr ? m_textures->FindSprite(id) : nullptr;
}

bool Resources::ReleaseTexture(const KIV::CObjectId& id) {
  return m_textures != nullptr && m_textures->ReleaseTexture(id);
}

Font* Resources::FindFont(const KIV::CObjectId& id) const {
  FontManager* fontManager = FontManager::GetInstance();
  return fontManager != nullptr ? fontManager->FindFont(id) : nullptr;
}

}  // namespace UI
