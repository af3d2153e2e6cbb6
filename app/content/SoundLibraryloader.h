#pragma once
// SoundLibraryloader: keeps a sound library loaded for as long as its owner lives (the online menus'
// macro controller keeps theirs this way). Reflected as "SoundLibraryloader" with one property
// "dummy", so that data can name it.
#include "kiv/core/Types.h"

class CZL_SoundLib;
class ISoundLibraryAccess;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class SoundLibraryloader {
 public:
  // With a name, the audio manager creates the library (null when it cannot, or without an audio
  // manager).
  explicit SoundLibraryloader(const char* name = nullptr);
  // Destroys the library it holds.
  virtual ~SoundLibraryloader();
  SoundLibraryloader(const SoundLibraryloader&) = delete;
  SoundLibraryloader& operator=(const SoundLibraryloader&) = delete;

  CZL_SoundLib* GetLibrary() const { return m_pLibrary; }

  static KIV::Metadata::Class* GetMetadata();

 private:
  CZL_SoundLib* m_pLibrary = nullptr;
  bool dummy = false;
  // The audio side that made the library, and so destroys it.
  ISoundLibraryAccess* m_pAccess = nullptr;
};
