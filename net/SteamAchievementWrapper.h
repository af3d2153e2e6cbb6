#pragma once
// The achievements service. The game grants achievements through one process-wide
// IAchievementWrapper; STEAM_AchievementWrapper reports them to the Steam client (the user statistics
// interface) under the names "ZL_ACHIEVEMENT_<nn>".
//
// The director creates the service during its initialisation, after the program's entry initialised
// the Steam client, and the program destroys it at exit (Destroy). Create, Destroy and SetInstance run
// on the main thread; GetInstance may be read from any thread.
#include <atomic>

#include "kiv/core/Types.h"
#include "steam/SteamApi.h"

class IAchievementWrapper {
 public:
  // What GetState answers: the service is ready once it left kStateStarting.
  static constexpr int kStateStarting = 0;
  static constexpr int kStateReady = 1;
  static constexpr int kStateUnavailable = -1;

  virtual bool IsAvailable() { return true; }
  // Asks the service to start; a caller that reads kStateStarting sends it, then polls GetState.
  virtual bool RequestStart() { return true; }
  virtual ~IAchievementWrapper() = default;
  // Grants the achievement of that number; the platform's answer.
  virtual bool UnlockAchievement(int index) = 0;
  // Sends the granted achievements to the platform's store.
  virtual bool StoreStats() = 0;
  virtual bool IsSuspended() { return false; }
  virtual int GetState() { return kStateReady; }
  virtual int GetPendingCount() { return 0; }
  virtual void Update() {}
  virtual bool IsSignedIn() { return true; }
};

class STEAM_AchievementWrapper : public IAchievementWrapper {
 public:
  // The platform name of achievement number n: the decimal number with at least two digits.
  static constexpr const char* kAchievementNameFormat = "ZL_ACHIEVEMENT_%02d";

  STEAM_AchievementWrapper();
  ~STEAM_AchievementWrapper() override;
  STEAM_AchievementWrapper(const STEAM_AchievementWrapper&) = delete;
  STEAM_AchievementWrapper& operator=(const STEAM_AchievementWrapper&) = delete;

  // Sets the achievement in the user statistics; false without a Steam client or when Steam refuses.
  bool UnlockAchievement(int index) override;
  // Has Steam store the statistics. True once asked (Steam's answer is not waited for); false only
  // when there is no Steam client to ask.
  bool StoreStats() override;

  // Allocates the Steam wrapper (engine allocator) and makes it the global instance. When a global
  // instance exists already it is kept and returned, and nothing is created. Null when the
  // allocation fails.
  static IAchievementWrapper* Create();
  // The global instance, or null.
  static IAchievementWrapper* GetInstance();
  // Destroys the wrapper that Create made (the global instance is cleared when it is that one). An
  // instance installed with SetInstance belongs to whoever installed it and is left alone.
  static void Destroy();
  // Installs another global instance (not owned: it is never destroyed here); returns the previous
  // one so that it can be put back. Null removes the instance.
  static IAchievementWrapper* SetInstance(IAchievementWrapper* instance);

  KIV::uint32 GetAppId() const { return m_uAppId; }

 private:
  void OnUserStatsReceived(UserStatsReceived_t* result);
  void OnUserStatsStored(UserStatsStored_t* result);
  void OnAchievementStored(UserAchievementStored_t* result);

  CCallback<STEAM_AchievementWrapper, UserStatsReceived_t> m_CallbackUserStatsReceived;
  CCallback<STEAM_AchievementWrapper, UserStatsStored_t> m_CallbackUserStatsStored;
  CCallback<STEAM_AchievementWrapper, UserAchievementStored_t> m_CallbackAchievementStored;
  KIV::uint32 m_uAppId = 0;
  ISteamUser* m_pSteamUser = nullptr;
  ISteamUserStats* m_pSteamUserStats = nullptr;

  static std::atomic<IAchievementWrapper*> s_pInstance;
  static STEAM_AchievementWrapper* s_pCreated;
};
