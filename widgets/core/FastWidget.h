#pragma once
// FastWidget: a leaf widget bound to one placed object (its clip) of a movie. It finds its clip by
// name through its movie interface, keeps what it sets on the clip (extra matrix, colour transform,
// visibility, enable, layer, skin, frame state) so that a clip bound later receives it, drives the
// clip through the movie's action queue, owns the named visual states of the clip (see
// StatesController) and tells its behaviours and event listeners what happened.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Functor.h"
#include "movieplayer/display/ColorTransform.h"
#include "movieplayer/views/ZL_ZMovieInterface.h"
#include "widgets/core/StatesController.h"
#include "widgets/core/UIElementCommon.h"

class CZL_ZFlashFile;
class CZL_ZPlacedObj;
class ISkinManager;
struct SpritePlayback;
struct ZActionResult;
struct ZRect;

namespace Widgets {

class FastWidget;

// What a widget event (a name such as "EVENT_SHOWN") calls: one listener per name and widget.
class IBehaviourInterface {
 public:
  virtual ~IBehaviourInterface() = default;
  virtual void OnWidgetEvent(FastWidget* widget, const char* event) = 0;
};

namespace DataView {
class DataRequesterDecorator;
}

class FastWidget : public UIElementCommon, public CZL_ZMovieInterface {
 public:
  using Completion = KIV::GFunctor1<const ZActionResult*>;
  // The descriptor register hands widgets over as this class.
  using PropertyRoot = FastWidget;
  // The widget flags byte.
  static constexpr KIV::uint8 kColorSet = 0x01, kMatrixSet = 0x02, kSkinningEnabled = 0x04, kSkinningChosen = 0x08,
                              kFrameStateTransition = 0x10, kApplyFrameStateOnBind = 0x20, kOwnsSkin = 0x40,
                              kDynamic = 0x80;

  FastWidget(const char* name, View* ownerView);
  ~FastWidget() override;
  FastWidget(const FastWidget&) = delete;
  FastWidget& operator=(const FastWidget&) = delete;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  const char* GetName() const override { return UIElementCommon::GetName(); }
  // A child widget's clip interface joins this one's, so that the clip's children are offered to it.
  bool AddChild(UIElement* element) override;

  // Binds the widget to that clip whatever its name (none unbinds); the stored settings are applied.
  void SetPlacedObject(CZL_ZPlacedObj* object);
  CZL_ZPlacedObj* GetPlacedObject() const { return m_pPlacedObj; }
  CZL_ZFlashFile* GetMovie() const;
  SpritePlayback* GetClip() const;

  // ---- the movie's side
  // An offered clip of the widget's name binds (a dynamic widget takes none this way); the stored
  // matrix, colour, skin choice and frame state are given to it.
  bool LinkPlacedObj(CZL_ZPlacedObj* object) override;
  // Binds the object whatever its name (a name map chose it); the widget is dynamic from then on and
  // refuses offers by name.
  bool AttachDynamically(CZL_ZPlacedObj* object);
  void UnlinkPlacedObj() override;
  // A child clip: a "STATE_" clip goes to the first child widget without a clip that takes it and
  // is registered as a state.
  bool TakeChild(CZL_ZPlacedObj* object) override;
  // The bound clip's first-frame set-up is over: the plug-ins, "EVENT_INIT", "FRM_<prefix>Enter",
  // then "INIT" to the behaviours.
  void OnPlacedObjInit() override;
  void OnAction(const KIV::CObjectId& action) override;
  using UIElementCommon::OnAction;
  void GetParentNames(ParentNames& names) override;
  ISkinManager* SetSkin(ISkinManager* skin) override;
  // The clip's enabled flag and the interface's at once; enabling tells "WIDGET_ENABLED" here and
  // below.
  void SetEnable(bool on) override;

  // Enabled flag of the widget at once; its clip's through the movie's queue.
  virtual void SetEnabled(bool enabled);
  // The widget's and its clip's enabled flags at once; on enabling the widget and its child
  // widgets are told.
  virtual void SetEnabledImmediate(bool enabled);
  void QueueEnable(bool enabled);
  // A go-to-label action for the clip, queued after the given number of frames; false when none
  // could be taken. The completion, when given, is called with the result once the action ran.
  virtual bool QueueGoToLabel(const char* label, Completion* done, CZL_ZFlashFile* movie, KIV::int32 frameDelay);
  // A go-to-frame action for the clip; with stopAfter the clip is stopped there.
  virtual bool QueueGoToFrame(KIV::uint16 frame, Completion* done, CZL_ZFlashFile* movie, bool stopAfter);
  bool HasFrameLabel(const char* label) const;

