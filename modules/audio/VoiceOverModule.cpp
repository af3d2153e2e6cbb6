/*
 * Builds a queue of voice-over lines and starts them one at a time through events. An enqueue call
 * empties the queue, filters the lines by condition and play count, expands sequences into several
 * entries and may sort the result. The caller then works on the entry at m_iPosition with
 * HasPlayable and PlayCurrent, and moves on with Advance. Play counts live in the voice-over data,
 * which also holds the records the plug-ins publish for the conditions, so FillPlugins belongs
 * before an enqueue that relies on fresh facts.
 */
#include "modules/audio/VoiceOverModule.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "db/ProfileLookups.h"
#include "db/conditions/Condition.h"
#include "db/records/ProfileRecords.h"
#include "gamedata/profile/VoiceOverData.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "kiv/core/SeedClock.h"

const ClassID VoiceOverModule::s_ClassID("VoiceOverModule", &IVoiceOver::s_ClassID);

namespace {

const KIV::LogContext& VoiceOverLog() {
  static const KIV::LogContext log("/GAME/MODULES/VOICE_OVER");
  return log;
}

// The queue never holds more than this many entries per database line: a list that names lines
// again and again cannot grow it without end.
constexpr int kEntriesPerLine = 8;

}  // namespace

KIV::Metadata::Class* StartVoiceOverSoundParam::GetMetadata() {
  using R = StartVoiceOverSoundParam;
  // offsetof follows a field that moves, but the types given here must be kept equal to those of
  // the struct's fields.
  return DescribeClass<R, 2>({"StartVoiceOverSoundParam"}, [](ClassProperties& p) {
    p.Add<CObjectId>("StartEventName", offsetof(R, StartEventName), sizeof(CObjectId));
    p.Add<GInt>("SoundInstanceIndex", offsetof(R, SoundInstanceIndex), sizeof(GInt));
  });
}

VoiceOverModule::VoiceOverModule(GameData::VoiceOverData* data) : m_pData(data) {
  m_Queue.Reserve(5);
  m_History.Reserve(5);
  // Seeds the generator from the clock, so the choice of sample instances differs between runs.
  m_uRandom = static_cast<KIV::uint64>(KIV::SeedTimeMicroseconds());
  if (m_uRandom == 0) m_uRandom = 1;
}

void VoiceOverModule::Reset() {
  // The position goes back with the queue, or it would point into the middle of the next one. The
  // history and the play counts are left alone.
  m_Queue.Clear();
  m_iPosition = 0;
}

void VoiceOverModule::EnqueueVoiceOvers(const KIV::CGrowableArray<CObjectId>& ids, bool sort) {
  // A new list replaces the old queue, including entries not yet played.
  Reset();
  for (const CObjectId& id : ids) Enqueue(id);
  if (sort) SortByPriority();
}

void VoiceOverModule::EnqueueVoiceOversByTag(const KIV::CGrowableArray<CObjectId>& tags, bool sort) {
  Reset();
  for (const CObjectId& tag : tags) {
    KIV::CGrowableArray<CObjectId> lines;
    DB::CollectVoiceOversOfTestGroup(tag, lines);
    // A line found under two tags is tried twice, and is queued twice if its play limit allows.
    for (const CObjectId& line : lines) Enqueue(line);
  }
  if (sort) SortByPriority();
}

