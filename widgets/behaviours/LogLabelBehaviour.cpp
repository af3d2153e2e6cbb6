/*
 * Runs a small state machine that moves messages from a sorted ring into slots. From idle, Update
 * starts either an entrance or a removal; the clip's end label then moves the state to a short
 * delay, and Update counts that down back to idle. Entry k of m_shown belongs to slot k, so
 * erasing an entry moves the later texts up one slot. Without the end labels the state never
 * returns to idle and nothing further enters or leaves.
 */
#include "widgets/behaviours/LogLabelBehaviour.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/controls/Label.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {

struct LogLabelNames {
  CObjectId idle{"Idle"}, entering{"NewLogEntering"}, removing{"RemovingLog"}, delay{"Delay"};
};
// A function static, so the names exist even when this is called during the static initialisation
// of another source file.
const LogLabelNames& LogLabelN() {
  static const LogLabelNames s_names;
  return s_names;
}

[[maybe_unused]] const bool g_logLabelIdsBuilt = (LogLabelBehaviourClassId(), LogLabelN(), true);

// Frames the behaviour waits after an animation ended.
constexpr int kLogDelayFrames = 3;

// A priority of 5 comes before 2; at equal priority, 3 seconds of waiting time left come before
// 10. LogNumber lets no NaN through, which would break the strict ordering that the sort requires.
bool LogEntryBefore(const LogEntry& a, const LogEntry& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  if (a.waitingTime != b.waitingTime) return a.waitingTime < b.waitingTime;
  return a.displayTime < b.displayTime;
}

// Trailing text is ignored, so "2.5s" gives 2.5, while "abc", "nan" and "inf" give the fallback.
float LogNumber(const char* text, float fallback) {
  if (text == nullptr || text[0] == '\0') return fallback;
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  // Text that is no number, or no finite one, keeps the default.
  if (end == text || !(value == value) || value > 3.0e38f || value < -3.0e38f) return fallback;
  return value;
}

}  // namespace

// ---- the queue

bool LogEntryRing::Grow() {
  // Capacity goes 0, 4, 8, 16 and so on. If the resize fails, the ring is still as it was.
  const int capacity = m_slots.Count() == 0 ? 4 : m_slots.Count() * 2;
  KIV::CGrowableArray<LogEntry> grown;
  if (!grown.Resize(capacity)) return false;
  // Reads through the old head, so the entries are unrolled: with head 3 in 4 slots, slots 3, 0,
  // 1, 2 are copied to 0, 1, 2, 3. The head may be reset only after this.
  for (int i = 0; i < m_count; ++i) grown[i] = (*this)[i];
  m_slots = std::move(grown);
  m_head = 0;
  return true;
}

bool LogEntryRing::PushBack(const LogEntry& entry) {
  // An empty ring has count and capacity 0 and therefore grows here, which keeps the remainder
  // below from dividing by zero.
  if (m_count == m_slots.Count() && !Grow()) return false;
  m_slots[(m_head + m_count) % m_slots.Count()] = entry;
  ++m_count;
  return true;
}

bool LogEntryRing::PopFront(LogEntry* out) {
  if (m_count == 0) return false;
  if (out != nullptr) *out = (*this)[0];
  (*this)[0] = LogEntry();
  m_head = (m_head + 1) % m_slots.Count();
  --m_count;
  return true;
}

// Later entries move down one index, so a loop that erases must look at the same index again. The
// vacated last place is reset so that it does not hold on to its texts.
void LogEntryRing::EraseAt(int index) {
  if (index < 0 || index >= m_count) return;
  for (int i = index; i + 1 < m_count; ++i) (*this)[i] = (*this)[i + 1];
  (*this)[m_count - 1] = LogEntry();
  --m_count;
}

// The entries may wrap around the end of the storage, so they are sorted in a contiguous copy and
// written back by logical index; the head does not move.
void LogEntryRing::Sort() {
  std::vector<LogEntry> entries;
  entries.reserve(static_cast<size_t>(m_count));
  for (int i = 0; i < m_count; ++i) entries.push_back((*this)[i]);
  std::stable_sort(entries.begin(), entries.end(), LogEntryBefore);
  for (int i = 0; i < m_count; ++i) (*this)[i] = entries[static_cast<size_t>(i)];
}

// ---- the behaviour

const ClassID& LogLabelBehaviourClassId() {
  static const ClassID s_id("LogLabelBehaviour", &BehaviourClassId());
  return s_id;
}

