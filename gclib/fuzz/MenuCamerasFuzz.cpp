// Fuzz target: the menu world's camera files. The input is cut into three parts (the shares of the
// first two bytes, as fuzzsupport::Split cuts): the menu camera file, the after-effect flow file and
// its values file; the rest of the sample menu is shipped. The menu world is loaded over them, its
// camera manager switches categories and the world steps. Nothing may crash, hang or leak.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gclib/menuworld/MenuWorld.h"
#include "genericlib/fuzz/FuzzSupport.h"

namespace {

bool CopySampleMenu() {
#ifdef ZEPH_DATA_DIR
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const char* folder : {"Menu", "Env"}) {
    fs::create_directories(fs::path("Data") / folder, ec);
    fs::copy(fs::path(ZEPH_DATA_DIR) / "Data" / folder, fs::path("Data") / folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return true;
#else
  return false;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTextFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzzsupport::TempFolderScope folder("zeph_menu_cameras_fuzz");
  if (!folder.ok()) return 0;
  static const bool copied = CopySampleMenu();
  if (!copied) return 0;
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 3);
  fuzzsupport::WriteHostFile("Data/Cameras/MenuCamera.xml", parts[0], true);
  fuzzsupport::WriteHostFile("Data/Cameras/Afx/MenuWorld_AfxFlow.xml", parts[1], true);
  fuzzsupport::WriteHostFile("Data/Cameras/Afx/MenuWorld_AfxParams.xml", parts[2], true);

  auto* world = static_cast<MenuWorld*>(MenuWorld::Create());
  if (world != nullptr) {
    if (world->InitFromScene("Data/Menu/MenuWorld.scn") && world->Load()) {
      cameralib::MenuCameraMng& cameras = world->GetMenuCameras();
      for (const char* name : {"Menu", "MenuGarage", "Default", "", "MenuWorld_AFXMenu"}) cameras.SetAfxCategory(name);
      cameras.Setup();
      cameras.SetAfxCategory("Menu");
      float time = 0.0f, step = 1.0f / 60.0f;
      world->Update(time, step);
    }
    world->Release();
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
