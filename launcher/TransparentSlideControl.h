#pragma once
// A slider drawn from bitmaps. The audio page keeps two as members without windows, so they take
// no part in what the launcher does.
#include "launcher/LauncherWindow.h"

class CTransparentSlideControl : public CLauncherWnd {
 public:
  CTransparentSlideControl() = default;
};
