#pragma once
// The photo-save parameters record: how many photos the player has saved. The metadata registry
// holds its class from start-up under "PhotoSavedParams"; the career reads and writes none of it.
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

struct PhotoSavedParams {
  static KIV::Metadata::Class* GetMetadata();
  KIV::int32 m_iPhotoCount = 0;
};
