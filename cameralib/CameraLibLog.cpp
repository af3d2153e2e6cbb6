#include "cameralib/CameraLibLog.h"

const KIV::LogContext& CameraLibLog() {
  static const KIV::LogContext log("/CAMERALIB");
  return log;
}

// Start-up object: the context exists before the first camera is made.
const KIV::LogContext& g_CameraLibLog = CameraLibLog();
