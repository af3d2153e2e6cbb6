/*
 * Loads and unloads single files of a content package, choosing the route by the kind's name. Text
 * dictionaries go straight into the texts manager's list, keyed by their path; any other kind is
 * turned into an identifier and handed to the database access. Load logs the reason whenever it
 * answers false, while Unload passes silently over a missing list or database.
 */
#include "app/content/DownloadableContentLoader.h"

#include "app/content/ContentServices.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& ContentLoaderLog() {
  static const KIV::LogContext log("/GAME/DLC");
  return log;
}

CZL_ZTextDictionaryList* ContentLoaderTexts() {
  // The cast gives null both for no manager and for a manager of another type, so either case
  // counts as having no texts.
  auto* manager = dynamic_cast<DefaultTextsManager*>(TextLib::GetTextsManager());
  return manager != nullptr ? manager->GetList() : nullptr;
}

CZL_ZTextDictionary* ContentLoaderFindDictionary(const CZL_ZTextDictionaryList* list, const char* name) {
  for (int i = 0; i < CZL_ZTextDictionaryList::kSlotCount; ++i) {
    CZL_ZTextDictionary* dictionary = list->GetSlot(i);
    if (dictionary != nullptr && dictionary->MatchesName(name)) return dictionary;
  }
  return nullptr;
}

CObjectId ContentLoaderKindId(const char* kind) {
  CObjectId id;
  id.FromName(kind);
  return id;
}

}  // namespace


// Compares without regard to ASCII case, and both strings must end together: "TextDictionary"
// matches, while "text" stops with "DICTIONARY" still unread and fails.
bool DownloadableContentLoader::IsTextDictionaryKind(const char* kind) {
  if (kind == nullptr) return false;
  const char* expected = "TEXTDICTIONARY";
  for (; *kind != '\0' && *expected != '\0'; ++kind, ++expected) {
    const char c = *kind >= 'a' && *kind <= 'z' ? static_cast<char>(*kind - 32) : *kind;
    if (c != *expected) return false;
  }
  return *kind == '\0' && *expected == '\0';
}

bool DownloadableContentLoader::Load(const CObjectId& package, const char* kind, const char* path) {
  const char* file = path != nullptr ? path : "";
  if (IsTextDictionaryKind(kind)) {
    CZL_ZTextDictionaryList* list = ContentLoaderTexts();
    if (list == nullptr) {
      ContentLoaderLog().Error("%s: there are no texts to add the dictionary to", file);
      return false;
    }
    // This must be asked before AddDictionary, since afterwards a dictionary that was already
    // there looks the same as a new one.
    const bool loadedBefore = ContentLoaderFindDictionary(list, file) != nullptr;
    list->AddDictionary(file);
    CZL_ZTextDictionary* dictionary = ContentLoaderFindDictionary(list, file);
    if (dictionary == nullptr) {
      ContentLoaderLog().Error("%s: the text dictionary cannot be loaded", file);
      return false;
    }
    // Only a dictionary added by this call is taken out again; one that was present earlier stays
    // and the load counts as successful.
    if (!loadedBefore && !dictionary->IsFileImage()) {
      // The texts take a missing file as an empty dictionary; a package that lists one is broken.
      list->RemoveDictionary(file);
      ContentLoaderLog().Error("%s: the text dictionary is missing", file);
      return false;
    }
    return true;
  }
  IContentDatabaseAccess* database = GetContentDatabaseAccess();
  if (database == nullptr) {
    ContentLoaderLog().Error("%s: there is no database to load items of kind \"%s\"", file, kind != nullptr ? kind : "");
    return false;
  }
  if (!database->LoadContentListFile(ContentLoaderKindId(kind), file, package)) {
    ContentLoaderLog().Error("%s: the item of kind \"%s\" cannot be loaded", file, kind != nullptr ? kind : "");
    return false;
  }
  return true;
}

void DownloadableContentLoader::Unload(const CObjectId& package, const char* kind, const char* path) {
  if (IsTextDictionaryKind(kind)) {
    // The list is searched by path, so this must be the same path that Load received.
    if (CZL_ZTextDictionaryList* list = ContentLoaderTexts()) list->RemoveDictionary(path != nullptr ? path : "");
    return;
  }
  if (IContentDatabaseAccess* database = GetContentDatabaseAccess()) {
    // The path plays no part here: the request covers the package's entries of this kind as a
    // whole, not those of one file.
    database->UnloadContentList(ContentLoaderKindId(kind), package);
  }
}
