/*
 * Implements the scoring state machine that manoeuvres drive: Update collects potential and moves
 * through the phases with time, while the Add and Commit methods bank points or push the
 * accumulator directly. Banking goes through AddPoints, which rounds down and publishes, and phase
 * changes made while playing go through SelectPhase, which publishes as well. SetSettings, the
 * resets and ApplyState write the phase directly and stay silent. The trigger values are expected
 * to rise from phase to phase, since the climbing, dropping and fullness code compare neighbouring
 * rows.
 */
#include "challenges/ActionCounter.h"

#include <cmath>
#include <bit>
#include <cstddef>
#include <cstring>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"

namespace {

// Narrows once, after the whole expression was computed in double, so intermediate steps add no
// float rounding.
float Stored(double value) { return static_cast<float>(value); }

}  // namespace

// --- records

const CObjectId& ActionCounter::Phase::StaticClassID() {
  static const CObjectId s_id("Phase");
  return s_id;
}
const CObjectId& ActionCounter::Phase::GetClassID() const { return StaticClassID(); }

const CObjectId& ActionCounter::Threshold::StaticClassID() {
  static const CObjectId s_id("Threshold");
  return s_id;
}
const CObjectId& ActionCounter::Threshold::GetClassID() const { return StaticClassID(); }

const CObjectId& ActionCounterSettings::StaticClassID() {
  static const CObjectId s_id("ActionCounterSettings");
  return s_id;
}
const CObjectId& ActionCounterSettings::GetClassID() const { return StaticClassID(); }

const CObjectId& ActionCounter::StaticClassID() {
  static const CObjectId s_id("ActionCounter");
  return s_id;
}
const CObjectId& ActionCounter::GetClassID() const { return StaticClassID(); }

// --- counter

ActionCounter::ActionCounter()
    : m_pPointsParamsClass(PointsUpdateParams::GetMetadata()), m_pPhaseParamsClass(PhaseUpdateParams::GetMetadata()) {
  // The built-in phase scores one point a second and never drains.
  m_phases.PushBack(Phase(0.0f, 1.0f, 0.0f));
}

// Copies the ladder and keeps score, accumulator and potential. With phase 4 active, a new ladder
// of three phases leaves phase 2 selected, without an event.
void ActionCounter::SetSettings(const ActionCounterSettings& settings) {
  m_phases = settings.Phase;
  const int n = m_phases.Count();
  if (n == 0) {
    m_uiCurrentPhase = 0;
  } else if (m_uiCurrentPhase >= static_cast<KIV::uint32>(n)) {
    m_uiCurrentPhase = static_cast<KIV::uint32>(n - 1);
  }
}

void ActionCounter::SelectPhase(KIV::uint32 phase) {
  // Set before the event goes out, so a handler that asks GetCurrentPhase already sees the new
  // phase.
  m_uiCurrentPhase = phase;
  PhaseUpdateParams params;
  params.CurrentPhase = static_cast<KIV::int32>(phase);
  m_phasePublisher.Emit(&params);
}

