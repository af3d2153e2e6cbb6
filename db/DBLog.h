#pragma once
// The log context of the game database ("/DB").
namespace KIV {
class LogContext;
}

namespace DB {
const KIV::LogContext& DatabaseLog();
}
