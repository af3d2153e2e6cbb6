// The game program.
#include "app/Launcher.h"
#include "kiv/render/RenderDevice.h"

int main(int argc, char** argv) {
  // Only tests read back what the headless device was sent; the program keeps none of it.
  KIV::CRenderDevice::SetLogsKept(false);
  return ZephMain(argc, argv);
}
