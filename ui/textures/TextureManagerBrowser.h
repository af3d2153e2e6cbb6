#pragma once
// UI::TextureManagerBrowser: lets a content browser load and unload the textures and sprite libraries
// of a list by index ranges. In group mode each index names a group of files; in name mode each index
// names one file (or none), and the browser remembers which indices it loaded and of which kind.
// Names ending in ".lib" (any case) are sprite libraries.
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "widgets/IBrowserContentManagement.h"

namespace UI {

class TextureManager;

class TextureManagerBrowser : public IBrowserContentManagement {
 public:
  using Group = std::vector<std::string>;

  explicit TextureManagerBrowser(TextureManager* manager) : m_manager(manager) {}

  void Load(unsigned int first, unsigned int count, bool async) override;
  void Unload(unsigned int first, unsigned int count) override;
  // Kept, not copied; group mode takes precedence over name mode.
  void SetGroups(const std::vector<Group>* groups) { m_groups = groups; }
  // Kept, not copied; a null entry names nothing. Indices whose name changed are released first.
  void SetNames(const std::vector<const char*>* names);

  bool IsLoaded(unsigned int index) const { return index < m_ids.size() && m_loaded[index]; }

 private:
  void LoadName(const char* name, bool async);
  void ReleaseIndex(unsigned int index);

  TextureManager* m_manager;
  const std::vector<Group>* m_groups = nullptr;
  const std::vector<const char*>* m_names = nullptr;
  std::vector<bool> m_loaded;
  std::vector<bool> m_library;
  std::vector<KIV::CObjectId> m_ids;
};

bool IsSpriteLibraryName(const char* name);

}  // namespace UI
