/*
 * Gives the movie player's code one log channel per subject, each reached through a function that
 * builds its channel on the first call and returns that same object afterwards. An array filled at
 * start-up calls several of these functions early.
 */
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

const KIV::LogContext& ZPlayerSoundLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/DATA/SOUND");
  return log;
}

const KIV::LogContext& ZPlayerNavigationLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/NAVIGATION");
  return log;
}

const KIV::LogContext& ZPlayerInputLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/INPUT");
  return log;
}

const KIV::LogContext& ZPlayerInputNavLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/INPUT/NAV_MANAGER");
  return log;
}

// Start-up objects: the channels exist before the player is made (each is also built on first use,
// should a reader run earlier).
extern const KIV::LogContext* const g_startupPlayerLogs[];
// The extern declaration above matters: a const array at namespace scope would otherwise have
// internal linkage, and other source files could not refer to it. Filling it calls the functions,
// which builds the channels listed.
const KIV::LogContext* const g_startupPlayerLogs[] = {&ZPlayerLog(), &ZPlayerDataLog(), &ZPlayerSoundLog(),
                                                      &ZPlayerNavigationLog(), &ZPlayerInputLog(),
                                                      &ZPlayerInputNavLog()};
