/*
 * Loads the texture manager object of an archive into a manager of the caller, repeating the
 * attempt while the device is busy because loading was paused. LoadEngineArchiveWithRetry packs
 * its arguments into a context on its own stack and hands RetryArchiveLoad the plain function
 * LoadTextures; that works since the retry loop runs to its end before returning. A registered
 * notification is called around the whole loop, so once before and once after, however many
 * attempts there were.
 */
#include "gamelibs/resources/EngineArchive.h"

#include <atomic>

#include "gamelibs/resources/ResourceGlobals.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "kiv/render/Archive.h"
#include "kiv/render/World.h"
#include "os/PerformanceCounter.h"

namespace {

std::atomic<ArchiveLoadNotification> g_notification{nullptr};
std::atomic<void*> g_notificationValue{nullptr};

struct TextureLoad {
  const char* path;
  KIV::CTextureManager* textures;
};

KIV::eArchiveResult LoadTextures(void* context) {
  const auto* load = static_cast<const TextureLoad*>(context);
  KIV::Archive archive;
  KIV::ArchiveLoadHelper helper;
  const KIV::eArchiveResult result = archive.BeginLoad(load->path, &helper);
  if (result != KIV::kArchiveOk) return result;
  KIV::Object* object = archive.GetDynamicObject(KIV::CTextureManager::kClassId);
  auto* loaded = dynamic_cast<KIV::CTextureManager*>(object);
  if (loaded == nullptr) {
    // A missing object and one of another class both end here, since dynamic_cast answers null for
    // either.
    KIV::SafeRelease(object);
    archive.EndLoad();
    return KIV::kArchiveBadFormat;
  }
  load->textures->TakeAll(*loaded);
  loaded->Release();
  archive.EndLoad();
  return KIV::kArchiveOk;
}

}  // namespace

void SetArchiveLoadNotification(ArchiveLoadNotification notification, void* value) {
  g_notificationValue.store(value);
  g_notification.store(notification);
}

KIV::eArchiveResult RetryArchiveLoad(KIV::eArchiveResult (*attempt)(void* context), void* context) {
  bool first = true;
  KIV::uint32 pausesAtStart = 0;
  for (;;) {
    while (!ResourceManagement::IsLoadingEnabled()) os::SleepMilliseconds(GetGlobalStateValue());
    if (first) {
      pausesAtStart = GetGlobalStatePauseCount();
      first = false;
    }
    const KIV::eArchiveResult result = attempt(context);
    if (result != KIV::kArchiveDeviceBusy) return result;
    os::SleepMilliseconds(GetGlobalStateValue());
    // Only a pause of loading during the attempt explains the refusal; otherwise it stays.
    if (ResourceManagement::IsLoadingEnabled() && GetGlobalStatePauseCount() == pausesAtStart) return result;
    // With a count of 4 at the start, a refusal with the count still 4 and loading enabled is
    // returned; a count of 5 means another attempt, and 5 becomes the new baseline.
    pausesAtStart = GetGlobalStatePauseCount();
  }
}

bool LoadEngineArchiveWithRetry(KIV::CRenderDevice*, const char* path, KIV::CTextureManager* textures,
                                KIV::Object** out, const EngineArchiveSettings*) {
  if (path == nullptr || textures == nullptr) return false;
  const ArchiveLoadNotification notify = g_notification.load();
  void* const value = g_notificationValue.load();
  if (notify != nullptr) notify(path, 0, value);
  TextureLoad load{path, textures};
  const bool loaded = RetryArchiveLoad(&LoadTextures, &load) == KIV::kArchiveOk;
  if (notify != nullptr) notify(path, 1, value);
  if (loaded && out != nullptr) *out = nullptr;
  return loaded;
}
