/*
 * Connects the content-package code to the game database and the audio manager through two small
 * stateless adapters. Each getter prefers an access installed through its setter and otherwise
 * answers with the built-in adapter, provided the database or audio manager exists at that moment.
 * The adapters look up their target again on every call and keep no pointer to it.
 */
#include "app/content/ContentServices.h"

#include "db/ContentHandlers.h"
#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/records/KitRecords.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "sound/library/ZL_AudioManager.h"

namespace {

// Null means that no access is installed and the built-in adapter may answer.
IContentDatabaseAccess* g_pContentDatabaseAccess = nullptr;
ISoundLibraryAccess* g_pSoundLibraryAccess = nullptr;

// The database's content lists by kind (the content handlers' registry) and its package entries.
class DatabaseSide final : public IContentDatabaseAccess {
 public:
  bool LoadContentListFile(const CObjectId& kind, const char* file, const CObjectId& package) override {
    IDataContentList* handler = ContentHandlers::Find(kind);
    // A kind without a list ends here with false, before any file is touched.
    return handler != nullptr && handler->LoadPackage(file, package, nullptr);
  }
  void UnloadContentList(const CObjectId& kind, const CObjectId& package) override {
    ContentHandlers::RemovePackage(kind, package);
  }
  const char16_t* FindDataContentName(const CObjectId& package) override {
    const DB::DataContent* content = DB::FindDataContent(package);
    if (content == nullptr) return nullptr;
    TextsManager* texts = TextLib::GetTextsManager();
    if (texts == nullptr) return nullptr;
    // The entry stores a text key and a row, not the text, so the result follows whatever the
    // texts manager currently holds.
    const CObjectId& key = content->m_Name.GetKey();
    // Without a text of its own the package keeps the loader's "unknown" name.
    const char16_t* name = texts->GetStringById(key.m_low, key.m_high, content->m_Name.GetRow());
    return name != nullptr && !TextLib::IsUndefinedText(name) ? name : nullptr;
  }
};

// The audio manager's sound libraries.
class SoundLibrarySide final : public ISoundLibraryAccess {
 public:
  CZL_SoundLib* CreateSoundLib(const char* name) override {
    CZL_AudioManager* manager = CZL_AudioManager::GetInstance();
    return manager != nullptr ? manager->CreateSoundLib(name, true, false) : nullptr;
  }
  void DestroySoundLib(CZL_SoundLib* library) override {
    if (CZL_AudioManager* manager = CZL_AudioManager::GetInstance()) manager->DestroySoundLib(library);
  }
};

DatabaseSide g_databaseSide;
SoundLibrarySide g_soundLibrarySide;

}  // namespace

// Answers the adapter without testing for a database and without regard to an installed access.
IContentDatabaseAccess* DatabaseContentAccess() { return &g_databaseSide; }

IContentDatabaseAccess* GetContentDatabaseAccess() {
  if (g_pContentDatabaseAccess != nullptr) return g_pContentDatabaseAccess;
  // The test runs on each call, so a null answer can later turn into the adapter once the database
  // is up.
  return DB::GetDataBase() != nullptr ? &g_databaseSide : nullptr;
}
// Only the pointer is stored: the installed object must outlive its use here, and null brings the
// built-in adapter back.
void SetContentDatabaseAccess(IContentDatabaseAccess* access) { g_pContentDatabaseAccess = access; }

ISoundLibraryAccess* GetSoundLibraryAccess() {
  if (g_pSoundLibraryAccess != nullptr) return g_pSoundLibraryAccess;
  return CZL_AudioManager::GetInstance() != nullptr ? &g_soundLibrarySide : nullptr;
}
void SetSoundLibraryAccess(ISoundLibraryAccess* access) { g_pSoundLibraryAccess = access; }
