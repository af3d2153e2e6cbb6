#pragma once
// AnimationBehaviour: turns actions into movie animations and frame labels into actions. A listed
// action ("AnimationAction") sends a clip (the target or its child at a path) or a view's movie to a
// frame label, another ("AnimationActionFrame") to a frame number; both fire "UI/LIST/START_ANIM",
// "UPDATE_NEEDED" fires "UI/LIST/END_ANIM". A label the view's movie reaches ("FrameLabelAction")
// becomes an action of the target; a label the clip does not have is reported by
// "AnimationBehaviour_FailToPlayAnim".
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Functor.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"

class CPropertiesRegister;
struct ZActionResult;

namespace Widgets {

const ClassID& AnimationBehaviourClassId();

class AnimationBehaviour : public TBehaviour<UIElement> {
 public:
  using Text = KIV::TString<char>;
  using Parameters = DataView::StringArray<256>;
  struct AnimationActionEntry {
    Text label;
    KIV::int32 parameter = 0;
    Text targetPath;
  };

  AnimationBehaviour(const char* name, View* ownerView);
  ~AnimationBehaviour() override;

  const ClassID& GetClassID() const override { return AnimationBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  bool OnFrameLabel(const char* label) override;
  // The completion of a label animation of a widget.
  void OnLabelPlayed(const ZActionResult* result);

  void PlayLabel(const Text& label, KIV::int32 parameter);
  void GoToFrame(KIV::int32 frame);

  // ---- descriptor keys
  void AddAnimationAction(const Parameters& items);       // action, label [, parameter [, path]]
  void AddAnimationActionFrame(const Parameters& items);  // action, frame
  void AddFrameLabelAction(const Parameters& items);      // label, action
  static void RegisterProperties(CPropertiesRegister& r);

  const KIV::MapArray<CObjectId, AnimationActionEntry, CObjectIdLess>& GetLabelActions() const { return m_labelActions; }

 private:
  void PlayOn(UIElement* element, const Text& label, KIV::int32 parameter, bool ownMovie);
  void FireStart();

  KIV::MapArray<CObjectId, AnimationActionEntry, CObjectIdLess> m_labelActions;
  KIV::MapArray<CObjectId, KIV::int32, CObjectIdLess> m_frameActions;
  KIV::MapArray<CObjectId, CObjectId, CObjectIdLess> m_frameLabelActions;
  EventRegistry::EventNode* m_pStartNode = nullptr;
  EventRegistry::EventNode* m_pEndNode = nullptr;
  KIV::GFunctor1C<AnimationBehaviour, const ZActionResult*> m_onPlayed;
};

}  // namespace Widgets
