#pragma once
// ONLINE::SynchronizationHelper: makes every peer of an online race see the start lights go out at
// the same moment. Two passes of ready reports (128) lead the host to announce that everyone is
// ready (135); after the second pass the host picks a start moment on the session clock far enough
// ahead for its slowest connection and sends it with the start-light times and its AI seed (130).
// At that moment every peer's manager raises its start notification.
//
// A client that never reports ready is removed by the host 16 s after the handshake began or after
// 135, and the start goes on without it. Start messages are outside input: one from a peer that is not the host, a short one,
// or one whose moment is not what a host sends (too far ahead, lights before the start) is refused
// with a log line; a start that comes too late or cannot be trusted makes this peer give the match
// up rather than wait for a start that never comes. Every wait is bounded.
//
// Main thread only.
#include "kiv/core/Types.h"
#include "online/session/MessageListener.h"

class SemaphoreRaceState;

namespace ONLINE {

class NetRaceMng;

class SynchronizationHelper : public NET::MessageListenerT<unsigned int> {
 public:
  enum State : int {
    kStateBegun = 0,
    kStateHostWaiting = 1,
    kStateClientReporting = 2,
    kStateAllReady = 4,
    kStateStartKnown = 5,
    kStateIdle = 6,
  };

  static constexpr float kReportPeriod = 2.0f;
  static constexpr float kSecondPassDelay = 1.0f;
  // Below this the host stops waiting for the second pass (16 s after 135).
  static constexpr float kKickTimer = -15.0f;
  static constexpr KIV::uint32 kMaxStartDelayMs = 5000;
  // How far the peers' session clocks may disagree before a start moment counts as far off.
  static constexpr KIV::uint32 kClockSlackMs = 1000;
  // No start-light sequence the game ships lasts that long after the start moment.
  static constexpr KIV::uint32 kMaxLightsMs = 600000;
  // A start moment the session clock has not reached by then is taken anyway.
  static constexpr float kStartWaitLimit = 10.0f;

  SynchronizationHelper();
  ~SynchronizationHelper() override;
  SynchronizationHelper(const SynchronizationHelper&) = delete;
  SynchronizationHelper& operator=(const SynchronizationHelper&) = delete;

  // Idle, bound to the manager, messages 128, 130 and 135 registered.
  void Initialise(NetRaceMng* manager);
  // Starts the synchronisation again from its first state; the value comes back with the start.
  void Begin(int value);
  void Update(float dt);
  // The session's host changed: a handshake that has no start moment yet starts again, so that the
  // new host runs the host's side.
  void OnHostChanged();

  // Local players, AI riders and local replicas are ready; every other entry is not.
  void ResetReadiness();
  bool AllReady() const;

  bool OnReady(KIV::uint64 sender);
  bool OnStartTime(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnAllReady(KIV::uint64 sender);

  // Seconds of start delay for the largest round-trip time: 8 x rtt, between 2 and 5 s.
  static float StartDelayFromRtt(KIV::uint32 rttMs);
  // Two fixed frames, in whole ms.
  static KIV::uint32 StartInterval(float fixedFrameTime);
  // t plus its remainder modulo the interval.
  static KIV::uint32 AlignToInterval(KIV::uint32 t, KIV::uint32 interval);
  // The end of the lights' initial phase and the lights-out time for a start moment.
  static void ComputeLightsTimes(const SemaphoreRaceState* lights, KIV::uint32 start, KIV::uint32 interval,
                                 KIV::uint32& initial, KIV::uint32& lightsOut);

  int GetState() const { return m_State; }
  float GetTimer() const { return m_fTimer; }
  KIV::uint32 GetStartMoment() const { return m_uStartMoment; }
  int GetValue() const { return m_Value; }

 private:
  void SendStartTime();
  void KickUnready();
  void SendReady();
  // The match is given up: the online flow takes the departure from there.
  void GiveUp();
  KIV::uint32 SessionTime() const;

  int m_State = kStateIdle;
  float m_fTimer = 0.0f;
  bool m_bSentOnce = false;
  KIV::uint32 m_uStartMoment = 0;
  NetRaceMng* m_pManager = nullptr;
  int m_Value = 0;
};

}  // namespace ONLINE
