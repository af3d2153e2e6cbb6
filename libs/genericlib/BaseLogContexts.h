#pragma once
// The log contexts of the base library's units. Each is a start-up object of the unit named beside
// it; all are silent unless ZEPH_LOG names them.
namespace KIV {
class LogContext;
}

const KIV::LogContext& EventRegistryLog();     // "/LIBS/EVENT_REGISTRY", events/EventRegistry.cpp
const KIV::LogContext& GenericContentLog();    // "/DLC/GENERIC_CONTENT", modules/GenericDataContentManager.cpp
const KIV::LogContext& QueryConditionLog();    // "/DB/QueryCondition", conditions/GenericCondition.cpp
const KIV::LogContext& SmallObjectAllocatorLog();  // "/SMALL_OBJECT_ALLOCATOR", SmallObjAlloc.cpp
const KIV::LogContext& IoLibLog();             // "/LIBS/IOLIB", files/FileLayer.cpp
const KIV::LogContext& GameMemoryStatsLog();   // "/GAME_MEMORY_STATS", MemoryHelpers.cpp
