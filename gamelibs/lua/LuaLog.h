#pragma once
// The log of the script bindings ("/Lua"): failures that a script cannot be told of.
namespace KIV {
class LogContext;
}

namespace LuaForKiv {
KIV::LogContext& LuaLog();
}
