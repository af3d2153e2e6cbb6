/*
 * Runs the start handshake of an online race as a state machine that Update steps and the message
 * handlers push on. The host gathers ready reports, clears them, announces 135 and gathers them
 * anew; clients report repeatedly in the first pass and once in the second, when their session
 * clock is synchronised. The host then fixes a start moment and broadcasts it, and both sides wait
 * for it on the session clock before calling the manager's OnStartMoment. Readiness lives as a
 * flag on the manager's entries, and m_fTimer is shared by the states, so a transition into a
 * timed state must set it again.
 */
#include "online/race/SynchronizationHelper.h"

#include <algorithm>
#include <cmath>

#include "ai/AIManager.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "kiv/core/LogContext.h"
#include "online/race/NetRaceAccess.h"
#include "online/race/NetRaceMng.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace ONLINE {

namespace {

const KIV::LogContext& StartLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACE/START");
  return log;
}

// The cast gives the log's %llx the exact type it expects, whatever type KIV::uint64 stands for.
unsigned long long StartHex(KIV::uint64 value) { return static_cast<unsigned long long>(value); }

// Session times wrap: their order is the sign of the 32-bit difference.
KIV::int32 Diff(KIV::uint32 a, KIV::uint32 b) { return static_cast<KIV::int32>(a - b); }

// Null without a manager or a session, so callers test the result before use.
ISessionMatchMakerAccess* MatchMakerOf(const NetRaceMng* manager) {
  OnlineSessionBase* session = manager != nullptr ? manager->GetSession() : nullptr;
  return session != nullptr ? session->GetMatchMaker() : nullptr;
}

}  // namespace

SynchronizationHelper::SynchronizationHelper() = default;

SynchronizationHelper::~SynchronizationHelper() = default;

// Leaves the machine idle, where Update does nothing until Begin is called.
void SynchronizationHelper::Initialise(NetRaceMng* manager) {
  m_pManager = manager;
  m_State = kStateIdle;
  m_fTimer = 0.0f;
  m_bSentOnce = false;
  using Exec = NET::MsgExecutor<SynchronizationHelper>;
  RegisterMessage(kMsgRaceReady, new Exec(this, &SynchronizationHelper::OnReady));
  RegisterMessage(kMsgRaceStartTime, new Exec(this, &SynchronizationHelper::OnStartTime));
  RegisterMessage(kMsgRaceAllReady, new Exec(this, &SynchronizationHelper::OnAllReady));
}

// The timer is left alone here: the first Update in kStateBegun picks the host or client side and
// sets it.
void SynchronizationHelper::Begin(int value) {
  m_State = kStateBegun;
  m_Value = value;
  ResetReadiness();
}

void SynchronizationHelper::OnHostChanged() {
  // Once the start moment is known it no longer depends on the host, so a handshake that got that
  // far runs on.
  if (m_State == kStateIdle || m_State == kStateStartKnown) return;
  StartLog().Info("the host changed before the start moment was known: the start handshake begins again");
  Begin(m_Value);
}

// Reads 0 without a match maker; a known start moment is then still taken when kStartWaitLimit
// runs out.
KIV::uint32 SynchronizationHelper::SessionTime() const {
  const ISessionMatchMakerAccess* matchMaker = MatchMakerOf(m_pManager);
  return matchMaker != nullptr ? matchMaker->GetMatchTime() : 0;
}

void SynchronizationHelper::ResetReadiness() {
  if (m_pManager == nullptr) return;
  for (int i = 0; i < m_pManager->GetEntryCount(); ++i) {
    NetRaceMng::Entry* entry = m_pManager->GetEntry(i);
    if (entry == nullptr) continue;
    // Nobody will send a report for these entries, so they must count as ready from the outset or
    // AllReady would hold the host until the kick limit.
    if (entry->m_LocalPlayer || entry->IsAI() || entry->m_LocalReplica) {
      entry->m_Flags |= NetRaceMng::kFlagReady;
    } else {
      entry->m_Flags &= ~NetRaceMng::kFlagReady;
    }
  }
}

// Entries that are not connected do not count, so a participant who leaves during the handshake
// stops holding it up.
bool SynchronizationHelper::AllReady() const {
  if (m_pManager == nullptr) return true;
  for (int i = 0; i < m_pManager->GetEntryCount(); ++i) {
    const NetRaceMng::Entry* entry = m_pManager->GetEntry(i);
    if (entry == nullptr) continue;
    if (entry->IsConnected() && !entry->Has(NetRaceMng::kFlagReady) && !entry->m_LocalReplica) return false;
  }
  return true;
}

void SynchronizationHelper::SendReady() {
  if (m_pManager != nullptr) m_pManager->SendControl(kMsgRaceReady, kRaceDeliveryReliable);
}

