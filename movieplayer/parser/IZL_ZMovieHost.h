#pragma once
// IZL_ZMovieHost: what a movie asks of the view and the pad navigation that host it (neither is
// part of the player yet). Installed per movie; without one the movie has no view, navigation steps
// are skipped and labels go nowhere. Every operation has a harmless default.
class CZL_ZAction;
class CZL_ZPlacedObj;

class IZL_ZMovieHost {
 public:
  virtual ~IZL_ZMovieHost() = default;

  // The view: whether the movie has one, its navigation number, and what it is told.
  virtual bool HasView() { return false; }
  virtual int GetNavigationNumber() { return -1; }
  // A frame label that no program object took.
  virtual void OnFrameLabel(const char* /*label*/) {}
  // A named, enabled clip offered for binding; true when a program object took it.
  virtual bool BindPlacedObj(CZL_ZPlacedObj* /*object*/) { return false; }
  virtual void OnPlacedObjInit(CZL_ZPlacedObj* /*object*/) {}
  virtual void UpdateView(float /*dt*/) {}

  // The navigation manager: its disabled byte, and the focused clip kept across a go-to.
  virtual void SetNavigationDisabled(bool /*disabled*/) {}
  virtual void RememberFocus() {}
  virtual void RestoreFocus() {}

  // Every action the movie's update runs, before it runs (for tools that trace a movie).
  virtual void OnActionRun(const CZL_ZAction& /*action*/) {}
};
