/*
 * Builds the metadata classes through which the records of a resource list are read, and finds
 * file descriptors by label and attributes by id. The GetMetadata functions tie property names to
 * the offsets and sizes of struct members, and the records nest: a list holds resources, a
 * resource holds files, components and attributes, and a file holds attributes of its own. The
 * array at the end requests all the classes during static initialisation. Both lookups scan in
 * stored order, so the first match wins.
 */
#include "gamelibs/resources/ResourceFiles.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace ResourceManagement {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, the member's offset and then its size, so it fits only where a call
// takes both in that order.
#define RESOURCE_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

bool FileDescriptor::HasAttribute(const CObjectId& name) const { return FindAttribute(name) != nullptr; }

const GString* FileDescriptor::FindAttribute(const CObjectId& name) const {
  for (const ResourceAttribute& attribute : attributes) {
    if (attribute.name == name) return &attribute.value;
  }
  return nullptr;
}

// The result is a reference into the list, good only while the list is unchanged, or the static
// kEmpty, which lets GetPath read a path without a check.
const FileDescriptor& ResourceFiles::Find(const CObjectId& label) const {
  static const FileDescriptor kEmpty;
  for (const FileDescriptor& file : m_files) {
    if (file.label == label) return file;
  }
  return kEmpty;
}

KIV::Metadata::Class* ResourceAttribute::GetMetadata() {
  return DescribeClass<ResourceAttribute, 2>({"Attribute"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Name", RESOURCE_MEMBER(ResourceAttribute, name));
    p.Add<GString>("Value", RESOURCE_MEMBER(ResourceAttribute, value));
  });
}

KIV::Metadata::Class* FileDescriptor::GetMetadata() {
  return DescribeClass<FileDescriptor, 3>({"FileDescriptor"}, [](ClassProperties& p) {
    p.Add<GString>("Path", RESOURCE_MEMBER(FileDescriptor, path));
    p.Add<CObjectId>("Label", RESOURCE_MEMBER(FileDescriptor, label));
    p.AddArray<ResourceAttribute>("Attribute", RESOURCE_MEMBER(FileDescriptor, attributes), false);
  });
}

KIV::Metadata::Class* ResourceComponent::GetMetadata() {
  return DescribeClass<ResourceComponent, 2>({"Resource"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Type", RESOURCE_MEMBER(ResourceComponent, type));
    p.Add<GString>("Params", RESOURCE_MEMBER(ResourceComponent, params));
  });
}

KIV::Metadata::Class* ResourceMetadata::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ResourceMetadata> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(ResourceMetadata), nullptr, 0, "Resource", nullptr, 0, nullptr,
                                      &s_instancer, nullptr);
  // The six slots match the six properties made below; a further property needs a larger array, or
  // p runs past its end.
  static KIV::Metadata::Property s_properties[6];
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GString>(*p++, "Type", RESOURCE_MEMBER(ResourceMetadata, type), false);
    MakeProperty<GString>(*p++, "Params", RESOURCE_MEMBER(ResourceMetadata, params), false);
    MakeProperty<CObjectId>(*p++, "CommandId", RESOURCE_MEMBER(ResourceMetadata, commandId), false);
    MakeArrayProperty<FileDescriptor>(*p++, "File", RESOURCE_MEMBER(ResourceMetadata, files), false);
    MakeArrayProperty<ResourceComponent>(*p++, "Resource", RESOURCE_MEMBER(ResourceMetadata, components), false);
    MakeArrayProperty<ResourceAttribute>(*p++, "Attribute", RESOURCE_MEMBER(ResourceMetadata, attributes), false);
    // p has moved one slot per property, so the difference is the count, here 6.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

KIV::Metadata::Class* ResourceListMetadata::GetMetadata() {
  return DescribeClass<ResourceListMetadata, 2>({"Resources"}, [](ClassProperties& p) {
    p.Add<GInt>("MaxFilesNumber", RESOURCE_MEMBER(ResourceListMetadata, maxFilesNumber));
    p.AddArray<ResourceMetadata>("Resource", RESOURCE_MEMBER(ResourceListMetadata, resources), false);
  });
}

#pragma GCC diagnostic pop

// Start-up objects: the classes of the resource lists exist before anything reads a list.
extern const KIV::Metadata::Class* const g_forcedResourceListClasses[];
// The extern declaration gives this const array external linkage. Its initialisers run in order,
// so the classes of nested records are requested before those of the records that hold them.
const KIV::Metadata::Class* const g_forcedResourceListClasses[] = {
    ResourceAttribute::GetMetadata(), FileDescriptor::GetMetadata(), ResourceComponent::GetMetadata(),
    ResourceMetadata::GetMetadata(), ResourceListMetadata::GetMetadata()};

}  // namespace ResourceManagement
