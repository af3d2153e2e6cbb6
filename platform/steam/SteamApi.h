#pragma once
// The Steam client stand-in: initialisation, the overlay notification position, and the user's
// achievements kept in a file of the per-user application-data folder (os::GetApplicationDataFolder),
// so that they survive a restart. There is no client process and no network.
//
// SteamAPI_Init fails, as without a running client, when the environment variable ZEPH_STEAM is
// "off"; the interface getters answer null until SteamAPI_Init succeeded and after
// SteamAPI_Shutdown. All calls may come from any thread.
#include <cstdint>

class ISteamUtils;
class ISteamUser;
class ISteamUserStats;

// Where the overlay shows its notifications.
enum ESteamNotificationPosition : int {
  kSteamPositionTopLeft = 0,
  kSteamPositionTopRight = 1,
  kSteamPositionBottomLeft = 2,
  kSteamPositionBottomRight = 3,
};

// The application id the stand-in reports.
inline constexpr uint32_t kSteamStandInAppId = 1;

// The file, in the application-data folder, that holds the user's achievements.
inline constexpr const char* kSteamUserStatsFileName = "SteamUserStats.txt";

bool SteamAPI_Init();
void SteamAPI_Shutdown();

ISteamUtils* SteamUtils();
ISteamUser* SteamUser();
ISteamUserStats* SteamUserStats();

class ISteamUtils {
 public:
  uint32_t GetAppID() const;
  // Positions outside ESteamNotificationPosition are ignored.
  void SetOverlayNotificationPosition(int position);
  // The position in force (bottom right until set).
  int GetOverlayNotificationPosition() const;
};

class ISteamUser {};

class ISteamUserStats {
 public:
  // Achievement names: 1 to 127 characters of letters, digits and '_'.
  static constexpr int kMaxNameLength = 127;

  // Reads the user's stored achievements. False (with a message on standard error) when the store
  // cannot be named or its file is unreadable or malformed; a malformed file is left untouched.
  bool RequestCurrentStats();
  // Sets an achievement for the current user; it is written by the next StoreStats. False for a
  // malformed name or when the stored achievements could not be read.
  bool SetAchievement(const char* name);
  // Whether the user has the achievement; false for a malformed name or unreadable stored stats.
  bool GetAchievement(const char* name, bool* achieved);
  // Writes the user's achievements to the store (replacing the file at once, never partly).
  bool StoreStats();
};

// Callbacks. The process dispatches no Steam callbacks, so registered objects are kept (and can be
// looked up) but never run.
class CCallbackBase {
 public:
  virtual ~CCallbackBase();
  virtual void Run(void* param) = 0;
  int GetCallbackId() const { return m_callbackId; }
  bool IsRegistered() const { return m_registered; }

 private:
  friend void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId);
  friend void SteamAPI_UnregisterCallback(CCallbackBase* callback);
  int m_callbackId = 0;
  bool m_registered = false;
};

// A callback bound to a member function of an object.
template <class Owner, class Param>
class CCallback : public CCallbackBase {
 public:
  using Function = void (Owner::*)(Param*);
  CCallback(Owner* owner, Function function) : m_owner(owner), m_function(function) {}
  void Run(void* param) override { (m_owner->*m_function)(static_cast<Param*>(param)); }

 private:
  Owner* m_owner;
  Function m_function;
};

void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
// Number of registered callbacks for the id.
int SteamAPI_GetRegisteredCallbackCount(int callbackId);

// Callback results of the user statistics interface.
struct UserStatsReceived_t {
  static constexpr int kCallbackId = 1101;
  uint64_t m_gameId;
  int32_t m_result;
};

struct UserStatsStored_t {
  static constexpr int kCallbackId = 1102;
  uint64_t m_gameId;
  int32_t m_result;
};

struct UserAchievementStored_t {
  static constexpr int kCallbackId = 1103;
  uint64_t m_gameId;
  char m_achievementName[128];
};
