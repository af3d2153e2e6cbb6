#include "gamelibs/resources/ResourceFiles.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace ResourceManagement {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define RESOURCE_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

bool FileDescriptor::HasAttribute(const CObjectId& name) const { return FindAttribute(name) != nullptr; }

const GString* FileDescriptor::FindAttribute(const CObjectId& name) const {
  for (const ResourceAttribute& attribute : attributes) {
    if (attribute.name == name) return &attribute.value;
  }
  return nullptr;
}

const FileDescriptor& ResourceFiles::Find(const CObjectId& label) const {
  static const FileDescriptor kEmpty;
  for (const FileDescriptor& file : m_files) {
    if (file.label == label) return file;
  }
  return kEmpty;
}

KIV::Metadata::Class* ResourceAttribute::GetMetadata() {
  static KIV::Metadata::InstancerImpl<ResourceAttribute> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(ResourceAttribute), nullptr, 0, "Attribute", nullptr, 0, nullptr,
                                      &s_instancer, nullptr);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "Name", RESOURCE_MEMBER(ResourceAttribute, name), false);
    MakeProperty<GString>(s_properties[1], "Value", RESOURCE_MEMBER(ResourceAttribute, value), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* FileDescriptor::GetMetadata() {
  static KIV::Metadata::InstancerImpl<FileDescriptor> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(FileDescriptor), nullptr, 0, "FileDescriptor", nullptr, 0, nullptr,
                                      &s_instancer, nullptr);
  static KIV::Metadata::Property s_properties[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GString>(s_properties[0], "Path", RESOURCE_MEMBER(FileDescriptor, path), false);
    MakeProperty<CObjectId>(s_properties[1], "Label", RESOURCE_MEMBER(FileDescriptor, label), false);
    MakeArrayProperty<ResourceAttribute>(s_properties[2], "Attribute", RESOURCE_MEMBER(FileDescriptor, attributes),
                                         false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* ResourceComponent::GetMetadata() {
  static KIV::Metadata::InstancerImpl<ResourceComponent> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(ResourceComponent), nullptr, 0, "Resource", nullptr, 0, nullptr,
                                      &s_instancer, nullptr);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "Type", RESOURCE_MEMBER(ResourceComponent, type), false);
    MakeProperty<GString>(s_properties[1], "Params", RESOURCE_MEMBER(ResourceComponent, params), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* ResourceMetadata::GetMetadata() {
  static KIV::Metadata::InstancerImpl<ResourceMetadata> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(ResourceMetadata), nullptr, 0, "Resource", nullptr, 0, nullptr,
                                      &s_instancer, nullptr);
  static KIV::Metadata::Property s_properties[6];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GString>(*p++, "Type", RESOURCE_MEMBER(ResourceMetadata, type), false);
    MakeProperty<GString>(*p++, "Params", RESOURCE_MEMBER(ResourceMetadata, params), false);
    MakeProperty<CObjectId>(*p++, "CommandId", RESOURCE_MEMBER(ResourceMetadata, commandId), false);
    MakeArrayProperty<FileDescriptor>(*p++, "File", RESOURCE_MEMBER(ResourceMetadata, files), false);
    MakeArrayProperty<ResourceComponent>(*p++, "Resource", RESOURCE_MEMBER(ResourceMetadata, components), false);
    MakeArrayProperty<ResourceAttribute>(*p++, "Attribute", RESOURCE_MEMBER(ResourceMetadata, attributes), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

KIV::Metadata::Class* ResourceListMetadata::GetMetadata() {
  static KIV::Metadata::InstancerImpl<ResourceListMetadata> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(ResourceListMetadata), nullptr, 0, "Resources", nullptr, 0, nullptr,
                                      &s_instancer, nullptr);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GInt>(s_properties[0], "MaxFilesNumber", RESOURCE_MEMBER(ResourceListMetadata, maxFilesNumber), false);
    MakeArrayProperty<ResourceMetadata>(s_properties[1], "Resource", RESOURCE_MEMBER(ResourceListMetadata, resources),
                                        false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

// Start-up objects: the classes of the resource lists exist before anything reads a list.
static const KIV::Metadata::Class* const g_forcedResourceListClasses[] = {
    ResourceAttribute::GetMetadata(), FileDescriptor::GetMetadata(), ResourceComponent::GetMetadata(),
    ResourceMetadata::GetMetadata(), ResourceListMetadata::GetMetadata()};

}  // namespace ResourceManagement
