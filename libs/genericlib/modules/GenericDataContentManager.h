#pragma once
// GenericDataContentManager: the content list of installed content packages' data files.
//
// A package file whose path contains "/Content/" stands in for the base game's data file named by the
// rest of its path (the relative path). The manager records, per package, the relative paths it
// provides and where they are, and Resolve maps a relative data path to a package's file when one
// provides it. Paths are keyed by their identifier (case-sensitive); only when several packages
// provide the same file are their full paths compared, ignoring case, and the greatest wins.
//
// Every operation holds the manager's lock: packages may be reported from a loading thread while
// files are resolved on another.
#include "genericlib/CObjectId.h"
#include "genericlib/CriticalSectionLock.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"

class GenericDataContentManager : public IDataContentList {
 public:
  using PathText = KIV::TString<char, KIV::FixedArray<char, 1024>>;

  struct ContentFile {
    KIV::TString<char> relativePath;
    KIV::TString<char> fullPath;
  };
  using FileMap = KIV::MapArray<CObjectId, ContentFile, CObjectIdLess>;
  struct PackageEntry {
    CObjectId id;
    FileMap files;
  };

  static GenericDataContentManager* GetInstance() { return KIV::TSingleton<GenericDataContentManager>::GetInstance(); }

  GenericDataContentManager();
  ~GenericDataContentManager() override;
  GenericDataContentManager(const GenericDataContentManager&) = delete;
  GenericDataContentManager& operator=(const GenericDataContentManager&) = delete;

  // Records the file under the package. '\' counts as '/'; the relative path is what follows the
  // first "/Content/" (nothing is recorded without one, or when nothing follows it, though the
  // package's entry is made). A relative path already recorded for the package keeps its file.
  // The element name is not used (every file is recorded); true when the file was recorded.
  bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) override;
  void RemovePackage(const CObjectId& package) override;

  // out receives the full path of the package file standing in for path and the answer is true; when
  // no package provides it, out holds path exactly as given and the answer is false.
  bool Resolve(const char* path, PathText& out);

  int GetPackageCount();

 private:
  CriticalSectionRecord m_Lock;
  KIV::MapArray<CObjectId, PackageEntry, CObjectIdLess> m_Packages;
  KIV::CGrowableArray<const char*> m_Candidates;
};
