#pragma once
// What the content-package code asks of the game database and of the audio manager.
//
// While the database exists, its content lists by kind (each list loads the files of one kind for a
// package and drops them again) and its entries of known packages answer; while the audio manager
// exists, it creates the sound libraries. Without them, files of database kinds cannot be loaded (the
// loader says so), no package has a database entry, and no sound library is created.
#include "genericlib/CObjectId.h"

class CZL_SoundLib;

class IContentDatabaseAccess {
 public:
  virtual ~IContentDatabaseAccess() = default;
  // The list registered for the kind loads the file for the package; false when the kind has no list
  // or the list could not load the file.
  virtual bool LoadContentListFile(const CObjectId& kind, const char* file, const CObjectId& package) = 0;
  // The list registered for the kind drops the package's entries (nothing for a kind without list).
  virtual void UnloadContentList(const CObjectId& kind, const CObjectId& package) = 0;
  // The text that names the package in the database, or null when the database has no entry for it.
  virtual const char16_t* FindDataContentName(const CObjectId& package) = 0;
};

// The installed access (tests install theirs), else the database's own while the database exists.
IContentDatabaseAccess* GetContentDatabaseAccess();
void SetContentDatabaseAccess(IContentDatabaseAccess* access);
// The database's side of the access.
IContentDatabaseAccess* DatabaseContentAccess();

class ISoundLibraryAccess {
 public:
  virtual ~ISoundLibraryAccess() = default;
  // The audio manager's new sound library of that file, or null (no free slot).
  virtual CZL_SoundLib* CreateSoundLib(const char* name) = 0;
  virtual void DestroySoundLib(CZL_SoundLib* library) = 0;
};

// The installed access (tests install theirs), else the audio manager's own while it exists.
ISoundLibraryAccess* GetSoundLibraryAccess();
void SetSoundLibraryAccess(ISoundLibraryAccess* access);
