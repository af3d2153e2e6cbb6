#include "app/content/SoundLibraryloader.h"

#include <cstddef>

#include "app/content/ContentServices.h"
#include "genericlib/meta/MakeProperty.h"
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
  static KIV::Metadata::ActionContainer<SoundLibraryloader> s_actions;
  static KIV::Metadata::Class s_class(sizeof(SoundLibraryloader), nullptr, 0, "SoundLibraryloader", nullptr, 0,
                                      nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    MakeProperty<GBool>(s_properties[0], "dummy", offsetof(SoundLibraryloader, dummy), sizeof(bool), false);
#pragma GCC diagnostic pop
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

// Start-up object: the class is known by name before any data is read.
KIV::Metadata::Class* g_pSoundLibraryloaderMetadata = SoundLibraryloader::GetMetadata();
