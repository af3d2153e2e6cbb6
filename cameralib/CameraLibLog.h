#pragma once
// The camera library's log context, "/CAMERALIB".
#include "kiv/core/LogContext.h"

const KIV::LogContext& CameraLibLog();
