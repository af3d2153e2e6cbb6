#pragma once
// ONLINE::PlayerGameDataSessionModule: the session's game records of its players (short online
// statistics and race values, ONLINE::PlayerGameData) by player id. When the session knows the local
// player it makes his player-data record (name, status, the match category's default rider) and a
// fresh game record; it sends the local player's records to the others.
//
// Main thread only.
#include <map>

#include "kiv/core/Functor.h"
#include "online/session/ISessionModule.h"
#include "online/session/PlayerGameData.h"

class OLPlayerShortStats;

namespace ONLINE {

class PlayerData;

class IPlayerGameDataSessionModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerGameDataSessionModule" over ISessionModule
  using ISessionModule::ISessionModule;
  using FillFunctor = KIV::GFunctor1<PlayerData*>;

  virtual void OnGameDataReceived(const PlayerGameData& record) = 0;
  virtual void SetShortStats(const OLPlayerShortStats& stats, KIV::uint64 id) = 0;
  virtual void Remove(KIV::uint64 id) = 0;
  virtual PlayerGameData* Find(KIV::uint64 id) = 0;
  virtual bool Contains(KIV::uint64 id) const = 0;
  virtual bool BroadcastShortStats() = 0;
  virtual bool BroadcastGameData() = 0;
  virtual void SetFillFunctor(FillFunctor* functor) = 0;
  virtual void FillLocalPlayerData() = 0;
};

class PlayerGameDataSessionModule : public IPlayerGameDataSessionModule {
 public:
  static const ClassID s_ClassID;  // "PlayerGameDataSessionModule" over IPlayerGameDataSessionModule

  explicit PlayerGameDataSessionModule(OnlineSessionBase* session);
  ~PlayerGameDataSessionModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Fills and sends the local player's records to the others.
  void OnJoined() override;
  void OnLocalPlayerKnown(const SessionPlayerEntry* entry) override;

  // The sender's record into the one held (made when missing); a client takes a host value of 0
  // or more; the local player's record is sent on. Notification 11.
  void OnGameDataReceived(const PlayerGameData& record) override;
  void SetShortStats(const OLPlayerShortStats& stats, KIV::uint64 id) override;
  void Remove(KIV::uint64 id) override { m_Records.erase(id); }
  PlayerGameData* Find(KIV::uint64 id) override;
  const PlayerGameData* Find(KIV::uint64 id) const;
  bool Contains(KIV::uint64 id) const override { return m_Records.count(id) != 0; }
  // The local player's short statistics (message 93) to all; false when he has no record.
  bool BroadcastShortStats() override;
  // The local player's record as message 89 to all, the host value only from the host.
  bool BroadcastGameData() override;
  void SetFillFunctor(FillFunctor* functor) override { m_pFillFunctor = functor; }
  void FillLocalPlayerData() override;
  int Count() const { return static_cast<int>(m_Records.size()); }

 private:
  // Ordered high word first, as the ids print.
  struct IdOrder {
    bool operator()(KIV::uint64 a, KIV::uint64 b) const {
      if ((a >> 32) != (b >> 32)) return (a >> 32) < (b >> 32);
      return (a & 0xffffffffull) < (b & 0xffffffffull);
    }
  };
  PlayerGameData& Obtain(KIV::uint64 id);
  KIV::uint64 LocalId() const;

  std::map<KIV::uint64, PlayerGameData, IdOrder> m_Records;
  FillFunctor* m_pFillFunctor = nullptr;  // not owned
};

}  // namespace ONLINE
