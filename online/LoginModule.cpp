/*
 * Turns a login request into an outcome told to the listed records. Login either settles the
 * matter at once, when a user is already signed in or a check fails, or hooks m_SigninListener to
 * the profile manager and starts the upload, whose event comes back through OnSigninResult. Both
 * ways end in ReportSuccess or ReportFailure, which work from a copy of the list. A record has to
 * be listed before Login is called, because callbacks can run before Login returns.
 */
#include "online/LoginModule.h"

#include "genericlib/files/FileLayer.h"
#include "kiv/core/LogContext.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "os/NetworkRoute.h"

namespace ONLINE {

const ClassID LoginModule::s_ClassID("LoginModule", &ILoginModule::s_ClassID);

namespace {

const KIV::LogContext& LoginLog() {
  static const KIV::LogContext log("/GAME/ONLINE/LOGIN");
  return log;
}

OnlineManagerBase* g_pLoginOnlineManager = nullptr;
// One path shared by all login modules; empty selects os::kRouteTableFile, and SetRouteTableFile
// with null leads back to that.
std::string g_routeTable;

struct ErrorName {
  int code;
  const char* dialog;
};
// GetErrorName looks for an equal code, so the order of the rows carries no meaning. A code
// without a row, such as -980, gets kGenericLoginError.
constexpr ErrorName kErrorNames[] = {
    {-1000, "DIALOG_OL_ALREADY_SIGNIN"},
    {-998, "DIALOG_OL_NO_PROFILE"},
    {-997, "DIALOG_OL_CONF_PROFILE"},
    {-996, "DIALOG_OL_INVALID_PROFILE"},
    {-995, "DIALOG_OL_INVALID_EMAIL"},
    {-994, "DIALOG_OL_INVALID_PWD"},
    {-993, "DIALOG_OL_PSN_INVALID_NICK"},
    {-991, "DIALOG_OL_PSN_AUTH_ERROR"},
    {-990, "DIALOG_OL_PSN_AUTH_ERROR"},
    {-989, "DIALOG_OL_LOGIN_SIGNIN_GEN_ERR"},
    {-984, "DIALOG_OL_LOGIN_SIGNIN_GEN_ERR"},
    {-988, "DIALOG_OL_SERVICE_DOWN"},
    {-987, "DIALOG_OL_SERVICE_TEMP_DOWN"},
    {-986, "DIALOG_OL_PSN_ACCOUNT_CLOSED"},
    {-985, "DIALOG_OL_PSN_ACCOUNT_SUSPEND"},
    {-983, "DIALOG_OL_PSN_AGE_RESTRICTION"},
    {-981, "DIALOG_OL_LOGIN_CABLE"},
    {-979, "DIALOG_OL_SHA1_FAILED"},
    {-978, "OL_ACCOUNT_ERROR"},
};
constexpr const char* kGenericLoginError = "DIALOG_OL_GENERIC_LOGIN_ERROR";

// A profile is current when a user is active and the platform knows that user.
bool HasCurrentProfile(const CZL_ProfileMng* profiles) {
  if (profiles == nullptr) return false;
  const KIV::uint8 user = profiles->GetActiveUser();
  return user != CZL_ProfileMng::kNoUser && profiles->GetUserState(user) != -1;
}

}  // namespace

void SetLoginOnlineManager(OnlineManagerBase* manager) { g_pLoginOnlineManager = manager; }
OnlineManagerBase* GetLoginOnlineManager() { return g_pLoginOnlineManager; }

bool LoginModule::HasNetworkRoute() {
  return os::HasDefaultRoute(g_routeTable.empty() ? os::kRouteTableFile : g_routeTable.c_str());
}

void LoginModule::SetRouteTableFile(const char* path) { g_routeTable = path != nullptr ? path : ""; }

bool LoginModule::HasSignedInUser(const CZL_ProfileMng* profiles) {
  if (profiles == nullptr) return false;
  const KIV::int32 user = profiles->GetOnlineUser();
  return user != -1 && profiles->GetUserState(user) != -1;
}

KIV::uint8 LoginModule::ProfileSigninListener::OnProfileEvent(KIV::uint32 eventCode, KIV::int32 /*argument*/) {
  m_pModule->OnSigninResult(eventCode);
  return 0;
}

LoginModule::LoginModule() : m_SigninListener(this) { LoginLog().Info("login module created"); }

// The records belong to whoever listed them, so they are only detached. LoginAddonTaskBase's
// destructor, for one, calls RemoveListener through m_pListedIn and would reach a destroyed module
// if that pointer stayed set.
LoginModule::~LoginModule() {
  if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) profiles->RemoveListener(&m_SigninListener);
  for (LoginListenerRecord* record : m_Listeners) {
    record->m_pOwner = nullptr;
    record->m_pListedIn = nullptr;
  }
  m_Listeners.Free();
  if (OnlineManagerBase* manager = GetLoginOnlineManager()) manager->SetLoginUser(OnlineManagerBase::kNotLoggedIn);
}

