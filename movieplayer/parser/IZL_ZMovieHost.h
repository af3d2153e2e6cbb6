#pragma once
// IZL_ZMovieHost: what a movie asks of the pad navigation that hosts it (the navigation manager is
// not part of the player yet). Installed per movie; without one the navigation steps are skipped.
// Every operation has a harmless default.
#include "kiv/core/Types.h"

class CZL_ZAction;

class IZL_ZMovieHost {
 public:
  virtual ~IZL_ZMovieHost() = default;

  // The navigation manager: its disabled byte, the focused clip kept across a go-to, and the pad
  // slots it takes input from.
  virtual void SetNavigationDisabled(bool /*disabled*/) {}
  virtual void RememberFocus() {}
  virtual void RestoreFocus() {}
  virtual void SetPadEnabled(KIV::uint32 /*slot*/, bool /*on*/) {}

  // Every action the movie's update runs, before it runs (for tools that trace a movie).
  virtual void OnActionRun(const CZL_ZAction& /*action*/) {}
};
