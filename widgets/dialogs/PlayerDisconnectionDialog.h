#pragma once
// PlayerDisconnectionDialog: the dialog shown when the second player's controller is lost. It waits
// for a start press on any pad but the first: that pad takes over the second player's input scripts
// and the dialog answers "PRESS_START". The first player's back press answers "GO_BACK" instead.
#include <memory>

#include "widgets/dialogs/DialogViewBase.h"

namespace Widgets {

class FastWidget;

class PlayerDisconnectionDialog : public DialogViewBase {
 public:
  static constexpr const char* kTemplate = "Player2DisconnectedTpl";
  static constexpr const char* kWidgetName = "MOV_WaitSplitScreen";
  static constexpr const char* kIconTextures = "IconsButtonTextureSet";
  static constexpr const char* kSwapEvent = "Input/ActionMapSwap";
  // The second player's input scripts, handed to the pad that takes over.
  static constexpr const char* kSwappedMaps[3] = {"FLINX_MENU_SCRIPT", "GameActionMap", "OrbitScript"};
  static constexpr int kSecondPlayerDevice = 1;
  static constexpr KIV::uint8 kStartInput = 24;
  static constexpr KIV::uint8 kAlternativeStartInput = 22;
  static constexpr KIV::uint8 kBackInput = 25;

  explicit PlayerDisconnectionDialog(CZL_ZFlashFile* file);
  ~PlayerDisconnectionDialog() override;

  static const ClassID& StaticClassId();  // "PlayerDisconnectionDialog"
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The template's widget made before the movie's objects are bound.
  void Init() override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  bool OnInputPressed(KIV::int32 input) override;

  FastWidget* GetWidget() const { return m_widget.get(); }

 private:
  void SetUp();
  void HandOverSecondPlayer(int pad);

  std::unique_ptr<FastWidget> m_widget;
  bool m_setUp = false;
};

}  // namespace Widgets