void SynchronizationHelper::Update(float dt) {
  if (m_pManager == nullptr) return;
  switch (m_State) {
    case kStateBegun:
      // The side is chosen here and not in Begin, so after a host change the new host takes the
      // host's branch on its next Update.
      if (m_pManager->IsHost()) {
        m_State = kStateHostWaiting;
        m_fTimer = kSecondPassDelay;
      } else {
        m_State = kStateClientReporting;
        m_fTimer = kReportPeriod;
      }
      m_pManager->Notify(NetRaceMng::kNoteStartSyncBegun, 0);
      break;
    case kStateHostWaiting:
      // A machine that never reports is given as long as in the second pass, then removed.
      m_fTimer -= dt;
      if (!AllReady()) {
        // The timer runs from 1 down to -15, which gives an unready peer 16 s. When everyone is
        // ready the pass ends at once, without waiting for the timer.
        if (m_fTimer >= kKickTimer) break;
        KickUnready();
      }
      SendReady();
      m_pManager->EnableAIMigration();
      m_fTimer = kSecondPassDelay;
      // Reports of the first pass must not count in the second. The flags are cleared before 135
      // goes out, so that an answer to it is not wiped.
      ResetReadiness();
      m_pManager->SendControl(kMsgRaceAllReady, kRaceDeliveryReliable);
      m_State = kStateAllReady;
      break;
    case kStateClientReporting:
      m_fTimer -= dt;
      if (m_fTimer < 0.0f) {
        // Reports repeat every 2 s because OnReady drops one that reaches the host before it is
        // waiting; the next one then counts.
        SendReady();
        m_fTimer = kReportPeriod;
      }
      break;
    case kStateAllReady:
      m_fTimer -= dt;
      if (m_pManager->IsHost()) {
        // The second pass lasts at least 1 s even when everyone has reported. From -15 on, the
        // branch below removes the silent peers and sends the start without them.
        if (m_fTimer <= 0.0f && AllReady()) {
          SendStartTime();
        } else if (m_fTimer < kKickTimer) {
          KickUnready();
          SendStartTime();
        }
      } else if (!m_bSentOnce && m_fTimer <= 0.0f) {
        const ISessionMatchMakerAccess* matchMaker = MatchMakerOf(m_pManager);
        // The start moment is a session clock time, so a client reports in this pass only after
        // its clock is synchronised. m_bSentOnce keeps later frames from sending the report again.
        if (matchMaker != nullptr && matchMaker->IsClockSyncComplete()) {
          SendReady();
          m_bSentOnce = true;
        }
      }
      break;
    case kStateStartKnown: {
      m_fTimer += dt;
      // The signed difference keeps this right when the clock wraps: with now at 4294967290 and a
      // start moment of 5 it gives -11, so the start is still 11 ms ahead.
      const bool reached = Diff(SessionTime(), m_uStartMoment) >= 0;
      if (!reached && m_fTimer < kStartWaitLimit) break;
      if (!reached) {
        StartLog().Warning("the session clock did not reach the start moment %u in %.0f s (it reads %u): starting now",
                           m_uStartMoment, static_cast<double>(kStartWaitLimit), SessionTime());
      }
      // Idle is set before the call, so that a Begin made from within OnStartMoment would not be
      // overwritten.
      m_State = kStateIdle;
      m_pManager->OnStartMoment(m_Value);
      break;
    }
    default: break;
  }
}

// Removes connected remote participants whose ready flag is still clear. The callers go on right
// after it and do not wait for the departures.
void SynchronizationHelper::KickUnready() {
  ISessionMatchMakerAccess* matchMaker = MatchMakerOf(m_pManager);
  for (int i = 0; i < m_pManager->GetEntryCount(); ++i) {
    const NetRaceMng::Entry* entry = m_pManager->GetEntry(i);
    if (entry == nullptr || !entry->IsConnected() || entry->IsAI() || entry->Has(NetRaceMng::kFlagReady) ||
        entry->m_LocalReplica || entry->m_LocalPlayer) {
      continue;
    }
    StartLog().Warning("participant %llx never reported ready: removed from the match",
                       StartHex(entry->m_Id.m_PlayerId));
    if (matchMaker != nullptr) matchMaker->Kick(entry->m_Id.m_PlayerId, 0);
  }
}

// A round trip of 100 ms gives 0.8 s, raised to 2 s; 400 ms gives 3.2 s; 1000 ms gives 8 s, cut to
// 5 s. The upper bound must not exceed kMaxStartDelayMs, or receivers would refuse the start.
float SynchronizationHelper::StartDelayFromRtt(KIV::uint32 rttMs) {
  const float delay = 8.0f * static_cast<float>(rttMs) / 1000.0f;
  return std::clamp(delay, 2.0f, 5.0f);
}

