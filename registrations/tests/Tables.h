#pragma once
// The catalogue tables, one per area. Each lane adds the rows of its classes to its area's table.
#include "registrations/Catalogue.h"

namespace Registrations {

const Table& BaseTable();
const Table& ShellTable();
const Table& MenusTable();
const Table& RaceTable();
const Table& ReplayTable();
const Table& RenderingTable();
const Table& CamerasTable();
const Table& UiTable();
const Table& PhysicsTable();
const Table& GameDataTable();
const Table& RaceCoreTable();
const Table& GameLibraryTable();
const Table& VehicleGraphicsTable();
const Table& NetworkTable();

}  // namespace Registrations
