#pragma once
// What the game world reaches of the sound manager: the 3D sounds attached to track objects. With
// nothing installed the world has no mobile sounds.
#include "kiv/core/Types.h"

namespace GameWorldServices {

class IMobileSoundAccess {
 public:
  virtual ~IMobileSoundAccess() = default;
  // Whether the sound manager has its first sound library.
  virtual bool HasSoundLibrary() = 0;
  // A positional copy of the library's entry of that identifier, or null when the entry is unknown.
  virtual void* CreateSoundInstance(KIV::uint64 soundId) = 0;
  // Takes one of the library's ten mobile-sound slots; false when all are taken.
  virtual bool RegisterMobileSound(void* instance) = 0;
  virtual void StartSound(void* instance) = 0;
  virtual void SetSoundPosition(void* instance, const float position[3]) = 0;
  // Unregisters (when registered) and frees the copy.
  virtual void DestroySoundInstance(void* instance) = 0;
};

IMobileSoundAccess* GetMobileSoundAccess();
void SetMobileSoundAccess(IMobileSoundAccess* access);

}  // namespace GameWorldServices
