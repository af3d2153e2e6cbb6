#pragma once
// The log contexts of the race core's units, each built at start-up by the unit named beside it (the
// first two also on first use, should a reader run before that); all are silent unless ZEPH_LOG
// names them.
namespace KIV {
class LogContext;
}

const KIV::LogContext& GameGfxLog();      // "/Game/Gfx", graphics/GraphicsManager.cpp
const KIV::LogContext& Game3dLog();       // "/GAME3D", world/PhysicsObjectsFile.cpp
const KIV::LogContext& CheckpointsLog();  // "/GAME/CHECKPOINTS", playelements/CheckpointsCounter.cpp
const KIV::LogContext& EliminatorLog();   // "/GAME/ELIMINATOR", playelements/Eliminator.cpp
