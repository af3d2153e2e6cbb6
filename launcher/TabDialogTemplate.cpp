#include "launcher/TabDialogTemplate.h"

#include "launcher/TextConvert.h"
#include "launcher/TransparentCheckBox.h"
#include "launcher/ZL_Localizator.h"

namespace Vestibule {

PageKeyAction PageKeyActionFor(const LauncherKeyMessage& message) {
  if (!message.down || message.key != LauncherKey::kTab || !message.control || message.alt) {
    return PageKeyAction::kNotTaken;
  }
  return message.shift ? PageKeyAction::kPreviousPage : PageKeyAction::kNextPage;
}

}  // namespace Vestibule

TabDialogTemplate::TabDialogTemplate(int templateId, CLauncherWnd* parent) : CDialogSK(templateId, parent) {}

TabDialogTemplate::~TabDialogTemplate() { DestroyWindow(); }

bool TabDialogTemplate::AttachToOwner() {
  auto* owner = dynamic_cast<ILauncherPageOwner*>(GetParent());
  if (owner == nullptr) return false;
  m_pOwner = owner;
  m_pLocalizator = owner->GetPageLocalizator();
  m_pDeviceInfo = owner->GetPageDeviceInfo();
  m_strConfigIniPath = owner->GetPageConfigIniPath();
  LoadFromRecord();
  ApplyTexts();
  return true;
}

void TabDialogTemplate::SetCheck(int controlId, bool checked) {
  if (auto* box = dynamic_cast<CTransparentCheckBox*>(GetDlgItem(controlId))) box->SetCheck(checked);
}

bool TabDialogTemplate::PreTranslateMessage(const Vestibule::LauncherKeyMessage& message) {
  const Vestibule::PageKeyAction action = Vestibule::PageKeyActionFor(message);
  if (action == Vestibule::PageKeyAction::kNotTaken) return CDialogSK::PreTranslateMessage(message);
  if (m_pOwner != nullptr) m_pOwner->SwitchPage(action == Vestibule::PageKeyAction::kPreviousPage);
  return true;
}

std::string TabDialogTemplate::GetVersionText() const {
  return m_pOwner != nullptr ? m_pOwner->GetPageVersionText() : std::string();
}

std::u16string TabDialogTemplate::PageString(const char* identifier) const {
  if (m_pLocalizator != nullptr) return m_pLocalizator->GetString(identifier);
  return Vestibule::Utf8ToUtf16(identifier);
}

bool TabDialogTemplate::CreatePageLabels(const Vestibule::LauncherRect& title, const Vestibule::LauncherRect& version,
                                         const char* captionId) {
  m_captionId = captionId;
  if (!m_titleLabel.Create(this, Vestibule::kPageTitleControl, title, Vestibule::kWsVisible | Vestibule::kSsNoPrefix,
                           PageString(captionId))) {
    return false;
  }
  if (!m_versionLabel.Create(this, Vestibule::kPageVersionControl, version,
                             Vestibule::kWsVisible | Vestibule::kSsNoPrefix | Vestibule::kSsRight,
                             Vestibule::Utf8ToUtf16(GetVersionText()))) {
    return false;
  }
  m_titleLabel.m_TextColor = 0;
  m_versionLabel.m_TextColor = 0;
  m_titleLabel.SetFont(m_pTitleFont);
  m_versionLabel.SetFont(m_pTextFont);
  return true;
}
