#pragma once
// The PC's profile: the online account the launcher stored (user id, e-mail, password) and whether
// the profile has been uploaded to the online service.
#include "net/ZL_Profile.h"

class CZL_PCProfile : public CZL_Profile {
 public:
  CZL_PCProfile() = default;
  ~CZL_PCProfile() override;
  CZL_PCProfile(const CZL_PCProfile&) = delete;
  CZL_PCProfile& operator=(const CZL_PCProfile&) = delete;

  // Signed in locally; with the online flag set, signed in with the online account.
  void Refresh() override;
  // Each text is cut to 63 characters; a null text is taken as empty.
  void SetAccountData(const char* userId, const char* eMail, const char* password);

  const char* GetEMail() const { return m_szEMail; }
  // Only for the upload's body: never logged, shown or written to a file.
  const char* GetPassword() const { return m_szPassword; }
  bool IsOnline() const { return m_uOnline != 0; }
  void SetOnline() { m_uOnline = 1; }

 private:
  char m_szPassword[kMaxText + 1] = {};
  char m_szEMail[kMaxText + 1] = {};
  uint32_t m_uOnline = 0;
};
