#pragma once
// CZL_ZPlugin: a small program object that rides on a view and hears what the view hears (its
// init and close, labels, frames, input, clip events, focus). Plug-ins built together form a chain
// that is added to a view at once; the chain's movie interfaces hang under the first one's.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"
#include "movieplayer/views/ZL_ZMovieInterface.h"

class CZL_ZPlugin;
class CZL_ZPluginView;
struct ZNavigationFocus;

// The movie interface of a plug-in: a named one lets its plug-in take the children offered.
class CZL_ZPluginMovieInterface : public CZL_ZMovieInterface {
 public:
  explicit CZL_ZPluginMovieInterface(CZL_ZPlugin* plugin) : m_pPlugin(plugin) {}
  bool TakeChild(CZL_ZPlacedObj* object) override;
  CZL_ZPlugin* GetPlugin() const { return m_pPlugin; }

 private:
  CZL_ZPlugin* m_pPlugin;
};

class CZL_ZPlugin {
 public:
  static constexpr const char* kUnusedInterface = "UNUSED_INTERFACE";

  CZL_ZPlugin();
  virtual ~CZL_ZPlugin();
  CZL_ZPlugin(const CZL_ZPlugin&) = delete;
  CZL_ZPlugin& operator=(const CZL_ZPlugin&) = delete;

  virtual CZL_ZPlacedObj* GetPlacedObj() { return m_interface.GetPlacedObj(); }
  virtual void OnViewInit() {}
  virtual void OnViewClose() {}
  virtual void OnFrameLabel(const char* /*label*/) {}
  virtual void OnFocusChanged(const ZNavigationFocus* /*focus*/) {}
  virtual void Update(float /*dt*/) {}
  // An unnamed interface takes the offer through its sub-interfaces; a named one refuses.
  virtual bool OfferPlacedObj(CZL_ZPlacedObj* object);
  virtual bool OnInputPressed(KIV::int32 /*input*/) { return true; }
  virtual bool OnInputReleased(KIV::int32 /*input*/) { return true; }
  virtual int OnMovieEvent(const KIV::CObjectId& /*event*/) { return -1; }
  virtual bool CanStartTransitions() { return true; }

  // The interface takes any placed object offered to it.
  void MarkInterfaceUnused() { m_interface.SetName(kUnusedInterface); }
  // Links other after the last plug-in of this chain; its interface hangs under the first one's.
  void AppendToChain(CZL_ZPlugin* other);
  // The placed object of this plug-in, else of the nearest one before it in the chain that has one.
  CZL_ZPlacedObj* GetChainPlacedObj();

  CZL_ZPluginMovieInterface& GetInterface() { return m_interface; }
  CZL_ZPlugin* GetNext() const { return m_pNext; }
  CZL_ZPluginView* GetOwner() const { return m_pOwner; }
  CZL_ZPlugin* GetNextInChain() const { return m_pNextInChain; }
  CZL_ZPlugin* GetPreviousInChain() const { return m_pPreviousInChain; }
  bool IsInputEnabled() const { return m_bInputEnabled != 0; }
  bool IsInputAccepted() const { return m_bInputAccepted != 0; }
  void SetInputEnabled(bool on) { m_bInputEnabled = on ? 1 : 0; }
  void SetInputAccepted(bool on) { m_bInputAccepted = on ? 1 : 0; }

 private:
  friend class CZL_ZPluginView;

  CZL_ZPlugin* m_pNext = nullptr;
  CZL_ZPluginMovieInterface m_interface;
  CZL_ZPluginView* m_pOwner = nullptr;
  KIV::uint8 m_bInputEnabled = 1;
  KIV::uint8 m_bInputAccepted = 1;
  CZL_ZPlugin* m_pNextInChain = nullptr;
  CZL_ZPlugin* m_pPreviousInChain = nullptr;
};
