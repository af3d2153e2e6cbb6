#pragma once
// CZL_ZMovieInterface: the callback interface of the widgets and of the views' layout clips: no
// frame calls, no draw hook of its own, and a visibility it gives its clip.
#include "movieplayer/views/ZL_ZCallbackInterface.h"

class CZL_ZMovieInterface : public CZL_ZCallbackInterface {
 public:
  CZL_ZMovieInterface() = default;
  explicit CZL_ZMovieInterface(const char* name) : CZL_ZCallbackInterface(name) {}

  void OnFrame(float /*dt*/) override {}
  bool WantsFrameCalls() override { return false; }
  CZL_ZDrawInterface* GetDrawInterface() override { return nullptr; }
  // Stored in any case; false when no object is bound.
  bool SetVisible(bool on);
};
