#pragma once
// The loader that adds the data of a downloadable-content package to the game, item by item.
//
// The content mounter calls it for every item (a kind and a file) of every package it mounts or
// unmounts. Items of kind "TextDictionary" (any case) are text dictionaries of the movie player's
// texts (the current default texts manager); every other kind goes to the game database's content
// list of that kind (the identifier of the kind's name; the empty name for an empty kind).
// The application creates one loader at start. Main thread only.
#include "savesystem/dlc/DLCLoader.h"

class DownloadableContentLoader : public IDLCLoader {
 public:
  // A text dictionary fails when there is no default texts manager, when it cannot be loaded (no
  // extension, damaged, all slots taken) or when its file is missing; a dictionary of that name loaded
  // already counts as loaded. Another kind fails when the database has no list for it or the list
  // cannot load the file.
  bool Load(const CObjectId& package, const char* kind, const char* path) override;
  void Unload(const CObjectId& package, const char* kind, const char* path) override;

  static bool IsTextDictionaryKind(const char* kind);
};
