#pragma once
// The movie player's log channels.
#include "kiv/core/LogContext.h"

const KIV::LogContext& ZPlayerLog();        // "/LIBS/FLINXPLAYER"
const KIV::LogContext& ZPlayerDataLog();    // "/LIBS/FLINXPLAYER/DATA": configuration files
const KIV::LogContext& ZPlayerBitmapLog();  // "/LIBS/FLINXPLAYER/BITMAP"