// Listing a record twice keeps one entry but sets m_pOwner again, which ClearOwners takes away
// when an outcome is told. When the list cannot grow, the early return keeps the record from
// pointing at a module that does not list it.
void LoginModule::AddListener(LoginListenerRecord* record) {
  if (record == nullptr) return;
  if (m_Listeners.Find(record) < 0) {
    // A record is listed with one module at a time.
    if (record->m_pListedIn != nullptr && record->m_pListedIn != this) record->m_pListedIn->RemoveListener(record);
    if (!m_Listeners.PushBack(record)) {
      LoginLog().Error("a login listener could not be listed");
      return;
    }
  }
  record->m_pOwner = this;
  record->m_pListedIn = this;
}

// May be called from inside a callback, since the report loops run over a copy. The pointers are
// cleared only where they name this module, as the record may be listed with another.
void LoginModule::RemoveListener(LoginListenerRecord* record) {
  if (record == nullptr) return;
  m_Listeners.Remove(record);
  if (record->m_pListedIn == this) record->m_pListedIn = nullptr;
  if (record->m_pOwner == this) record->m_pOwner = nullptr;
}

// Returns 1 when the sign-in is under way, 0 when success has been told and the negative error
// when the login failed at once. In the last two cases the callbacks have already run, so a caller
// must set its state first, as LoginAddonTaskBase::Start does with kLoggingIn.
int LoginModule::Login(bool quiet, KIV::uint8 value, int /*unused*/, bool reportErrors) {
  m_bReportErrors = reportErrors ? 1 : 0;
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  // A quiet login skips this shortcut and signs in again even when a user is online. The shortcut
  // leaves m_uValue and m_bQuiet as an earlier login set them.
  if (!quiet && HasSignedInUser(profiles)) {
    ReportSuccess();
    return 0;
  }
  m_uValue = value;
  m_bQuiet = quiet ? 1 : 0;
  int error = 0;
  // The first failing check decides the code: with neither route nor profile the listeners get
  // -981, not -998. Passing the profile check also proves that profiles is not null, which the
  // calls further down need.
  if (!HasNetworkRoute()) {
    error = kErrorNoNetwork;
  } else if (!HasCurrentProfile(profiles)) {
    error = kErrorNoProfile;
  } else if (MainDataArchiveModified) {
    error = kErrorArchiveCheck;
  }
  if (error != 0) {
    ReportFailure(error);
    return error;
  }
  // Listed once, however many logins were asked for before the result came back.
  profiles->RemoveListener(&m_SigninListener);
  if (!profiles->AddListener(&m_SigninListener, kSigninMask)) {
    // Without a slot the sign-in's answer would never reach the module: it fails at once.
    LoginLog().Warning("sign-in not started: the profile manager has no room for the login's listener");
    ReportFailure(kErrorServiceTemporarilyDown);
    return kErrorServiceTemporarilyDown;
  }
  // Set only once the listener has its slot, and before the upload starts, so that
  // StopSigninListening would also unhook it for an outcome told during StartUpload.
  m_bSigninListening = true;
  LoginLog().Info("sign-in of the current profile started");
  profiles->StartUpload();
  return 1;
}