// Advances one tick. While scoring, the accumulator grows and the potential rises; otherwise the
// potential may be banked and the accumulator drains. The phase moves by at most one step per
// call, however large dt is.
void ActionCounter::Update(bool scoring, float dt, float factor, bool commitOnStop) {
  const int n = m_phases.Count();
  if (n == 0) return;
  const KIV::uint32 last = static_cast<KIV::uint32>(n - 1);
  if (m_uiCurrentPhase > last) m_uiCurrentPhase = last;
  if (scoring) {
    // In the last phase the accumulator stops growing, so a long action does not build up extra
    // time that would have to drain first.
    if (m_uiCurrentPhase < last) {
      m_fCurrentAccumulator = Stored(static_cast<double>(m_fCurrentAccumulator) + dt);
      // With triggers 0, 2 and 5, an accumulator of 1.9 and a dt of 0.2 give 2.1, which reaches 2
      // and selects phase 1.
      if (m_fCurrentAccumulator >= m_phases[static_cast<int>(m_uiCurrentPhase) + 1].TriggerValue) {
        SelectPhase(m_uiCurrentPhase + 1);
      }
    }
    // Read after the possible climb, so the tick that reaches a phase already scores at its speed.
    // ScoreSpeed 10, factor 1.5, multiplier 2 and dt 0.1 add 3 to the potential.
    const Phase& phase = m_phases[static_cast<int>(m_uiCurrentPhase)];
    const float increment = Stored(static_cast<double>(phase.ScoreSpeed) * factor * m_fMultiplier * dt);
    m_fLastIncrement = increment;
    m_fPotentialIncrement = Stored(static_cast<double>(m_fPotentialIncrement) + increment);
  } else {
    m_fLastIncrement = 0.0f;
    // With commitOnStop false the potential is kept, and the next scoring tick adds to it.
    if (m_fPotentialIncrement > 0.0f && commitOnStop) {
      AddPoints(m_fPotentialIncrement);
      // The whole potential is dropped after banking, including the fraction: 7.8 banks 7 and the
      // 0.8 is gone.
      m_fPotentialIncrement = 0.0f;
    }
    // Tested before this tick's drain, so a drain that falls below the trigger lowers the phase
    // only on the next idle call.
    if (m_phases[static_cast<int>(m_uiCurrentPhase)].TriggerValue > m_fCurrentAccumulator && m_uiCurrentPhase > 0) {
      SelectPhase(m_uiCurrentPhase - 1);
    }
    const Phase& phase = m_phases[static_cast<int>(m_uiCurrentPhase)];
    m_fCurrentAccumulator =
        Stored(static_cast<double>(m_fCurrentAccumulator) - static_cast<double>(phase.DrainSpeed) * dt);
    // A ladder with one phase has nothing to climb to, so its accumulator is cleared at once
    // instead of draining.
    if (m_fCurrentAccumulator < 0.0f || n == 1) m_fCurrentAccumulator = 0.0f;
  }
  UpdateFullness();
}

// Rounds towards minus infinity: 4.9 adds 4, while -0.5 takes away 1. The score is updated before
// handlers are called.
void ActionCounter::AddPoints(float x) {
  const double delta = std::floor(static_cast<double>(x));
  m_fScore = Stored(static_cast<double>(m_fScore) + delta);
  if (delta == 0.0) return;
  PointsUpdateParams params;
  params.DeltaPoints = Stored(delta);
  m_pointsPublisher.Emit(&params);
}

// Scales by the current phase's ScoreSpeed before rounding: 3 points at speed 1.5 become 4.5 and
// bank 4. The index is limited to the last phase without changing m_uiCurrentPhase.
void ActionCounter::AddPhasePoints(float x, bool scaleByPhase) {
  if (scaleByPhase && !m_phases.IsEmpty()) {
    const int last = m_phases.Count() - 1;
    const int c = m_uiCurrentPhase > static_cast<KIV::uint32>(last) ? last : static_cast<int>(m_uiCurrentPhase);
    x = Stored(static_cast<double>(x) * m_phases[c].ScoreSpeed);
  }
  AddPoints(x);
}

// Returns the amount before rounding. A potential of 10.5 with multiplier 1.5 returns 15.75, while
// the score rises by 15.
float ActionCounter::CommitPotential(float multiplier) {
  const float committed = Stored(static_cast<double>(multiplier) * m_fPotentialIncrement);
  AddPoints(committed);
  // Cleared only after AddPoints, so a points handler still sees the old potential.
  m_fPotentialIncrement = 0.0f;
  return committed;
}

void ActionCounter::AddPointsAndAccumulate(float points, float accumulation) {
  AddPoints(points);
  Accumulate(accumulation);
}

// The potential is taken as given; neither the phase's ScoreSpeed nor m_fMultiplier is applied to
// it.
void ActionCounter::AddPotentialAndAccumulate(float potential, float accumulation) {
  m_fPotentialIncrement = Stored(static_cast<double>(m_fPotentialIncrement) + potential);
  Accumulate(accumulation);
}

