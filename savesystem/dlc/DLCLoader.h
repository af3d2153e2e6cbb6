#pragma once
// What the content mounter asks of the loader that adds a downloadable-content package's data to the
// game, item by item (the application's DownloadableContentLoader answers).
#include "genericlib/CObjectId.h"

class IDLCLoader {
 public:
  virtual ~IDLCLoader() = default;
  // False when the item could not be loaded: the mounter then refuses the package.
  virtual bool Load(const CObjectId& package, const char* kind, const char* path) = 0;
  virtual void Unload(const CObjectId& package, const char* kind, const char* path) = 0;
};
