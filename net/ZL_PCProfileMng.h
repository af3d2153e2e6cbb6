#pragma once
// The PC's profile manager: profile 0 carries the online account the launcher stored, and signing
// in online is the upload of that profile as a row of the online profile table on the statistics
// host. The upload's result is told to the listeners: 0x40000000 accepted, 0xC0000000 to 0xC0000002
// refused (400, 404, 500), 0xC0000003 for no connection, no reply within 20 s or any other reply.
#include <string>

#include "net/OnlineServiceRequest.h"
#include "net/ZL_ProfileMng.h"

class CZL_PCProfile;

class CZL_PCProfileMng : public CZL_ProfileMng {
 public:
  static constexpr int kProfileTableId = 57005;
  static constexpr int kTimeToIdleSeconds = 16070400;  // 186 days
  static constexpr const char* kUploadPath = "customTable/update";

  CZL_PCProfileMng();
  ~CZL_PCProfileMng() override;

  bool IsRequestPending(const Request* request) const override { return !IsRequestDone(request); }
  void Init(uint32_t a, uint32_t b) override;
  // Starts the upload of profile 0 unless one is pending.
  void StartUpload() override;
  void Update() override;

  CZL_PCProfile* GetPCProfile() const;
  bool IsProfileFlagged() const override { return m_uReserved != 0; }
  bool IsUploadPending() const { return m_bUploadPending; }
  // The upload's JSON body for the profile, signed with the key; false when it cannot be made.
  static bool BuildUploadBody(const CZL_PCProfile& profile, const char* signingKey, std::string& out);

 private:
  void PollUpload();
  // Ends the upload with its one notification.
  void FinishUpload(uint32_t code);

  uint8_t m_uReserved = 0;
  bool m_bUploadPending = false;
  NET::OnlineServiceRequest m_Upload;
};
