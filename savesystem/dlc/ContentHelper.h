#pragma once
// Downloadable content: a package is a folder under "DLC" with an identity file ("DLC_ID.QDL"), an
// archive list ("MIXFILES.LST") and a resource list ("Content/DLC_CONFIG.XML"). The content helper
// finds the folders, mounts each under a drive alias of its own ("<key>:"), opens its archives,
// checks the files the identity file promises and hands the package's resources to the application's
// content loader; it keeps the mounted packages so that saves can ask whether a piece of content is
// there, and it takes everything down again.
//   ContentHelper    the platform-independent steps and the package records;
//   PCContentHelper  the process-wide helper the program uses.
//
// A package's resources reach the loader as paths through its alias ("<key>:/<file>").
// Names read from a package are used to build drive aliases and file paths, so they are checked
// when read: a package whose names could reach outside its own folder is refused as a whole.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class IDLCLoader;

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

  // Flags of a mount result (several can be set).
  enum EMountFlags : KIV::uint32 { kFlagMounted = 2, kFlagFailed = 4, kFlagAlreadyMounted = 8 };

  // What mounting one folder gave, handed to the listener.
  struct MountResult {
    CObjectId m_ContentId;  // empty until mounted
    KIV::uint32 m_uFlags = 0;
    KIV::TStringW m_DisplayName;
    KIV::int32 m_iHasName = 0;
  };

  // The listener of MountAll (the content-loading state of the game modes).
  class ILoadResult {
   public:
    virtual ~ILoadResult();
    virtual void OnContentLoaded(const MountResult& result) = 0;
  };

  ContentHelper() = default;
  ContentHelper(const ContentHelper&) = delete;
  ContentHelper& operator=(const ContentHelper&) = delete;
  // Destroys the records; unmounts nothing.
  virtual ~ContentHelper();
  virtual bool IsReady() const { return m_bInitialised != 0 && m_bEnabled != 0; }
  // Unmounts what is mounted; the base finds no folders (0).
  virtual int ScanFolders();
  // False when not initialised or not enabled; scans first when a scan is needed (the base stops
  // there).
  virtual bool MountAll(ILoadResult* listener);
  // Unmounts every package, then a scan is needed again.
  virtual void UnmountAll();
  // Keeps the loader; false when initialised already.
  virtual bool Init(IDLCLoader* loader);
  // Every file the identity file lists is present (an archive file also in the archive list) and of
  // the size given; every archive of the list is a listed file. Sets the failed flag and answers
  // false otherwise.
  virtual bool VerifyPackageFiles(const PackageInfo& record, MountResult& result);

  int GetMountedCount() const { return m_Mounted.Count(); }
  const PackageInfo& GetMounted(int index) const { return m_Mounted[index]; }
  const KIV::CGrowableArray<KIV::TString<char>>& GetFolders() const { return m_Folders; }
  bool IsRescanNeeded() const { return m_bRescanNeeded != 0; }
  // Ready, and the last scan found folders that no mounting has gone through since.
  bool HasContentWaiting() const { return IsReady() && m_bMountWaiting != 0; }

  // The alias of a package ("<key>:") and a file's path through it ("<key>:/<file>").
  static KIV::TString<char> AliasOf(const PackageInfo& record);
  static KIV::TString<char> PathInPackage(const PackageInfo& record, const char* file);

 protected:
  // Closes the package's archives, unloads its resources, removes its alias and purges released files.
  void Unmount(const PackageInfo& record);

  KIV::uint8 m_bEnabled = 1;
  IDLCLoader* m_pLoader = nullptr;
  KIV::uint8 m_bRescanNeeded = 1;
  KIV::CGrowableArray<PackageInfo> m_Mounted;
  KIV::uint8 m_bInitialised = 0;
  KIV::CGrowableArray<KIV::TString<char>> m_Folders;
  KIV::uint8 m_bMountWaiting = 0;
};

class PCContentHelper : public ContentHelper, public KIV::TSingleton<PCContentHelper> {
 public:
  using KIV::TSingleton<PCContentHelper>::GetInstance;

  // Initialised, enabled and a scan needed.
  bool IsAvailable() const { return m_bInitialised != 0 && m_bEnabled != 0 && m_bRescanNeeded != 0; }
  bool HasContent(const CObjectId& contentId) const;

  // Unmounts what is mounted, then lists the folders inside "DLC" (when initialised, enabled and a scan
  // is needed); the number of folders found.
  int ScanFolders() override;
  // Mounts every folder found, in order, telling the listener about each.
  bool MountAll(ILoadResult* listener) override;

 private:
  void MountFolder(const char* folder, PackageInfo& record, MountResult& result);
};
