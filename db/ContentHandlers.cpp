/*
 * Keeps a map from handler names to list pointers and passes file loads and package removals on to
 * the list found there.
 */
#include "db/ContentHandlers.h"

#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/MapArray.h"

namespace ContentHandlers {

namespace {

using HandlerMap = KIV::MapArray<CObjectId, IDataContentList*, CObjectIdLess>;

// Built on first use, so a handler can register during the static initialisation of another source
// file.
HandlerMap& Handlers() {
  static HandlerMap handlers;
  return handlers;
}

}  // namespace

// The map holds the bare pointer and does not own it, so an owner must unregister before its list
// is destroyed.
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

}  // namespace ContentHandlers