void VoiceOverModule::Enqueue(const CObjectId& voiceOver) {
  const DB::VoiceOver* record = DB::FindVoiceOver(voiceOver);
  if (record == nullptr) return;
  // The condition is evaluated now, at queueing time; PlayCurrent does not test it again.
  if (record->m_pCondition != nullptr && !record->m_pCondition->Evaluate(nullptr)) return;
  GameData::VoiceOverItem* counter = m_pData != nullptr ? m_pData->FindItem(voiceOver) : nullptr;
  if (counter == nullptr) return;
  // A limit of 0 means no limit. With a limit of 2 and a count of 1, an id listed twice gets in
  // once: the first raises the count to 2 and the second is refused here.
  if (record->m_Count != 0 && counter->Count >= record->m_Count) return;
  const int limit = DB::GetVoiceOverCount() * kEntriesPerLine;
  // With 10 lines in the database the limit is 80 entries. The test stands before the count goes
  // up, so a dropped line does not use up a play.
  if (m_Queue.Count() >= limit) {
    VoiceOverLog().Warning("the voice-over queue is full (%d entries): a line is dropped", limit);
    return;
  }
  // The line counts as used when it is queued, whether or not it is played later. A sequence
  // counts once, however many entries it makes.
  ++counter->Count;
  const DB::VoiceOverSequence* sequence = DB::FindVoiceOverSequence(record->m_Sequence);
  if (sequence == nullptr || sequence->m_VoiceResolvers.IsEmpty()) {
    // Without a sequence the line is a single entry that carries its own event and is marked as
    // not resolved.
    m_Queue.PushBack(Entry{voiceOver, record->m_Event, false});
    return;
  }
  auto* resolver = FindModuleOf<IVoiceOverNameResolverModule>(handler);
  if (resolver == nullptr) return;
  for (const CObjectId& id : sequence->m_VoiceResolvers) {
    // A sequence can reach the limit halfway; the entries already added stay in the queue.
    if (m_Queue.Count() >= limit) break;
    m_Queue.PushBack(Entry{voiceOver, resolver->ResolveName(id, m_ReferenceId), true});
  }
}

void VoiceOverModule::SortByPriority() {
  // A stable sort, higher priority first; a line without a record keeps its place behind. Each
  // entry's priority is looked up once.
  struct Keyed {
    KIV::int32 priority;
    Entry entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<size_t>(m_Queue.Count()));
  for (const Entry& entry : m_Queue) {
    const DB::VoiceOver* record = DB::FindVoiceOver(entry.voiceOver);
    // The smallest 32-bit value, written as a subtraction because 2147483648 does not fit a 32-bit
    // int literal.
    keyed.push_back(Keyed{record != nullptr ? record->m_Priority : KIV::int32(-2147483647 - 1), entry});
  }
  // Entries of one sequence share a priority, so stability is what keeps their samples in spoken
  // order. Priorities 1, 5, 5 become 5, 5, 1 with the two fives in their former order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.priority > b.priority; });
  for (int i = 0; i < m_Queue.Count(); ++i) m_Queue[i] = keyed[static_cast<size_t>(i)].entry;
}

IVoiceOver::Entry VoiceOverModule::GetCurrentEntry() const {
  // Advance has no upper bound, so the position can run past the end; an empty Entry is returned
  // then.
  return m_iPosition >= 0 && m_iPosition < m_Queue.Count() ? m_Queue[m_iPosition] : Entry{};
}

bool VoiceOverModule::IsCurrentSkippable() const {
  const DB::VoiceOver* record = DB::FindVoiceOver(GetCurrentEntry().voiceOver);
  return record != nullptr && record->m_IsSkippable;
}

bool VoiceOverModule::HasReachedCount(const CObjectId& voiceOver) const {
  const DB::VoiceOver* record = DB::FindVoiceOver(voiceOver);
  const GameData::VoiceOverItem* counter = m_pData != nullptr ? m_pData->FindItem(voiceOver) : nullptr;
  if (record == nullptr || counter == nullptr || record->m_Count == 0) return true;
  return counter->Count >= record->m_Count;
}

bool VoiceOverModule::HasPlayable() const {
  if (m_iPosition < 0 || m_iPosition >= m_Queue.Count()) return false;
  const Entry& entry = m_Queue[m_iPosition];
  // Stopping one entry of a sequence also blocks its remaining entries, since they carry the same
  // line id. The position does not move by itself; the caller has to advance past them.
  if (entry.voiceOver == m_Stopped) return false;
  return !m_bHistory || m_History.Find(entry.voiceOver) < 0;
}

