#pragma once
// CReboot: the console-style reboot service. This platform has no launch data and never reboots:
// the launch-data query answers -1 and a reboot request does nothing. One instance, created at start
// (CreateSingletone) and reached through GetInstance; the start-game state reads its launch data.
#include "kiv/core/Types.h"

class CReboot {
 public:
  static constexpr int kLaunchDataSize = 3072;

  CReboot() = default;
  // Clears the process-wide pointer when it is this one.
  virtual ~CReboot();
  CReboot(const CReboot&) = delete;
  CReboot& operator=(const CReboot&) = delete;

  // Destroys the instance and gives its memory back to the engine allocator.
  virtual void Release();
  // Always -1; the outputs are not written.
  virtual int GetLaunchData(void** data, KIV::uint32* size);
  // Always 0; nothing happens.
  virtual int RequestReboot(const void* launchData, KIV::uint32 size);

  // Allocates and constructs the instance and keeps it in the process-wide pointer (a previous one is
  // replaced, not destroyed). Null when out of memory.
  static CReboot* CreateSingletone();
  static CReboot* GetInstance();

 private:
  KIV::int32 m_iLaunchState = 0;
  KIV::int32 m_iLaunchIndex = -1;
  KIV::uint8 m_launchData[kLaunchDataSize] = {};
  KIV::int32 m_iLaunchDataSize = 0;
  KIV::int32 m_iReserved = 0;
};
