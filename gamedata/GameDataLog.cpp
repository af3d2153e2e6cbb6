#include "gamedata/GameDataLog.h"

#include "kiv/core/LogContext.h"

namespace GameData {

const KIV::LogContext& GameDataLog() {
  static const KIV::LogContext s_log("/GAME/GAMEDATA");
  return s_log;
}

const KIV::LogContext& RaceOptionsLog() {
  static const KIV::LogContext s_log("/GAMEDATA/RACEOPTIONS");
  return s_log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext* const g_gameDataLogs[] = {&GameDataLog(), &RaceOptionsLog()};

}  // namespace GameData