const char* LoginModule::GetErrorName(int code) const {
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == code) return entry.dialog;
  }
  return kGenericLoginError;
}

bool LoginModule::IsSignedIn() { return HasSignedInUser(CZL_ProfileMng::FindInstance()); }

int LoginModule::QueryProfile() {
  if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) (void)profiles->GetUserState(profiles->GetActiveUser());
  return 0;
}

void LoginModule::OnSigninResult(KIV::uint32 code) {
  switch (code) {
    case CZL_ProfileMng::kEventUploadAccepted: {
      // The accepted upload is the profile's online sign-in.
      if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) {
        // What GetUserState gives for the active user is what GetProfile takes. The profile is
        // marked online before the listeners are told; finding no profile does not hold back the
        // success.
        if (CZL_Profile* profile = profiles->GetProfile(profiles->GetUserState(profiles->GetActiveUser()))) {
          if (auto* pc = dynamic_cast<CZL_PCProfile*>(profile)) pc->SetOnline();
          profile->Refresh();
        }
      }
      ReportSuccess();
      return;
    }
    case CZL_ProfileMng::kEventBadRequest:
    case CZL_ProfileMng::kEventNotFound:
      ReportFailure(kErrorInvalidProfile);
      return;
    case CZL_ProfileMng::kEventServerError:
      ReportFailure(kErrorAccount);
      return;
    case CZL_ProfileMng::kEventNoReply:
      ReportFailure(kErrorServiceTemporarilyDown);
      return;
    // Other events tell nobody and leave the login pending.
    default:
      return;
  }
}

KIV::CGrowableArray<LoginListenerRecord*> LoginModule::SnapshotListeners() const { return m_Listeners; }

void LoginModule::StopSigninListening() {
  if (!m_bSigninListening) return;
  m_bSigninListening = false;
  if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) profiles->RemoveListener(&m_SigninListener);
}

// Ends only the records' tie to the finished login: they stay listed, with m_pListedIn set, and
// hear of later logins too.
void LoginModule::ClearOwners() {
  for (LoginListenerRecord* record : m_Listeners) {
    if (record->m_pOwner == this) record->m_pOwner = nullptr;
  }
}

// The module is done with the login before anyone is told, so that a listener may start the next.
void LoginModule::ReportSuccess() {
  (void)QueryProfile();
  LoginLog().Info("the profile is signed in online");
  KIV::CGrowableArray<LoginListenerRecord*> told = SnapshotListeners();
  // Done after the callbacks, this would unhook the listener of a login that a callback had just
  // started.
  StopSigninListening();
  ClearOwners();
  for (LoginListenerRecord* record : told) {
    // A listener told earlier may have taken this record off the list (and destroyed it).
    if (m_Listeners.Find(record) < 0) continue;
    if (record->m_pOnSuccess != nullptr) (*record->m_pOnSuccess)(0);
  }
}

void LoginModule::ReportFailure(int code) {
  LoginLog().Warning("login failed with error %d: %s", code, GetErrorName(code));
  KIV::CGrowableArray<LoginListenerRecord*> told = SnapshotListeners();
  // Copied because a callback may call Login, which overwrites m_bReportErrors, while the loop
  // must keep to one kind of callback.
  const bool reportErrors = m_bReportErrors != 0;
  // (The PC profile manager has no sign-out of its own to run here.) Without reporting, the
  // listeners stay the login's.
  if (reportErrors) {
    StopSigninListening();
    ClearOwners();
  }
  for (LoginListenerRecord* record : told) {
    if (m_Listeners.Find(record) < 0) continue;
    KIV::GFunctor1<int>* callback = reportErrors ? record->m_pOnError : record->m_pOnSecondError;
    if (callback != nullptr) (*callback)(code);
  }
}

}  // namespace ONLINE
