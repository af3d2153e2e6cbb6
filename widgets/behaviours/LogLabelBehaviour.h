#pragma once
// LogLabelBehaviour: a short log of messages in a fixed set of slot clips below its target. A message
// ("PushLog") waits in a queue ordered by priority, enters the first free slot with the slot's enter
// animation, stays for its display time, then leaves with the exit animation while the slots below
// move up. Only one slot animates at a time; a message that waits longer than its waiting time
// expires unseen. A message pushed again under the same name changes in place.
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace Widgets {

class Label;

const ClassID& LogLabelBehaviourClassId();

struct LogEntry {
  // One text per label of a slot.
  KIV::CGrowableArray<TextLib::TextEntry> texts;
  // Seconds the entry stays shown (counts down while shown).
  float displayTime = 1.0f;
  int priority = 0;
  // Seconds the entry may wait in the queue (counts down while queued).
  float waitingTime = 10.0f;
  CObjectId id;
  KIV::CGrowableArray<KIV::GVariant> parameters;
};

// The waiting entries: a ring that doubles when a push finds it full.
class LogEntryRing {
 public:
  int Count() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  LogEntry& operator[](int index) { return m_slots[(m_head + index) % m_slots.Count()]; }
  const LogEntry& operator[](int index) const { return m_slots[(m_head + index) % m_slots.Count()]; }
  bool PushBack(const LogEntry& entry);
  // The first entry, removed; false when empty.
  bool PopFront(LogEntry* out);
  void EraseAt(int index);
  // Higher priority first; then the shorter waiting time; then the shorter display time; remaining
  // ties keep their order.
  void Sort();
  int Capacity() const { return m_slots.Count(); }

 private:
  bool Grow();

  KIV::CGrowableArray<LogEntry> m_slots;
  int m_head = 0;
  int m_count = 0;
};

class LogLabelBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  using Parameters = DataView::StringArray<128>;

  LogLabelBehaviour(const char* name, View* ownerView);
  ~LogLabelBehaviour() override;

  static const ClassID& StaticClassId() { return LogLabelBehaviourClassId(); }
  const ClassID& GetClassID() const override { return LogLabelBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  void Update(float frameTime) override;
  // The slot clips' "FRM_Enter_end" and "FRM_Out_end"; never consumes the label.
  bool OnFrameLabel(const char* label) override;

  // ---- descriptor keys
  void AddSlot(const Text& name);
  void AddPathLabelInSlot(const Text& path);
  void SetNumberLabelBySlot(int count) { m_labelsPerSlot = count; }
  // Text keys (one per label of a slot), then display time (1), priority (0), waiting time (10) and
  // a name (none); an empty list does nothing.
  void PushLog(const Parameters& items);
  static void RegisterProperties(CPropertiesRegister& r);

  const LogEntryRing& GetQueue() const { return m_queue; }
  const KIV::CGrowableArray<LogEntry>& GetShown() const { return m_shown; }
  const CObjectId& GetState() const { return m_state; }

 private:
  Widget* SlotWidget(int slot);
  Label* SlotLabel(int slot, int label);
  void RefreshLabels();
  void CountDown(float dt);
  void ShowNext();
  void StartRemoving(int index);
  static void Replace(LogEntry& entry, const LogEntry& with);

  int m_removingIndex = 0;
  int m_delay = 0;
  bool m_phase = false;
  CObjectId m_state;
  int m_labelsPerSlot = 1;
  KIV::CGrowableArray<Text> m_labelPaths;
  LogEntryRing m_queue;
  KIV::CGrowableArray<Text> m_slots;
  KIV::CGrowableArray<LogEntry> m_shown;
};

}  // namespace Widgets
