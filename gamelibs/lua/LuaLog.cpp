#include "gamelibs/lua/LuaLog.h"

#include "kiv/core/LogContext.h"

namespace LuaForKiv {

KIV::LogContext& LuaLog() {
  static KIV::LogContext s_log("/Lua");
  return s_log;
}

// Made at start-up with the other log contexts.
static KIV::LogContext& g_luaLog = LuaLog();

}  // namespace LuaForKiv
