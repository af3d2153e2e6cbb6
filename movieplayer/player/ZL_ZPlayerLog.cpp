#include "movieplayer/player/ZL_ZPlayerLog.h"

const KIV::LogContext& ZPlayerLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER");
  return log;
}

const KIV::LogContext& ZPlayerDataLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/DATA");
  return log;
}

const KIV::LogContext& ZPlayerBitmapLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/BITMAP");
  return log;
}
