#pragma once
// "/GAME/FLOW/STATES": the log of the game's flow states (start-up steps, videos, race phases).
namespace KIV {
class LogContext;
}

const KIV::LogContext& FlowStateLog();
