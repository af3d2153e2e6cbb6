// Fuzz target of the environment loader: the input is cut in two (Split) into the default layer and
// the track layer of the environment layout, written as text files of a private folder, and a world
// loads the track layer's environment (LoadEnvironment), normalises it, and applies its terrain and
// world settings. Nothing may crash, hang or read out of bounds.
#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/scene/SceneEnvSettings.h"

namespace {

constexpr const char* kLayout =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><LayerConfig><ApplyDataOptions CollectionMergeMode=\"eMergeByIds\"/>"
    "<Layer Name=\"Default\" File=\"Data\\Env\\Default.xml\"/>"
    "<Layer Name=\"Track\" Parent=\"Default\" File=\"Data\\Env\\[EnvFileName].xml\"/></LayerConfig>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::TempFolderScope folder("zeph_env_fuzz");
  fuzzsupport::StartTextFileLayer();
  fuzzsupport::WriteHostFile("Data/EnvSettingsDataLayout.xml", kLayout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzzsupport::TempFolderScope folder("zeph_env_fuzz");
  if (!folder.ok()) return 0;
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 2);
  fuzzsupport::WriteHostFile("Data/Env/Default.xml", parts[0]);
  fuzzsupport::WriteHostFile("Data/Env/Fuzz_ENV.xml", parts[1]);
  {
    RenderLib::Base3dWorld world("Fuzz");
    world.LoadEnvironment("Data\\Tracks\\Fuzz\\..\\..\\Env\\Fuzz_ENV.xml");
    if (RenderLib::SceneEnvSettings* env = world.GetEnvironment()) {
      env->LoadWorldSettings("");
      env->PerformanceData.FrameRateRecovery.LimitThresholds();
      world.SyncRenderState();
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