// Unlike Update, this can jump over several phases, up or down. With triggers 0, 2 and 5 and an
// accumulator of 1, adding 3 selects phase 1, and adding 9 is capped at 5 and selects phase 2.
void ActionCounter::Accumulate(float accumulation) {
  const int n = m_phases.Count();
  if (n == 0) return;
  m_fCurrentAccumulator = Stored(static_cast<double>(m_fCurrentAccumulator) + accumulation);
  const float top = m_phases[n - 1].TriggerValue;
  if (m_fCurrentAccumulator > top) m_fCurrentAccumulator = top;
  // Searches from the top, so the highest phase already reached wins. If even the first trigger is
  // not reached, the phase stays as it was.
  for (int i = n - 1; i >= 0; --i) {
    if (m_fCurrentAccumulator >= m_phases[i].TriggerValue) {
      // Publishes even when the phase found is the current one.
      SelectPhase(static_cast<KIV::uint32>(i));
      break;
    }
  }
  UpdateFullness();
}

void ActionCounter::UpdateFullness() {
  const int n = m_phases.Count();
  if (n == 0 || m_uiCurrentPhase >= static_cast<KIV::uint32>(n - 1)) {
    m_fFullness = 1.0f;
    return;
  }
  const int c = static_cast<int>(m_uiCurrentPhase);
  const double from = m_phases[c].TriggerValue;
  const double span = static_cast<double>(m_phases[c + 1].TriggerValue) - from;
  // Keeps the division valid when two neighbouring triggers are equal or out of order.
  const double divisor = span > 0.0001 ? span : 0.0001;
  double fullness = (static_cast<double>(m_fCurrentAccumulator) - from) / divisor;
  // Needed because draining can leave the accumulator below the current phase's trigger until the
  // phase drops.
  if (fullness < 0.0) fullness = 0.0;
  if (fullness > 1.0) fullness = 1.0;
  m_fFullness = Stored(fullness);
}

// Clears the progress but keeps the ladder, the multiplier, the spare word and the subscribers. No
// event tells handlers about the return to phase 0.
void ActionCounter::Reset() {
  m_fScore = 0.0f;
  m_uiCurrentPhase = 0;
  m_fCurrentAccumulator = 0.0f;
  m_fPotentialIncrement = 0.0f;
  m_fFullness = 0.0f;
  m_fLastIncrement = 0.0f;
}

void ActionCounter::ResetStreak() {
  m_fPotentialIncrement = 0.0f;
  m_fCurrentAccumulator = 0.0f;
  m_uiCurrentPhase = 0;
  m_fFullness = 0.0f;
}

// Floats travel as their bit patterns, so they come back exactly. The order must match
// ReadStateWords; ladder and multiplier are not included.
void ActionCounter::WriteState(NET::BitStream& stream) const {
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_fScore));
  stream.WriteUInt32(m_uiCurrentPhase);
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_fCurrentAccumulator));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_fPotentialIncrement));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_fFullness));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_fLastIncrement));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_fSpare));
}

bool ActionCounter::ReadStateWords(NET::BitStream& stream, State& state) {
  if (stream.HasFailed()) return false;
  // Filled in a local, so the caller's state stays untouched when the stream ends early.
  State read;
  read.score = stream.ReadFloat();
  read.phase = stream.ReadUInt32();
  read.accumulator = stream.ReadFloat();
  read.potential = stream.ReadFloat();
  read.fullness = stream.ReadFloat();
  read.lastIncrement = stream.ReadFloat();
  read.spare = stream.ReadFloat();
  if (stream.HasFailed()) return false;
  state = read;
  return true;
}

// The ladder must be set first, since the phase is checked against it. With three phases, a stored
// 7 selects phase 2, marks the stream failed and returns false, yet the other values are still
// applied. An empty ladder accepts only phase 0.
bool ActionCounter::ApplyState(const State& state, NET::BitStream& stream) {
  KIV::uint32 phase = state.phase;
  bool inLadder = true;
  const KIV::uint32 count = static_cast<KIV::uint32>(m_phases.Count());
  if (phase >= count && !(count == 0 && phase == 0)) {
    inLadder = false;
    phase = count == 0 ? 0 : count - 1;
    stream.MarkFailed();
  }
  m_fScore = state.score;
  m_uiCurrentPhase = phase;
  m_fCurrentAccumulator = state.accumulator;
  m_fPotentialIncrement = state.potential;
  m_fFullness = state.fullness;
  m_fLastIncrement = state.lastIncrement;
  m_fSpare = state.spare;
  return inLadder;
}

