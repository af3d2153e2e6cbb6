#pragma once
// UI::Skin: how containers measure and draw their children. The game's skin (UI::GameSkin, one per
// process) draws a focusable widget over a 500 x 50 "Menu" bitmap, shifted 70 units to the right, and
// gives it the bitmap's extent.
#include "genericlib/math/GVector.h"

namespace UI {

class BitmapWidget;
class MT_Renderer;
class Widget;

class Skin {
 public:
  Skin() = default;
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;
  virtual ~Skin() = default;
  virtual KIV::GVector3 GetWidgetExtent(const Widget* widget) = 0;
  virtual void DrawWidget(Widget* widget, MT_Renderer* renderer) = 0;
};

class GameSkin : public Skin {
 public:
  static constexpr float kFocusShift = 70.0f;

  GameSkin();
  ~GameSkin() override;
  KIV::GVector3 GetWidgetExtent(const Widget* widget) override;
  void DrawWidget(Widget* widget, MT_Renderer* renderer) override;

  BitmapWidget* GetFocusBitmap() const { return m_pFocus; }
  // Gives the focus bitmap's sprite back (before the texture manager goes); the next draw takes it again.
  void ReleaseSprites();

  // The game's skin, created on first use; never null.
  static GameSkin& Instance();

 private:
  BitmapWidget* m_pFocus;
};

}  // namespace UI
