#pragma once
// ContentHandlers: the process-wide registry of named content handlers through which the content
// loader hands the files of a downloaded package to the lists that read them ("TextureLibrarySet",
// "MenuPreload", "EventSoundManager", "GenericContentFile", the graphic entity lists ...). The
// database tables hold the base game only and are not among the handlers.
//
// The registry is the content loader's access to the database (installed when the database is
// created): a file goes to the handler registered under its kind, and a package's name comes from
// the database's package catalogue. Used by the content loader's thread only.
#include "genericlib/CObjectId.h"

class IDataContentList;

namespace ContentHandlers {

// Adds the handler under the identifier unless one is registered there already; false then.
bool Register(const CObjectId& name, IDataContentList* handler);
// Removes the handler registered under the identifier (an owner that goes away).
void Unregister(const CObjectId& name);
IDataContentList* Find(const CObjectId& name);

// The handler's LoadPackage with the path, the package and no element name; nothing without a
// handler.
void AddFile(const CObjectId& name, const char* path, const CObjectId& package);
void RemovePackage(const CObjectId& name, const CObjectId& package);

}  // namespace ContentHandlers