LogLabelBehaviour::LogLabelBehaviour(const char* name, View* ownerView)
    : TBehaviour(name, ownerView), m_state(LogLabelN().idle) {
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

LogLabelBehaviour::~LogLabelBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
}

void LogLabelBehaviour::RegisterProperties(CPropertiesRegister& r) {
  const char* const none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<LogLabelBehaviour, Text>("AddSlot", &LogLabelBehaviour::AddSlot, none);
  r.RegisterProperty<LogLabelBehaviour, Text>("AddPathLabelInSlot", &LogLabelBehaviour::AddPathLabelInSlot, none);
  r.RegisterProperty<LogLabelBehaviour, int>("NumberLabelBySlot", &LogLabelBehaviour::SetNumberLabelBySlot, none);
  using Push = GSetPropretyFunctor1<LogLabelBehaviour, Parameters>;
  if (auto* f = NewSetFunctor<Push>(&LogLabelBehaviour::PushLog)) {
    r.InsertProperty(LogLabelBehaviourClassId().GetId(), "PushLog", f, none);
  }
}

void LogLabelBehaviour::AddSlot(const Text& name) { m_slots.PushBack(name); }
void LogLabelBehaviour::AddPathLabelInSlot(const Text& path) { m_labelPaths.PushBack(path); }

// The id is not copied, because callers have already matched it.
void LogLabelBehaviour::Replace(LogEntry& entry, const LogEntry& with) {
  entry.texts = with.texts;
  entry.displayTime = with.displayTime;
  entry.priority = with.priority;
  entry.waitingTime = with.waitingTime;
  entry.parameters = with.parameters;
}

// Fields are read by position. With two labels per slot, "A", "B", "5", "3" gives texts A and B,
// display time 5 and priority 3; the waiting time falls back to 10 and the entry has no name.
void LogLabelBehaviour::PushLog(const Parameters& items) {
  if (items.Count() == 0) return;
  LogEntry entry;
  const int texts = std::min(std::max(m_labelsPerSlot, 0), items.Count());
  for (int i = 0; i < texts; ++i) entry.texts.PushBack(TextLib::TextEntry::FromKey(items[i].c_str(), 0));
  int next = texts;
  // Each call moves on by one item and gives null past the end, so the four reads below must stay
  // in this order.
  const auto item = [&items, &next]() -> const char* { return next < items.Count() ? items[next++].c_str() : nullptr; };
  entry.displayTime = LogNumber(item(), 1.0f);
  const char* priority = item();
  entry.priority = priority != nullptr ? std::atoi(priority) : 0;
  entry.waitingTime = LogNumber(item(), 10.0f);
  const char* id = item();
  entry.id = CObjectId(id != nullptr ? id : "");

  const CObjectId none("");
  // Unnamed entries skip the search, so pushing the same unnamed message twice queues it twice.
  if (entry.id != none) {
    for (LogEntry& shown : m_shown) {
      if (shown.id != entry.id) continue;
      Replace(shown, entry);
      RefreshLabels();
      return;
    }
    for (int i = 0; i < m_queue.Count(); ++i) {
      if (m_queue[i].id != entry.id) continue;
      // The queue is not sorted here: a changed priority takes effect when the next new entry is
      // pushed.
      Replace(m_queue[i], entry);
      return;
    }
  }
  if (!m_queue.PushBack(entry)) return;
  m_queue.Sort();
}

// The path is looked up on each call and no pointer is kept. An index past the last slot gives
// null, which callers rely on when all slots are full.
Widget* LogLabelBehaviour::SlotWidget(int slot) {
  Widget* target = GetTarget(0);
  if (target == nullptr || slot < 0 || slot >= m_slots.Count()) return nullptr;
  UIElement* found = target->FindChild(m_slots[slot].c_str(), true);
  return found != nullptr && found->IsA(WidgetClassId()) ? static_cast<Widget*>(found) : nullptr;
}

Label* LogLabelBehaviour::SlotLabel(int slot, int label) {
  Widget* widget = SlotWidget(slot);
  if (widget == nullptr || label < 0 || label >= m_labelPaths.Count()) return nullptr;
  UIElement* found = widget->FindChild(m_labelPaths[label].c_str(), true);
  return found != nullptr && found->IsA(LabelClassId()) ? static_cast<Label*>(found) : nullptr;
}

