#pragma once
// The base of the launcher's settings pages: a skinned child dialog with seven operations that its
// owner calls in a fixed order, and a key filter that hands Ctrl+Tab to the owner's page switcher.
#include <string>
#include <vector>

#include "launcher/DialogSK.h"
#include "launcher/LauncherPageOwner.h"
#include "launcher/TransparentStatic.h"

class CZL_Localizator;

namespace Vestibule {

// Controls that every page carries.
inline constexpr int kPageVersionControl = 1071;
inline constexpr int kPageTitleControl = 1087;

// One resolution of the video page's list.
struct ResolutionEntry {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> refreshRates;
};

enum class PageKeyAction { kNotTaken, kNextPage, kPreviousPage };
// What a page's key filter does with a key message: a key-down of Tab with Ctrl held and Alt not
// switches pages, backwards with Shift.
PageKeyAction PageKeyActionFor(const LauncherKeyMessage& message);

}  // namespace Vestibule

class TabDialogTemplate : public CDialogSK {
 public:
  TabDialogTemplate(int templateId, CLauncherWnd* parent);
  ~TabDialogTemplate() override;

  virtual bool InitPage() = 0;
  virtual bool SaveToIni() = 0;
  virtual bool LoadFromIni() = 0;
  virtual bool SaveToRecord() = 0;
  virtual bool LoadFromRecord() = 0;
  virtual bool ApplyTexts() = 0;
  virtual void SetDefaults() = 0;

  // Takes the parent window as owner and copies its string tables, device record and "Config.ini"
  // path, then loads the record and the texts. False without an owner.
  bool AttachToOwner();
  // Checks or clears a check box of the page; nothing when the page has no such control.
  void SetCheck(int controlId, bool checked);
  bool PreTranslateMessage(const Vestibule::LauncherKeyMessage& message) override;
  // The owner's version text; empty before the page is attached.
  std::string GetVersionText() const;

  // The two labels every page carries: its title (control 1087, the caption text in the title
  // font) and the version text (control 1071, in the text font), both black. Pages call it from
  // InitPage once the fonts are set.
  bool CreatePageLabels(const Vestibule::LauncherRect& title, const Vestibule::LauncherRect& version,
                        const char* captionId);
  // The string tables' text in the current language, or the identifier without tables.
  std::u16string PageString(const char* identifier) const;

  std::string m_strConfigIniPath;
  const EngineDeviceInfo* m_pDeviceInfo = nullptr;
  std::vector<Vestibule::ResolutionEntry> m_Resolutions;
  CZL_Localizator* m_pLocalizator = nullptr;
  ILauncherPageOwner* m_pOwner = nullptr;
  const Vestibule::LauncherFont* m_pTextFont = nullptr;
  const Vestibule::LauncherFont* m_pTitleFont = nullptr;

 protected:
  CTransparentStatic m_titleLabel;
  CTransparentStatic m_versionLabel;
  const char* m_captionId = nullptr;
};
