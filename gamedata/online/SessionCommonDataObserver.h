#pragma once
// Told by the session-data synchroniser whenever the session's track changes.
#include "genericlib/CObjectId.h"

class ISessionCommonDataObserver {
 public:
  virtual ~ISessionCommonDataObserver() = default;
  virtual void OnSessionTrackChanged(const CObjectId& trackId) = 0;
};