void LogLabelBehaviour::RefreshLabels() {
  if (GetTarget(0) == nullptr) return;
  for (int k = 0; k < m_shown.Count() && k < m_slots.Count(); ++k) {
    if (Widget* slot = SlotWidget(k)) slot->SetVisible(true);
    for (int i = 0; i < m_labelsPerSlot && i < m_labelPaths.Count() && i < m_shown[k].texts.Count(); ++i) {
      if (Label* label = SlotLabel(k, i)) label->SetTextEntry(m_shown[k].texts[i]);
    }
  }
  for (int k = m_shown.Count(); k < m_slots.Count(); ++k) {
    if (Widget* slot = SlotWidget(k)) slot->SetVisible(false);
  }
}

// The entry stays in m_shown until "FRM_Out_end" arrives, so the text remains visible during the
// exit animation.
void LogLabelBehaviour::StartRemoving(int index) {
  if (GetTarget(0) == nullptr || m_state != LogLabelN().idle) return;
  m_state = LogLabelN().removing;
  m_removingIndex = index;
  if (Widget* slot = SlotWidget(index)) slot->QueueGoToLabel("FRM_Out", nullptr, nullptr, 0);
  for (int k = index + 1; k < m_slots.Count(); ++k) {
    Widget* slot = SlotWidget(k);
    if (slot != nullptr && slot->IsVisible()) slot->QueueGoToLabel("FRM_Up", nullptr, nullptr, 0);
  }
}

void LogLabelBehaviour::ShowNext() {
  if (GetTarget(0) == nullptr || m_state != LogLabelN().idle || m_shown.Count() >= m_slots.Count() ||
      m_queue.IsEmpty()) {
    return;
  }
  LogEntry entry;
  m_queue.PopFront(&entry);
  m_shown.PushBack(entry);
  m_state = LogLabelN().entering;
  RefreshLabels();
  if (Widget* slot = SlotWidget(m_shown.Count() - 1)) slot->QueueGoToLabel("FRM_Enter", nullptr, nullptr, 0);
}

void LogLabelBehaviour::CountDown(float dt) {
  for (LogEntry& shown : m_shown) shown.displayTime -= dt;
  // The first overdue entry takes the state out of idle; others that are overdue stay below zero
  // and get their turn at a later idle.
  for (int k = 0; k < m_shown.Count(); ++k) {
    if (m_shown[k].displayTime < 0.0f && m_state == LogLabelN().idle) StartRemoving(k);
  }
}

void LogLabelBehaviour::Update(float frameTime) {
  // Whichever call runs first gets the idle state. The phase flips after each finished animation,
  // so entrances and removals take turns when both are due.
  if (m_phase) {
    CountDown(frameTime);
    ShowNext();
  } else {
    ShowNext();
    CountDown(frameTime);
  }
  // Runs after ShowNext, so an entry in its last frame of waiting can still be shown. The index
  // moves on only when nothing was erased.
  for (int i = 0; i < m_queue.Count();) {
    m_queue[i].waitingTime -= frameTime;
    if (m_queue[i].waitingTime < 0.0f) {
      m_queue.EraseAt(i);
    } else {
      ++i;
    }
  }
  RefreshLabels();
  // Set to 3, the delay reaches 0 in the third Update after the end label. ShowNext and CountDown
  // have already run by then, so the next animation starts in the fourth.
  if (m_state == LogLabelN().delay && --m_delay <= 0) m_state = LogLabelN().idle;
}

bool LogLabelBehaviour::OnFrameLabel(const char* label) {
  if (label == nullptr) return false;
  const LogLabelNames& n = LogLabelN();
  if (m_state == n.entering && strcasecmp(label, "FRM_Enter_end") == 0) {
    m_state = n.delay;
    m_phase = !m_phase;
    m_delay = kLogDelayFrames;
  } else if (m_state == n.removing && strcasecmp(label, "FRM_Out_end") == 0) {
    m_state = n.delay;
    m_delay = kLogDelayFrames;
    // Must run before the entry is erased and the last slot hidden, because it picks the slots
    // that moved up by their visibility. Removing entry 0 of 3 sends slots 0 to 2 back to idle,
    // then leaves two entries and hides slot 2.
    for (int k = m_removingIndex; k < m_slots.Count(); ++k) {
      Widget* slot = SlotWidget(k);
      if (slot != nullptr && (k == m_removingIndex || slot->IsVisible())) {
        slot->QueueGoToLabel("FRM_Idle", nullptr, nullptr, 0);
      }
    }
    if (m_removingIndex >= 0 && m_removingIndex < m_shown.Count()) m_shown.EraseAt(m_removingIndex);
    if (Widget* slot = SlotWidget(m_shown.Count())) slot->SetVisible(false);
    m_phase = !m_phase;
    RefreshLabels();
  }
  return false;
}

}  // namespace Widgets
