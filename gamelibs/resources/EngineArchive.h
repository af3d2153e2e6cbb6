#pragma once
// Engine archive loads with the graphic pool's retry rule: while loading is disabled the load waits;
// a load the device refuses for now (result 10) is tried again after the wait, unless loading stayed
// enabled and was not paused since the attempt began (then the refusal stands).
#include "kiv/core/Types.h"
#include "kiv/render/ArchiveFormat.h"

namespace KIV {
class CRenderDevice;
class CTextureManager;
class Object;
}  // namespace KIV

// The record a caller passes along with an archive load; no field is used here.
struct EngineArchiveSettings {
  KIV::uint32 reserved[2] = {0, 0};
};

// Called with the path and 0 before a load, with the path and 1 after it, and the registered value.
using ArchiveLoadNotification = void (*)(const char* path, int phase, void* value);
void SetArchiveLoadNotification(ArchiveLoadNotification notification, void* value);

// Runs attempt(context) under the retry rule and answers its last result.
KIV::eArchiveResult RetryArchiveLoad(KIV::eArchiveResult (*attempt)(void* context), void* context);

// Loads the textures of the archive at path into textures. On success *out (when given) is cleared.
bool LoadEngineArchiveWithRetry(KIV::CRenderDevice* device, const char* path, KIV::CTextureManager* textures,
                                KIV::Object** out, const EngineArchiveSettings* settings);
