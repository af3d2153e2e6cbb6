#pragma once
// View: the screen of the widgets framework. One view drives one movie of the movie player and owns
// the element tree bound to that movie's clips: leaf widgets, plug-ins (with behaviours) and child
// views that drive movies of their own. The player calls it every frame and at each frame label,
// clip event, pad input and focus change; the view passes these to its elements and turns them into
// named actions for its page controller. Its configuration surface (descriptor keys, the named view
// actions, layers, render sections, pad navigation) is in ViewConfiguration.cpp.
//
// The three child maps keep one element per name id (the first filed stays) and every walk over them
// runs in id order.
#include <functional>

#include "genericlib/events/Publisher.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/core/FixedArray.h"
#include "kiv/meta/GVariant.h"
#include "movieplayer/views/ZL_ZPluginView.h"
#include "widgets/core/UIElementCommon.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/views/ViewActions.h"

class CZL_ZPlayer;
class I3dWorld;
class CZL_ZDefaultTransitionBehaviour;
class CPropertiesRegister;
namespace KIV::Metadata {
class Class;
}

namespace Widgets {

// The data source that RequestData and RefreshData receive is the page's registry context (the page
// controller's, as the layers and the controller hand it on): its queries run over that context.
inline MetadataRegistryHandle DataSourceHandle(void* provider) {
  return MetadataRegistryHandle{static_cast<KIV::MetadataRegistryContext*>(provider)};
}

class Behaviour;
class FastWidget;
class IQueryableValueWrap;
class View;

// The named actions a view (or another element) offers to behaviours and controllers.
class IActionProvider {
 public:
  using Parameters = KIV::CGrowableArray<KIV::GVariant>;
  using Action = std::function<void(const Parameters&)>;
  // An action of the provider: its default parameters and its handler.
  struct ActionEntry {
    Parameters defaults;
    Action handler;
  };

  virtual ~IActionProvider() = default;
  // Registering again replaces the entries.
  virtual void RegisterActions() = 0;
  // A shared entry without handler when the provider offers none of that id.
  virtual const ActionEntry& FindAction(const CObjectId& id) const = 0;
  const Action& GetAction(const CObjectId& id) const { return FindAction(id).handler; }
};

// Keeps the queryable values that descriptors name for a screen. It is the binder a "$query$"
// value hands its element to.
class IMetadataValueSetterContainer : public IElementPropertyBinder {
 public:
  virtual ~IMetadataValueSetterContainer() = default;
  // "query" or "query:UpdateEachFrame" with the receiver of what the query finds; nothing is made
  // of a text without a query or a missing receiver (false).
  virtual bool AddQueryableValue(const char* text, DataView::IModelBinder* source) = 0;
  bool Bind(const char* query, DataView::IModelBinder* element) final { return AddQueryableValue(query, element); }
};

// What a view's 3D frame looks like for a debug display; this one shows nothing.
class BaseViewDebugger {
 public:
  virtual ~BaseViewDebugger() = default;
  virtual void SetPosition(const KIV::GVector3& position) { (void)position; }
  virtual void SetXAxis(const KIV::GVector3& axis) { (void)axis; }
  virtual void SetYAxis(const KIV::GVector3& axis) { (void)axis; }
  virtual void SetFrame(const KIV::GVector3& x, const KIV::GVector3& y, const KIV::GVector3& z, const KIV::GVector3& position) {
    (void)x;
    (void)y;
    (void)z;
    (void)position;
  }
};

// The reflected record "ViewDebugger": what a debugger shows of a view's 3D frame.
struct ViewDebugger {
  KIV::GVector3 Pos;
  KIV::GVector3 XAxis;
  KIV::GVector3 YAxis;
  static KIV::Metadata::Class* GetMetadata();
};

// The object a layer manager hands a view; the view's bound callbacks call it.
class IViewCompletionListener {
 public:
  virtual ~IViewCompletionListener() = default;
  virtual void OnCompletion(View* view) = 0;
};

const ClassID& ViewClassId();

// The movie view part of a view. The element part has a frame-label operation of its own (it answers
// whether a child took the label), so the movie's label arrives here under another name.
// The movie's attach, close and pre-update steps arrive under the names the screens give them.
class ViewMovieSide : public CZL_ZPluginView {
 public:
  explicit ViewMovieSide(CZL_ZFlashFile* file) : CZL_ZPluginView(file) {}
  void Init() final { ClearPendingFocus(); }
  void Close() final { ReleaseInterfaces(); }
  void OnFrameLabel(const char* label) final { OnMovieFrameLabel(label); }
  void PreUpdate() final { UpdatePlacement3D(); }

