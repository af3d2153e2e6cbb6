#pragma once
// The network layer's match-maker as the online manager and its sessions see it: their requests
// become the match-maker's operations (formats converted), its reports become the manager's
// match-making events, and its members are listed as the session's player entries. The online
// manager owns one; it owns the match-maker.
//
// An entry stays valid while its player is in the session: it goes only after the removal of its
// player was reported.
#include <map>
#include <memory>

#include "net/BitStream.h"
#include "net/matchmaker/CNetMatchMakingCallback.h"
#include "net/matchmaker/CRN_NetMatchMaker.h"
#include "net/session/CRN_NetSessionCreateFormat.h"
#include "net/session/CRN_NetSessionQueryFormat.h"
#include "online/OnlineMatchMakerAccess.h"

namespace NET {
class CNetHostListBase;
class INetHost;
}  // namespace NET

namespace ONLINE {

class OnlineNetMatchMaker : public IOnlineMatchMakerAccess,
                            public NET::CNetMatchMakingCallback,
                            public NET::CNetSearchCompleteCallback {
 public:
  // Takes the match-maker; null makes the online service's own.
  explicit OnlineNetMatchMaker(std::unique_ptr<NET::NetMatchMakerBase> matchMaker = nullptr);
  ~OnlineNetMatchMaker() override;
  OnlineNetMatchMaker(const OnlineNetMatchMaker&) = delete;
  OnlineNetMatchMaker& operator=(const OnlineNetMatchMaker&) = delete;

  NET::NetMatchMakerBase& GetNetMatchMaker() { return *m_matchMaker; }
  bool IsInitialised() const { return m_initialised; }

  // The session format as the match-maker's create and query formats.
  static void ToCreateFormat(const SessionFormat& format, NET::CRN_NetSessionCreateFormat& out);
  static void ToQueryFormat(const SessionFormat& format, NET::CRN_NetSessionQueryFormat& out);
  static void ToFoundSession(const NET::INetHost& host, FoundSession& out);

  // ISessionMatchMakerAccess
  KIV::uint32 GetState() const override { return static_cast<KIV::uint32>(m_matchMaker->GetState()); }
  void GetPlayers(std::vector<SessionPlayerEntry*>& out) override;
  SessionPlayerEntry* GetHostEntry() override;
  SessionPlayerEntry* GetLocalEntry() override;
  SessionPlayerEntry* GetEntry(KIV::uint64 id) override;
  bool IsHost() const override { return m_matchMaker->IsHost(); }
  bool GetSessionFlag() const override { return m_matchMaker->IsJoinable(); }
  KIV::uint32 GetMatchTime() const override { return static_cast<KIV::uint32>(m_matchMaker->GetSyncedTime()); }
  int GetPlayerCount() const override { return m_matchMaker->GetMemberCount(); }
  int GetActivePlayerCount() const override { return m_matchMaker->GetMemberCount(); }
  bool SendToPlayer(const SessionPlayerEntry& entry, NET::BitStream& stream, int mode, int a, int b) override;
  bool SendToAll(NET::BitStream& stream, int mode, int a, int b) override;
  const NET::BitStream* GetWelcomeStream() override;
  // The host's welcome as the session reads it: the match-maker's message byte first.
  void ReleaseWelcomeStream() override;
  // The lobby's start closes the session to joins (state 8); the start for the race, from there,
  // runs the match-maker's start, which takes every member into the game.
  void StartGame() override;
  void EndGame() override { m_matchMaker->End(); }
  void ReturnToLobby() override { m_matchMaker->BackToLobby(); }
  bool Kick(KIV::uint64 id, KIV::uint32 reason) override;
  void RestartClockSync() override { m_matchMaker->ResetClock(); }
  bool IsClockSyncComplete() const override { return m_matchMaker->IsClockSynced(); }
  KIV::uint32 GetHostRoundTrip() const override { return m_matchMaker->GetHostRouteCost(); }
  void RequestStop() override { m_matchMaker->Leave(); }

  // IOnlineMatchMakerAccess
  void SetCallback(IMatchMakingCallback* callback, KIV::int32 a, KIV::int32 b) override;
  void Update(float seconds) override;
  bool CreateSession(const SessionFormat& create) override;
  void SetPeerOption(KIV::int32 option) override { m_peerOption = option; }
  bool QuickJoin(const SessionFormat& query, SessionOrder order, const SessionFormat& create) override;
  bool Search(const SessionFormat& query, KIV::int32 parameter, ISearchCompleteCallback* callback,
              SessionOrder order) override;
  bool Join(const FoundSession& session) override;
  void Leave() override { m_matchMaker->Leave(); }
  void SetSessionPassword(const std::u16string& password) override;
  void SetSessionPasswordHash(KIV::uint64 hash) override;
  void SetJoinPassword(const std::u16string& password) override;
  void Reset() override;
  void SetUser(KIV::int32 user) override;
  const FoundSession* GetQuickJoinSession() const override;
  bool IsQuickJoinWaiting() const override { return m_matchMaker->IsQuickJoinWaiting(); }
  void QuickJoinProceed() override { m_matchMaker->QuickJoinProceed(); }
  void CancelQuickJoin() override { m_matchMaker->CancelQuickJoin(); }
  void SendJoinAck() override { m_matchMaker->SendLobbyLoaded(); }
  bool UpdateSessionProperty(const std::string& name, const NET::NetAttribute& value) override;
  void SetTransportOption(KIV::int32 option) override { m_transportOption = option; }
  bool IsSessionRowRegistered() const override;

  // NET::CNetMatchMakingCallback
  void OnLobbyDataRequested(NET::CNetPlayerBase& player, NET::BitStream& stream) override;
  void OnMemberReady(NET::CNetPlayerBase& player) override;
  void OnMemberReadyFinal(NET::CNetPlayerBase& player) override { (void)player; }
  void OnMemberAdded(NET::CNetPlayerBase& player) override;
  void OnMemberRemoved(NET::CNetPlayerBase& player) override;
  void OnStateChanged(int32_t state) override;
  void OnError(uint32_t code, uint32_t detail) override;
  void OnKicked(uint32_t code, uint32_t detail) override;

  // NET::CNetSearchCompleteCallback
  void OnSearchComplete(bool cancelled, int32_t count, NET::CNetHostListBase* hosts) override;

  KIV::int32 GetPeerOption() const { return m_peerOption; }
  KIV::int32 GetTransportOption() const { return m_transportOption; }

 private:
  // The entry of a player, made (and kept up to date) from the member record.
  SessionPlayerEntry* EntryOf(const NET::CNetPlayerBase* player);
  void DropHosts();
  void LogMember(const char* what, const NET::CNetPlayerBase& player) const;

  std::unique_ptr<NET::NetMatchMakerBase> m_matchMaker;
  IMatchMakingCallback* m_callback = nullptr;
  bool m_initialised = false;
  std::map<KIV::uint64, SessionPlayerEntry> m_entries;
  NET::CRN_NetSessionCreateFormat m_createFormat;
  NET::CRN_NetSessionQueryFormat m_queryFormat;
  ISearchCompleteCallback* m_searchReceiver = nullptr;
  // The hosts of the last search, kept so that a found session can be joined.
  NET::CNetHostListBase* m_hosts = nullptr;
  mutable FoundSession m_quickJoinSession;
  // Room for the largest lobby data the match-maker keeps, and its message byte.
  NET::BitStream m_welcome = NET::BitStream::BitStreamSized(NET::NetMatchMakerBase::kStreamBytes + 1);
  KIV::int32 m_peerOption = 0;
  KIV::int32 m_transportOption = 0;
};

}  // namespace ONLINE
