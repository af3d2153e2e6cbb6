#include "net/ZL_ProfileMng.h"

#include <cstdlib>

#include "kiv/core/LogContext.h"
#include "net/ZL_PCProfileMng.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileNotify.h"

namespace {
CZL_ProfileMng* g_pInstance = nullptr;
}

CZL_ProfileMng::CZL_ProfileMng() { g_pInstance = this; }

CZL_ProfileMng::~CZL_ProfileMng() {
  for (Request& request : m_Requests) {
    if (request.m_bOwnsBuffer) std::free(request.m_pBuffer);
  }
  if (g_pInstance == this) g_pInstance = nullptr;
}

CZL_ProfileMng* CZL_ProfileMng::GetInstance(uint32_t a, uint32_t b) {
  if (g_pInstance == nullptr) {
    CZL_ProfileMng* manager = new CZL_PCProfileMng();
    manager->Init(a, b);
    static const KIV::LogContext log("/GAME/ONLINE/PROFILE");
    log.Info("profile manager created: %d profiles, title storage %s", kMaxProfiles,
             manager->GetPCTitleStorage() != nullptr && manager->GetPCTitleStorage()->HasKey() ? "ready" : "without key");
  }
  return g_pInstance;
}

CZL_ProfileMng* CZL_ProfileMng::FindInstance() { return g_pInstance; }

void CZL_ProfileMng::DestroyInstance() { delete g_pInstance; }

bool CZL_ProfileMng::IsRequestDone(const Request* /*request*/) const { return true; }

bool CZL_ProfileMng::IsRequestPending(const Request* /*request*/) const { return true; }

CZL_ProfileMng::Request* CZL_ProfileMng::AllocRequest() {
  for (int pass = 0; pass < 2; ++pass) {
    for (Request& request : m_Requests) {
      if (request.m_uInUse == 0) {
        // Marked here, so that a second allocation before the caller fills it never shares it.
        request.m_uInUse = 1;
        return &request;
      }
    }
    if (pass == 0) ProcessRequests();
  }
  return nullptr;
}

void CZL_ProfileMng::ProcessRequests() {
  for (Request& request : m_Requests) {
    if (request.m_uInUse != 0 && IsRequestDone(&request)) CompleteRequest(&request);
  }
}

void CZL_ProfileMng::CompleteRequest(Request* request) {
  if (request == nullptr) return;
  Notify(request->m_uEventCode, -1);
  request->m_uInUse = 0;
  request->m_uEventCode = 0;
  if (request->m_bOwnsBuffer) {
    std::free(request->m_pBuffer);
    request->m_bOwnsBuffer = false;
  }
  request->m_pBuffer = nullptr;
}

int32_t CZL_ProfileMng::GetUserState(int /*user*/) const { return 0; }

void CZL_ProfileMng::Init(uint32_t a, uint32_t b) {
  for (int i = 0; i < kMaxProfiles; ++i) {
    if (m_pProfiles[i] != nullptr) m_pProfiles[i]->m_iUserIndex = i;
  }
  for (Listener& listener : m_Listeners) listener = Listener();
  m_uInitA = a;
  m_uInitB = b;
  m_uOnlineEnabled = 1;
}

void CZL_ProfileMng::Update() {
  ProcessRequests();
  m_TaskQueue.Update();
}

void CZL_ProfileMng::SetUserValue(int user, uint32_t key, uint32_t value, uint8_t extra) {
  CZL_Profile* profile = GetProfile(user);
  if (profile != nullptr && profile->HasPlatform()) CZL_Profile::SetValue(profile->m_Values, key, value, extra);
}

void CZL_ProfileMng::SetUserValue2(int user, uint32_t key, uint32_t value, uint8_t extra) {
  CZL_Profile* profile = GetProfile(user);
  if (profile != nullptr && profile->HasPlatform()) CZL_Profile::SetValue(profile->m_Values2, key, value, extra);
}

bool CZL_ProfileMng::AddListener(CZL_ProfileNotify* listener, uint32_t mask) {
  if (listener == nullptr) return false;
  for (Listener& slot : m_Listeners) {
    if (slot.m_pListener == nullptr) {
      slot.m_uMask = mask;
      slot.m_pListener = listener;
      return true;
    }
  }
  static const KIV::LogContext log("/GAME/ONLINE/PROFILE");
  log.Warning("profile manager: all %d listener slots are taken; a listener of mask %08X is not registered",
              kMaxListeners, mask);
  return false;
}

void CZL_ProfileMng::RemoveListener(CZL_ProfileNotify* listener) {
  if (listener == nullptr) return;
  for (Listener& slot : m_Listeners) {
    if (slot.m_pListener == listener) slot = Listener();
  }
}

uint8_t CZL_ProfileMng::Notify(uint32_t eventCode, int32_t argument) {
  uint8_t answer = 0;
  // By index: a listener may remove itself (or another) while it is told.
  for (int i = 0; i < kMaxListeners; ++i) {
    CZL_ProfileNotify* listener = m_Listeners[i].m_pListener;
    if (listener != nullptr && (m_Listeners[i].m_uMask & eventCode) != 0) {
      answer |= listener->OnProfileEvent(eventCode, argument);
    }
  }
  return answer;
}

void CZL_ProfileMng::SetActiveUser(uint8_t index) {
  m_uActiveUser = index;
  m_uPendingUser = kNoUser;
  OnActiveUserChanged();
}

int32_t CZL_ProfileMng::GetOnlineUser() const {
  if (m_uActiveUser == kNoUser) return -1;
  const int32_t state = GetUserState(m_uActiveUser);
  const CZL_Profile* profile = GetProfile(state);
  if (profile == nullptr) return -1;
  const bool online = profile->HasPlatform() && (profile->m_uOnlineDetail != 0 || profile->m_uOnlineDetail2 != 0) &&
                      (profile->m_uSignInState & 0x80000000u) != 0;
  return online ? state : -1;
}

CZL_Profile* CZL_ProfileMng::GetCurrentProfile() const {
  return m_uActiveUser == kNoUser ? nullptr : GetProfile(GetUserState(m_uActiveUser));
}

bool CZL_ProfileMng::HasUsableProfile() const {
  const CZL_Profile* profile = GetCurrentProfile();
  return profile != nullptr && profile->m_uSignInState != CZL_Profile::kSignedOut && profile->GetUserId()[0] != '\0' &&
         !IsProfileFlagged();
}

CZL_Profile* CZL_ProfileMng::GetProfile(int index) const {
  return index >= 0 && index < kMaxProfiles ? m_pProfiles[index].get() : nullptr;
}
