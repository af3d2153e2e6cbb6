#pragma once
// CustomRiderInfoController: the summary panel of the player's own rider ("CustomRiderInfoDV": names,
// number, portrait, flag, the list of portraits) and the keeper of his 3D preview, the first record
// of the menu scene's riders. The profile tells the page each change; a change of the rider's look
// refreshes the preview one second after the last one, so that browsing a grid does not rebuild the
// model at every step.
#include "genericlib/text/TextEntry.h"
#include "kiv/core/TString.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"

class CustomRiderInfoController : public ViewController, private IRiderCustomListener {
 public:
  static const ClassID& StaticClassId();  // "CustomRiderInfoController"
  // How long the preview waits after the last change of the look.
  static constexpr float kRefreshDelay = 1.0f;

  explicit CustomRiderInfoController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~CustomRiderInfoController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnExit() override;

  bool IsRefreshPending() const { return m_refreshPending; }
  int GetPreviewCount() const { return m_previews; }

 private:
  void OnRiderValue(const CObjectId& key, const KIV::GVariant* value) override;
  void LoadValues();
  void FillView();
  void UpdatePreview();

  IMyZEProfile* m_pListening = nullptr;
  KIV::TString<char16_t> m_nickname;
  bool m_outsideCareer = true;
  float m_refreshTimer = 0.0f;
  bool m_refreshPending = false;
  CObjectId m_helmet;
  CObjectId m_color;
  KIV::int32 m_number = 0;
  KIV::int32 m_height = 0;
  KIV::uint8 m_colorBytes[4] = {0, 0, 0, 255};
  CObjectId m_font;
  int m_previews = 0;
};
