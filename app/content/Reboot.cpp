#include "app/content/Reboot.h"

#include "genericlib/MemoryHelpers.h"

namespace {

CReboot* g_pReboot = nullptr;

}  // namespace

CReboot::~CReboot() {
  if (g_pReboot == this) g_pReboot = nullptr;
}

void CReboot::Release() { MemDelete(this); }

int CReboot::GetLaunchData(void** /*data*/, KIV::uint32* /*size*/) { return -1; }

int CReboot::RequestReboot(const void* /*launchData*/, KIV::uint32 /*size*/) {
  // The console would start its title image "D:\Default.xbe" again; there is nothing to start here.
  return 0;
}

CReboot* CReboot::CreateSingletone() {
  CReboot* reboot = MemNew<CReboot>();
  if (reboot != nullptr) g_pReboot = reboot;
  return reboot;
}

CReboot* CReboot::GetInstance() { return g_pReboot; }
