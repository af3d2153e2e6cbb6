#pragma once
// The records of a resource-list file ("Resources" root), read by property name with the XML
// metadata reader, and ResourceFiles, the file list every resource constructor receives.
//
//   <Resources MaxFilesNumber="400">
//     <Resource Type="Track" Params="TrackName,TrackBasePath" CommandId="LoadFiles">
//       <File Path="[TrackBasePath]\[TrackName].bin" Label="ScnFile0"><Attribute Name="KeepLights" Value="1"/></File>
//       <Resource Type="EventSounds" Params="TrackName=[TrackName], Wet=0"/>
//       <Attribute Name="Cache" Value="1"/>
//     </Resource>
//   </Resources>
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace ResourceManagement {

struct ResourceAttribute {
  CObjectId name;
  KIV::GString value;
  static KIV::Metadata::Class* GetMetadata();
};

struct FileDescriptor {
  KIV::GString path;
  CObjectId label;
  KIV::CGrowableArray<ResourceAttribute> attributes;

  // Attribute presence by id (values are not looked at).
  bool HasAttribute(const CObjectId& name) const;
  // The value of the first attribute with that id, or null.
  const KIV::GString* FindAttribute(const CObjectId& name) const;
  static KIV::Metadata::Class* GetMetadata();
};

struct ResourceComponent {
  CObjectId type;
  KIV::GString params;
  static KIV::Metadata::Class* GetMetadata();
};

struct ResourceMetadata {
  KIV::GString type;
  KIV::GString params;
  CObjectId commandId;
  KIV::CGrowableArray<FileDescriptor> files;
  KIV::CGrowableArray<ResourceComponent> components;
  KIV::CGrowableArray<ResourceAttribute> attributes;
  static KIV::Metadata::Class* GetMetadata();
};

struct ResourceListMetadata {
  static constexpr KIV::GInt kDefaultMaxFilesNumber = 400;
  KIV::GInt maxFilesNumber = kDefaultMaxFilesNumber;
  KIV::CGrowableArray<ResourceMetadata> resources;
  static KIV::Metadata::Class* GetMetadata();
};

class ResourceFiles {
 public:
  bool Add(const FileDescriptor& file) { return m_files.PushBack(file); }
  int Count() const { return m_files.Count(); }
  bool IsEmpty() const { return m_files.Count() == 0; }
  const FileDescriptor& operator[](int index) const { return m_files[index]; }
  FileDescriptor& operator[](int index) { return m_files[index]; }
  const FileDescriptor* begin() const { return m_files.begin(); }
  const FileDescriptor* end() const { return m_files.end(); }
  void Clear() { m_files.Clear(); }
  // The first descriptor with that label, or a shared empty descriptor.
  const FileDescriptor& Find(const CObjectId& label) const;
  // The path of the first descriptor with that label ("CodriverPacenotesList"), "" when none has it.
  const char* GetPath(const char* label) const { return Find(CObjectId(label)).path.c_str(); }

 private:
  KIV::CGrowableArray<FileDescriptor> m_files;
};

}  // namespace ResourceManagement
