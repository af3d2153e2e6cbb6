#pragma once
// The log contexts of the game database, built at start-up by XmlColumns.cpp.
namespace KIV {
class LogContext;
}

namespace DB {
const KIV::LogContext& DatabaseLog();        // "/DB"
const KIV::LogContext& RaceStatsInfoLog();   // "/DB/RaceStatsInfo"
const KIV::LogContext& ConsistencyLog();     // "/DB/Consistency"
}
