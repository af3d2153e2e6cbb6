#pragma once
// What the menu preload reaches of the 2D movie player's preloader: the preload and the unload of
// one kind of resource of one preload context. The movie player installs its side once its
// preloader exists; with nothing installed a context counts as preloaded and nothing is loaded.
#include "genericlib/CObjectId.h"

namespace MenuPreload {

// The kinds of a preload context, in the preloader's order.
enum PreloadKind : int {
  kPreloadFiles = 0,
  kPreloadPages = 1,
  kPreloadTextures = 2,
  kPreloadFonts = 3,
  kPreloadTexts = 4,
  kPreloadKindCount = 5,
};

class IMoviePreloaderAccess {
 public:
  virtual ~IMoviePreloaderAccess() = default;
  // True when the kind's resources of the context were loaded; false when the request was let go
  // undone (the player has stopped).
  virtual bool Preload(PreloadKind kind, const CObjectId& context) = 0;
  virtual void Unload(PreloadKind kind, const CObjectId& context) = 0;
  // Carries out on the calling thread what waits for it (a thread that waits for the preload job
  // calls it, in case the job waits for that thread).
  virtual void ServePending() {}
};

IMoviePreloaderAccess* GetMoviePreloaderAccess();
void SetMoviePreloaderAccess(IMoviePreloaderAccess* access);

}  // namespace MenuPreload
