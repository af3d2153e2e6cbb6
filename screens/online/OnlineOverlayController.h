#pragma once
// OnlineOverlayController: the overlay that stays on screen during online play. Through
// "OnlineOverlayDataView" it shows a ring of up to 12 notices of players joining or leaving the
// session (the movie consumes them: it advances "QueueIndex" and lowers "QueueSize"), the running
// online countdown, and the push-to-talk microphone.
//
// It hears of joins and leaves from the session's game-mode module, attached once the online
// manager tells it a session was reached (codes 1 and 2). Without a session, a voice channel or the
// data view it shows what it can and fails nothing.
#include "genericlib/IObject.h"
#include "genericlib/events/Subscriber.h"
#include "online/session/IPlayerJoinObserver.h"
#include "screens/online/OL_BaseController.h"

class OnlineOverlayController : public OL_BaseController, public IObject, public ONLINE::IPlayerJoinObserver {
 public:
  static const ClassID& StaticClassId();  // "OnlineOverlayController", parent OL_BaseController
  static constexpr const char* kDataView = "OnlineOverlayDataView";
  static constexpr unsigned kQueueSize = 12;
  static constexpr KIV::int32 kTalkThreshold = 63;
  static constexpr const char* kActionMap = "GameActionMap";
  // The push-to-talk action of the game's action map.
  static constexpr const char* kPushToTalkAction = "PUSH_TO_TALK";
  enum TalkState : KIV::int32 { kNoVoice = 0, kIdle = 1, kTalkingReady = 2, kTalkingLobby = 3, kTalkingRacing = 4 };

  explicit OnlineOverlayController(const ViewControllerCreationArgs& args);
  ~OnlineOverlayController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void OnEnter() override;
  void Update(float frameTime) override;
  void OnNotify(IObject* source, int code, int parameter) override;

  void OnPlayerJoined(KIV::uint64 id) override { AddNotice(id, true); }
  void OnPlayerLeft(KIV::uint64 id) override { AddNotice(id, false); }

  // Whether the player is in a race, for the movie.
  void SetInRace(bool inRace);
  KIV::int32 GetTalkState() const { return m_iTalkState; }
  bool IsTalking() const { return m_bTalking != 0; }
  // The push-to-talk input's value this frame, for a caller without the game's input (tests); a
  // negative value goes back to reading the input manager.
  void SetTalkInputOverride(KIV::int32 value) { m_iTalkOverride = value; }

 private:
  void AttachToSession();
  void AddNotice(KIV::uint64 id, bool joined);
  void StepPushToTalk();
  // The countdown in milliseconds; false when none runs.
  bool FindCountdown(KIV::uint32& milliseconds) const;
  KIV::int32 ReadTalkInput() const;

  SubscriberHelper<ONLINE::IPlayerJoinObserver> m_JoinSubscription;
  int m_iActionMap = -1;
  KIV::int32 m_iTalkState = kNoVoice;
  KIV::uint8 m_bTalking = 0;
  KIV::int32 m_iTalkOverride = -1;
};
