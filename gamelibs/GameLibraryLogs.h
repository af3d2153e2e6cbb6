#pragma once
// The log contexts of the resource and game-library units, and the worker thread's name. Each is
// built at start-up by the unit named beside it (or on first use, should a reader run before that);
// the logs are silent unless ZEPH_LOG names them.
#include "kiv/core/TString.h"

namespace KIV {
class LogContext;
}

const KIV::LogContext& Game3dResourcesLog();        // "/GAME3D/RESOURCES", resources/SceneFileTable.cpp
const KIV::LogContext& ResourcesManagerLog();       // "/GAME3D/RESOURCES/RESOURCES_MANAGER",
                                                    //   resources/GraphicResourceManagerBase.cpp
const KIV::LogContext& ResourcesCreationTimeLog();  // "/GAME3D/RESOURCES/RESOURCES_MANAGER_CREATION_TIME", same
const KIV::LogContext& ComposedTextureLog();        // "/ComposedTexture", textures/ComposedTexture.cpp
const KIV::LogContext& LayeredDataLog();            // "/LIBS/LAYERED_DATA", data/LayeredData.cpp
const KIV::LogContext& SceneTargetManagerLog();     // "/Game/SceneTargetManager", data/SceneTargetManager.cpp
const KIV::LogContext& GfxFontLog();                // "/UI/FONTS", textures/GfxFont.cpp
KIV::LogContext& SetManagerLog();                   // "/GAME3D/RESOURCES/SET_MANAGER", resources/SetManager.cpp
const KIV::LogContext& WorkingThreadLog();          // "/WorkingThread", resources/WorkingThread.cpp
const KIV::TString<char>& WorkingThreadName();      // "WorkingThread", the worker's thread name, same
const KIV::LogContext& KivUtilsLog();               // "/LIBS/KIVUtils", data/CollectionHandler.cpp
