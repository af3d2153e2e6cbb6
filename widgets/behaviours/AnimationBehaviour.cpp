/*
 * Turns incoming actions into timeline jumps and reached frame labels into new actions. Descriptor
 * keys fill three lookup tables, which HandleAction and OnFrameLabel then search. A jump is queued
 * on the target when it is a FastWidget or a View; other element types are ignored. Two event
 * registry nodes, held from constructor to destructor, announce the start of a matched action and
 * the arrival of the update action.
 */
#include "widgets/behaviours/AnimationBehaviour.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "widgets/core/FastWidget.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
struct AnimationNames {
  CObjectId updateNeeded{"UPDATE_NEEDED"}, failed{"AnimationBehaviour_FailToPlayAnim"};
};
const AnimationNames& AnimationN() {
  static const AnimationNames s_names;
  return s_names;
}
// Building the ids in this initializer creates them during static initialization instead of at the
// first action handled.
[[maybe_unused]] const bool g_animationIdsBuilt = (AnimationBehaviourClassId(), AnimationN(), true);

// A whole decimal number of 32 bits; false for anything else.
bool AnimationReadInt(const char* text, KIV::int32* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // "12a" fails because parsing stops at the 'a'; 2147483648 fits a long long but not 32 bits. On
  // failure the output is left untouched.
  if (end == text || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<KIV::int32>(value);
  return true;
}
}  // namespace

const ClassID& AnimationBehaviourClassId() {
  static const ClassID s_id("AnimationBehaviour", &BehaviourClassId());
  return s_id;
}

AnimationBehaviour::AnimationBehaviour(const char* name, View* ownerView)
    : TBehaviour(name, ownerView), m_onPlayed(this, &AnimationBehaviour::OnLabelPlayed) {
  // Without a registry no node is assigned here, so the code that fires the nodes tests them for
  // null first.
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->AssignNode(m_pStartNode, "UI/LIST/START_ANIM");
    registry->AssignNode(m_pEndNode, "UI/LIST/END_ANIM");
  }
}

AnimationBehaviour::~AnimationBehaviour() {
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->ReleaseNode(m_pStartNode);
    registry->ReleaseNode(m_pEndNode);
  }
  m_pStartNode = nullptr;
  m_pEndNode = nullptr;
}

void AnimationBehaviour::FireStart() {
  if (m_pStartNode != nullptr) m_pStartNode->Fire(nullptr, nullptr);
}

// The owner view's movie is passed along only when ownMovie is set, which is the case for the
// behaviour's own target and not for a child found by path. Only the FastWidget branch hands over
// m_onPlayed, so a View's result does not reach OnLabelPlayed.
void AnimationBehaviour::PlayOn(UIElement* element, const Text& label, KIV::int32 parameter, bool ownMovie) {
  if (element == nullptr) return;
  if (element->IsA(FastWidgetClassId())) {
    View* view = GetOwnerView();
    CZL_ZFlashFile* movie = ownMovie && view != nullptr ? view->GetFlashFile() : nullptr;
    static_cast<FastWidget*>(element)->QueueGoToLabel(label.c_str(), &m_onPlayed, movie, parameter);
  } else if (element->IsA(ViewClassId())) {
    static_cast<View*>(element)->QueueGoToLabel(label.c_str(), parameter);
  }
}

void AnimationBehaviour::PlayLabel(const Text& label, KIV::int32 parameter) { PlayOn(GetTarget(0), label, parameter, true); }

void AnimationBehaviour::GoToFrame(KIV::int32 frame) {
  UIElement* target = GetTarget(0);
  // The queue calls take 16 bits: 65535 passes, while 65536 would wrap to 0 in the cast below and
  // is dropped here.
  if (target == nullptr || frame < 0 || frame > 0xFFFF) return;
  const auto number = static_cast<KIV::uint16>(frame);
  if (target->IsA(FastWidgetClassId())) {
    View* view = GetOwnerView();
    static_cast<FastWidget*>(target)->QueueGoToFrame(number, nullptr, view != nullptr ? view->GetFlashFile() : nullptr, false);
  } else if (target->IsA(ViewClassId())) {
    static_cast<View*>(target)->QueueGoToFrame(number);
  }
}

