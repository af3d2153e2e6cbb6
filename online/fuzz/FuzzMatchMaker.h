/*
 * Gives a session under test fixed answers in place of a network. The owner holds its match-maker
 * by value and hands out its address, so a target that changes the match-maker's public fields
 * changes what the session sees at its next call. The session and race targets keep one owner in a
 * static: a field set for one input stays for the next unless set again.
 */
#pragma once
// The match-maker and the session owner of the online fuzz targets' sessions: two players, the host and the other, sends
// taken and dropped; the target chooses whether this machine hosts, the state and the welcome
// stream it hands over.
#include <vector>

#include "net/BitStream.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionOwnerAccess.h"

namespace OnlineFuzz {

inline constexpr KIV::uint64 kHost = 0x1111;
inline constexpr KIV::uint64 kOther = 0x2222;
// Not among the players, so GetEntry returns null for it.
inline constexpr KIV::uint64 kStranger = 0x3333;

class FuzzMatchMaker : public ONLINE::ISessionMatchMakerAccess {
 public:
  FuzzMatchMaker() {
    m_players[0].m_Id = kHost;
    m_players[0].m_Name = u"Host";
    m_players[1].m_Id = kOther;
    m_players[1].m_Name = u"Other";
  }
  KIV::uint32 GetState() const override { return m_state; }
  void GetPlayers(std::vector<ONLINE::SessionPlayerEntry*>& out) override {
    // Appends without clearing; the pointers lead into this object's own array.
    for (auto& player : m_players) out.push_back(&player);
  }
  ONLINE::SessionPlayerEntry* GetHostEntry() override { return &m_players[0]; }
  // The host is entry 0 on either machine: with m_host false, the local player is entry 1, id
  // 0x2222.
  ONLINE::SessionPlayerEntry* GetLocalEntry() override { return &m_players[m_host ? 0 : 1]; }
  ONLINE::SessionPlayerEntry* GetEntry(KIV::uint64 id) override {
    for (auto& player : m_players) {
      if (player.m_Id == id) return &player;
    }
    return nullptr;
  }
  bool IsHost() const override { return m_host; }
  bool GetSessionFlag() const override { return true; }
  // Time stands still at 0, so a timer's end time equals its distance ahead.
  KIV::uint32 GetMatchTime() const override { return 0; }
  int GetPlayerCount() const override { return 2; }
  int GetActivePlayerCount() const override { return 2; }
  bool SendToPlayer(const ONLINE::SessionPlayerEntry&, NET::BitStream&, int, int, int) override { return true; }
  bool SendToAll(NET::BitStream&, int, int, int) override { return true; }
  const NET::BitStream* GetWelcomeStream() override { return m_welcome; }
  // Only forgets the pointer: the stream stays the target's, which must keep it alive while
  // m_welcome is set.
  void ReleaseWelcomeStream() override { m_welcome = nullptr; }
  void StartGame() override {}
  void EndGame() override {}
  void ReturnToLobby() override {}
  bool Kick(KIV::uint64, KIV::uint32) override { return m_host; }
  void RestartClockSync() override {}
  bool IsClockSyncComplete() const override { return true; }
  KIV::uint32 GetHostRoundTrip() const override { return 0; }
  void RequestStop() override {}

  ONLINE::SessionPlayerEntry m_players[2];
  KIV::uint32 m_state = ONLINE::kMMInSession;
  bool m_host = true;
  const NET::BitStream* m_welcome = nullptr;
};

// The session's owner: its match-maker in the state given, nothing else.
class FuzzOwner : public ONLINE::ISessionOwnerAccess {
 public:
  explicit FuzzOwner(KIV::uint32 state = ONLINE::kMMInSession) { m_matchMaker.m_state = state; }
  ONLINE::ISessionMatchMakerAccess* GetMatchMaker() override { return &m_matchMaker; }
  void SetActivity(KIV::int32) override {}
  void SetError(KIV::int32, KIV::int32) override {}
  bool StaysOnline() override { return false; }
  FuzzMatchMaker m_matchMaker;
};

}  // namespace OnlineFuzz
