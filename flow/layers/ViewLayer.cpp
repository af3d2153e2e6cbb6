#include "flow/layers/ViewLayer.h"

#include <string>

#include "flow/dialogs/DialogHelper.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/UnreadableMovie.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "widgets/descriptors/PageFactory.h"

namespace Layers {

namespace {

// The page factory's page: the layer watches its views that play a movie of their own (each reports
// that it is shown and that it ended), at most the layer's room for them. A view whose movie did not
// open reports nothing, so it is not waited for.
class FactoryPageSource : public IPageSource {
 public:
  Widgets::View* CreatePage(const char* pageName, SubscriberHelper<Widgets::View::LifeTimeObserver>* observers,
                            int* views) override {
    Widgets::Descriptors::CPageFactory* factory = Widgets::Descriptors::CPageFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    Widgets::View* page = factory->CreateViewByName(pageName, nullptr, nullptr, nullptr);
    if (page == nullptr) return nullptr;
    int watched = 0;
    Watch(page, nullptr, observers, watched);
    if (views != nullptr) *views = watched;
    return page;
  }

 private:
  static void Watch(Widgets::View* view, const CZL_ZFlashFile* parentMovie,
                    SubscriberHelper<Widgets::View::LifeTimeObserver>* observers, int& watched) {
    const CZL_ZFlashFile* movie = view->GetFlashFile();
    if (watched < ViewLayer::kViewObserverRoom && movie != nullptr && movie != parentMovie) {
      observers[watched++].Subscribe(&view->GetLifeTimePublisher());
    }
    for (const auto& entry : view->GetChildViews()) Watch(entry.value, movie != nullptr ? movie : parentMovie, observers, watched);
  }
};

FactoryPageSource g_FactoryPageSource;
IPageSource* g_pPageSource = nullptr;

const CObjectId& ControllerCreatedId() {
  static const CObjectId id("ControllerCreated");
  return id;
}

// A page none of whose views plays its movie. Without the movie's archive none of the menus can be
// shown, and a damaged movie of a page in front of the background is one the player has to see or
// answer: either way nobody can play on, and the game ends naming the movie. A background without
// its movie takes only itself, and a page whose movie the data does not have counts as shown.
void ReportPageWithoutMovie(const char* page, const char* movie) {
  if (movie != nullptr && movie[0] != '\0') {
    bool archiveUnusable = false;
    const std::string source = DescribeUnreadableMovie(movie, &archiveUnusable);
    const std::string what = std::string("the page \"") + page + "\"";
    if (archiveUnusable) {
      EndGameWithoutMovie(what.c_str(), movie, source, "the menus cannot be shown");
      return;
    }
    Widgets::Descriptors::CPageFactory* factory = Widgets::Descriptors::CPageFactory::GetInstance();
    const int layerType = factory != nullptr ? factory->PageLayerType(page) : Widgets::View::kStandard;
    if (layerType != Widgets::View::kAlwaysOnBackground && !source.empty()) {
      EndGameWithoutMovie(what.c_str(), movie, source, "the page cannot be shown");
      return;
    }
  }
  LayerGroupLog().Error("page \"%s\" shows nothing (its movie \"%s\" did not open); counted as shown", page,
                        movie != nullptr ? movie : "");
}

}  // namespace

IPageSource* GetPageSource() { return g_pPageSource != nullptr ? g_pPageSource : &g_FactoryPageSource; }
void SetPageSource(IPageSource* source) { g_pPageSource = source; }

ViewLayer::ViewLayer(const LayerRecord& record, const CObjectId& group)
    : m_Record(record), m_oGroup(group), m_MessageSubscription(this) {
  for (auto& subscription : m_ViewSubscriptions) subscription.SetObserver(this);
}

ViewLayer::~ViewLayer() {
  for (auto& subscription : m_ViewSubscriptions) subscription.UnsubscribeAll();
  if (m_pView != nullptr && m_pView->GetController() == m_pController) m_pView->SetController(nullptr);
  DestroyController();
  ReleaseSharedDataView();
  // No movie holds such a page: it goes with its layer.
  if (m_bNothingShown && m_pView != nullptr) m_pView->Release();
}

void ViewLayer::DestroyController() {
  m_MessageSubscription.UnsubscribeAll();
  if (m_pController != nullptr) {
    if (m_pView != nullptr && m_pView->GetController() == m_pController) m_pView->SetController(nullptr);
    if (m_pController->DetachesViewOnRelease()) m_pController->DetachView();
    ViewController* controller = m_pController;
    m_pController = nullptr;
    MemDelete(controller);
  }
  if (m_pContext != nullptr) {
    MemDelete(m_pContext);
    m_pContext = nullptr;
  }
}

void ViewLayer::ForgetController(const ViewController* controller) {
  if (controller == nullptr) return;
  if (m_pView != nullptr && m_pView->GetController() == controller) m_pView->SetController(nullptr);
  if (m_pController != nullptr && m_pController->GetForwardTarget() == controller) {
    m_pController->SetForwarding(false);
    m_pController->SetForwardTarget(nullptr);
  }
}

void ViewLayer::UpdateRecord(const LayerRecord& record) {
  if (!record.controllerName.Equals(m_Record.controllerName.c_str())) m_bNewController = true;
  m_Record = record;
}

bool ViewLayer::CreateController(const LayerStateData& data) {
  if (m_Record.controllerName.IsEmpty()) return false;
  m_pContext = MemNew<KIV::MetadataRegistryContext>(m_pParentContext);
  ViewControllerCreationArgs args;
  args.pageRequester = m_pView;
  args.registryContext = m_pContext;
  args.actionSink = data.actionSink;
  args.macroController = data.macroController;
  CFSMFactory* factory = CFSMFactory::GetInstance();
  m_pController = factory != nullptr ? factory->CreateViewController(CObjectId(m_Record.controllerName.c_str()), args)
                                     : nullptr;
  if (m_pController == nullptr) {
    LayerGroupLog().Error("page \"%s\": no view controller of class \"%s\"", m_Record.pageName.c_str(),
                          m_Record.controllerName.c_str());
    MemDelete(m_pContext);
    m_pContext = nullptr;
    return false;
  }
  m_MessageSubscription.Subscribe(&m_pController->GetListeners());
  return true;
}

bool ViewLayer::Open(const LayerStateData& data, KIV::MetadataRegistryContext* context) {
  if (m_Record.pageName.IsEmpty()) return false;
  m_iViewsExpected = kViewsUncounted;
  m_iViewsEntered = 0;
  Widgets::View* view = GetPageSource()->CreatePage(m_Record.pageName.c_str(), m_ViewSubscriptions, &m_iViewsExpected);
  if (view == nullptr) {
    LayerGroupLog().Error("page \"%s\" could not be built; its layer stays closed", m_Record.pageName.c_str());
    for (auto& subscription : m_ViewSubscriptions) subscription.UnsubscribeAll();
    m_iViewsExpected = 0;
    return false;
  }
  m_pView = view;
  // Some page sources build the views without counting them: the root view at least.
  if (m_iViewsExpected == kViewsUncounted) {
    m_iViewsExpected = 1;
    m_ViewSubscriptions[0].Subscribe(&view->GetLifeTimePublisher());
  }
  // No view of the page plays a movie (none opened): nothing will ever report it shown, so it counts
  // as shown at once, and the flow goes on without it. The layer still hears of its root's end.
  m_bNothingShown = m_iViewsExpected <= 0;
  if (m_bNothingShown) {
    m_iViewsExpected = 0;
    m_ViewSubscriptions[0].Subscribe(&view->GetLifeTimePublisher());
    ReportPageWithoutMovie(m_Record.pageName.c_str(), view->GetFlashFileName());
  }
  m_Listeners = data.listeners;
  for (IEnterLayeredStateListener* listener : m_Listeners) listener->OnViewCreated(this, view);
  if (!m_Record.rendererId.IsEmpty()) view->SetRenderSection(m_Record.rendererId);
  m_bSharedDataView = !view->GetObjectId().IsEmpty();

  // The layer's controller context is a child of the group's.
  m_pParentContext = context;
  CreateController(data);
  if (m_pController != nullptr) {
    m_pController->SetParams(data.viewParams);
    view->SetController(m_pController);
    m_pController->AddViewProvider(GetPageId(), view);
    m_pController->RegisterActions();
    m_pController->SetDialogHelper(data.dialogHelper);
    m_pController->OnEnter();
    for (IEnterLayeredStateListener* listener : m_Listeners) listener->OnControllerReady(this, m_pController);
    view->NotifyElements(ControllerCreatedId(), KIV::GVariant());
    RunInitialAction();
  }
  m_bNewController = false;
  ApplyViewSettings();
  m_iState = m_bNothingShown ? kEntered : kOpening;
  return true;
}

void ViewLayer::RunInitialAction() {
  if (m_pController == nullptr) return;
  if (!m_Record.initialAction.IsEmpty()) {
    m_pController->ProcessAction(ViewController::ActionName(m_Record.initialAction.c_str()), KIV::GVariant(), CObjectId());
  } else if (!m_bSharedDataView) {
    m_pController->ProcessAction(ViewController::ActionName("REFRESH"), KIV::GVariant(), CObjectId());
  }
}

void ViewLayer::ApplyViewSettings() {
  if (m_pView == nullptr) return;
  // Nothing on the page has the focus and nothing can take it.
  if (m_Record.focus == 0) m_pView->SetFocusEnabled(false);
}

bool ViewLayer::Reenter(const LayerStateData& data, const LayerRecord& record) {
  if (m_pView == nullptr) return false;
  UpdateRecord(record);
  bool fresh = false;
  if (m_bNewController) {
    DestroyController();
    m_bNewController = false;
    if (CreateController(data)) {
      fresh = true;
      m_pController->AddViewProvider(GetPageId(), m_pView);
      m_pController->RegisterActions();
    }
  }
  m_Listeners = data.listeners;
  if (m_pController != nullptr) {
    m_pController->SetParams(data.viewParams);
    m_pController->SetDialogHelper(data.dialogHelper);
  }
  for (IEnterLayeredStateListener* listener : m_Listeners) {
    listener->OnViewCreated(this, m_pView);
    if (m_pController != nullptr) listener->OnControllerReady(this, m_pController);
  }
  if (m_pController != nullptr) {
    if (fresh) {
      m_pController->OnEnter();
      if (!m_bSharedDataView) m_pView->RequestData(m_pController->GetQueryContext());
      m_pView->SetController(m_pController);
      m_pView->NotifyElements(ControllerCreatedId(), KIV::GVariant());
    } else {
      m_pController->SetActionSink(data.actionSink);
      m_pController->SetMacroController(data.macroController);
      m_pController->SetQueryContext(m_pContext);
      m_pController->OnReenter();
    }
    RunInitialAction();
  }
  if (!m_Record.rendererId.IsEmpty()) m_pView->SetRenderSection(m_Record.rendererId);
  ApplyViewSettings();
  return true;
}

bool ViewLayer::StartExit() {
  if (m_iState == kClosing) return true;
  if (m_iState == kClosed) {
    // Its views ended before its group let it go (the screen was left meanwhile, a save between two
    // pages): the group waiting for it now hears at once that it is closed.
    if (g_pLayerManager != nullptr) g_pLayerManager->QueueClosedLayer(this);
    return true;
  }
  if (m_iState == kUnopened || m_pView == nullptr) {
    // Nothing on screen: closed at once.
    m_iState = kClosed;
    DestroyController();
    if (g_pLayerManager != nullptr) g_pLayerManager->QueueClosedLayer(this);
    return true;
  }
  if (m_bNothingShown) {
    // No movie plays an exit nor releases the page: it ends now, and its end closes the layer.
    m_pView->SetController(nullptr);
    m_pView->Release();
    return true;
  }
  if (m_pController != nullptr) m_pController->SetDialogHelper(nullptr);
  m_pView->SetController(nullptr);
  m_iState = kClosing;
  m_pView->Exit();
  ReleaseSharedDataView();
  return true;
}

void ViewLayer::ReleaseSharedDataView() {
  if (!m_bSharedDataView) return;
  m_bSharedDataView = false;
  if (m_pView == nullptr || g_pLayerManager == nullptr) return;
  // The view lets go of it first: it may be the last holder.
  if (m_pView->GetModel() == g_pLayerManager->FindSharedDataView(m_pView->GetObjectId(), m_pView->GetDataElementId())) {
    m_pView->BindModel(nullptr);
  }
  g_pLayerManager->ReleaseSharedDataView(m_pView->GetObjectId(), m_pView->GetDataElementId());
}

void ViewLayer::OnViewDisplayed(Widgets::View* view) {
  ++m_iViewsEntered;
  if (m_iState == kOpening && m_iViewsEntered >= m_iViewsExpected) m_iState = kEntered;
  if (g_pLayerManager == nullptr) return;
  if (LayerGroup* group = g_pLayerManager->FindGroup(m_oGroup)) group->OnViewEntered(this, view);
}

void ViewLayer::OnViewDestroyed(Widgets::View* view) {
  if (view == m_pView) {
    // The root view is going: nothing may reach it any more.
    if (m_pController != nullptr) {
      m_pController->RemoveViewProvider(GetPageId());
      if (m_pController->DetachesViewOnRelease()) m_pController->DetachView();
    }
    if (g_pLayerManager != nullptr) {
      if (LayerGroup* group = g_pLayerManager->FindGroup(m_oGroup)) {
        if (ViewController* main = group->GetMainController()) main->RemoveViewProvider(GetPageId());
      }
    }
    // Its shared data view is let go before the view's end unbinds it.
    ReleaseSharedDataView();
    m_pView = nullptr;
  }
  if (m_iViewsExpected > 0) --m_iViewsExpected;
  if (m_iViewsExpected > 0 && m_pView != nullptr) return;
  DestroyController();
  for (auto& subscription : m_ViewSubscriptions) subscription.UnsubscribeAll();
  m_iState = kClosed;
  if (g_pLayerManager != nullptr) g_pLayerManager->QueueClosedLayer(this);
}

void ViewLayer::OnLayerMessage(const LayerMessage& message) {
  if (g_pLayerManager != nullptr) g_pLayerManager->DeliverMessage(message, this);
}

}  // namespace Layers