void VoiceOverModule::ResetCounters() {
  if (m_pData != nullptr) m_pData->ResetCounts(CObjectId());
}

KIV::uint32 VoiceOverModule::NextRandom() {
  // Park-Miller minimal standard with the ran0 mask around the step.
  constexpr KIV::int64 kA = 16807, kM = 2147483647, kQ = 127773, kR = 2836;
  // The mask is undone here and applied again when the state is stored, so the recurrence runs on
  // the plain state.
  KIV::int64 state = static_cast<KIV::int64>((m_uRandom ^ 123459876u) & 0x7FFFFFFF);
  // Zero would map to zero for good, so it is replaced.
  if (state == 0) state = 1;
  const KIV::int64 k = state / kQ;
  // Schrage's method: kM = kA * kQ + kR, so this equals kA * state modulo kM with small
  // intermediate values. State 1 gives 16807; state 127773 gives k = 1 and -2836, which the next
  // line lifts to 2147480811.
  state = kA * (state - k * kQ) - kR * k;
  if (state < 0) state += kM;
  m_uRandom = static_cast<KIV::uint64>(state) ^ 123459876u;
  return static_cast<KIV::uint32>(state);
}

bool VoiceOverModule::PlayCurrent() {
  if (!HasPlayable()) return false;
  const Entry entry = m_Queue[m_iPosition];
  StartVoiceOverSoundParam param;
  if (entry.resolved) {
    param.StartEventName = entry.sample;
    const DB::VoiceOverInstanceCounter* instances = DB::FindVoiceOverInstanceCounter(entry.sample);
    const KIV::int32 count = instances != nullptr ? instances->m_InstancesCount : 0;
    // The remainder gives an index from 0 to count - 1: a draw of 16807 with 3 instances picks 1.
    // The count test also prevents a division by zero.
    param.SoundInstanceIndex = count > 0 ? static_cast<KIV::int32>(NextRandom() % static_cast<KIV::uint32>(count)) : 0;
  } else {
    // Only unresolved lines enter the history; a sequence's first entry would otherwise block the
    // rest, which share its id. With history on, the same entry cannot be played again.
    if (m_bHistory) m_History.PushBack(entry.voiceOver);
    const DB::VoiceOver* record = DB::FindVoiceOver(entry.voiceOver);
    param.StartEventName = record != nullptr ? record->m_Event : entry.sample;
  }
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->RaiseEvent(kStartEvent, StartVoiceOverSoundParam::GetMetadata(), &param);
  }
  return true;
}

void VoiceOverModule::StopVoiceOver() {
  const Entry entry = GetCurrentEntry();
  // A plain line has no further entries to block, so stopping it clears the mark left by an
  // earlier sequence.
  m_Stopped = entry.resolved ? entry.voiceOver : CObjectId();
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(kStopEvent, nullptr, nullptr);
}

void VoiceOverModule::AddPlugin(IVoiceOverPlugin* plugin) {
  // A plug-in is accepted once, as a second registration would reuse its registry entry name.
  if (plugin == nullptr || m_pData == nullptr || m_Plugins.Find(plugin) >= 0) return;
  plugin->Register(*m_pData);
  // If the list cannot take the plug-in, its registration is undone, so a registered plug-in is
  // also one that RemovePlugin can find.
  if (!m_Plugins.PushBack(plugin)) plugin->Unregister(*m_pData);
}

void VoiceOverModule::RemovePlugin(IVoiceOverPlugin* plugin) {
  const int index = m_Plugins.Find(plugin);
  if (index < 0) return;
  if (m_pData != nullptr) plugin->Unregister(*m_pData);
  m_Plugins.EraseAt(index);
}

void VoiceOverModule::FillPlugins() {
  if (m_pData == nullptr) return;
  for (IVoiceOverPlugin* plugin : m_Plugins) plugin->Fill(*m_pData);
}

void VoiceOverModule::ClearHistory() {
  // Also switches the history off; EnableHistory must be called again before lines are remembered.
  m_bHistory = false;
  m_History.Clear();
}
