#pragma once
// ONLINE::GameOnlineManagerBase: the in-race end of an online session. It keeps one entry per race
// participant (at most 12), knows which peer hosts the race, owns the synchroniser of the
// replicated riders and sends the race's messages through the current session.
//
// The session is reached through the online manager; a manager-less session (the loopback tests,
// the fuzz target) may be given directly. Without a session nothing is sent.
//
// Main thread only.
#include "genericlib/IObject.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/Types.h"
#include "online/race/NetRaceMessages.h"
#include "online/session/MessageListener.h"
#include "online/sync/SendRequests.h"
#include "online/sync/Synchronizer.h"

class CAbsRaceSettings;

namespace ONLINE {

class INetRaceOnlineAccess;
class OnlineManagerBase;
class OnlineSessionBase;

class GameOnlineManagerBase : public IObject, public NET::MessageListenerT<unsigned int> {
 public:
  static constexpr int kMaxEntries = 12;

  enum Phase : int {
    kPhaseIdle = 0,
    kPhaseStartSync = 1,
    kPhaseRacing = 3,
    kPhaseLeft = 6,
    kPhaseOver = 7,
  };

  // Bits of an entry's flag word.
  enum EntryFlag : KIV::uint32 {
    kFlagConnected = 0x1,
    kFlagReady = 0x2,
    kFlagHalted = 0x20,
    kFlagInBox = 0x100,
    kFlagOnGrid = 0x800,
  };

  struct Entry {
    NetParticipantKey m_Id;
    KIV::uint32 m_Flags = 0;
    int m_Index = 0;
    int m_Vehicle = 0;
    SNetRaceResult m_Result;
    bool m_Started = false;
    bool m_LocalPlayer = false;
    bool m_LocalReplica = false;
    // The configuration's human flag (how a rider comes back out of the box).
    bool m_Human = false;
    SynchronizableKey m_SyncKey;
    CAbsVehicleResults* m_pRaceResults = nullptr;
    CAbsVehicleResults m_Kept;

    bool Has(KIV::uint32 flag) const { return (m_Flags & flag) != 0; }
    bool IsConnected() const { return Has(kFlagConnected); }
    bool IsAI() const { return m_Id.IsAI(); }
  };

  GameOnlineManagerBase(OnlineManagerBase* onlineManager, INetRaceOnlineAccess* race);
  GameOnlineManagerBase(OnlineSessionBase* session, INetRaceOnlineAccess* race);
  ~GameOnlineManagerBase() override;
  GameOnlineManagerBase(const GameOnlineManagerBase&) = delete;
  GameOnlineManagerBase& operator=(const GameOnlineManagerBase&) = delete;

  virtual bool IsSessionOver() const = 0;
  virtual void Update(float dt) = 0;
  virtual void ApplyReceivedStates(float dt) = 0;
  virtual void SendStates(float dt) = 0;
  virtual void SetupParticipants(const CAbsRaceSettings& settings) = 0;
  virtual void RegisterHandlers(const CAbsRaceSettings& settings) = 0;
  virtual void DeactivateAbsentParticipants() = 0;
  virtual void ClearParticipants() = 0;

  // Once: the host flag from the session, the entries and handlers, the observed objects. Again:
  // only the absent participants are deactivated.
  virtual void Start(const CAbsRaceSettings& settings);

  OnlineSessionBase* GetSession() const;
  // Through the session to everybody, one entry's peer, or the host's; false without a session or
  // peer.
  bool Broadcast(NET::BitStream& stream, int mode);
  bool SendToParticipant(NET::BitStream& stream, int entry, int mode);
  bool SendToHost(NET::BitStream& stream, int mode);
  // A message that is only its id.
  bool SendControl(KIV::uint8 id, int mode);

  // The largest round-trip time (ms, at most 5000) of the humans racing on other machines: connected,
  // not halted or in the box, not AI, not a local replica; 0 without a session.
  KIV::uint32 GetMaxPeerRtt() const;
  // A state batch of the host's frame hostFrame (20 bits) arrived at local frame localFrame, with
  // that round-trip time to the host: the clock offset moves halfway to what the frames say. A frame
  // earlier than the last one the host reported is refused (false): the batch arrived late.
  bool UpdateClockOffset(KIV::uint32 hostFrame, KIV::uint32 localFrame, KIV::uint32 rttMs);
  // The frame time to use: on a client, one frame longer or shorter at most every third of a second
  // while the clock offset is beyond two frames; the host's own time unchanged.
  virtual float AdjustFrameTime(float dt);
  float GetClockOffset() const { return m_fClockOffset; }
  float GetClockCooldown() const { return m_fClockCooldown; }
  KIV::uint32 GetHostFrame() const { return m_uHostFrame; }
  INetRaceOnlineAccess* GetRace() const { return m_pRace; }

  int GetEntryCount() const { return m_EntryCount; }
  Entry* GetEntry(int index) const { return index >= 0 && index < kMaxEntries ? m_Entries[index] : nullptr; }
  Entry* GetLocalEntry() const { return GetEntry(m_LocalEntry); }
  Entry* GetHostEntry() const { return GetEntry(m_HostEntry); }
  KIV::uint64 GetHostId() const { return m_HostId; }
  bool IsHost() const { return m_bIsHost; }
  bool IsStarted() const { return m_bStarted; }
  int GetPhase() const { return m_Phase; }
  Synchronizer& GetSynchronizer() { return m_Synchronizer; }

 protected:
  int m_EntryCount = 0;
  int m_LocalEntry = -1;
  int m_HostEntry = -1;
  KIV::uint64 m_HostId = 0;
  bool m_bIsHost = false;
  bool m_bStarted = false;
  OnlineManagerBase* m_pOnlineManager = nullptr;
  OnlineSessionBase* m_pFixedSession = nullptr;
  INetRaceOnlineAccess* m_pRace = nullptr;
  Entry* m_Entries[kMaxEntries] = {};
  int m_Phase = kPhaseIdle;
  // The clock record: the host's last frame number, the correction's cooldown and the offset (s).
  KIV::uint32 m_uHostFrame = 0;
  bool m_bHostFrameKnown = false;
  float m_fClockCooldown = 1.0f;
  float m_fClockOffset = 0.0f;
  Synchronizer m_Synchronizer;
};

}  // namespace ONLINE
