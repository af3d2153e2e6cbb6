#pragma once
// UI::ResourceDictionary: the fonts and textures a page needs, by file name. A page lists them in its
// resource file or embeds them; UI::Resources loads them while the page is loaded and releases them
// when it goes.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace UI {

class ResourceDictionary {
 public:
  struct Resource {
    CObjectId Id;  // not read from files
    KIV::TString<char> FileName;

    static KIV::Metadata::Class* GetMetadata();
  };

  ResourceDictionary() = default;
  ResourceDictionary(const ResourceDictionary&) = delete;
  ResourceDictionary& operator=(const ResourceDictionary&) = delete;

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<Resource> Font;
  KIV::CGrowableArray<Resource> Texture;
};

}  // namespace UI
