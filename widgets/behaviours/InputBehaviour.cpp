/*
 * Translates pad input, view texts and incoming actions through lookup maps that the descriptor
 * keys fill. A press or release passes the pad check, then the optional one-at-a-time lock in
 * m_held, and SendMapped sends the action mapped to the button. Filters run the other way:
 * HandleAction looks an incoming action up in the filter maps and hands the stored button codes to
 * the player.
 */
#include "widgets/behaviours/InputBehaviour.h"

#include <cstdlib>
#include <strings.h>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
[[maybe_unused]] const bool g_inputBehaviourIdBuilt = (InputBehaviourClassId(), true);
}

const ClassID& InputBehaviourClassId() {
  static const ClassID s_id("InputBehaviour", &BehaviourClassId());
  return s_id;
}

InputBehaviour::InputBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {}

// The call is made even when this behaviour never gave a filter of its own.
InputBehaviour::~InputBehaviour() { GiveFilter(KIV::CGrowableArray<KIV::int32>(), false); }

void InputBehaviour::GiveFilter(const KIV::CGrowableArray<KIV::int32>& codes, bool exclude) {
  View* view = GetOwnerView();
  CZL_ZPlayer* player = view != nullptr ? view->GetPlayer() : nullptr;
  if (player != nullptr) player->SetNavigationFilter(codes, exclude);
}

// The include map is asked first, so an action listed in both maps gets the include filter.
bool InputBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (const auto* codes = m_include.Find(action)) {
    GiveFilter(*codes, false);
  } else if (const auto* excluded = m_exclude.Find(action)) {
    GiveFilter(*excluded, true);
  }
  return false;
}

bool InputBehaviour::AcceptsPad(int pad) const {
  if (m_allPads) return true;
  for (int entry : m_pads) {
    if (entry == pad) return true;
  }
  return false;
}

void InputBehaviour::SendMapped(const InputMap& map, const InputRecord& input) {
  const InputEntry* entry = map.Find(input.code);
  // A REPEAT_OFF entry sends only while the repeat count is 0; other entries send on repeats as
  // well.
  if (entry != nullptr && (entry->repeat || input.repeat == 0)) SendEvent(entry->action, NoValue());
}

bool InputBehaviour::OnInputPressed(const InputRecord& input) {
  if (!AcceptsPad(input.pad)) return true;
  // The first mapped button takes the lock and keeps it until its release: while button 5 is held,
  // a press of button 7 is ignored, but repeats of 5 pass.
  if (m_oneAtATime != 0) {
    if (m_held != -1 && m_held != input.code) return true;
    // A button with just a release action must take the lock too, since in this mode
    // OnInputReleased sends nothing unless the code matches m_held.
    if (m_press.Find(input.code) == nullptr && m_release.Find(input.code) == nullptr) return true;
    m_held = input.code;
  }
  SendMapped(m_press, input);
  return true;
}

bool InputBehaviour::OnInputReleased(const InputRecord& input) {
  if (!AcceptsPad(input.pad)) return true;
  if (m_oneAtATime == 0) {
    SendMapped(m_release, input);
  } else if (m_held == input.code) {
    SendMapped(m_release, input);
    m_held = -1;
  }
  return true;
}

void InputBehaviour::OnAction(const char* action) {
  if (action == nullptr) return;
  if (const CObjectId* mapped = m_textActions.Find(CObjectId(action))) SendEvent(*mapped, NoValue());
}

void InputBehaviour::AddTo(InputMap& map, const Parameters& items) {
  if (items.Count() != 2 && items.Count() != 3) return;
  if (items[0].IsEmpty() || items[1].IsEmpty()) return;
  InputEntry entry;
  entry.action = CObjectId(items[1].c_str());
  // Case does not matter, and any other third item leaves repeating on.
  entry.repeat = !(items.Count() == 3 && ::strcasecmp(items[2].c_str(), "REPEAT_OFF") == 0);
  // Each map holds one action per button: a later line for the same button replaces the earlier
  // one.
  map.InsertOrAssign(PadButtonFromName(items[0].c_str()), entry);
}

void InputBehaviour::AddPressAction(const Parameters& items) { AddTo(m_press, items); }
void InputBehaviour::AddReleaseAction(const Parameters& items) { AddTo(m_release, items); }

void InputBehaviour::AddVirtualPressAction(const Parameters& items) {
  if (items.Count() != 2 || items[0].IsEmpty() || items[1].IsEmpty()) return;
  m_textActions.InsertOrAssign(CObjectId(items[0].c_str()), CObjectId(items[1].c_str()));
}

void InputBehaviour::AddFilter(FilterMap& map, const Parameters& items) {
  if (items.Count() < 1) return;
  KIV::CGrowableArray<KIV::int32> codes;
  // An action without buttons stores an empty list; in the include map that leads to the same call
  // as the destructor's, so the action lifts the filter.
  for (int i = 1; i < items.Count(); ++i) codes.PushBack(PadButtonFromName(items[i].c_str()));
  map.InsertOrAssign(CObjectId(items[0].c_str()), codes);
}

void InputBehaviour::AddIncludeFilter(const Parameters& items) { AddFilter(m_include, items); }
void InputBehaviour::AddExcludeFilter(const Parameters& items) { AddFilter(m_exclude, items); }

void InputBehaviour::SetCurrentPads(const Parameters& items) {
  // Entries not given keep their earlier value, and items past the seventh are ignored.
  for (int i = 0; i < items.Count() && i < kPadCount; ++i) {
    char* end = nullptr;
    const long pad = std::strtol(items[i].c_str(), &end, 10);
    // A text that is no number leaves the entry accepting nothing.
    m_pads[i] = end != items[i].c_str() && pad >= -1 && pad < kPadCount ? static_cast<int>(pad) : -1;
  }
  // True only when all seven entries are -1. On a new object the items 0 and 2 give 0, 2 and five
  // times -1, so pad 2 is heard and pad 1 is not.
  m_allPads = true;
  for (int entry : m_pads) m_allPads = m_allPads && entry == -1;
}

void InputBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Functor = GSetPropretyFunctor1<InputBehaviour, Parameters>;
  const struct {
    const char* key;
    Functor::Setter setter;
  } keys[] = {
      {"InputPressAction", &InputBehaviour::AddPressAction},
      {"InputReleaseAction", &InputBehaviour::AddReleaseAction},
      {"VirtualInputPressAction", &InputBehaviour::AddVirtualPressAction},
      {"IncludeOnlyInputAction", &InputBehaviour::AddIncludeFilter},
      {"ExcludeOnlyInputAction", &InputBehaviour::AddExcludeFilter},
      {"CurrentPad", &InputBehaviour::SetCurrentPads},
  };
  const CObjectId& c = InputBehaviourClassId().GetId();
  // The setters in the table share one signature; PressOneAtATime takes an int and so is
  // registered apart.
  for (const auto& key : keys) {
    if (auto* functor = NewSetFunctor<Functor>(key.setter)) r.InsertProperty(c, key.key, functor, CPropertiesRegister::kNullValue);
  }
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<InputBehaviour, int>>(&InputBehaviour::SetPressOneAtATime)) {
    r.InsertProperty(c, "PressOneAtATime", f, "0");
  }
}

}  // namespace Widgets
