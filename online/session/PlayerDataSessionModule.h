#pragma once
// ONLINE::PlayerDataSessionModule: the session's player-data records, one shared PlayerData per
// player id, in a container the module owns (the game's session may give it another).
#include <memory>

#include "online/session/ISessionModule.h"
#include "online/session/PlayerDataContainer.h"

namespace ONLINE {

class IPlayerDataSessionModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerDataSessionModule" over ISessionModule
  using ISessionModule::ISessionModule;
  virtual void RemovePlayer(KIV::uint64 id) = 0;
  // The highest player status a record may carry (0 is a record whose status was never set).
  static constexpr KIV::uint32 kMaxStatus = 6;
  // One short-form record from the stream into the container; its local byte set for the local
  // player's id. False (nothing changed) when the stream does not hold a whole record or its status
  // is above kMaxStatus.
  virtual bool ReadPlayerData(const NET::BitStream& stream, KIV::uint64& id, bool& existed) = 0;
  virtual PlayerDataRef GetPlayerData(KIV::uint64 id) const = 0;
  virtual PlayerDataRef GetLocalPlayerData() const = 0;
  virtual void Clear() = 0;
  // Takes the container (null keeps the current one).
  virtual void SetContainer(TPlayerDataContainer<PlayerData>* container) = 0;
  virtual TPlayerDataContainer<PlayerData>* GetContainer() const = 0;
};

class PlayerDataSessionModule : public IPlayerDataSessionModule {
 public:
  static const ClassID s_ClassID;  // "PlayerDataSessionModule" over IPlayerDataSessionModule

  explicit PlayerDataSessionModule(OnlineSessionBase* session);
  ~PlayerDataSessionModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void RemovePlayer(KIV::uint64 id) override;
  bool ReadPlayerData(const NET::BitStream& stream, KIV::uint64& id, bool& existed) override;
  PlayerDataRef GetPlayerData(KIV::uint64 id) const override;
  PlayerDataRef GetLocalPlayerData() const override;
  void Clear() override;
  void SetContainer(TPlayerDataContainer<PlayerData>* container) override;
  TPlayerDataContainer<PlayerData>* GetContainer() const override { return m_pContainer.get(); }

 private:
  std::unique_ptr<TPlayerDataContainer<PlayerData>> m_pContainer;
};

}  // namespace ONLINE
