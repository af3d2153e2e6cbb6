#pragma once
// TextureLibrarySets: what a texture library set name stands for (sprite libraries, single
// textures and further sets), by content package, and the loading and releasing of all of it in a
// texture manager. The sets come from "Data\UI\TextureLibrarySets.xml" under the default content and
// from the "TextureLibrarySet" files that content packages add.
//
// The contents are read on the content loader's thread while views load sets on the main thread
// and the preloader on the resource worker: one lock keeps the contents. The nesting depth of a
// descent is counted per thread, so that two threads' descents do not cut each other short.
#include <mutex>

#include "genericlib/CObjectId.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}
namespace UI {
class TextureManager;
}

// The names (sprite libraries and textures) and nested sets one set stands for.
struct TextureLibraryList {
  KIV::CGrowableArray<KIV::TString<char>> TextureList;
  KIV::CGrowableArray<CObjectId> TextureSetList;
  static KIV::Metadata::Class* GetMetadata();
};

// One content's sets, by set identifier.
struct TextureLibrarySet {
  KIV::MapArray<CObjectId, TextureLibraryList, CObjectIdLess> Set;
  static KIV::Metadata::Class* GetMetadata();
};

// A movie file named by identifier, in the records that list movies.
struct SFlashFileParam {
  KIV::int32 FileNameId = 0;
  static KIV::Metadata::Class* GetMetadata();
};

class TextureLibrarySets : public IDataContentList {
 public:
  static constexpr const char* kFileName = "Data\\UI\\TextureLibrarySets.xml";
  static constexpr const char* kRegistryName = "ZiduDI.TextureLibrarySets";
  static constexpr const char* kContentKind = "TextureLibrarySet";
  // Levels of one descent: the call at the 51st returns false. And the calls of one descent in all:
  // sets that nest several others in a cycle stop there instead of growing without end.
  static constexpr int kMaxNesting = 50;
  static constexpr int kMaxCallsPerDescent = 1024;
  static constexpr int kMaxKeyLength = 63;

  static TextureLibrarySets* GetInstance() { return KIV::TSingleton<TextureLibrarySets>::GetInstance(); }
  static KIV::Metadata::Class* GetMetadata();

  TextureLibrarySets();
  ~TextureLibrarySets() override;
  TextureLibrarySets(const TextureLibrarySets&) = delete;
  TextureLibrarySets& operator=(const TextureLibrarySets&) = delete;

  // Reads a set file into the content (its sets replace what the content held); false when the
  // file cannot be read (the sets stay as they were).
  bool LoadContent(const char* fileName, const CObjectId& content, const char* unused);
  // Forgets the content's sets; what they loaded stays loaded.
  void UnloadContent(const CObjectId& content);
  bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) override {
    return LoadContent(path, package, elementName);
  }
  void RemovePackage(const CObjectId& package) override { UnloadContent(package); }

  // Loads (releases) every library, texture and nested set the set stands for, in every content
  // that defines it, in content order; true when a content defines it.
  bool LoadLibrariesForTexture(UI::TextureManager* manager, const CObjectId& set);
  bool UnloadLibrariesForTexture(UI::TextureManager* manager, const CObjectId& set);

  int GetContentCount();
  // A descent's bookkeeping on one thread.
  struct Descent;
  // A copy of the set's list in the content; false when the content does not define it.
  bool FindList(const CObjectId& content, const CObjectId& set, TextureLibraryList* out);

 private:
  bool Walk(UI::TextureManager* manager, const CObjectId& set, bool load, Descent& descent);

  std::recursive_mutex m_lock;
  KIV::MapArray<CObjectId, TextureLibrarySet, CObjectIdLess> LibrarySets;
};
