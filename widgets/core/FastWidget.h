#pragma once
// FastWidget: a leaf widget bound to one placed object (its clip) of a movie. It drives that clip
// through the movie's action queue (go to a label or a frame, enable), owns the named visual states
// of the clip (see StatesController) and tells its behaviours when the state changes.
#include "kiv/core/Functor.h"
#include "widgets/core/StatesController.h"
#include "widgets/core/UIElementCommon.h"

class CZL_ZFlashFile;
class CZL_ZPlacedObj;
struct SpritePlayback;
struct ZActionResult;

namespace Widgets {

class FastWidget : public UIElementCommon {
 public:
  using Completion = KIV::GFunctor1<const ZActionResult*>;

  FastWidget(const char* name, View* ownerView);
  ~FastWidget() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Binds the widget to its clip (none unbinds); the clip's movie is the one actions go to.
  void SetPlacedObject(CZL_ZPlacedObj* object);
  CZL_ZPlacedObj* GetPlacedObject() const { return m_pPlacedObj; }
  CZL_ZFlashFile* GetMovie() const;
  SpritePlayback* GetClip() const;

  // Enabled flag of the widget at once; its clip's through the movie's queue.
  virtual void SetEnabled(bool enabled);
  // The widget's and its clip's enabled flags at once; on enabling the widget and its child
  // widgets are told.
  virtual void SetEnabledImmediate(bool enabled);
  // A go-to-label action for the clip, taken from the movie's pool and queued; false when none
  // could be taken. The completion, when given, is called with the result once the action ran.
  virtual bool QueueGoToLabel(const char* label, Completion* done, CZL_ZFlashFile* movie, KIV::int32 parameter);
  // A go-to-frame action for the clip; with stopAfter the clip is stopped there.
  virtual bool QueueGoToFrame(KIV::uint16 frame, Completion* done, CZL_ZFlashFile* movie, bool stopAfter);

  // ---- named states
  // With animation; raises "STATE_CHANGED" when the state changed.
  bool SetState(const char* name);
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

  // "STATE_CHANGED", "EVENT_ENABLED": posted to the widget's own behaviours.
  virtual void RaiseNotification(const CObjectId& notification);

 private:
  void NotifyEnabled();

  CZL_ZPlacedObj* m_pPlacedObj = nullptr;
  StatesController m_states;
};

const CObjectId& StateChangedId();
const CObjectId& EnabledNotificationId();

}  // namespace Widgets
