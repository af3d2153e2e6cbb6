#pragma once
// SaveSystem::EResult: the result of every save behaviour, operation and flow.
#include "kiv/core/Types.h"

namespace SaveSystem {

enum EResult : KIV::int32 {
  NONE = -1,
  NOT_STARTED = 0,
  STARTED = 1,
  SUCCESS = 2,
  DELETED = 3,
  DISABLED = 4,
  SKIPPED = 5,
  ABORTED = 6,
  CANCELLED = 7,
  BACK = 8,
  EMPTY = 9,
  SELECT_DEVICE = 10,
  UNAVAILABLE = 11,
  CORRUPTED = 12,
  FILE_NOT_FOUND = 14,
  NOT_ENOUGH_SPACE = 16,
  NO_DEVICE = 19,
  DEVICE_NOT_READY = 20,
  PACKAGE_NOT_FOUND = 21,
  INVALID_REQUEST = 25,
  BUFFER_TOO_SMALL = 26,
  INVALID_TARGETS = 27,
  FAILED = 28,
  PENDING = 29,
};

}  // namespace SaveSystem
