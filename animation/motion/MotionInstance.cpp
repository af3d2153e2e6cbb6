/*
 * Plays one motion on an actor instance by moving its clock and weight, then turning each step
 * into event windows and a trajectory delta. The clock moves in two ways: Update advances it by a
 * time delta through StepTime, while UpdateByTimeValues takes old and new times from outside. Both
 * save the previous time and loop count before moving, because EventWindows and ExtractMotion
 * compare those with the current values. Event and delta queries therefore belong after the step
 * they describe. Child instances live in a list that the parent steps along with itself and whose
 * poses are mixed by relative weight.
 */
#include "animation/motion/MotionInstance.h"

#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Pose.h"
#include "animation/mcore/Core.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/Motion.h"

namespace AnimKit {
namespace {

// Threshold for both time steps and clip lengths: a step this small counts as no step, and a clip
// end this small as not set.
constexpr float kTinyStep = 0.000001f;

// t wrapped into [0, end) by whole clip ends, the way adding end until t >= 0 would, in one step.
float AddEndWhileNegative(float t, float end) {
  // Needs end above 0, which the callers test first, as fmod by 0 gives NaN. With end 2, a t of
  // -2.5 becomes -0.5 and then 1.5.
  if (t < 0.0f) {
    t = std::fmod(t, end);
    if (t < 0.0f) {
      t += end;
    }
  }
  return t;
}

}  // namespace

// The clip covers the whole motion until InitFromPlayBackInfo narrows it. Without an actor
// instance the per-node arrays stay empty.
MotionInstance::MotionInstance(Motion* motion, ActorInstance* actorInstance, int32_t startNodeIndex)
    : m_motionLinks(307),
      m_linkedNodes(307),
      m_cachedKeyIndices(300),
      m_cachedPositionKeys(300),
      m_clipEndTime(motion ? motion->GetMaxTime() : 0.0f),
      m_eventHandlers(313),
      m_nodeWeights(300),
      m_startNodeIndex(startNodeIndex),
      m_motion(motion),
      m_actorInstance(actorInstance),
      m_subMotions(this) {
  if (MCore::UniqueIdGenerator* ids = MCore::GetIdGenerator()) {
    m_id = ids->GenerateUniqueId();
  }
  const uint32_t numNodes = actorInstance ? actorInstance->GetActor()->GetNumNodes() : 0;
  m_motionLinks.Resize(numNodes);
  m_cachedKeyIndices.Resize(numNodes);
  m_cachedPositionKeys.Resize(numNodes);
  for (uint32_t i = 0; i < numNodes; ++i) {
    // A link of -1 means the motion has nothing for this node: GetLinkedEnabledNodes leaves it
    // out, and ExtractMotion gives up if it is the trajectory node.
    m_motionLinks[i] = -1;
    m_cachedKeyIndices[i] = -1;
    m_cachedPositionKeys[i] = -1;
  }
}

// The deletion notice goes out first, while the handlers, links and sub-motions still exist.
MotionInstance::~MotionInstance() {
  NotifyEventManager([&](EventManager* e) { e->OnDeleteMotionInstance(this); });
  RemoveAllEventHandlers(true);
  m_motionLinks.Free();
  m_linkedNodes.Free();
  m_cachedKeyIndices.Free();
  m_cachedPositionKeys.Free();
  m_nodeWeights.Free();
  m_subMotions.Clear();
}

// Cached list of the enabled nodes that have a link, in the order of the enabled list. It is
// rebuilt when the links were marked stale or the actor instance's stamp has moved, so code that
// changes links has to set the stale mark. The reference points at the member, whose contents
// change with the next rebuild.
const MCore::Array<uint16_t>& MotionInstance::GetLinkedEnabledNodes() {
  const uint32_t stamp = m_actorInstance->GetEnabledNodesStamp();
  if (m_linkedNodesStale || stamp != m_linkedNodesStamp) {
    m_linkedNodes.Clear(false);
    const uint32_t numLinks = m_motionLinks.GetLength();
    for (uint16_t n : m_actorInstance->GetEnabledNodes()) {
      if (n < numLinks && m_motionLinks[n] >= 0) {
        m_linkedNodes.Add(n);
      }
    }
    m_linkedNodesStamp = stamp;
    m_linkedNodesStale = false;
  }
  return m_linkedNodes;
}

void MotionInstance::InitFromPlayBackInfo(const PlayBackInfo& info, bool resetTime) {
  m_blendOutTime = info.blendOutTime;
  SetFlag(FLAG_MIX, info.mix != 0);
  m_maxLoops = info.numLoops;
  m_blendMode = info.blendMode;
  m_playSpeed = info.playSpeed;
  // Goes through SetWeight, so it blends from the present weight and may send a blending notice.
  SetWeight(info.targetWeight, info.blendInTime);
  m_priorityLevel = info.priorityLevel;
  m_playMode = info.playMode;
  m_maxPlayTime = info.maxPlayTime;
  m_eventWeightThreshold = info.eventWeightThreshold;
  m_mirrorPlaneNormal = info.mirrorPlaneNormal;
  m_clipStartTime = info.clipStartTime;
  m_clipEndTime = info.clipEndTime;
  m_freezeAtTime = info.freezeAtTime;
  SetFlag(FLAG_IGNORELOOPINEXTRACTION, info.ignoreLoopInExtraction != 0);
  SetFlag(FLAG_RETARGET, info.retarget != 0);
  SetFlag(FLAG_FREEZEATLASTFRAME, info.freezeAtLastFrame != 0);
  SetFlag(FLAG_EVENTSENABLED, info.enableMotionEvents != 0);
  SetFlag(FLAG_BLENDOUTBEFOREENDED, info.blendOutBeforeEnded != 0);
  SetFlag(FLAG_CANOVERWRITE, info.canOverwrite != 0);
  SetFlag(FLAG_DELETEONZEROWEIGHT, info.deleteOnZeroWeight != 0);
  SetFlag(FLAG_MIRRORMOTION, info.mirrorMotion != 0);
  // A clip end of about 0 stands for the full motion. This has to come before the time reset,
  // which reads m_clipEndTime.
  if (info.clipEndTime <= kTinyStep && m_motion) {
    m_clipEndTime = m_motion->GetMaxTime();
  }
  if (resetTime) {
    // Backward play begins at the clip end and counts down, forward play at the clip start.
    if (m_playMode == PlayBackInfo::PLAYMODE_BACKWARD) {
      m_previousTime = m_motion ? m_clipEndTime : m_clipStartTime;
      m_currentTime = m_previousTime;
    } else {
      m_currentTime = m_clipStartTime;
    }
    m_timeRemaining = m_motion ? m_clipEndTime - m_clipStartTime : 0.0f;
  }
}

// Clamps the target to 0..1, then either jumps there or sets a linear rate for BlendWeight. From
// 0.2 to 1.0 over 0.4 the rate is 2.0 per unit of time. Start and stop notices go out when the
// blending flag changes, so a new target during a blend alters the rate without a second start
// notice.
void MotionInstance::SetWeight(float target, float blendTime) {
  target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
  m_targetWeight = target;
  if (blendTime > 0.0f) {
    m_weightDelta = (target - m_weight) / blendTime;
    // The blend-in time is recorded for a rising weight and left as it was when fading out.
    if (target > m_weight) {
      m_blendInTime = blendTime;
    }
    if (!IsBlending()) {
      SetFlag(FLAG_BLENDING, true);
      NotifyEventManager([&](EventManager* e) { e->OnStartBlending(this); });
    }
    return;
  }
  if (target > m_weight) {
    m_blendInTime = 0.0f;
  }
  m_weight = target;
  m_weightDelta = 0.0f;
  // A jump also ends a blend that was still running, and its listeners are told.
  if (IsBlending()) {
    SetFlag(FLAG_BLENDING, false);
    NotifyEventManager([&](EventManager* e) { e->OnStopBlending(this); });
  }
}

// Starts the fade to 0 and marks the instance as stopping, but does not remove it or halt its
// clock. OnStop goes out before the weight is touched, so a handler still reads the old weight.
void MotionInstance::Stop(float blendOutTime) {
  NotifyEventManager([&](EventManager* e) { e->OnStop(this); });
  m_blendOutTime = blendOutTime;
  SetWeight(0.0f, blendOutTime);
  SetFlag(FLAG_STOPPING, true);
}

void MotionInstance::BlendWeight(float step) {
  if (!IsBlending()) {
    return;
  }
  m_weight += m_weightDelta * step;
  // The rate's sign decides which side counts as arrived, so an overshoot is cut back: 0.9 at rate
  // 2.0 with step 0.1 gives 1.1, stored as 1.0. A rate of 0, from blending to the weight already
  // held, ends here at the first call.
  if ((m_weightDelta >= 0.0f && m_weight >= m_targetWeight) || (m_weightDelta < 0.0f && m_weight <= m_targetWeight)) {
    m_weight = m_targetWeight;
    SetFlag(FLAG_BLENDING, false);
    NotifyEventManager([&](EventManager* e) { e->OnStopBlending(this); });
  }
}

// Sub-motions and the weight advance even while this instance is paused; an inactive instance
// advances nothing. The previous time and loop count must be saved before UpdateTime, or
// ProcessEvents could not tell a loop from a plain step.
void MotionInstance::Update(float timeDelta) {
  if (!IsActive()) {
    return;
  }
  m_subMotions.Update(timeDelta);
  m_previousTime = m_currentTime;
  m_previousLoops = m_loops;
  BlendWeight(timeDelta);
  if (IsPaused() || std::fabs(timeDelta) <= kTinyStep) {
    m_previousTime = m_currentTime;
    // A zero delta makes ExtractMotion report no movement for this step.
    m_lastTimeDelta = 0.0f;
    return;
  }
  UpdateTime(timeDelta);
  ProcessEvents(m_previousTime, m_currentTime);
}

void MotionInstance::UpdateTime(float timeDelta) { StepTime(timeDelta, true); }

MotionTimeStep MotionInstance::CalcTimeStep(float timeDelta) { return StepTime(timeDelta, false); }

// Computes one clock step. With fire it also stores the result, sends the notices and fires the
// events due on freezing; without, it is a preview that leaves the clock, loop count and flags
// alone. The clip end is cut to the motion's length in both modes.
MotionTimeStep MotionInstance::StepTime(float dt, bool fire) {
  MotionTimeStep r;
  const float d = m_playSpeed * dt;
  // Total play time counts the unscaled delta, while the clip time moves by the delta times the
  // play speed.
  r.totalPlayTime = m_totalPlayTime + std::fabs(dt);
  r.time = m_currentTime;
  r.timeRemaining = m_timeRemaining;
  r.loops = m_loops;
  r.frozen = IsFrozenAtEnd();
  r.lastTimeDelta = d;
  if (!m_motion) {
    if (fire) {
      m_totalPlayTime = r.totalPlayTime;
      m_lastTimeDelta = r.lastTimeDelta;
    }
    return r;
  }
  const float start = m_clipStartTime;
  const float end = m_clipEndTime < m_motion->GetMaxTime() ? m_clipEndTime : m_motion->GetMaxTime();
  m_clipEndTime = end;
  const bool endless = m_maxLoops == kLoopForever;
  const bool freezeAtLast = HasFlag(FLAG_FREEZEATLASTFRAME);
  // A frozen clip has its loop count put back to this, one below the limit, so the loop test in
  // HasEnded stays false. With a limit of 1 the count goes 0, 1 and back to 0. A limit of 0 gives
  // 0 and avoids subtracting below it.
  const uint32_t lastLoop = m_maxLoops > 0 ? m_maxLoops - 1 : 0;
  bool clearFrozen = false;
  bool freezeNow = false;
  float t;
  // A clip end of 0 or less has nothing to wrap into: the time goes to the start instead.
  const auto wrapForward = [&](float v) {
    r.hasLooped = true;
    if (end <= 0.0f) {
      return 0.0f;
    }
    // With a clip from 1 to 3, a time of 3.5 becomes fmod(2.5, 2) + 1 = 1.5. A clip of almost no
    // length goes to its start, as fmod by 0 would give NaN. However many clip lengths the step
    // overshoots, it counts as one loop.
    v = std::fabs(end - start) > kTinyStep ? std::fmod(v - start, end - start) + start : start;
    return AddEndWhileNegative(v, end);
  };
  if (m_playMode == PlayBackInfo::PLAYMODE_FORWARD) {
    t = m_currentTime + d;
    // Landing exactly on the end is not a loop yet; the next step beyond it is.
    if (t > end) {
      ++r.loops;
      if (endless || r.loops < m_maxLoops) {
        clearFrozen = !endless;
        t = wrapForward(t);
      } else if (freezeAtLast) {
        r.loops = lastLoop;
        r.lastTimeDelta = 0.0f;
        // True on the first arrival alone, so the closing events and the notice are not repeated
        // while the clip stays frozen.
        freezeNow = !r.frozen;
        r.frozen = true;
        t = end;
      } else {
        // The loops are used up, yet the time still wraps. The raised count makes HasEnded true,
        // and EventWindows then stops after the tail of the clip.
        t = wrapForward(t);
      }
    } else if (t < 0.0f) {
      // Reached when the scaled delta is negative: the time re-enters from the end and no loop is
      // counted.
      t = end > 0.0f ? AddEndWhileNegative(t, end) : start;
    }
    // A negative freeze time switches this hold off.
    if (m_freezeAtTime >= 0.0f && t > m_freezeAtTime) {
      t = m_freezeAtTime;
    }
    // Wrapping below 0 works with whole clip ends, so it can land before the start: with a clip
    // from 1 to 3, -2.5 wraps to 0.5 and is raised to 1.
    if (t < start) {
      t = start;
    }
    r.timeRemaining = end - t;
  } else {
    // Time falls here for a positive scaled delta, so the recorded delta has the opposite sign.
    r.lastTimeDelta = -d;
    t = m_currentTime - d;
    if (t < start) {
      ++r.loops;
      if (endless || r.loops < m_maxLoops) {
        clearFrozen = !endless;
        r.hasLooped = true;
        // Shifts by one clip length: with a clip from 1 to 3, a time of 0.7 becomes 2.7. A larger
        // overshoot that still lies before the start is clamped to it below.
        t = t - start + end;
      } else if (freezeAtLast) {
        r.loops = lastLoop;
        r.lastTimeDelta = 0.0f;
        freezeNow = !r.frozen;
        r.frozen = true;
        t = start;
      } else {
        r.hasLooped = true;
        t = t - start + end;
      }
    }
    if (endless && t > end) {
      // Time past the end is reflected back: with end 3, 3.4 becomes 2.6.
      t = end > 0.0f ? 2.0f * end - t : start;
    }
    if (m_freezeAtTime >= 0.0f && t < m_freezeAtTime) {
      t = m_freezeAtTime;
    }
    if (t < start) {
      t = start;
    }
    r.timeRemaining = t - start;
  }
  if (clearFrozen) {
    r.frozen = false;
  }
  r.time = t;
  // A preview ends here; everything below changes the instance or notifies others.
  if (!fire) {
    return r;
  }
  if (clearFrozen) {
    SetFlag(FLAG_FROZENATEND, false);
  }
  if (freezeNow) {
    // The events up to the end fire before the clock is held there.
    if (m_playMode == PlayBackInfo::PLAYMODE_FORWARD) {
      // A forward window leaves out its upper bound, so the small addition lets an event placed
      // exactly on the end fire.
      m_motion->GetEventTable().ProcessEvents(m_currentTime, end + 0.00001f, m_actorInstance, this);
    } else {
      m_motion->GetEventTable().ProcessEvents(start, m_currentTime, m_actorInstance, this);
    }
    SetFlag(FLAG_FROZENATEND, true);
    NotifyEventManager([&](EventManager* e) { e->OnFrozenAtEnd(this); });
  }
  // Stored after the freeze notice and before the loop notice: an OnFrozenAtEnd handler still
  // reads the old time and loop count, an OnLooped handler the new ones.
  m_totalPlayTime = r.totalPlayTime;
  m_lastTimeDelta = r.lastTimeDelta;
  m_loops = r.loops;
  m_currentTime = r.time;
  m_timeRemaining = r.timeRemaining;
  if (r.hasLooped) {
    NotifyEventManager([&](EventManager* e) { e->OnLooped(this); });
  }
  return r;
}

// Splits a step into at most two windows and hands them to pass, so firing and collecting follow
// the same rules. Nothing is passed when events are off, the instance is paused, the step is tiny
// or the weight is below the event threshold.
template <typename Pass>
void MotionInstance::EventWindows(float from, float to, Pass pass) {
  if (!m_motion || !HasFlag(FLAG_EVENTSENABLED) || IsPaused() || std::fabs(to - from) <= kTinyStep ||
      m_weight < m_eventWeightThreshold) {
    return;
  }
  const float start = m_clipStartTime;
  const float end = m_clipEndTime;
  float continueFrom = from;
  // A loop needs two windows, since from and to lie on different sides of the wrap. Forward in a
  // clip from 0 to 2, a step from 1.9 to 0.1 gives 1.9 to 2.0001 and then 0 to 0.1.
  if (m_loops != m_previousLoops) {
    if (m_playMode != PlayBackInfo::PLAYMODE_FORWARD) {
      pass(start - 0.0001f, from);
      continueFrom = end;
    } else {
      pass(from, end + 0.0001f);
      continueFrom = start;
    }
  }
  // Once the last loop is over, its tail has been passed above and the wrapped remainder must not
  // fire events from the clip's beginning.
  if (HasEnded()) {
    return;
  }
  // The bound a window moves towards is excluded, so a step that lands on a clip edge is stretched
  // slightly past it to include events lying on that edge.
  if (to > continueFrom && std::fabs(to - end) < 0.00001f) {
    to = end + 0.0001f;
  } else if (to <= continueFrom && to < start + 0.00001f) {
    to = start - 0.0001f;
  }
  pass(continueFrom, to);
}

// The times come from the caller, but the loop test reads m_loops and m_previousLoops, so the
// times must belong to the step those members describe.
void MotionInstance::ProcessEvents(float fromTime, float toTime) {
  EventWindows(fromTime, toTime,
               [&](float a, float b) { m_motion->GetEventTable().ProcessEvents(a, b, m_actorInstance, this); });
}

void MotionInstance::ExtractEvents(float fromTime, float toTime, EventBuffer& eventBuffer) {
  EventWindows(fromTime, toTime, [&](float a, float b) { m_motion->GetEventTable().ExtractEvents(a, b, this, eventBuffer); });
}

// Moves the clock to times worked out elsewhere, which are already wrapped and scaled. A loop is
// recognised by the time running against the play direction. Events are collected into the buffer
// and not fired; with a null buffer they are skipped, while the notices still go out.
void MotionInstance::UpdateByTimeValues(float oldTime, float newTime, EventBuffer* eventBuffer) {
  const float d = newTime - oldTime;
  m_previousLoops = m_loops;
  m_previousTime = oldTime;
  BlendWeight(d);
  m_lastTimeDelta = d;
  m_totalPlayTime += std::fabs(d);
  if (!m_motion) {
    return;
  }
  const float start = m_clipStartTime;
  const float end = m_clipEndTime < m_motion->GetMaxTime() ? m_clipEndTime : m_motion->GetMaxTime();
  m_clipEndTime = end;
  const bool endless = m_maxLoops == kLoopForever;
  const bool freezeAtLast = HasFlag(FLAG_FREEZEATLASTFRAME);
  const uint32_t lastLoop = m_maxLoops > 0 ? m_maxLoops - 1 : 0;
  bool looped = false;
  float t;
  if (m_playMode != PlayBackInfo::PLAYMODE_FORWARD) {
    t = m_currentTime + d;
    // Backward time normally falls, so a rise means the start was passed: from 0.1 to 1.9 is one
    // loop.
    const bool wrapped = oldTime < newTime;
    if (wrapped) {
      ++m_loops;
      if (endless || m_loops < m_maxLoops) {
        if (!endless) {
          SetFlag(FLAG_FROZENATEND, false);
        }
        looped = true;
        t = newTime;
      } else if (freezeAtLast) {
        t = start;
        m_loops = lastLoop;
        m_lastTimeDelta = 0.0f;
        if (!IsFrozenAtEnd()) {
          if (eventBuffer) {
            m_motion->GetEventTable().ExtractEvents(start, m_currentTime, this, *eventBuffer);
          }
          SetFlag(FLAG_FROZENATEND, true);
          NotifyEventManager([&](EventManager* e) { e->OnFrozenAtEnd(this); });
        }
      } else {
        looped = true;
        t = newTime;
      }
    }
    if (endless && t > end) {
      t = end > 0.0f ? 2.0f * end - t : start;
    }
    if (m_freezeAtTime >= 0.0f && t < m_freezeAtTime) {
      t = m_freezeAtTime;
    }
    if (t < start) {
      t = start;
    }
    m_currentTime = t;
    m_timeRemaining = t - start;
  } else {
    t = newTime;
    // The mirror case: forward time that falls, such as 1.9 to 0.1, has looped.
    const bool wrapped = oldTime > newTime;
    bool freeze = false;
    if (endless) {
      if (wrapped) {
        ++m_loops;
        looped = true;
        if (end <= 0.0f) {
          t = 0.0f;
        }
      }
    } else if (!wrapped) {
      // Reaching the end without a wrap already sets the frozen state, so a wrap on a later step
      // does not send the notice again.
      freeze = std::fabs(newTime - end) < kTinyStep && !IsFrozenAtEnd();
    } else {
      ++m_loops;
      if (m_loops < m_maxLoops) {
        SetFlag(FLAG_FROZENATEND, false);
        looped = true;
        if (end <= 0.0f) {
          t = 0.0f;
        }
      } else if (freezeAtLast) {
        // Put back below the limit as in StepTime, which also keeps EventWindows from seeing a
        // loop in this step when the count was already there.
        m_loops = lastLoop;
        m_lastTimeDelta = 0.0f;
        t = end;
        freeze = !IsFrozenAtEnd();
      } else {
        looped = true;
        if (end <= 0.0f) {
          t = 0.0f;
        }
      }
    }
    if (freeze) {
      if (eventBuffer) {
        m_motion->GetEventTable().ExtractEvents(m_currentTime, end + 0.00001f, this, *eventBuffer);
      }
      SetFlag(FLAG_FROZENATEND, true);
      NotifyEventManager([&](EventManager* e) { e->OnFrozenAtEnd(this); });
    }
    if (m_freezeAtTime >= 0.0f && t > m_freezeAtTime) {
      t = m_freezeAtTime;
    }
    if (t < start) {
      t = start;
    }
    m_currentTime = t;
    m_timeRemaining = end - t;
  }
  if (looped) {
    NotifyEventManager([&](EventManager* e) { e->OnLooped(this); });
  }
  // Has to follow the clock update, because the windows are built from the new time and loop
  // count.
  if (eventBuffer) {
    ExtractEvents(m_previousTime, m_currentTime, *eventBuffer);
  }
}

// Returns the clock to where the play mode begins. Both loop counts are cleared together,
// otherwise the next event query would see a loop. Weight, blending and pause stay as they are.
void MotionInstance::Rewind() {
  m_currentTime = m_playMode == PlayBackInfo::PLAYMODE_BACKWARD ? m_clipEndTime : m_clipStartTime;
  m_loops = 0;
  m_previousLoops = 0;
  m_previousTime = m_currentTime;
  m_lastTimeDelta = 0.0f;
  m_totalPlayTime = 0.0f;
  m_timeRemaining = m_clipEndTime - m_clipStartTime;
  SetFlag(FLAG_FROZENATEND, false);
  SetFlag(FLAG_EXTRACTIONPENDING, true);
}

// Sets the time as given, without clamping it to the clip or updating the loops or remaining time.
// With resetPrevious the jump counts as no movement, so ExtractMotion yields nothing for it.
void MotionInstance::SetCurrentTime(float time, bool resetPrevious) {
  m_currentTime = time;
  if (resetPrevious) {
    m_previousTime = time;
    m_lastTimeDelta = 0.0f;
  }
}

bool MotionInstance::HasEnded() const {
  // The loop count starts at 0, so a limit of 3 is reached when it becomes 3. A play-time limit of
  // 0 or less is no limit.
  return (m_maxLoops != kLoopForever && m_loops >= m_maxLoops) || (m_maxPlayTime > 0.0f && m_currentTime >= m_maxPlayTime);
}

void MotionInstance::SetPause(bool paused) {
  // Setting the state it already has sends no notice.
  if (paused == IsPaused()) {
    return;
  }
  SetFlag(FLAG_PAUSED, paused);
  NotifyEventManager([&](EventManager* e) { e->OnPauseChanged(this); });
}

void MotionInstance::SetIsActive(bool active) {
  if (active == IsActive()) {
    return;
  }
  SetFlag(FLAG_ACTIVE, active);
  NotifyEventManager([&](EventManager* e) { e->OnActiveChanged(this); });
}

// Weights are stored as bytes, truncated: 0.5 becomes 127. The array is created at the first call
// with every node at full weight, sized like the motion links; an index beyond it is ignored.
void MotionInstance::SetNodeWeight(uint32_t nodeIndex, float weight) {
  if (m_nodeWeights.IsEmpty()) {
    m_nodeWeights.Resize(m_motionLinks.GetLength());
    for (uint8_t& w : m_nodeWeights) {
      w = 255;
    }
    SetFlag(FLAG_CANOVERWRITE, false);
  }
  if (nodeIndex >= m_nodeWeights.GetLength()) {
    return;
  }
  const float scaled = weight * 255.0f;
  // Clamped before the cast, because converting a float outside the byte range is undefined in
  // C++.
  m_nodeWeights[nodeIndex] = static_cast<uint8_t>(scaled <= 0.0f ? 0.0f : (scaled >= 255.0f ? 255.0f : scaled));
}

// The list takes the handler over: the destructor deletes whatever is still in it, so a handler
// must come from new unless it is removed first.
void MotionInstance::AddEventHandler(MotionInstanceEventHandler* handler) {
  handler->SetMotionInstance(this);
  m_eventHandlers.Add(handler);
}

int32_t MotionInstance::FindEventHandlerIndex(const MotionInstanceEventHandler* handler) const {
  for (uint32_t i = 0; i < m_eventHandlers.GetLength(); ++i) {
    if (m_eventHandlers[i] == handler) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// The index is used unchecked. The entry leaves the list before the delete, so the list does not
// hold a dead pointer.
void MotionInstance::RemoveEventHandler(uint32_t index, bool deleteIt) {
  MotionInstanceEventHandler* h = m_eventHandlers[index];
  m_eventHandlers.Remove(index);
  if (deleteIt) {
    delete h;
  }
}

bool MotionInstance::RemoveEventHandler(MotionInstanceEventHandler* handler, bool deleteIt) {
  const int32_t i = FindEventHandlerIndex(handler);
  if (i >= 0) {
    m_eventHandlers.Remove(static_cast<uint32_t>(i));
  }
  // The delete does not depend on the handler having been found, so the caller's pointer is dead
  // even when the result is false.
  if (deleteIt) {
    delete handler;
  }
  return i >= 0;
}

void MotionInstance::RemoveAllEventHandlers(bool deleteThem) {
  if (deleteThem) {
    for (MotionInstanceEventHandler* h : m_eventHandlers) {
      delete h;
    }
  }
  m_eventHandlers.Free();
}

// --- Motion extraction -------------------------------------------------------------------------

void MotionInstance::CalcRelativeTransform(uint32_t node, float timeA, float timeB, Transform& out) const {
  // Gives the node's pose at timeA relative to timeB: positions are subtracted, and the rotation
  // is the one that, multiplied by b's, gives a's. For unit quaternions the conjugate is the
  // inverse. Without node transforms the result stays the identity.
  out.Identity();
  if (!m_motion || !m_motion->HasNodeTransforms()) {
    return;
  }
  Actor* actor = m_actorInstance->GetActor();
  Transform a;
  Transform b;
  m_motion->CalcNodeTransform(this, a, actor, node, timeA, GetRetargetingEnabled());
  m_motion->CalcNodeTransform(this, b, actor, node, timeB, GetRetargetingEnabled());
  out.position = a.position - b.position;
  out.rotation = (a.rotation * b.rotation.Conjugate()).Normalize();
}

// Samples both nodes at the clip end and gives node A relative to node B by the same formula.
void MotionInstance::CalcRelativeTransformOfNodes(uint32_t nodeA, uint32_t nodeB, Transform& out) const {
  out.Identity();
  if (!m_motion || !m_motion->HasNodeTransforms()) {
    return;
  }
  Actor* actor = m_actorInstance->GetActor();
  Transform a;
  Transform b;
  m_motion->CalcNodeTransform(this, a, actor, nodeA, m_clipEndTime, GetRetargetingEnabled());
  m_motion->CalcNodeTransform(this, b, actor, nodeB, m_clipEndTime, GetRetargetingEnabled());
  out.position = a.position - b.position;
  out.rotation = (a.rotation * b.rotation.Conjugate()).Normalize();
}

void MotionInstance::CalcNodeChainTransform(const MCore::Array<uint32_t>& parentChain, float time, Transform& out) const {
  out.Identity();
  const bool sampled = m_motion && m_motion->HasNodeTransforms();
  Actor* actor = m_actorInstance->GetActor();
  // Runs from the last entry to the first, and the order matters because transforms do not
  // commute. An empty chain gives the identity.
  for (uint32_t i = parentChain.GetLength(); i-- > 0;) {
    Transform t;
    if (sampled) {
      m_motion->CalcNodeTransform(this, t, actor, parentChain[i], time, GetRetargetingEnabled());
    }
    out.Multiply(t);
  }
}

// Gives the trajectory node's movement between the previous and current time, so the clock must
// have been stepped first. False, with an identity delta, means no usable trajectory node or a
// step of no length, as when frozen.
bool MotionInstance::ExtractMotion(Transform& outDelta) {
  outDelta.Identity();
  const Actor* actor = m_actorInstance->GetActor();
  const int32_t trajectory = actor->GetTrajectoryNodeIndex();
  if (trajectory < 0 || actor->GetMotionExtractionNodeIndex() < 0) {
    return false;
  }
  const uint32_t x = static_cast<uint32_t>(trajectory);
  if (x >= m_motionLinks.GetLength() || m_motionLinks[x] == -1 || std::fabs(m_lastTimeDelta) <= kTinyStep) {
    return false;
  }
  Transform accumulated;
  float from = m_previousTime;
  const bool backward = m_playMode != PlayBackInfo::PLAYMODE_FORWARD;
  if (!IsPaused()) {
    Transform r;
    if (HasLooped() && !HasFlag(FLAG_IGNORELOOPINEXTRACTION)) {
      // A looped step is measured in two pieces, because one difference across the wrap would undo
      // the clip's travel. Forward in a full clip from 0 to 2, from 1.9 to 0.1, it adds the
      // movement from 1.9 to 2 and then from 0 to 0.1. The later rotation goes on the left.
      CalcRelativeTransform(x, backward ? m_clipStartTime : m_clipEndTime, from, r);
      accumulated.position += r.position;
      accumulated.rotation = r.rotation * accumulated.rotation;
      from = backward ? m_motion->GetMaxTime() : 0.0f;
    }
    CalcRelativeTransform(x, m_currentTime, from, r);
    accumulated.position += r.position;
    accumulated.rotation = r.rotation * accumulated.rotation;
  }
  Actor* mutableActor = m_actorInstance->GetActor();
  Transform start;
  Transform current;
  m_motion->CalcNodeTransform(this, start, mutableActor, x, m_clipStartTime, GetRetargetingEnabled());
  m_motion->CalcNodeTransform(this, current, mutableActor, x, m_currentTime, GetRetargetingEnabled());
  const MCore::Quaternion& bind = m_actorInstance->GetTransformData().GetBindTransforms()[x].rotation;
  const MCore::Quaternion p = m_actorInstance->GetLocalRotation() * start.rotation * current.rotation.Conjugate() *
                              accumulated.rotation * bind * start.rotation.Conjugate();
  // The instance's rotation enters through p, which turns the position alone; the rotation delta
  // is passed on as accumulated.
  outDelta.position = p.Rotate(accumulated.position);
  outDelta.rotation = accumulated.rotation;
  SetFlag(FLAG_EXTRACTIONPENDING, false);
  return true;
}

// --- Children ----------------------------------------------------------------------------------

MotionInstance* SubMotionInstanceList::AddMotion(Motion* motion, const PlayBackInfo* info, int32_t startNodeIndex) {
  // The new child belongs to this list, and the returned pointer is good until the child is
  // removed. A null info means default playback settings.
  ActorInstance* actorInstance = m_owner->GetActorInstance();
  MotionInstance* child = new MotionInstance(motion, actorInstance, startNodeIndex);
  const PlayBackInfo defaults;
  child->InitFromPlayBackInfo(info ? *info : defaults, true);
  if (motion) {
    // The constructor leaves every link at -1, so a child with a motion needs this before its
    // nodes can be found.
    motion->CreateMotionLinks(actorInstance->GetActor(), child);
  }
  m_instances.Add(child);
  return child;
}

void SubMotionInstanceList::Update(float timeDelta) {
  for (MotionInstance* m : m_instances) {
    m->Update(timeDelta);
  }
}

// Mixes the children by their share of the summed weight: weights 0.5 and 1.5 give 0.25 and 0.75.
// The input is read again for each child while the output is being built, so the two must be
// different poses, and neither may be scratch pose 2.
void SubMotionInstanceList::BlendPoses(const Pose& inPose, Pose& outPose) {
  ActorInstance* actorInstance = m_owner->GetActorInstance();
  float sum = 0.0f;
  for (const MotionInstance* m : m_instances) {
    sum += m->GetWeight();
  }
  Pose& scratch = actorInstance->GetActor()->GetScratchPose(2);
  scratch.SetNumTransforms(inPose.GetNumTransforms(), false);
  outPose.SetNumTransforms(inPose.GetNumTransforms(), false);
  const MCore::Array<uint16_t>& enabled = actorInstance->GetEnabledNodes();
  bool first = true;
  for (MotionInstance* m : m_instances) {
    if (m->GetMotion()) {
      m->GetMotion()->Update(&inPose, &scratch, m);
    } else {
      inPose.CopyEnabledTransformsTo(scratch, actorInstance);
    }
    // With a sum near 0 each share is 0, which avoids dividing by it.
    const float share = sum < 0.0001f ? 0.0f : m->GetWeight() / sum;
    for (uint16_t n : enabled) {
      const Transform& s = scratch.GetTransform(n);
      Transform& o = outPose.GetTransform(n);
      // The first child assigns and does not add, since the output may still hold old values.
      if (first) {
        o.position = s.position * share;
        o.rotation = s.rotation * share;
        continue;
      }
      o.position += s.position * share;
      // A quaternion and its negative are the same rotation. Flipping to the side of the running
      // sum keeps the two from cancelling each other out.
      const MCore::Quaternion q = s.rotation.Dot(o.rotation) < 0.0f ? -s.rotation : s.rotation;
      o.rotation += q * share;
    }
    first = false;
  }
  // A zero sum leaves zero rotations, which normalise to the identity.
  outPose.NormalizeRotations(actorInstance);
}

void SubMotionInstanceList::RemoveMotion(const Motion* motion) {
  // Removes every child playing this motion. The index stays put after a removal, because another
  // child may now occupy that slot.
  for (uint32_t i = 0; i < m_instances.GetLength();) {
    if (m_instances[i]->GetMotion() == motion) {
      RemoveByIndex(i);
    } else {
      ++i;
    }
  }
}

// Takes the child out of the list before deleting it, so notices sent by its destructor find a
// list without it.
void SubMotionInstanceList::RemoveByIndex(uint32_t index) {
  MotionInstance* m = m_instances[index];
  m_instances.Remove(index);
  delete m;
}

void SubMotionInstanceList::Clear() {
  // Deletes from the back; each child's destructor clears its own sub-motions in the same way.
  while (!m_instances.IsEmpty()) {
    RemoveByIndex(m_instances.GetLength() - 1);
  }
  m_instances.Free();
}

}  // namespace AnimKit
