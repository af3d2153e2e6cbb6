#include "genericlib/qa/OfficialQAMode.h"

// Both readers have constant initialisation (empty, operations set), so any start-up object may ask
// them at any time; their teardown at exit frees what they loaded.
constinit CZL_IniFile QASettingsIni;
constinit CZL_IniFile DebugIni;

namespace {
bool g_officialQAMode = false;
bool g_officialQAModeChecked = false;
}  // namespace

bool IsOfficialQAMode(bool check) {
  if (check && !g_officialQAModeChecked) {
    g_officialQAModeChecked = true;
    g_officialQAMode = QASettingsIni.Load(kOfficialQAMarkerFile);
  }
  return g_officialQAMode;
}

void ResetOfficialQAModeForTests() {
  g_officialQAMode = false;
  g_officialQAModeChecked = false;
  QASettingsIni.Clear();
}
