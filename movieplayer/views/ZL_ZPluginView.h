#pragma once
// CZL_ZPluginView: a view with a list of plug-ins that hear what it hears; plug-ins are offered
// the movie's named clips before the view's layout clips.
#include "movieplayer/views/ZL_ZView.h"

class CZL_ZPlugin;

class CZL_ZPluginView : public CZL_ZView {
 public:
  explicit CZL_ZPluginView(CZL_ZFlashFile* file) : CZL_ZView(file) {}
  // The plug-ins stay their owners'; they only leave the list.
  ~CZL_ZPluginView() override;

  void Init() override;
  void Close() override;
  void OnFrameLabel(const char* label) override;
  void Update(float dt) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  bool OnInputPressed(KIV::int32 input) override;
  bool OnInputReleased(KIV::int32 input) override;
  int OnMovieEvent(const KIV::CObjectId& event) override;
  bool CanStartTransitions() override;
  void OnFocusChanged(const ZNavigationFocus* focus) override;

  // Adds the chain from first on; the walk stops at a plug-in that already has a view.
  void AddPluginChain(CZL_ZPlugin* first);
  void RemovePlugin(CZL_ZPlugin* plugin);
  CZL_ZPlugin* GetFirstPlugin() const { return m_pFirstPlugin; }

 private:
  CZL_ZPlugin* m_pFirstPlugin = nullptr;
};
