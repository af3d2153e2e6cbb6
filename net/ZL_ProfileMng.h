#pragma once
// The player-profile service: up to four local user profiles, the listeners of profile events, the
// request slots whose completion is told to the listeners, the queue of platform tasks and the
// title storage. One instance for the program's life, made by the game director and updated once
// per frame by the application's presentation step; main thread only.
#include <cstdint>
#include <memory>

#include "net/PC_TitleStorage.h"
#include "net/PlatformTaskQueue.h"

class CZL_Profile;
class CZL_ProfileNotify;
class TitleStorage;

class CZL_ProfileMng : public ITitleStorageOwner {
 public:
  static constexpr int kMaxProfiles = 4;
  static constexpr int kMaxListeners = 5;
  static constexpr int kMaxRequests = 20;
  static constexpr uint8_t kNoUser = 255;

  // The profile results of the online sign-in (the upload of the PC profile).
  enum EEvent : uint32_t {
    kEventUploadAccepted = 0x40000000u,
    kEventBadRequest = 0xC0000000u,
    kEventNotFound = 0xC0000001u,
    kEventServerError = 0xC0000002u,
    kEventNoReply = 0xC0000003u,  // no connection, time-out or any other reply
  };

  // A request whose completion is told to the listeners with its event code.
  struct Request {
    uint32_t m_uInUse = 0;
    uint32_t m_uWord = 0;
    bool m_bOwnsBuffer = false;
    void* m_pBuffer = nullptr;  // from std::malloc when owned
    uint32_t m_uEventCode = 0;
  };

  // The instance; the first call makes the PC manager and initialises it with a and b.
  static CZL_ProfileMng* GetInstance(uint32_t a, uint32_t b);
  // The instance when one was made, without making one.
  static CZL_ProfileMng* FindInstance();
  // Tests only: the program keeps its manager to the end.
  static void DestroyInstance();

  virtual bool IsRequestDone(const Request* request) const;
  virtual bool IsRequestPending(const Request* request) const;
  // The first free slot, marked in use; when all are taken the done ones are completed first. Null
  // when none is free still.
  virtual Request* AllocRequest();
  virtual void ProcessRequests();
  // Tells the slot's event code (argument -1) and frees the slot.
  virtual void CompleteRequest(Request* request);
  // The platform's state of the user: 0 for every user on PC (-1 means not signed in).
  virtual int32_t GetUserState(int user) const;
  virtual ~CZL_ProfileMng();
  virtual void Init(uint32_t a, uint32_t b);
  // The online sign-in of the PC profile; nothing elsewhere.
  virtual void StartUpload() {}
  // Once per frame: the request slots, one step of the task queue, then the platform's own work.
  virtual void Update();
  // Into the first or the second value table of the user's profile, when its platform words allow.
  virtual void SetUserValue(int user, uint32_t key, uint32_t value, uint8_t extra);
  virtual void SetUserValue2(int user, uint32_t key, uint32_t value, uint8_t extra);
  // Called when the active user changes: nothing on PC.
  virtual void OnActiveUserChanged() {}
  virtual void SetOnlineEnabled(uint8_t flag) { m_uOnlineEnabled = flag; }

  // False, with a warning, when all five slots are taken (the listener would never be told); false
  // for a null listener.
  bool AddListener(CZL_ProfileNotify* listener, uint32_t mask);
  void RemoveListener(CZL_ProfileNotify* listener);
  // Tells every listener whose mask shares a bit with the code, in slot order; the OR of answers.
  uint8_t Notify(uint32_t eventCode, int32_t argument);

  void SetActiveUser(uint8_t index);
  void ClearActiveUser() { m_uActiveUser = kNoUser; }
  void SetPendingUser(uint8_t index) { m_uPendingUser = index; }
  uint8_t GetActiveUser() const { return m_uActiveUser; }
  uint8_t GetPendingUser() const { return m_uPendingUser; }
  // The pad the player chose on the title page (-1: none yet), and the one the active user last
  // followed.
  void SetActivePad(int pad) { m_iActivePad = pad; }
  int GetActivePad() const { return m_iActivePad; }
  void SetPreviousPad(int pad) { m_iPreviousPad = pad; }
  int GetPreviousPad() const { return m_iPreviousPad; }

  TitleStorage* GetTitleStorage() const { return m_pTitleStorage.get(); }
  PC_TitleStorage* GetPCTitleStorage() const { return m_pTitleStorage.get(); }
  PlatformTaskQueue& GetTaskQueue() { return m_TaskQueue; }
  // The signed-in online user's index, -1 when the active user (if any) is not signed in online.
  int32_t GetOnlineUser() const override;

  CZL_Profile* GetProfile(int index) const;
  // The active user's profile, null when there is no active user.
  CZL_Profile* GetCurrentProfile() const;
  // The manager's own mark on its profile (nothing marks it on PC).
  virtual bool IsProfileFlagged() const { return false; }
  // The current profile is signed in (locally or online), holds a user identifier and is not flagged.
  bool HasUsableProfile() const;
  uint8_t GetOnlineEnabled() const { return m_uOnlineEnabled; }
  uint32_t GetInitA() const { return m_uInitA; }
  uint32_t GetInitB() const { return m_uInitB; }
  const Request& GetRequest(int index) const { return m_Requests[index]; }

  CZL_ProfileMng(const CZL_ProfileMng&) = delete;
  CZL_ProfileMng& operator=(const CZL_ProfileMng&) = delete;

 protected:
  CZL_ProfileMng();

  struct Listener {
    uint32_t m_uMask = 0;
    CZL_ProfileNotify* m_pListener = nullptr;
  };

  std::unique_ptr<CZL_Profile> m_pProfiles[kMaxProfiles];
  Listener m_Listeners[kMaxListeners];
  Request m_Requests[kMaxRequests];
  uint8_t m_uPendingUser = kNoUser;
  uint8_t m_uActiveUser = kNoUser;
  uint8_t m_uOnlineEnabled = 0;
  int m_iActivePad = -1;
  int m_iPreviousPad = -1;
  uint32_t m_uInitA = 0;
  uint32_t m_uInitB = 0;
  PlatformTaskQueue m_TaskQueue;
  // Declared after the queue: it goes first.
  std::unique_ptr<PC_TitleStorage> m_pTitleStorage;
};
