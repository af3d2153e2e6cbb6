/*
 * Passes achievement unlocks to Steam and logs the notices that come back through three callbacks.
 * UnlockAchievement only sets the achievement in the client's stats and StoreStats sends them on,
 * so a caller needs both, in that order. s_pInstance is the wrapper handed out by GetInstance and
 * can be swapped by SetInstance, while s_pCreated remembers the one Create made, which is the one
 * Destroy deletes.
 */
#include "net/SteamAchievementWrapper.h"

#include <cstdio>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"

std::atomic<IAchievementWrapper*> STEAM_AchievementWrapper::s_pInstance{nullptr};
STEAM_AchievementWrapper* STEAM_AchievementWrapper::s_pCreated = nullptr;

namespace {

const KIV::LogContext& SteamAchievementsLog() {
  static const KIV::LogContext log("/GAME/ONLINE/ACHIEVEMENTS");
  return log;
}

}  // namespace

STEAM_AchievementWrapper::STEAM_AchievementWrapper()
    : m_CallbackUserStatsReceived(this, &STEAM_AchievementWrapper::OnUserStatsReceived),
      m_CallbackUserStatsStored(this, &STEAM_AchievementWrapper::OnUserStatsStored),
      m_CallbackAchievementStored(this, &STEAM_AchievementWrapper::OnAchievementStored) {
  // The answer to RequestCurrentStats below comes back through the first of these callbacks.
  SteamAPI_RegisterCallback(&m_CallbackUserStatsReceived, UserStatsReceived_t::kCallbackId);
  SteamAPI_RegisterCallback(&m_CallbackUserStatsStored, UserStatsStored_t::kCallbackId);
  SteamAPI_RegisterCallback(&m_CallbackAchievementStored, UserAchievementStored_t::kCallbackId);
  // Without a client the interfaces are null: the wrapper then grants nothing.
  if (ISteamUtils* utils = SteamUtils()) m_uAppId = utils->GetAppID();
  m_pSteamUser = SteamUser();
  m_pSteamUserStats = SteamUserStats();
  if (m_pSteamUserStats != nullptr) {
    m_pSteamUserStats->RequestCurrentStats();
  } else {
    SteamAchievementsLog().Warning("no Steam client: achievements are not reported");
  }
}

STEAM_AchievementWrapper::~STEAM_AchievementWrapper() {
  // Steam holds the addresses of these members, so they have to be unregistered before the object
  // is gone.
  if (m_CallbackAchievementStored.IsRegistered()) SteamAPI_UnregisterCallback(&m_CallbackAchievementStored);
  if (m_CallbackUserStatsStored.IsRegistered()) SteamAPI_UnregisterCallback(&m_CallbackUserStatsStored);
  if (m_CallbackUserStatsReceived.IsRegistered()) SteamAPI_UnregisterCallback(&m_CallbackUserStatsReceived);
}

bool STEAM_AchievementWrapper::UnlockAchievement(int index) {
  if (m_pSteamUserStats == nullptr) return false;
  char name[32];
  std::snprintf(name, sizeof name, kAchievementNameFormat, index);
  return m_pSteamUserStats->SetAchievement(name);
}

bool STEAM_AchievementWrapper::StoreStats() {
  if (m_pSteamUserStats == nullptr) return false;
  // The true below says that there was a stats interface to ask, not that the store succeeded.
  m_pSteamUserStats->StoreStats();
  return true;
}

void STEAM_AchievementWrapper::OnUserStatsReceived(UserStatsReceived_t* /*result*/) {
  SteamAchievementsLog().Debug("Received stats and achievements from Steam");
}

void STEAM_AchievementWrapper::OnUserStatsStored(UserStatsStored_t* /*result*/) {
  SteamAchievementsLog().Debug("Stored stats for Steam");
}

void STEAM_AchievementWrapper::OnAchievementStored(UserAchievementStored_t* result) {
  // Notices that carry another game's id are ignored.
  if (result != nullptr && result->m_gameId == static_cast<KIV::uint64>(m_uAppId)) {
    SteamAchievementsLog().Debug("Stored Achievement for Steam");
  }
}

IAchievementWrapper* STEAM_AchievementWrapper::Create() {
  // An instance put in by SetInstance counts too: it is answered as it is and no Steam wrapper is
  // made.
  if (IAchievementWrapper* existing = s_pInstance.load()) return existing;
  STEAM_AchievementWrapper* wrapper = MemNew<STEAM_AchievementWrapper>();
  if (wrapper == nullptr) {
    SteamAchievementsLog().Error("out of memory for the achievements service");
    return nullptr;
  }
  s_pCreated = wrapper;
  s_pInstance.store(wrapper);
  return wrapper;
}

IAchievementWrapper* STEAM_AchievementWrapper::GetInstance() { return s_pInstance.load(); }

void STEAM_AchievementWrapper::Destroy() {
  STEAM_AchievementWrapper* created = s_pCreated;
  // With nothing created, or on a second call, there is nothing to do.
  if (created == nullptr) return;
  IAchievementWrapper* expected = created;
  // Clears the shared pointer only while it still holds the created wrapper, so an instance
  // swapped in by SetInstance stays in place. This comes before MemDelete so that GetInstance
  // stops handing out the wrapper first.
  s_pInstance.compare_exchange_strong(expected, nullptr);
  s_pCreated = nullptr;
  MemDelete(created);
}

// Deletes nothing: the former instance is answered, so that the caller can put it back later.
IAchievementWrapper* STEAM_AchievementWrapper::SetInstance(IAchievementWrapper* instance) {
  return s_pInstance.exchange(instance);
}