// A 60 Hz step of 16.67 ms rounds up to 17 and gives 34 ms. A zero, negative or non-finite step
// gives 0, which AlignToInterval takes as no interval and so never divides by zero.
KIV::uint32 SynchronizationHelper::StartInterval(float fixedFrameTime) {
  const float ms = std::isfinite(fixedFrameTime) && fixedFrameTime > 0.0f ? std::ceil(fixedFrameTime * 1000.0f) : 0.0f;
  return 2u * static_cast<KIV::uint32>(std::min(ms, 1000.0f));
}

KIV::uint32 SynchronizationHelper::AlignToInterval(KIV::uint32 t, KIV::uint32 interval) {
  return interval == 0 ? t : t + t % interval;
}

void SynchronizationHelper::ComputeLightsTimes(const SemaphoreRaceState* lights, KIV::uint32 start,
                                               KIV::uint32 interval, KIV::uint32& initial, KIV::uint32& lightsOut) {
  // Without lights or their configuration both times stay at the start moment, before alignment.
  initial = start;
  lightsOut = start;
  const SemaphoreRaceState::Config* config = lights != nullptr ? lights->GetSemaphoreConfig() : nullptr;
  if (config != nullptr) {
    float sum = 0.0f;
    for (int i = 0; i < config->State.Count(); ++i) {
      // The race-start state and fake states add no time to the lights-out sum.
      if (i == config->StartRaceState || config->State[i].FakeState) continue;
      sum += lights->GetStartDelay(i);
    }
    const float first = config->InitialState >= 0 && config->InitialState < config->State.Count()
                            ? config->State[config->InitialState].Duration
                            : 0.0f;
    // Whole seconds of lights; what no finite sequence gives counts as none.
    auto toMs = [](float seconds) {
      const float whole = std::isfinite(seconds) && seconds > 0.0f ? std::ceil(seconds) : 0.0f;
      return static_cast<KIV::uint32>(std::min(whole, static_cast<float>(kMaxLightsMs / 1000))) * 1000u;
    };
    lightsOut = toMs(sum) + start;
    initial = toMs(first) + start;
  }
  initial = AlignToInterval(initial, interval);
  lightsOut = AlignToInterval(lightsOut, interval);
}

// Fixes the start moment on the host and sends it as send time plus delay, from which receivers
// work out the same sum. The host applies the light times to its own race directly and then waits
// in kStateStartKnown like the clients.
void SynchronizationHelper::SendStartTime() {
  MsgRaceStartTime message;
  message.m_SentAt = SessionTime();
  const float delay = StartDelayFromRtt(m_pManager->GetMaxPeerRtt());
  message.m_DelayMs = static_cast<KIV::uint32>(delay * 1000.0f);
  m_uStartMoment = message.m_SentAt + message.m_DelayMs;
  const KIV::uint32 interval = StartInterval(GetSchedulerTimes().timeStep);
  INetRaceOnlineAccess* race = m_pManager->GetRace();
  ComputeLightsTimes(race != nullptr ? race->GetSemaphoreState() : nullptr, m_uStartMoment, interval,
                     message.m_InitialEnd, message.m_LightsOut);
  CZL_AIManager* ai = race != nullptr ? race->GetAIManager() : nullptr;
  // The host's AI random state travels with the start, and OnStartTime installs it, so that the
  // peers' AI managers go on from the same state.
  if (ai != nullptr) ai->GetRandomState(message.m_Seed);
  NET::BitStream stream;
  if (WriteRaceMessage(kMsgRaceStartTime, message, stream)) m_pManager->Broadcast(stream, kRaceDeliveryReliable);
  if (race != nullptr) race->SetStartTimes(message.m_InitialEnd, message.m_LightsOut);
  StartLog().Info("start moment %u (in %u ms), lights out at %u", m_uStartMoment, message.m_DelayMs,
                  message.m_LightsOut);
  m_State = kStateStartKnown;
  m_fTimer = 0.0f;
}

void SynchronizationHelper::GiveUp() {
  ISessionMatchMakerAccess* matchMaker = MatchMakerOf(m_pManager);
  if (matchMaker != nullptr) matchMaker->RequestStop();
}

