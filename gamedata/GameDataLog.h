#pragma once
// The log context of the game data model ("/GAME/GAMEDATA").
namespace KIV {
class LogContext;
}

namespace GameData {
const KIV::LogContext& GameDataLog();
}
