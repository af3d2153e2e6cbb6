#pragma once
// Layers::ViewLayer: one page on screen in a layer group, with its page controller.
//
// A layer is opened from its record (the page factory builds the page by name; the controller is
// created by class name), counts its views as they report that they are shown (state 2, entered),
// plays its exit when closed (state 3) and, once every view has ended, destroys its controller and
// is closed (state 4); its group then releases it. A layer that a following state declares alike is
// kept and entered again with the new state's record.
#include "flow/controllers/LayerMessage.h"
#include "flow/layers/LayerRecord.h"
#include "genericlib/events/Subscriber.h"
#include "widgets/views/View.h"

namespace KIV {
class MetadataRegistryContext;
}

namespace Layers {

// Builds the page a layer shows. The page factory by default; tests put their own in.
class IPageSource {
 public:
  virtual ~IPageSource() = default;
  // The page of that name; each view it builds that will report it is shown subscribes the
  // observers in turn, counted in views (0: none will; left as it is: the root view alone).
  virtual Widgets::View* CreatePage(const char* pageName, SubscriberHelper<Widgets::View::LifeTimeObserver>* observers,
                                    int* views) = 0;
};
IPageSource* GetPageSource();
// Null puts the page factory back.
void SetPageSource(IPageSource* source);

class ViewLayer : public Widgets::View::LifeTimeObserver, public LayerMessageObserver {
 public:
  enum LayerState : KIV::int32 { kUnopened = 0, kOpening = 1, kEntered = 2, kClosing = 3, kClosed = 4 };
  static constexpr int kViewObserverRoom = 32;
  // The view count a page source leaves when it does not count the views it builds.
  static constexpr int kViewsUncounted = -1;

  ViewLayer(const LayerRecord& record, const CObjectId& group);
  ~ViewLayer() override;
  ViewLayer(const ViewLayer&) = delete;
  ViewLayer& operator=(const ViewLayer&) = delete;

  // Builds the page and its controller; false (nothing opened) for an empty page name or a page the
  // source cannot build.
  bool Open(const LayerStateData& data, KIV::MetadataRegistryContext* context);
  // The layer stays on screen into a new state; false without a view.
  bool Reenter(const LayerStateData& data, const LayerRecord& record);
  // Plays the exit; true when the layer is closing (or was already).
  bool StartExit();

  // Widgets::View::LifeTimeObserver.
  void OnViewDisplayed(Widgets::View* view) override;
  void OnViewDestroyed(Widgets::View* view) override;
  // LayerMessageObserver: to every group.
  void OnLayerMessage(const LayerMessage& message) override;

  const LayerRecord& GetRecord() const { return m_Record; }
  // Takes the record's values; the controller is made again when the controller name changed.
  void UpdateRecord(const LayerRecord& record);
  void SetPageName(const char* name) { m_Record.pageName.Assign(name != nullptr ? name : ""); }
  const CObjectId& GetGroupId() const { return m_oGroup; }
  Widgets::View* GetView() const { return m_pView; }
  ViewController* GetController() const { return m_pController; }
  void ForgetListeners() { m_Listeners.Clear(); }
  // Drops the controller without destroying it (the group's main controller is not the layer's).
  void ForgetController(const ViewController* controller);
  int GetState() const { return m_iState; }
  bool IsRequested() const { return m_bRequested; }
  void SetRequested(bool on) { m_bRequested = on; }
  bool IsReload() const { return m_Record.reload != 0; }
  bool NeedsNewController() const { return m_bNewController; }
  int GetViewsExpected() const { return m_iViewsExpected; }
  int GetViewsEntered() const { return m_iViewsEntered; }
  // The identifier of the page name.
  CObjectId GetPageId() const { return CObjectId(m_Record.pageName.c_str()); }
  // Whether the view is bound to a shared data view (it then needs no data request).
  bool UsesSharedDataView() const { return m_bSharedDataView; }

 private:
  bool CreateController(const LayerStateData& data);
  void SetUpController(const LayerStateData& data, bool fresh);
  void RunInitialAction();
  void ApplyViewSettings();
  void DestroyController();
  void ReleaseSharedDataView();

  LayerRecord m_Record;
  CObjectId m_oGroup;
  Widgets::View* m_pView = nullptr;
  ViewController* m_pController = nullptr;
  int m_iViewsExpected = 0;
  int m_iViewsEntered = 0;
  bool m_bRequested = false;
  bool m_bNewController = false;
  bool m_bSharedDataView = false;
  // No view of the page plays a movie: shown at once, ended at once.
  bool m_bNothingShown = false;
  KIV::int32 m_iState = kUnopened;
  // The group's context, parent of the controller's own (owned) one.
  KIV::MetadataRegistryContext* m_pParentContext = nullptr;
  KIV::MetadataRegistryContext* m_pContext = nullptr;
  SubscriberHelper<Widgets::View::LifeTimeObserver> m_ViewSubscriptions[kViewObserverRoom];
  SubscriberHelper<LayerMessageObserver> m_MessageSubscription;
  KIV::CGrowableArray<IEnterLayeredStateListener*> m_Listeners;
};

}  // namespace Layers