bool ActionCounter::ReadState(NET::BitStream& stream) {
  State state;
  if (!ReadStateWords(stream, state)) return false;
  return ApplyState(state, stream);
}

// With rows (0, 1), (10, 2) and (20, 3), an x of 9.9 gives 1, exactly 10 gives 2, and 25 passes
// the loop and gives 3.
float LookupThresholdValue(const KIV::CGrowableArray<ActionCounter::Threshold>& table, float x) {
  const int count = table.Count();
  if (count == 0) return 1.0f;
  if (x < table[0].m_fThreshold) return table[0].Value;
  for (int i = 0; i + 1 < count; ++i) {
    if (x < table[i + 1].m_fThreshold) return table[i].Value;
  }
  return table[count - 1].Value;
}

// --- metadata

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ActionCounter::Phase::GetMetadata() {
  using P = ActionCounter::Phase;
  return DescribeClass<P, 4>({"ActionCounter::Phase", nullptr, StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("TriggerValue", offsetof(P, TriggerValue), sizeof(GReal));
                               p.Add<GReal>("ScoreSpeed", offsetof(P, ScoreSpeed), sizeof(GReal));
                               p.Add<GReal>("DrainSpeed", offsetof(P, DrainSpeed), sizeof(GReal));
                               p.Add<GColor>("Color", offsetof(P, Color), sizeof(GColor));
                             });
}

KIV::Metadata::Class* ActionCounter::Threshold::GetMetadata() {
  using T = ActionCounter::Threshold;
  return DescribeClass<T, 2>({"ActionCounter::Threshold", nullptr, StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("Threshold", offsetof(T, m_fThreshold), sizeof(GReal));
                               p.Add<GReal>("Value", offsetof(T, Value), sizeof(GReal));
                             });
}

KIV::Metadata::Class* ActionCounter::PointsUpdateParams::GetMetadata() {
  using P = ActionCounter::PointsUpdateParams;
  return DescribeClass<P, 1>({"ActionCounter::PointsUpdateParams"}, [](ClassProperties& p) {
    p.Add<GReal>("DeltaPoints", offsetof(P, DeltaPoints), sizeof(GReal));
  });
}

KIV::Metadata::Class* ActionCounter::PhaseUpdateParams::GetMetadata() {
  using P = ActionCounter::PhaseUpdateParams;
  return DescribeClass<P, 1>({"ActionCounter::PhaseUpdateParams"}, [](ClassProperties& p) {
    p.Add<GInt>("CurrentPhase", offsetof(P, CurrentPhase), sizeof(GInt));
  });
}

KIV::Metadata::Class* ActionCounterSettings::GetMetadata() {
  using S = ActionCounterSettings;
  return DescribeClass<S, 1>({"ActionCounterSettings", nullptr, StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.AddArray<ActionCounter::Phase>("Phase", offsetof(S, Phase), sizeof(S::Phase));
                             });
}

KIV::Metadata::Class* ActionCounter::GetMetadata() {
  using A = ActionCounter;
  // Multiplier, last increment and the spare word are left out of the description, though the
  // latter two are part of the snapshot.
  return DescribeClass<A, 6>({"ActionCounter", nullptr, StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("m_fScore", offsetof(A, m_fScore), sizeof(GReal));
                               p.Add<GInt>("m_uiCurrentPhase", offsetof(A, m_uiCurrentPhase), sizeof(GInt));
                               p.Add<GReal>("m_fCurrentAccumulator", offsetof(A, m_fCurrentAccumulator),
                                            sizeof(GReal));
                               p.Add<GReal>("m_fPotentialIncrement", offsetof(A, m_fPotentialIncrement),
                                            sizeof(GReal));
                               p.AddArray<ActionCounter::Phase>("m_phases", offsetof(A, m_phases),
                                                                sizeof(A::m_phases));
                               p.Add<GReal>("m_fFullness", offsetof(A, m_fFullness), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop
