#pragma once
// What a settings page takes from the dialog that owns it: the string tables, the engine's device
// record, the "Config.ini" path, the settings record, the version text and the page switcher.
#include <string>

#include "launcher/Vestibule.h"

class CZL_Localizator;

class ILauncherPageOwner {
 public:
  virtual CZL_Localizator* GetPageLocalizator() = 0;
  virtual const EngineDeviceInfo* GetPageDeviceInfo() = 0;
  virtual const std::string& GetPageConfigIniPath() = 0;
  virtual const std::string& GetPageVersionText() = 0;
  virtual GameSettingsStruct& GetPageSettings() = 0;
  // Ctrl+Tab on a page: the previous page with Shift, the next one without, wrapping around.
  virtual void SwitchPage(bool previous) = 0;

 protected:
  ~ILauncherPageOwner() = default;
};

namespace Vestibule {

// The page after (or before) `current` among `count` pages, wrapping around; 0 when no page is
// current yet, -1 without pages.
int NextPageIndex(int current, int count, bool previous);

}  // namespace Vestibule
