#pragma once
// Writes a blend setup as a blend setup file ("XBSF"): its nodes depth first (parents before their
// children), the transitions of every state machine with their conditions, the connections by
// port id, parameters, node groups, parameter groups and controller presets. The kit file tool
// and the tests make their blend setup files through it.
#include <cstdint>

#include "animation/importer/KitFileWriter.h"

namespace AnimKit {

class BlendSetup;

// Node records of version 1 or 2 (2 adds the colour and calls the nodes' parameter update on
// load). False when an object's attributes or custom data cannot be written.
bool WriteBlendSetupFile(const BlendSetup& setup, KitFileWriter& out, uint32_t nodeVersion = 1);

}  // namespace AnimKit