  // ---- what the widget sets on its clip (stored when unbound)
  void SetVisible(bool visible) override;
  bool IsVisible() const { return IsVisibleFlag(); }
  virtual void SetScale(float x, float y);
  KIV::GVector2 GetScale() const;
  void SetPosition(const KIV::GVector2& position);
  KIV::GVector2 GetPosition() const;
  void SetX(float x);
  void SetY(float y);
  void SetRotation(float degrees);
  const KIV::GMatrix& GetExtraMatrix() const { return m_extraMatrix; }
  void SetColor(const KIV::GVector4& color);
  void SetAlpha(unsigned char alpha);
  void SetTint(const char* text);
  void SetColorTransform(KIV::uint32 packedRgba);
  void ResetColorTransform();
  const ColorTransform& GetColorTransform() const { return m_color; }
  void SetLayer(short layer);
  void SetSkinOneColor(const KIV::GVector4& color);
  // Exactly four texts of four numbers; anything else is ignored.
  void SetSkinFourColor(const char* const* colors, int count);
  void SetSkinManagerPointer(ISkinManager* skin);
  void SetSkinningEnabled(bool on);
  void SetUseFrameStateTransition(bool on);
  void SetFrameStatePrefix(const char* prefix);
  const KIV::TString<char>& GetFrameStatePrefix() const { return m_frameStatePrefix; }
  void SetFrameState(const char* name);
  const KIV::TString<char>& GetFrameState() const { return m_frameState; }
  void SetEventName(const char* name) { m_eventName = name != nullptr ? name : ""; }
  const KIV::TString<char>& GetEventName() const { return m_eventName; }
  void SetDynamicCharacter(const CObjectId& id);
  void SetDynamicClone(const char* name);
  void SetStatesAnimationEnable(const char* text);
  void Rename(const char* name);
  void GetBounds(ZRect* out);
  KIV::uint8 GetWidgetFlags() const { return m_uWidgetFlags; }
  // The navigation flag of the widget, copied into its clip's navigation object (0 keeps the clip out
  // of pad navigation); a clip bound later receives it.
  void SetNavFlag(KIV::uint8 flag);
  KIV::uint8 GetNavFlag() const { return m_uNavFlag; }

  // ---- named states
  // With animation; raises "STATE_CHANGED" when the state changed.
  bool SetState(const char* name);
  const char* GetState() const { return m_states.GetCurrentState().c_str(); }
  // Without animation, on this widget and then on every child widget below it.
  void SetStateRecursively(const char* name);
  // A child clip was placed: one named "STATE_..." (any case) gets its widget registered.
  bool OnStateClipPlaced(const char* clipName, FastWidget* clipWidget);
  void SetStartOnStateChange(bool on) { m_states.SetStartOnStateChange(on); }
  void SetStateAnimationStack(bool on) { m_states.SetStateAnimationStack(on); }
  StatesController& GetStates() { return m_states; }
  const StatesController& GetStates() const { return m_states; }

  // The label goes to the states first, then to the child plug-ins.
  bool OnFrameLabel(const char* label) override;
  // Children not found among the widget's own are searched in the current state's widget.
  UIElement* FindChild(const char* name, bool recursive) override;

  // ---- properties and data
  // The widget's element of that id: a child, a plug-in, a registered element, else one created
  // (and kept) by CreateProperty; null when none can be.
  DataView::IModelBinder* GetProperty(const CObjectId& id);
  DataView::IModelBinder* GetPropertyByName(const char* name);
  virtual DataView::IModelBinder* CreateProperty(const CObjectId& id);
  bool BindPropertyToRequester(const char* source, IDataRequester* requester, DataView::DataRequesterDecorator* decorator,
                               const CObjectId& propertyId);
  bool BindPropertyToPath(const char* path, DataView::DataRequesterDecorator* decorator, const CObjectId& propertyId);
  // The created property joins the widget's elements and is freed with it.
  void KeepProperty(DataView::IModelBinder* property);
  void SetDataContextByPath(const char* path);

  // ---- notifications and events
  // "STATE_CHANGED", "WIDGET_ENABLED", "INIT", ...: posted to the widget's own behaviours.
  virtual void RaiseNotification(const CObjectId& notification);
  void Notify(const CObjectId& notification, const KIV::GVariant& value) { PostAction(notification, value, GetElementId()); }
  void AddEventListener(const char* event, IBehaviourInterface* listener);
  void RaiseEvent(const char* event);

 protected:
  // The stored settings go to the freshly bound clip.
  virtual void ApplyToPlacedObj();
  void OfferPlacedChildren();
  void ApplyMatrix();
  void ApplyColor();
  // A skin the widget made and owns.
  void SetOwnedSkin(ISkinManager* skin);
  void SetWidgetFlag(KIV::uint8 flag, bool on) {
    m_uWidgetFlags = on ? static_cast<KIV::uint8>(m_uWidgetFlags | flag) : static_cast<KIV::uint8>(m_uWidgetFlags & ~flag);
  }

 private:
  void NotifyEnabled();
  void ApplyFrameState(const KIV::TString<char>& previous);

  ColorTransform m_color;
  KIV::GMatrix m_extraMatrix = KIV::GMatrix::IDENTITY;
  KIV::uint8 m_uWidgetFlags = kApplyFrameStateOnBind;
  KIV::uint8 m_uNavFlag = 1;
  bool m_navFlagSet = false;
  StatesController m_states;
  struct EventListener {
    KIV::TString<char> name;
    IBehaviourInterface* listener;
  };
  KIV::CGrowableArray<EventListener> m_listeners;
  KIV::TString<char> m_frameState;
  KIV::TString<char> m_frameStatePrefix;
  KIV::TString<char> m_eventName;
  KIV::TString<char> m_dynamicClone;
  CObjectId m_dynamicCharacter;
  KIV::CGrowableArray<DataView::IModelBinder*> m_ownedProperties;
  IDataRequester* m_pDataRequester = nullptr;
};

const CObjectId& StateChangedId();
const CObjectId& EnabledNotificationId();  // "WIDGET_ENABLED"
const CObjectId& WidgetInitId();           // "INIT"
const CObjectId& DataContextChangedId();
const CObjectId& BoundsChangedId();  // "PlacedObjBoundsChanged"
const ClassID& WidgetClassId();

}  // namespace Widgets
