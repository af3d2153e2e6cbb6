/*
 * Describes the dictionary and its file entries to the metadata system, so that a reader can fill
 * both arrays by key.
 */
#include "ui/pages/ResourceDictionary.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

namespace UI {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ResourceDictionary::Resource::GetMetadata() {
  using R = ResourceDictionary::Resource;
  // The metadata name differs from the C++ name Resource.
  return DescribeClass<R, 1>({"ResourceDictionaryFile"}, [](ClassProperties& p) {
    p.Add<GString>("FileName", offsetof(R, FileName), sizeof(GString));
  });
}

KIV::Metadata::Class* ResourceDictionary::GetMetadata() {
  using D = ResourceDictionary;
  return DescribeClass<D, 2>({"ResourceDictionary"}, [](ClassProperties& p) {
    // Both arrays share one element type, so the key alone tells a font from a texture.
    p.AddArray<ResourceDictionary::Resource>("Font", offsetof(D, Font), sizeof(D::Font));
    p.AddArray<ResourceDictionary::Resource>("Texture", offsetof(D, Texture), sizeof(D::Texture));
  });
}

#pragma GCC diagnostic pop

}  // namespace UI
