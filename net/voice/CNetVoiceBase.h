#pragma once
// The voice chat of an online session: sends the local talker's captured voice to the other
// players, tells them when he starts and stops talking and whom he mutes, and queues their voice for
// playback. Capture, playback and the talking test belong to a platform implementation; the
// match-maker drives the layer (update each frame, messages, players joining and leaving, pause).
//
// Messages from peers are outside input: only a peer with an entry is heard, only a 24-byte record
// of a known kind is read, and a talker index outside the table is never used; each refusal is
// logged.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "online/Stopwatch.h"

namespace NET {

class BitStream;
class INetSessionMember;
class INetSessionPlayer;
class IVoiceMatchMakerAccess;

class IVoiceAudibleListener {
 public:
  virtual ~IVoiceAudibleListener() = default;
  virtual void OnAudibleChanged(INetSessionPlayer& player) = 0;
};

class IVoiceTalkListener {
 public:
  virtual ~IVoiceTalkListener() = default;
  virtual void OnTalkingChanged(INetSessionPlayer& player) = 0;
  virtual void OnMuteStateChanged(INetSessionPlayer& player) = 0;
  virtual void OnVoiceReceived(INetSessionPlayer& player) = 0;
};

class CNetVoiceBase {
 public:
  static constexpr int kMaxTalkers = 16;
  static constexpr uint32_t kCaptureBytes = 512;
  static constexpr uint32_t kFlushBytes = 358;     // more than this is sent at once
  static constexpr uint64_t kFlushMicros = 200000;  // any data older than this is sent
  static constexpr uint32_t kQueueBytes = 2048;
  static constexpr uint32_t kMessageBytes = 24;
  static constexpr uint8_t kTalkingStateMessage = 22;
  static constexpr uint8_t kMuteStateMessage = 24;

  struct LocalTalker {
    uint8_t capture[kCaptureBytes] = {};
    uint32_t length = 0;
    uint32_t present = 0;  // 2 once registered with the platform
    uint32_t state = 0;    // 0 silent, 3 started, 1 talking, 2 stopped
    bool flush = false;
    uint64_t lastSendMs = 0;
    INetSessionPlayer* player = nullptr;
  };
  struct PeerEntry;
  struct TalkerSlot {
    INetSessionPlayer* talker = nullptr;
    PeerEntry* owner = nullptr;
    uint8_t peerMuteMark[kMaxTalkers] = {};  // 1: the peer mutes the local talker of that index
    uint8_t localMutes = 0;                  // the local player mutes this talker
    uint8_t replyByte = 0;                   // 1 once the peer's mute state came
    float lastVoiceSeconds = 0.0f;
    uint16_t word = 1;
  };
  struct PeerEntry {
    INetSessionMember* member = nullptr;
    TalkerSlot slot;
    uint8_t queue[kQueueBytes] = {};
    uint32_t queued = 0;
  };

  CNetVoiceBase();
  virtual ~CNetVoiceBase();
  CNetVoiceBase(const CNetVoiceBase&) = delete;
  CNetVoiceBase& operator=(const CNetVoiceBase&) = delete;

  void SetMatchMaker(IVoiceMatchMakerAccess* access) { m_matchMaker = access; }
  void SetListeners(IVoiceAudibleListener* audible, IVoiceTalkListener* talk) {
    m_audibleListener = audible;
    m_talkListener = talk;
  }

  virtual void Update(float frameSeconds);
  // Kinds 22 and 24 from the member; false (logged) when refused.
  virtual bool OnMessage(const INetSessionMember& sender, const uint8_t* bytes, uint32_t count);
  // Captured voice from the member.
  virtual void OnVoicePayload(const INetSessionMember& sender, const uint8_t* bytes, uint32_t count);
  virtual void AddLocalMember(INetSessionMember* member);
  virtual void OnMemberJoined(INetSessionMember* member);
  virtual void OnMemberLeft(const INetSessionMember* member);
  // Leaving the session: every peer entry goes and the local talker table is reset.
  virtual void ResetSession();
  virtual void Pause(bool paused);

