/*
 * Ties one sound library to the life of a C++ object: the constructor obtains it, the destructor
 * hands it back, and a global initialiser describes the class to the reflection system.
 */
#include "app/content/SoundLibraryloader.h"

#include <cstddef>

#include "app/content/ContentServices.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"

SoundLibraryloader::SoundLibraryloader(const char* name) {
  if (name == nullptr) return;
  m_pAccess = GetSoundLibraryAccess();
  if (m_pAccess != nullptr) m_pLibrary = m_pAccess->CreateSoundLib(name);
}

SoundLibraryloader::~SoundLibraryloader() {
  if (m_pLibrary != nullptr && m_pAccess != nullptr) m_pAccess->DestroySoundLib(m_pLibrary);
}

KIV::Metadata::Class* SoundLibraryloader::GetMetadata() {
  return DescribeClass<SoundLibraryloader, 1, kNotCreatable>({"SoundLibraryloader"}, [](ClassProperties& p) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    p.Add<GBool>("dummy", offsetof(SoundLibraryloader, dummy), sizeof(bool));
#pragma GCC diagnostic pop
  });
}

// Start-up object: the class is known by name before any data is read.
KIV::Metadata::Class* g_pSoundLibraryloaderMetadata = SoundLibraryloader::GetMetadata();
