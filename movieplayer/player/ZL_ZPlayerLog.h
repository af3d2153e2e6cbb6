#pragma once
// The movie player's log channels.
#include "kiv/core/LogContext.h"

const KIV::LogContext& ZPlayerLog();        // "/LIBS/FLINXPLAYER"
const KIV::LogContext& ZPlayerDataLog();    // "/LIBS/FLINXPLAYER/DATA": configuration files
const KIV::LogContext& ZPlayerBitmapLog();  // "/LIBS/FLINXPLAYER/BITMAP"
const KIV::LogContext& ZPlayerSoundLog();   // "/LIBS/FLINXPLAYER/DATA/SOUND"
const KIV::LogContext& ZPlayerNavigationLog();  // "/LIBS/FLINXPLAYER/NAVIGATION"
const KIV::LogContext& ZPlayerInputLog();       // "/LIBS/FLINXPLAYER/INPUT": pads and the mouse
const KIV::LogContext& ZPlayerInputNavLog();    // "/LIBS/FLINXPLAYER/INPUT/NAV_MANAGER"
