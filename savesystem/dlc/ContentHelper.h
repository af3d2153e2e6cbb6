#pragma once
// Downloadable content: a package is a folder with an identity file ("DLC_ID.QDL"), an archive list
// and a resource list. The records below are what the content helper keeps of one package.
//
// Names read from a package are used to build drive aliases and file paths, so they are checked
// when read: a package whose names could reach outside its own folder is refused as a whole.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class ContentHelper {
 public:
  // Longest resource type and file names; a longer one fails the resource list (never cut).
  static constexpr int kMaxResourceTypeLength = 63;
  static constexpr int kMaxResourceFileLength = 127;

  // A file that the identity file promises.
  struct PackageFile {
    KIV::int32 sizeGiven = 0;  // 1 when "Size" was read as a number
    KIV::TString<char> name;
    KIV::uint32 size = 0;
  };

  // One resource of the package: the content handler's type name and a file inside the package.
  struct Resource {
    KIV::TString<char> type;
    KIV::TString<char> file;
  };

  // What is known of one package (its content record).
  class PackageInfo {
   public:
    // Reads the identity file at path through the current file system. False when it does not load
    // or parse (the record unchanged), when the key is empty or at least one file is not listed, or
    // when a name is unsafe (the key or name as an alias, a file name as a path); the record keeps
    // what was read.
    bool ReadIdFile(const char* path);
    // Reads the resource list at path through the XML manager. False when it cannot be read, or when
    // a resource's type or file is too long or the file is not a safe path inside the package.
    bool ReadResources(const char* path);

    bool AddFile(const PackageFile& file) { return m_files.PushBack(file); }
    bool AddResource(const Resource& resource) { return m_resources.PushBack(resource); }

    const KIV::TString<char>& GetKey() const { return m_key; }
    const KIV::TString<char>& GetName() const { return m_name; }
    const CObjectId& GetId() const { return m_id; }
    const KIV::CGrowableArray<PackageFile>& GetFiles() const { return m_files; }
    const KIV::CGrowableArray<Resource>& GetResources() const { return m_resources; }
    KIV::CGrowableArray<KIV::TString<char>>& GetArchives() { return m_archives; }
    const KIV::CGrowableArray<KIV::TString<char>>& GetArchives() const { return m_archives; }

    KIV::uint8 m_needsArchives = 0;

   private:
    KIV::TString<char> m_key;
    KIV::TString<char> m_name;
    CObjectId m_id;
    KIV::CGrowableArray<KIV::TString<char>> m_archives;
    KIV::CGrowableArray<Resource> m_resources;
    KIV::CGrowableArray<PackageFile> m_files;
  };

  // True when text can name a drive alias: not empty, no ':', '/', '\\' and no "..".
  static bool IsSafeAliasName(const char* text);
  // True when text is a relative path that stays inside its folder: not empty, no ':', no leading
  // separator and no ".." component.
  static bool IsSafePackagePath(const char* text);
};