 protected:
  virtual void ClearPendingFocus() { CZL_ZPluginView::Init(); }
  virtual void ReleaseInterfaces() { CZL_ZPluginView::Close(); }
  virtual void OnMovieFrameLabel(const char* label) { CZL_ZPluginView::OnFrameLabel(label); }
  virtual void UpdatePlacement3D() {}
};

class View : public ViewMovieSide,
             public IDataRequester,
             public IActionProvider,
             public IMetadataValueSetterContainer,
             public UIElementCommon {
 public:
  using PropertyRoot = View;
  using ViewMap = KIV::MapArray<CObjectId, View*, CObjectIdLess>;
  using ActionName = KIV::TString<char, KIV::FixedArray<char, 32>>;
  using Text = KIV::TString<char>;
  template <int N>
  using List = DataView::StringArray<N>;
  static constexpr int kActionCount = 18;
  static constexpr int kScratchRoom = 2048;
  static constexpr int kRegisteredViewsRoom = 8;
  static constexpr int kLifeTimeObserversRoom = 8;

  // Told when the view is displayed (its movie reached "FRM_NAV_EN") and when it is destroyed.
  class LifeTimeObserver {
   public:
    virtual ~LifeTimeObserver() = default;
    virtual void OnViewDisplayed(View* view) = 0;
    virtual void OnViewDestroyed(View* view) = 0;
  };

  // One entry of the "EventNotification" table.
  struct EventNotification {
    CObjectId event;
    KIV::GVariant match;
    ActionName action;
    KIV::GVariant value;
  };

  // Layer types and positions of the player's order.
  enum LayerType { kAlwaysOnBackground = 0, kStandard = 1, kAlwaysOnTop = 2, kDialog = 3, kSystem = 4 };
  static constexpr int kLayerBottom = 0, kLayerDefault = 1, kLayerTop = 19;
  static int LayerTypeOf(const char* text);
  static int LayerPositionOf(const char* text);

  // file may be null (a view made in code before its movie); the parent is the view it was made under.
  View(CZL_ZFlashFile* file, const char* name, View* parent);
  ~View() override;

  static const ClassID& StaticClassId() { return ViewClassId(); }

  // ---- the movie view's side
  bool IsIn3D() const { return m_is3D; }
  bool UsesFastRendering() const { return m_useFastRendering; }
  bool Is3D() override { return m_is3D; }
  bool UseFastRendering() override { return m_useFastRendering; }
  // Attached to its movie: the movie view's pending requests go, its plug-ins hear it.
  void ClearPendingFocus() override;
  // The movie leaves the screen: the plug-ins hear it and the root lets go of its render texture.
  void ReleaseInterfaces() override;
  // The movie's frame label (the movie view's label operation).
  void OnMovieFrameLabel(const char* label) override;
  // Before each frame: a view placed in a 3D world draws there with its frame.
  void UpdatePlacement3D() override;
  // The root matrix of the 3D frame: rows X, Y, Z and the position.
  KIV::GMatrix GetPlacementMatrix() const;
  void Update(float dt) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  // The player's input record packed into 32 bits: pad, code, repeat (one byte each, low first).
  bool OnInputPressed(KIV::int32 input) override;
  bool OnInputReleased(KIV::int32 input) override;
  // The button-released action of the player sends its text to the controller.
  virtual const KIV::GVariant& OnMovieAction(const CObjectId& action, const KIV::GVariant& value);
  // "BTN_" events whose button has a response are consumed (0); then the child views expecting the
  // event, then the movie view's plug-ins; -1 when none handled it.
  int OnNamedMovieEvent(const char* name) override;
  int OnMovieEvent(const KIV::CObjectId& event) override;
  void OnFocusChanged(const ZNavigationFocus* focus) override;
  void Refresh() override;
  void BeginSavedState();
  void DeclareSavedState(ViewStateStore* store) override;
  void SaveState(ViewStateStore* store) override;
  void RestoreState(ViewStateStore* store) override;
  void ForwardViewValue(KIV::uint32 value) override;
  void ForwardViewText(const char* text) override;
  // The view's model is new (the view joined its requesters) or changed: derived views react; the
  // answer is whether the view provides data.
  bool OnModelChanged(DataView::IModel* model) override {
    (void)model;
    return ProvidesData();
  }
  virtual void OnModelCleared() {}
  virtual bool ProvidesData() const { return false; }

  // ---- data requests
  virtual void RefreshData(void* provider);
  void RequestChildViewData(void* provider) override { RefreshData(provider); }
  void RequestData(void* provider) override;

  // ---- named actions
  // The eighteen view actions, in their table order, kept sorted by identifier.
  void RegisterActions() override;
  const ActionEntry& FindAction(const CObjectId& id) const override;
  int GetActionCount() const { return m_actions.Count(); }
  // The action by name; false when the view offers none of that name.
  bool InvokeAction(const char* name, const Parameters& parameters);

  // ---- element tree
  const ClassID& GetClassID() const override { return ViewClassId(); }
  const char* GetName() const override { return m_name.c_str(); }
  bool AddChild(UIElement* element) override;
  UIElement* FindChildOfClass(const char* name, const ClassID& classId, bool recursive) override;
  UIElement* GetChildOfClass(unsigned index, const ClassID& classId) override;
  UIElement* FindChildById(const CObjectId& id, bool recursive) override;
  UIElement* FindChild(const char* name, bool recursive) override;
  UIElement* GetChild(unsigned index) override;
  unsigned GetChildCountOfClass(const ClassID& classId) override;
  unsigned GetChildCount() const override;
  UIElement* GetUIParent() const override { return nullptr; }
  void SetUIParent(UIElement* parent) override { (void)parent; }
  void CollectDescendants(ElementList& list) override;
  void BindModel(DataView::IModel* model) override;  // SetModel
  DataView::IModel* Resolve(const IdList& ids) override;
  DataView::IModel* Find(const char* path) override;
  void RegisterBindableProperties() override;

  // ---- controller, parameters, behaviours
  void SetController(IActionController* controller);
  IActionController* GetController() const { return m_pController; }
  // Queues a go-to of the clip widget to the frame label, run in this view's own movie; no answer.
  void PlayClipLabel(FastWidget* clip, const char* label);
  void SetParameters(const void* parameters);
  const void* GetParameters() const { return m_pParameters; }
  void SetControllerUpdate(bool on) { m_updateController = on; }
  void SetTransitionHandler(CZL_ZDefaultTransitionBehaviour* handler);
  void AddBehaviour(Behaviour* behaviour);
  void RemoveBehaviour(Behaviour* behaviour);
  int GetBehaviourListCount() const { return m_behaviours.Count(); }
  const CObjectId& GetObjectId() const { return m_dataViewId; }
  const CObjectId& GetDataElementId() const { return m_dataElementId; }
  const CObjectId& GetViewId() const { return m_viewId; }
  View* GetParentView() const { return m_pParentView; }
  bool IsRoot() const { return m_isRoot; }
  const ViewMap& GetChildViews() const { return m_childViews; }
  void SetPlayer(CZL_ZPlayer* player) { m_pPlayer = player; }
  CZL_ZPlayer* GetPlayer() const { return m_pPlayer; }
  void SetNavigationBar(bool on) { m_navigationBar = on; }
  bool IsNavigationBar() const { return m_navigationBar; }
  // The pointer the framework shares between a view and all its child views.
  void SetSharedContext(void* context);
  void* GetSharedContext() const { return m_pSharedContext; }
  // On a root: the nested views that asked for the focus (each once).
  const KIV::CGrowableArray<View*>& GetRegisteredViews() const { return m_registeredViews; }
  bool IsInputEnabled() const { return m_inputEnabled; }

  void QueueGoToLabel(const char* label, KIV::int32 parameter);
  void QueueGoToFrame(KIV::uint16 frame);
  void SetValueSetter(const char* name, DataView::IModelBinder* setter) { AddQueryableValue(name, setter); }
  bool AddQueryableValue(const char* text, DataView::IModelBinder* source) override;
  int GetQueryableValueCount() const { return m_valueSetters.Count(); }
  void RaiseViewEvent(const CObjectId& event, const KIV::GVariant& value);
  void AddEventNotification(const List<32>& items);
  int GetEventNotificationCount() const { return m_notifications.Count(); }
  void ForwardTextToBehaviours(const char* text);
  // The response text of the first button of that name (see OnMovieEvent); null for none.
  const char* FindButtonAction(const char* name);
  // The notification goes to the behaviours of the view and of every element below it (not into
  // child views).
  void NotifyElements(const CObjectId& notification, const KIV::GVariant& value);

  // Observers subscribe themselves (their subscription detaches when either side goes).
  Publisher<LifeTimeObserver>& GetLifeTimePublisher() { return m_lifetime; }
  void SetCompletionListeners(IViewCompletionListener* displayed, IViewCompletionListener* exited);
  BaseViewDebugger* GetDebugger() const { return m_pDebugger; }

  // ---- configuration (ViewConfiguration.cpp)
  void SetFlashFileName(const char* name) { m_movieName = name != nullptr ? name : ""; }
  void SetFlashFileName(const Text& name) { m_movieName = name; }
  const char* GetFlashFileName() const { return m_movieName.c_str(); }
  void SetLayerType(const char* text);
  void SetLayerType(const Text& text) { SetLayerType(text.c_str()); }
  void SetLayerPosition(const char* text);
  void SetLayerPosition(const Text& text) { SetLayerPosition(text.c_str()); }
  void ApplyLayerPosition(int position);
  void SetRenderSection(const CObjectId& id);
  void AssignTexture3D(const CObjectId& id);
  void SetNavigationEnabled(bool on);
  void SetNavigationEnabledRecursive(bool on);
  bool IsNavigationEnabled() const;
  void SuspendNavigation();
  void ResumeNavigation();
  bool IsNavigationSuspended() const { return m_navigationSuspended; }
  void TakeNavigation();
  // Climbs to the topmost view and turns off its navigation and its direct children's, sparing
  // the navigation bars.
  void DisableNestingNavigation();
  // Takes the navigation and registers with the nearest root.
  void RequestFocus();
  void SetFocusEnabled(bool on);
  bool GetFocusEnabled();
  void SetVisibleFlag(bool on);
  void SetBackgroundVisible(bool on);
  void SetUseFastRendering(bool on) { m_useFastRendering = on; }
  void SetIs3D(bool on) { m_is3D = on; }
  void SetRecursiveIs3D(bool on);
  void SetSkinningEnabled(bool on) { m_skinning = on; }
  bool IsSkinningEnabled() const { return m_skinning; }
  void SetCircular(bool on);
  void SetNavMngCanResetFocus(bool on);
  void SetDisableAutomaticNavigation(bool on);
  void SetLogicalFocusWhenInactive(bool on);
  void SetTextureLibrary(const char* name);
  void SetTextureLibrary(const Text& name) { SetTextureLibrary(name.c_str()); }
  void SetTextureLibrarySet(const char* name);
  void SetTextureLibrarySet(const Text& name) { SetTextureLibrarySet(name.c_str()); }
  void SetTexture(const char* name);
  void SetTexture(const Text& name) { SetTexture(name.c_str()); }
  void SetExpectedTransitions(const List<32>& names);
  void SetNavigationInputBind(const CObjectId& id);
  void Set3DPosition(const KIV::GVector3& position);
  void Set3DXAxis(const KIV::GVector3& axis);
  void Set3DYAxis(const KIV::GVector3& axis);
  void SetWorldWrapper(const CObjectId& id) { m_worldWrapper = id; }
  void SetViewPosition(const KIV::GVector2& position);
  void SetViewScale(const KIV::GVector2& scale);
  void SetDataView(const List<64>& items);
  void ChangeColorOfPalette(const List<32>& items);
  void SetExitAnimation(const char* label);
  void SetExitAnimation(const Text& label) { SetExitAnimation(label.c_str()); }
  void SetEnterAnimation(const char* label);
  void SetEnterAnimation(const Text& label) { SetEnterAnimation(label.c_str()); }
  // Pad numbers outside the navigation's pad slots do nothing.
  void EnablePadNumber(int pad) {
    if (pad >= 0 && pad < kPadSlots) SetPadEnabled(static_cast<KIV::uint32>(pad), true);
  }
  void DisablePadNumber(int pad) {
    if (pad >= 0 && pad < kPadSlots) SetPadEnabled(static_cast<KIV::uint32>(pad), false);
  }
  void SetNewHierarchicalRegistration(bool on) { SetNewHierarchicalChildRegistration(on); }
  void SetStrictHierarchicalRegistration(bool on) { SetStrictHierarchicalChildRegistration(on); }
  void SetModal(bool on) { SetModalView(on); }
  void SetAutomaticEnterFlag(bool on) { SetAutomaticEnter(on); }

  const KIV::CGrowableArray<KIV::TString<char>>& GetTextureLibraries() const { return m_textureLibraries; }
  const KIV::CGrowableArray<CObjectId>& GetTextureSets() const { return m_textureSets; }
  const KIV::CGrowableArray<KIV::TString<char>>& GetTextures() const { return m_textures; }
  const KIV::CGrowableArray<CObjectId>& GetExpectedTransitions() const { return m_expectedTransitions; }
  const CObjectId& GetNavigationInputBind() const { return m_navigationInputBind; }
  const CObjectId& GetWorldWrapper() const { return m_worldWrapper; }
  const KIV::GVector3& Get3DPosition() const { return m_position3D; }
  const KIV::GVector3& Get3DXAxis() const { return m_xAxis3D; }
  const KIV::GVector3& Get3DYAxis() const { return m_yAxis3D; }
  const KIV::GVector3& Get3DZAxis() const { return m_zAxis3D; }
  // The view's descriptor keys, registered for the class (derived views take them by inheritance).
  static void RegisterProperties(CPropertiesRegister& r);

  // The palette entry's byte of a component, as "ChangeColorOfPalette" computes it.
  static KIV::uint8 PaletteByteOf(float component);
  // The element below the view that a "/"-separated path names (see the element actions).
  FastWidget* FindWidgetByPath(const char* path);

 private:
  void BuildElementProperties();
  // The player's 3D world that the wrapper id names; null without one.
  I3dWorld* FindWorldWrapper() const;
  void OnInput(bool pressed, KIV::int32 input, bool* result);
  bool OnVisibleData(DataView::IModel* model);
  bool OnPositionData(DataView::IModel* model);
  bool OnExitAnimationData(DataView::IModel* model);
  void Bind(ViewAction id, void (View::*handler)(const Parameters&));
  // The 18 view actions.
  void ActionSetInputEnabled(const Parameters& p);
  void ActionSetVisible(const Parameters& p);
  void ActionDisableFocus(const Parameters& p);
  void ActionEnableFocus(const Parameters& p);
  void ActionSetFocusOnWidget(const Parameters& p);
  void ActionPlay(const Parameters& p);
  void ActionStop(const Parameters& p);
  void ActionGoToFrame(const Parameters& p);
  void ActionGoToLabel(const Parameters& p);
  void ActionDirectLoadTexture(const Parameters& p);
  void ActionDirectLoadTextureLib(const Parameters& p);
  void ActionDirectUnloadTexture(const Parameters& p);
  void ActionEnableCyclicFocus(const Parameters& p);
  void ActionSetExitAnimation(const Parameters& p);
  void ActionPressButton(const Parameters& p);
  void ActionSendBehaviour(const Parameters& p);
  void ActionSetResetAll(const Parameters& p);
  void ActionEnableProfileInput(const Parameters& p);
  bool GetVisibleFlag();
  bool GetCircularFlag();
  void SetEnableFocusFlag(bool on) { SetFocusEnabled(on); }
  void SetScaleVector(const KIV::GVector2& scale) { SetViewScale(scale); }
  void SetNavMngCanResetFocusFlag(bool on) { SetNavMngCanResetFocus(on); }
  void CompleteDisplayed();
  void CompleteExited();

  struct ActionSlot {
    CObjectId id;
    ActionEntry entry;
  };
  // Index of the first slot whose id is not below id.
  int ActionLowerBound(const CObjectId& id) const;

  View* m_pParentView;
  IActionController* m_pController = nullptr;
  const void* m_pParameters = nullptr;
  KIV::TString<char> m_name;
  CObjectId m_viewId;
  bool m_isRoot;
  bool m_updateController = true;
  CZL_ZPlayer* m_pPlayer = nullptr;
  bool m_navigationBar = false;
  void* m_pSharedContext = nullptr;
  KIV::CGrowableArray<View*> m_registeredViews;
  bool m_navigationSaved = true;
  bool m_navigationSuspended = false;
  KIV::TString<char> m_movieName;
  KIV::CGrowableArray<KIV::TString<char>> m_textureLibraries;
  KIV::CGrowableArray<CObjectId> m_textureSets;
  KIV::CGrowableArray<KIV::TString<char>> m_textures;
  CObjectId m_navigationInputBind;
  KIV::CGrowableArray<CObjectId> m_expectedTransitions;
  KIV::GVector3 m_xAxis3D{1.0f, 0.0f, 0.0f};
  KIV::GVector3 m_yAxis3D{0.0f, 1.0f, 0.0f};
  KIV::GVector3 m_zAxis3D{0.0f, 0.0f, 1.0f};
  KIV::GVector3 m_position3D{0.0f, 0.0f, 0.0f};
  bool m_useFastRendering = false;
  bool m_is3D = false;
  bool m_skinning = false;
  CObjectId m_worldWrapper;
  CObjectId m_dataViewId;
  CObjectId m_dataElementId;
  PublisherHelper<LifeTimeObserver> m_lifetime;
  BaseViewDebugger* m_pDebugger = nullptr;
  IViewCompletionListener* m_pDisplayedListener = nullptr;
  IViewCompletionListener* m_pExitedListener = nullptr;
  KIV::CGrowableArray<ActionSlot> m_actions;
  KIV::CGrowableArray<EventNotification> m_notifications;
  ViewMap m_childViews;
  KIV::CGrowableArray<Behaviour*> m_behaviours;
  bool m_inputEnablePending = false;
  bool m_inputEnableRequested = true;
  bool m_inputEnabled = true;
  KIV::CGrowableArray<IQueryableValueWrap*> m_valueSetters;
  KIV::CGrowableArray<DataView::IModelBinder*> m_elementProperties;
  ElementList m_scratch;
};


// Event and action names the views send and hear.
const CObjectId& ViewDisplayedId();           // "VIEW_DISPLAYED"
const CObjectId& ViewExitingId();             // "VIEW_EXITING"
const CObjectId& FrameLabelReachedId();       // "FRAME_LABEL_REACHED"
const CObjectId& InputPressedEventId();       // "INPUT_PRESSED"
const CObjectId& InputReleasedEventId();      // "INPUT_RELEASED"
const CObjectId& ObjectFocusChangedEventId();  // "EVENT_OBJECT_FOCUS_CHANGED"
const CObjectId& FocusActivationId();         // "FocusActivation"
const CObjectId& RenderToTextureSectionId();  // "RenderToTextureRenderSection"

// The reflected record of what a view's debugger shows, described before the program runs.
extern KIV::Metadata::Class* const g_pViewDebuggerMetadata;

}  // namespace Widgets
