#include "net/ZL_PCProfile.h"

#include <cstring>

namespace {

void CopyText(char (&out)[CZL_Profile::kMaxText + 1], const char* text) {
  std::memset(out, 0, sizeof out);
  if (text == nullptr) return;
  const size_t length = strnlen(text, CZL_Profile::kMaxText);
  std::memcpy(out, text, length);
}

}  // namespace

CZL_PCProfile::~CZL_PCProfile() {
  // The password leaves no copy behind in freed memory.
  volatile char* password = m_szPassword;
  for (size_t i = 0; i < sizeof m_szPassword; ++i) password[i] = 0;
}

void CZL_PCProfile::Refresh() {
  m_uSignInState = kSignedInLocally;
  m_uPlatform = 1;
  m_uPlatform2 = 0;
  if (m_uOnline != 0) {
    m_uSignInState = kSignedInOnline;
    m_uOnlineDetail = 2;
    m_uOnlineDetail2 = 0;
  }
}

void CZL_PCProfile::SetAccountData(const char* userId, const char* eMail, const char* password) {
  CopyText(m_szUserId, userId);
  CopyText(m_szEMail, eMail);
  CopyText(m_szPassword, password);
  Refresh();
}