  // The platform's part.
  virtual void PlatformStart() = 0;
  virtual void PlatformStop() = 0;
  virtual bool HasCapturedData(const LocalTalker& talker) = 0;
  // Reads at most capacity captured bytes; the count read.
  virtual uint32_t ReadCapturedData(LocalTalker& talker, uint8_t* out, uint32_t capacity) = 0;
  virtual bool IsLocalTalking(const LocalTalker& talker) = 0;
  virtual bool IsPlaybackAvailable() = 0;
  // Plays the bytes for the peer; the count it took.
  virtual uint32_t Play(PeerEntry& peer, const uint8_t* bytes, uint32_t count) = 0;
  virtual void RegisterTalker(LocalTalker& talker) = 0;
  virtual void OnPeerMuteChanged(LocalTalker& talker, TalkerSlot& slot) = 0;
  // Whether the platform lets the player be heard (its own privacy rules).
  virtual bool AllowsAudible(const INetSessionPlayer& player) = 0;
  virtual void Refresh() {}

  void SetActive(bool active) { m_active = active; }
  bool IsActive() const { return m_active; }
  bool IsDevicePresent() const { return m_devicePresent; }
  bool IsPaused() const { return m_paused; }
  // The match-maker's two gates; voice is not captured while either is set.
  void SetGate(int index, bool on) {
    if (index == 0 || index == 1) m_gates[index] = on;
  }
  bool GetGate(int index) const { return (index == 0 || index == 1) && m_gates[index]; }
  uint32_t GetVoiceBudget() const { return m_voiceBudget; }
  uint32_t GetLastBandwidth() const { return m_lastBandwidth; }
  const LocalTalker& GetLocalTalker(int index) const { return m_local[index]; }
  INetSessionMember* GetLocalMember() const { return m_localMember; }
  size_t GetPeerCount() const { return m_peers.size(); }
  const PeerEntry* FindPeer(uint64_t nodeId) const;
  PeerEntry* FindPeer(uint64_t nodeId);
  INetSessionPlayer* FindRemoteTalker(uint64_t talkerId) const;

  // Appends to the peer's playback queue: an over-long run empties it and is dropped; one that would
  // fill it empties it first.
  static void AppendToQueue(PeerEntry& peer, const uint8_t* bytes, uint32_t count);
  // The 24-byte record of a message.
  static void FormMessage(uint8_t out[kMessageBytes], uint8_t kind, uint64_t talkerId, uint8_t value, uint8_t reply);

 protected:
  void SetDevicePresent(bool present) { m_devicePresent = present; }
  uint64_t NowMs() const { return m_watch.ElapsedMicroseconds() / 1000; }

 private:
  void CaptureStep();
  void TalkingStateStep();
  void RecomputeAudible();
  void FlushPlayback();
  void SendMuteState(const PeerEntry& peer, uint8_t reply);
  static void ResetTalker(LocalTalker& talker);
  bool SameGameState(const INetSessionMember* a, const INetSessionMember* b) const;

  bool m_active = false;
  bool m_devicePresent = false;
  bool m_paused = false;
  bool m_gates[2] = {false, false};
  uint32_t m_voiceBudget = 0;
  uint32_t m_lastBandwidth = 0;
  bool m_forceAnnounce = false;
  LocalTalker m_local[kMaxTalkers];
  INetSessionMember* m_localMember = nullptr;
  std::map<uint64_t, INetSessionPlayer*> m_remoteTalkers;
  std::vector<std::unique_ptr<PeerEntry>> m_peers;
  Stopwatch m_watch;
  IVoiceMatchMakerAccess* m_matchMaker = nullptr;
  IVoiceAudibleListener* m_audibleListener = nullptr;
  IVoiceTalkListener* m_talkListener = nullptr;
};

}  // namespace NET
