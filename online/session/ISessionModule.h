#pragma once
// ONLINE::ISessionModule: an object the online session holds in its module map and tells about the
// session's events; it may register session messages of its own. The events and Update do nothing
// here; a module overrides what it needs.
#include "genericlib/events/Subscriber.h"
#include "genericlib/modules/IModule.h"
#include "online/session/MessageListener.h"
#include "online/session/IPlayerJoinObserver.h"

namespace ONLINE {

class OnlineSessionBase;
struct SessionPlayerEntry;

class ISessionModule : public IModule, public NET::MessageListenerT<unsigned int> {
 public:
  static const ClassID s_ClassID;  // "ISessionModule" over IModule

  explicit ISessionModule(OnlineSessionBase* session = nullptr) : m_pSession(session) {}
  ~ISessionModule() override;
  const ClassID& GetClassID() const override = 0;

  virtual void OnGameEnded() {}
  virtual void OnLobbyReset() {}
  virtual void OnJoined() {}
  virtual void OnAllBackInLobby() {}
  virtual void OnLocalPlayerKnown(const SessionPlayerEntry* entry) { (void)entry; }
  virtual void Update(float seconds) { (void)seconds; }

  OnlineSessionBase* GetSession() const { return m_pSession; }
  void SetSession(OnlineSessionBase* session) { m_pSession = session; }

 protected:
  OnlineSessionBase* m_pSession;
};

// The game mode's module, as far as the session core calls it.
class IGameModeSessionModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "IGameModeSessionModule" over ISessionModule
  using ISessionModule::ISessionModule;
  virtual void OnPlayerDataAdded(const SessionPlayerEntry* entry) = 0;
  virtual void OnPlayerDataUpdated(const SessionPlayerEntry* entry) = 0;
  // The spectator byte sent with MsgAllAgainInLobby.
  virtual KIV::uint8 GetAllAgainInLobbyByte() = 0;
  // Who is told of players joining and leaving the lobby; null for a module that tells nobody.
  virtual Publisher<IPlayerJoinObserver>* GetPlayerJoinPublisher() { return nullptr; }
  // False when the module tells nobody.
  bool AddSubscriber(SubscriberBase<IPlayerJoinObserver>& subscription) {
    Publisher<IPlayerJoinObserver>* publisher = GetPlayerJoinPublisher();
    if (publisher == nullptr) return false;
    subscription.Subscribe(publisher);
    return true;
  }
};

struct MsgLobbyTimer;
struct MsgTimerClockSynch;

// The lobby countdown (TimerModule.h): the host fixes an end time on the match time and every peer
// counts down to it.
class ITimerModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "ITimerModule" over ISessionModule
  using ISessionModule::ISessionModule;
  // The host's record, or the one read from the welcome stream; false when refused.
  virtual bool OnLobbyTimer(const MsgLobbyTimer& record) = 0;
  virtual void Restart() = 0;
  virtual KIV::uint32 GetRemaining() const = 0;  // ms
  virtual bool IsExpired() const = 0;
  virtual void SetDuration(KIV::uint32 milliseconds) = 0;
  // The record a joining player's welcome stream carries.
  virtual void WriteState(MsgLobbyTimer& record) const = 0;
};

}  // namespace ONLINE