// An action may stand in both tables: the label jump is then queued before the frame jump, and the
// start node fires twice. The start node follows the table match, so it fires even if no element
// was found to play on. The result is false whatever matched.
bool AnimationBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (const AnimationActionEntry* entry = m_labelActions.Find(action)) {
    if (entry->targetPath.IsEmpty()) {
      PlayLabel(entry->label, entry->parameter);
    } else if (UIElement* target = GetTarget(0)) {
      PlayOn(target->FindChild(entry->targetPath.c_str(), false), entry->label, entry->parameter, false);
    }
    FireStart();
  }
  if (const KIV::int32* frame = m_frameActions.Find(action)) {
    GoToFrame(*frame);
    FireStart();
  }
  if (action == AnimationN().updateNeeded && m_pEndNode != nullptr) m_pEndNode->Fire(nullptr, nullptr);
  return false;
}

bool AnimationBehaviour::OnFrameLabel(const char* label) {
  const CObjectId id(label != nullptr ? label : "");
  if (const CObjectId* action = m_frameLabelActions.Find(id)) SendEvent(*action, NoValue());
  return false;
}

void AnimationBehaviour::OnLabelPlayed(const ZActionResult* result) {
  // A missing result is not counted as a failure; only an explicit zero sends the event.
  if (result != nullptr && result->success == 0) SendEvent(AnimationN().failed, NoValue());
}

void AnimationBehaviour::AddAnimationAction(const Parameters& items) {
  if (items.Count() < 2 || items[0].IsEmpty() || items[1].IsEmpty()) return;
  AnimationActionEntry entry;
  entry.label = items[1].c_str();
  // A third item that is not a number does not reject the entry; the parameter becomes 0.
  if (items.Count() > 2 && !AnimationReadInt(items[2].c_str(), &entry.parameter)) entry.parameter = 0;
  if (items.Count() > 3) entry.targetPath = items[3].c_str();
  // Repeating an action replaces its earlier entry.
  m_labelActions.InsertOrAssign(CObjectId(items[0].c_str()), entry);
}

void AnimationBehaviour::AddAnimationActionFrame(const Parameters& items) {
  KIV::int32 frame = 0;
  // Only the number's format is checked here: 70000 is stored, and GoToFrame ignores it when the
  // action arrives.
  if (items.Count() != 2 || items[0].IsEmpty() || !AnimationReadInt(items[1].c_str(), &frame)) return;
  m_frameActions.InsertOrAssign(CObjectId(items[0].c_str()), frame);
}

void AnimationBehaviour::AddFrameLabelAction(const Parameters& items) {
  if (items.Count() != 2 || items[0].IsEmpty() || items[1].IsEmpty()) return;
  m_frameLabelActions.InsertOrAssign(CObjectId(items[0].c_str()), CObjectId(items[1].c_str()));
}

void AnimationBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Functor = GSetPropretyFunctor1<AnimationBehaviour, Parameters>;
  const struct {
    const char* key;
    Functor::Setter setter;
  } keys[] = {
      {"AnimationAction", &AnimationBehaviour::AddAnimationAction},
      {"AnimationActionFrame", &AnimationBehaviour::AddAnimationActionFrame},
      {"FrameLabelAction", &AnimationBehaviour::AddFrameLabelAction},
  };
  for (const auto& key : keys) {
    // A key whose functor could not be created is skipped, and the others are still registered.
    if (auto* functor = NewSetFunctor<Functor>(key.setter)) {
      r.InsertProperty(AnimationBehaviourClassId().GetId(), key.key, functor, CPropertiesRegister::kNullValue);
    }
  }
}

}  // namespace Widgets