// Marks the sender's entry as ready for the pass in progress. False is returned just for a sender
// who is no participant; a report outside the waiting states is accepted without effect.
bool SynchronizationHelper::OnReady(KIV::uint64 sender) {
  if (m_pManager == nullptr) return true;
  NetParticipantKey key;
  key.m_PlayerId = sender;
  NetRaceMng::Entry* entry = m_pManager->FindParticipant(key);
  if (entry == nullptr) {
    StartLog().Warning("ready report from %llx refused: no participant of the race", StartHex(sender));
    return false;
  }
  if (m_State != kStateHostWaiting && m_State != kStateClientReporting && m_State != kStateAllReady) return true;
  entry->m_Flags |= NetRaceMng::kFlagReady;
  m_pManager->Notify(NetRaceMng::kNotePeerReady, entry->m_Index);
  return true;
}

bool SynchronizationHelper::OnAllReady(KIV::uint64 sender) {
  if (m_pManager == nullptr) return true;
  // A host id of 0 counts as no known host. Without that test a sender of 0 would pass as the
  // host.
  if (m_pManager->GetHostId() == 0 || sender != m_pManager->GetHostId()) {
    StartLog().Warning("all-ready message from %llx refused: only the race's host sends it", StartHex(sender));
    return false;
  }
  // A repeated announcement changes nothing, so it cannot restart the clock synchronisation or the
  // timer midway through the second pass.
  if (m_State != kStateClientReporting) return true;
  if (ISessionMatchMakerAccess* matchMaker = MatchMakerOf(m_pManager)) matchMaker->RestartClockSync();
  m_State = kStateAllReady;
  // Cleared for this pass, because an earlier handshake may have left it set and the second report
  // would then never go out.
  m_bSentOnce = false;
  m_fTimer = kSecondPassDelay;
  m_pManager->EnableAIMigration();
  return true;
}

bool SynchronizationHelper::OnStartTime(const NET::BitStream& stream, KIV::uint64 sender) {
  if (m_pManager == nullptr) return true;
  MsgRaceStartTime message;
  message.Deserialize(stream);
  if (stream.HasFailed()) {
    StartLog().Warning("start time from %llx refused: too short", StartHex(sender));
    return false;
  }
  if (m_pManager->GetHostId() == 0 || sender != m_pManager->GetHostId()) {
    StartLog().Warning("start time from %llx refused: only the race's host sends it", StartHex(sender));
    return false;
  }
  // A start is taken only after 135 and only once; a duplicate finds kStateStartKnown or
  // kStateIdle and cannot move the moment.
  if (m_State != kStateAllReady) return true;
  const KIV::uint32 now = SessionTime();
  const KIV::uint32 start = message.m_SentAt + message.m_DelayMs;
  // With a send time of 9900 and a delay of 2000 the start is 11900. At 10000 it lies 1900 ms
  // ahead and passes this test; at 12000 it is 100 ms gone and this peer leaves the match.
  if (Diff(start, now) < 0) {
    StartLog().Warning("start time from %llx came %d ms after its moment: giving the match up", StartHex(sender),
                       -Diff(start, now));
    GiveUp();
    return true;
  }
  // No host waits longer than its largest delay: a moment further off says its clock or its
  // message is broken, and waiting for it would hold the race.
  const char* broken = nullptr;
  if (message.m_DelayMs > kMaxStartDelayMs) {
    broken = "its delay is longer than a host waits";
  } else if (Diff(start, now) > static_cast<KIV::int32>(kMaxStartDelayMs + kClockSlackMs)) {
    // Catches a send time ahead of this peer's clock even when the delay itself is in range: more
    // than 6000 ms ahead, the largest delay plus the clock slack, is refused.
    broken = "its moment lies further ahead than a host waits";
  } else if (Diff(message.m_LightsOut, start) < 0 || Diff(message.m_InitialEnd, start) < 0) {
    broken = "its lights go out before the start moment";
  } else if (Diff(message.m_LightsOut, start) > static_cast<KIV::int32>(kMaxLightsMs) ||
             Diff(message.m_InitialEnd, start) > static_cast<KIV::int32>(kMaxLightsMs)) {
    broken = "its lights run longer than any start sequence";
  }
  if (broken != nullptr) {
    StartLog().Warning("start time from %llx refused: %s (start %u, now %u, delay %u ms, lights out %u): giving the "
                       "match up",
                       StartHex(sender), broken, start, now, message.m_DelayMs, message.m_LightsOut);
    GiveUp();
    return false;
  }
  // From here Update counts the timer upwards to kStartWaitLimit, so it has to begin at zero.
  m_uStartMoment = start;
  m_State = kStateStartKnown;
  m_fTimer = 0.0f;
  INetRaceOnlineAccess* race = m_pManager->GetRace();
  if (race != nullptr) {
    if (CZL_AIManager* ai = race->GetAIManager()) ai->SetRandomState(message.m_Seed);
    race->SetStartTimes(message.m_InitialEnd, message.m_LightsOut);
  }
  return true;
}

}  // namespace ONLINE
