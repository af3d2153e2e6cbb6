#include "gamedata/GameDataLog.h"

#include "kiv/core/LogContext.h"

namespace GameData {

const KIV::LogContext& GameDataLog() {
  static const KIV::LogContext s_log("/GAME/GAMEDATA");
  return s_log;
}

}  // namespace GameData
