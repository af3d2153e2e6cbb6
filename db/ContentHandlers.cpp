#include "db/ContentHandlers.h"

#include "app/content/ContentServices.h"
#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/core/MapArray.h"

namespace ContentHandlers {

namespace {

using HandlerMap = KIV::MapArray<CObjectId, IDataContentList*, CObjectIdLess>;

HandlerMap& Handlers() {
  static HandlerMap handlers;
  return handlers;
}

class DatabaseAccess final : public IContentDatabaseAccess {
 public:
  bool LoadContentListFile(const CObjectId& kind, const char* file, const CObjectId& package) override {
    IDataContentList* handler = Find(kind);
    return handler != nullptr && handler->LoadPackage(file, package, nullptr);
  }
  void UnloadContentList(const CObjectId& kind, const CObjectId& package) override { RemovePackage(kind, package); }
  const char16_t* FindDataContentName(const CObjectId& package) override {
    const DB::DataContent* content = DB::FindDataContent(package);
    if (content == nullptr) return nullptr;
    TextsManager* texts = TextLib::GetTextsManager();
    if (texts == nullptr) return nullptr;
    const CObjectId& key = content->m_Name.GetKey();
    // Without a text of its own the package keeps the loader's "unknown" name.
    const char16_t* name = texts->GetStringById(key.m_low, key.m_high, content->m_Name.GetRow());
    return name != nullptr && !TextLib::IsUndefinedText(name) ? name : nullptr;
  }
};

DatabaseAccess g_DatabaseAccess;

}  // namespace

bool Register(const CObjectId& name, IDataContentList* handler) {
  if (handler == nullptr) return false;
  return Handlers().Insert(name, handler).second;
}

void Unregister(const CObjectId& name) { Handlers().Erase(name); }

IDataContentList* Find(const CObjectId& name) {
  IDataContentList** handler = Handlers().Find(name);
  return handler != nullptr ? *handler : nullptr;
}

void AddFile(const CObjectId& name, const char* path, const CObjectId& package) {
  if (IDataContentList* handler = Find(name)) handler->LoadPackage(path, package, nullptr);
}

void RemovePackage(const CObjectId& name, const CObjectId& package) {
  if (IDataContentList* handler = Find(name)) handler->RemovePackage(package);
}

IContentDatabaseAccess* GetDatabaseAccess() { return &g_DatabaseAccess; }

}  // namespace ContentHandlers
