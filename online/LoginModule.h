#pragma once
// ONLINE::LoginModule: signs the player's profile in to the online service. Created by the main
// menu's controller. A login checks that the machine has a network route, that a profile is
// current and that the main data archive passed its check, then starts the profile manager's
// sign-in (the upload of the PC profile); its result comes back through the profile manager's
// listener (mask 0x50000000) and is told to the listed records. Main thread only.
//
// Login errors and the dialog that shows each:
//   -1000 "DIALOG_OL_ALREADY_SIGNIN"        -986 "DIALOG_OL_PSN_ACCOUNT_CLOSED"
//    -998 "DIALOG_OL_NO_PROFILE"            -985 "DIALOG_OL_PSN_ACCOUNT_SUSPEND"
//    -997 "DIALOG_OL_CONF_PROFILE"          -983 "DIALOG_OL_PSN_AGE_RESTRICTION"
//    -996 "DIALOG_OL_INVALID_PROFILE"       -981 "DIALOG_OL_LOGIN_CABLE"
//    -995 "DIALOG_OL_INVALID_EMAIL"         -979 "DIALOG_OL_SHA1_FAILED"
//    -994 "DIALOG_OL_INVALID_PWD"           -978 "OL_ACCOUNT_ERROR"
//    -993 "DIALOG_OL_PSN_INVALID_NICK"      -991, -990 "DIALOG_OL_PSN_AUTH_ERROR"
//    -988 "DIALOG_OL_SERVICE_DOWN"          -989, -984 "DIALOG_OL_LOGIN_SIGNIN_GEN_ERR"
//    -987 "DIALOG_OL_SERVICE_TEMP_DOWN"     any other "DIALOG_OL_GENERIC_LOGIN_ERROR"
#include <string>

#include "kiv/core/GrowableArray.h"
#include "net/ZL_ProfileNotify.h"
#include "online/ILoginModule.h"

class CZL_ProfileMng;

namespace ONLINE {

class LoginModule : public ILoginModule {
 public:
  static const ClassID s_ClassID;  // "LoginModule", parent "ILoginModule"

  static constexpr int kErrorAlreadySignedIn = -1000;
  static constexpr int kErrorNoProfile = -998;
  static constexpr int kErrorInvalidProfile = -996;
  static constexpr int kErrorServiceTemporarilyDown = -987;
  static constexpr int kErrorNoNetwork = -981;
  static constexpr int kErrorArchiveCheck = -979;
  static constexpr int kErrorAccount = -978;
  // The profile manager's events the module listens to.
  static constexpr KIV::uint32 kSigninMask = 0x50000000u;

  // The sign-in result, as the profile manager tells it.
  class ProfileSigninListener : public CZL_ProfileNotify {
   public:
    explicit ProfileSigninListener(LoginModule* module) : m_pModule(module) {}
    KIV::uint8 OnProfileEvent(KIV::uint32 eventCode, KIV::int32 argument) override;

   private:
    LoginModule* m_pModule;
  };

  LoginModule();
  ~LoginModule() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void AddListener(LoginListenerRecord* record) override;
  int Login(bool quiet, KIV::uint8 value, int unused, bool reportErrors) override;
  const char* GetErrorName(int code) const override;
  bool IsSignedIn() override;
  int QueryProfile() override;
  void RemoveListener(LoginListenerRecord* record) override;

  int GetListenerCount() const { return m_Listeners.Count(); }
  KIV::uint8 GetLastValue() const { return m_uValue; }
  bool IsQuiet() const { return m_bQuiet != 0; }
  bool ReportsErrors() const { return m_bReportErrors != 0; }

  // Whether the profile manager has a user signed in online (false without a manager).
  static bool HasSignedInUser(const CZL_ProfileMng* profiles);
  // Whether the machine has a default network route (the login's network check).
  static bool HasNetworkRoute();
  // Tests point the network check at a routing table of their own (empty: the kernel's).
  static void SetRouteTableFile(const char* path);

 private:
  void ReportSuccess();
  void ReportFailure(int code);
  void OnSigninResult(KIV::uint32 code);
  // The listed records as they are when an outcome is told: a callback may change the list.
  KIV::CGrowableArray<LoginListenerRecord*> SnapshotListeners() const;
  void StopSigninListening();
  void ClearOwners();

  KIV::CGrowableArray<LoginListenerRecord*> m_Listeners;
  ProfileSigninListener m_SigninListener;
  KIV::uint8 m_uValue = 0;
  KIV::uint8 m_bQuiet = 0;
  KIV::uint8 m_bReportErrors = 1;
  bool m_bSigninListening = false;
};

}  // namespace ONLINE
