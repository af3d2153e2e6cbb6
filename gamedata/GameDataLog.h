#pragma once
// The log contexts of the game data model, built at start-up by GameDataLog.cpp.
namespace KIV {
class LogContext;
}

namespace GameData {
const KIV::LogContext& GameDataLog();     // "/GAME/GAMEDATA"
const KIV::LogContext& RaceOptionsLog();  // "/GAMEDATA/RACEOPTIONS"
}
