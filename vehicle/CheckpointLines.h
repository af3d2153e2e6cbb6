#pragma once
// The checkpoint lines of a challenge that asks for its sectors to be drawn: at the first race start,
// grey strips across the main track spline at the play manager's checkpoint distances (at most 30),
// drawn by the vehicle manager's graphic manager over the "AdjTerrain" adjacency map.
class CZL_BaseVehicleManager;

// Whether the lines were requested.
bool CheckpointLinesAtRaceStart(CZL_BaseVehicleManager& manager);
