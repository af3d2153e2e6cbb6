/*
 * Turns login and online failures into error ids, fires an event for them and lets a handler
 * present them. The ids form a tree: its names give the event path, its priorities rank waiting
 * errors, and an error without a handler of its own falls back to those of its parents.
 * RaiseErrorEx queues, drops or presents an error depending on m_Mode; what gathers in m_Pending
 * during a pause is settled by Resume. Contexts and handlers are held by plain pointer, so they
 * must leave the module before they are destroyed.
 */
#include "modules/errors/ErrorModule.h"

#include <algorithm>

#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"
#include "online/CZL_OnlineManager.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineStatsHelper.h"
#include "online/session/OnlineSessionBase.h"

const ClassID ErrorModule::s_ClassID("ErrorModule", &IErrorModule::s_ClassID);

namespace {

const KIV::LogContext& ErrorModuleLog() {
  static const KIV::LogContext log("/GAME/ERRORS");
  return log;
}

struct LoginCode {
  int code;
  const char* error;
};
// Read by LoginErrorOf: -994 gives Error_Login_InvalidPassword, while an unlisted code such as
// -992 gives Error_Login_GenericError. An id used here also needs a node in the tree, or its event
// has an empty path and no handler is found.
constexpr LoginCode kLoginCodes[] = {
    {-1000, "Error_Login_ProfileAlreadySignedIn"},
    {-998, "Error_Login_NoProfileSignedIn"},
    {-997, "Error_Login_InvalidConfiguration"},
    {-996, "Error_Login_InvalidProfile"},
    {-995, "Error_Login_InvalidEMail"},
    {-994, "Error_Login_InvalidPassword"},
    {-993, "Error_Login_InvalidNickname"},
    {-991, "Error_Login_OnlineServiceAuthenticationError"},
    {-990, "Error_Login_AuthenticationError"},
    {-989, "Error_Login_InvalidTicket"},
    {-988, "Error_Login_OnlineServiceNotAvailable"},
    {-987, "Error_Login_OnlineServiceTemporarilyNotAvailable"},
    {-986, "Error_Login_AccountClosed"},
    {-985, "Error_Login_AccountSuspended"},
    {-984, "Error_Login_SigninFromSystem"},
    {-983, "Error_Login_AgeRestrictionNotMet"},
    {-981, "Error_Login_CableNotConnected"},
    {-979, "Error_Login_CorruptDataCRC"},
    {-978, "Error_Email_Not_Confirmed"},
};

}  // namespace

ErrorModule::ErrorModule() {
  BuildTree();
  m_LoginFailed.Bind(this, &ErrorModule::OnLoginFailed);
  m_LoginRecord.m_pOnError = &m_LoginFailed;
  ErrorModuleLog().Info("error module created (%d errors)", GetNodeCount());
}

ErrorModule::~ErrorModule() {
  UnsubscribeOnline();
  // The record's destruction takes it off the login module's list.
  m_Tracked.clear();
  // The contexts outlive the module here: they let go of their handlers and of the module.
  std::vector<IErrorContext*> contexts;
  // Swapped out so that the loop runs over a list no call back into the module can change. Clear
  // still needs the module to detach the handlers; the module pointer is nulled after it, so that
  // a context destroyed later does not call into a module that is gone.
  contexts.swap(m_Contexts);
  for (IErrorContext* context : contexts) {
    context->Clear();
    context->SetModule(nullptr);
  }
}

// An id already present or an unknown parent leaves the tree unchanged, so parents must be added
// before their children. The name is kept as a pointer and has to outlive the module; the callers
// pass literals.
void ErrorModule::AddNode(const char* id, const char* name, int priority, const char* parent) {
  const CObjectId nodeId(id);
  if (FindNode(nodeId) >= 0) return;
  const int parentIndex = parent != nullptr ? FindNode(CObjectId(parent)) : -1;
  if (parent != nullptr && parentIndex < 0) return;
  m_Tree.push_back(ErrorNode{nodeId, name, priority, parentIndex});
}

void ErrorModule::BuildTree() {
  m_Tree.clear();
  m_Tree.push_back(ErrorNode{CObjectId("GenericError"), "", -1, -1});
  AddNode("Error_Login", "Login", -1, "GenericError");
  static const char* const kLogin[][2] = {
      {"Error_Login_ProfileAlreadySignedIn", "ProfileAlreadySignedIn"},
      {"Error_Login_NoProfileSignedIn", "NoProfileSignedIn"},
      {"Error_Login_InvalidConfiguration", "InvalidConfiguration"},
      {"Error_Login_InvalidProfile", "InvalidProfile"},
      {"Error_Login_InvalidEMail", "InvalidEMail"},
      {"Error_Login_InvalidPassword", "InvalidPassword"},
      {"Error_Login_InvalidNickname", "InvalidNickname"},
      {"Error_Login_OnlineServiceAuthenticationError", "OnlineServiceAuthenticationError"},
      {"Error_Login_AuthenticationError", "AuthenticationError"},
      {"Error_Login_InvalidTicket", "InvalidTicket"},
      {"Error_Login_OnlineServiceNotAvailable", "OnlineServiceNotAvailable"},
      {"Error_Login_OnlineServiceTemporarilyNotAvailable", "OnlineServiceTemporarilyNotAvailable"},
      {"Error_Login_AccountClosed", "AccountClosed"},
      {"Error_Login_AccountSuspended", "AccountSuspended"},
      {"Error_Login_SigninFromSystem", "SigninFromSystem"},
      {"Error_Login_AgeRestrictionNotMet", "AgeRestrictionNotMet"},
      {"Error_Login_CableNotConnected", "CableNotConnected"},
      {"Error_Login_Cancelled", "LoginCancelled"},
      {"Error_Login_CorruptDataCRC", "CorruptDataCRC"},
      {"Error_Login_GenericError", "GenericError"},
      {"Error_Email_Not_Confirmed", "Error_Email_Not_Confirmed"},
  };
  for (const auto& entry : kLogin) AddNode(entry[0], entry[1], -1, "Error_Login");

  struct Entry {
    const char* id;
    const char* name;
    int priority;
    const char* parent;
  };
  // The parent column decides a node's place, not the spelling of its id:
  // Error_Online_PSVITAResume belongs to Error_Online_HostConnection, and Error_Online_Stats
  // inherits the 100 of Error_Online_Service. Rows must stay below their parent's row.
  static constexpr Entry kOnline[] = {
      {"Error_Online", "Online", -1, "GenericError"},
      {"Error_Online_Join", "Join", 10, "Error_Online"},
      {"Error_Online_Join_GameStarted", "GameStarted", -1, "Error_Online_Join"},
      {"Error_Online_Join_RoomFull", "RoomFull", -1, "Error_Online_Join"},
      {"Error_Online_Join_WrongPassword", "WrongPassword", -1, "Error_Online_Join"},
      {"Error_Online_Join_KickedCantJoin", "KickedCantJoin", -1, "Error_Online_Join"},
      {"Error_Online_Join_BlockedByHost", "BlockedByHost", -1, "Error_Online_Join"},
      {"Error_Online_Join_NATNegotiationFailed", "NATNegotiationFailed", -1, "Error_Online_Join"},
      {"Error_Online_Join_Generic", "Generic", -1, "Error_Online_Join"},
      {"Error_Online_Kicked", "Kicked", 20, "Error_Online"},
      {"Error_Online_Kicked_Timeout", "Timeout", -1, "Error_Online_Kicked"},
      {"Error_Online_Kicked_Kicked", "Kicked", -1, "Error_Online_Kicked"},
      {"Error_Online_Kicked_CantJoin", "CantJoin", -1, "Error_Online_Kicked"},
      {"Error_Online_Kicked_Generic", "Generic", -1, "Error_Online_Kicked"},
      {"Error_Online_HostConnection", "HostConnection", 20, "Error_Online"},
      {"Error_Online_HostConnection_HostAlone", "HostAlone", -1, "Error_Online_HostConnection"},
      {"Error_Online_HostConnection_Lost", "Lost", -1, "Error_Online_HostConnection"},
      {"Error_Online_PSVITAResume", "PSVITAResume", -1, "Error_Online_HostConnection"},
      {"Error_Online_Service", "Service", 100, "Error_Online"},
      {"Error_Online_Service_Generic", "Generic", -1, "Error_Online_Service"},
      {"Error_Online_Service_ConnectionLost", "ConnectionLost", -1, "Error_Online_Service"},
      {"Error_Online_Service_Cable", "Cable", -1, "Error_Online_Service"},
      {"Error_Online_Service_NAT", "NAT", -1, "Error_Online_Service"},
      {"Error_Online_Service_AnotherUserSignedIn", "AnotherUserSignedIn", -1, "Error_Online_Service"},
      {"Error_Online_Service_Kicked", "Kicked", -1, "Error_Online_Service"},
      {"Error_Online_Service_MixCorrupted", "MixCorrupted", -1, "Error_Online_Service"},
      {"Error_Online_Stats", "Stats", -1, "Error_Online_Service"},
      {"Error_Online_Stats_Generic", "Generic", -1, "Error_Online_Stats"},
      {"Error_Online_Stats_System", "System", -1, "Error_Online_Stats"},
  };
  for (const Entry& entry : kOnline) AddNode(entry.id, entry.name, entry.priority, entry.parent);
}

int ErrorModule::FindNode(const CObjectId& id) const {
  for (size_t i = 0; i < m_Tree.size(); ++i) {
    if (m_Tree[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// Climbs from the node to the root and puts each name in front, skipping the root's empty one:
// Error_Online_Join_RoomFull gives "Online/Join/RoomFull". An id outside the tree gives an empty
// path.
std::string ErrorModule::GetPath(const CObjectId& error) const {
  std::string path;
  for (int node = FindNode(error); node >= 0; node = m_Tree[node].parent) {
    const char* name = m_Tree[node].name;
    if (name[0] == '\0') continue;
    path = path.empty() ? std::string(name) : std::string(name) + "/" + path;
  }
  return path;
}

int ErrorModule::GetTotalPriority(const CObjectId& error) const {
  // From the root down: a node adds its own priority to a set total, or takes its own over none.
  std::vector<int> chain;
  for (int node = FindNode(error); node >= 0; node = m_Tree[node].parent) chain.push_back(node);
  // -1 means no priority so far. For Error_Online_Join_RoomFull the chain reads -1, -1, 10, -1
  // from the root: Error_Online_Join sets the total to 10 and the leaf leaves it there. A leaf
  // with 5 would make it 15.
  int total = -1;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int own = m_Tree[*it].priority;
    if (total < 0) {
      total = own;
    } else if (own >= 0) {
      total += own;
    }
  }
  return total;
}

// The ordering for the sort in AddError: known ids before unknown ones, then the higher total
// priority, then the higher id value. The last step gives different ids of equal priority a fixed
// order; equal ids compare false both ways, as std::sort requires.
bool ErrorModule::IsMoreImportant(const CObjectId& a, const CObjectId& b) const {
  const bool hasA = FindNode(a) >= 0;
  const bool hasB = FindNode(b) >= 0;
  if (hasA != hasB) return hasA;
  const int priorityA = GetTotalPriority(a);
  const int priorityB = GetTotalPriority(b);
  if (priorityA != priorityB) return priorityA > priorityB;
  return a.ToUInt64() > b.ToUInt64();
}

// Keeps the list free of duplicates with the most important error in front, where Resume reads it.
// Error_Online_Service_Cable (100) goes ahead of Error_Online_Join_RoomFull (10) even when it came
// later.
void ErrorModule::AddError(const CObjectId& error) {
  if (std::find(m_Pending.begin(), m_Pending.end(), error) != m_Pending.end()) return;
  m_Pending.push_back(error);
  std::sort(m_Pending.begin(), m_Pending.end(),
            [this](const CObjectId& a, const CObjectId& b) { return IsMoreImportant(a, b); });
}

void ErrorModule::AttachHandler(ErrorHandler* handler) {
  if (handler != nullptr) handler->SetListener(this);
}

void ErrorModule::DetachHandler(ErrorHandler* handler) {
  if (handler == nullptr) return;
  handler->SetListener(nullptr);
  // A detached handler is about to go (or to be taken back): it is not updated any more.
  std::erase(m_Tracked, handler);
}

void ErrorModule::AddContext(IErrorContext* context) {
  if (context == nullptr) return;
  // Once on the stack: a second add makes it the newest.
  std::erase(m_Contexts, context);
  m_Contexts.push_back(context);
}

void ErrorModule::RemoveContextById(const CObjectId& id) {
  for (IErrorContext* context : m_Contexts) {
    if (context->GetId() == id) {
      // This erases from the vector being looped over, so the loop has to end right after it.
      RemoveContext(context);
      return;
    }
  }
}

void ErrorModule::RemoveContext(IErrorContext* context) {
  auto found = std::find(m_Contexts.begin(), m_Contexts.end(), context);
  if (found == m_Contexts.end()) return;
  m_Contexts.erase(found);
  // Its handlers are destroyed with it, later, without telling the module: stop updating them now.
  std::erase_if(m_Tracked, [context](ErrorHandler* handler) { return context->FindById(handler->GetId()) == handler; });
  context->SetModule(nullptr);
}

// Raises the most important waiting error and drops the others without an event: with
// Error_Online_Service_Cable and Error_Online_Join_RoomFull waiting, only the first comes through.
void ErrorModule::Resume() {
  while (!m_Pending.empty()) {
    m_Mode = kFlushing;
    // A copy, since a reference would dangle once the list is cleared. The clearing waits until
    // after the raise because kFlushing lets through just the error at the front of the list.
    const CObjectId first = m_Pending.front();
    RaiseError(first);
    m_Pending.clear();
  }
  // Set before the online manager is released below, so that errors it delivers then are presented
  // and not measured against m_Pending.
  m_Mode = kNormal;
  // The online manager delivers the errors it held back meanwhile.
  auto* online = dynamic_cast<ONLINE::CZL_OnlineManager*>(m_pOnline);
  if (online == nullptr) online = ONLINE::CZL_OnlineManager::GetInstance();
  if (online != nullptr) online->SetErrorNotifications(true);
}

// Climbs the tree in the outer loop and asks the contexts, newest first, in the inner one. An
// older context's handler for the exact error therefore wins over a newer context's handler for
// its parent; the newest context decides only between handlers of the same node.
ErrorHandler* ErrorModule::FindHandler(int node) const {
  for (; node >= 0; node = m_Tree[node].parent) {
    for (auto it = m_Contexts.rbegin(); it != m_Contexts.rend(); ++it) {
      if (ErrorHandler* handler = (*it)->FindById(m_Tree[node].id)) return handler;
    }
  }
  return nullptr;
}

// Checks the direct children of Error_Online_Service. Since FindHandler climbs, a handler
// registered for Error_Online_Service itself is found through a child that has none of its own.
bool ErrorModule::IsServiceErrorShowing() const {
  const int service = FindNode(CObjectId("Error_Online_Service"));
  if (service < 0) return false;
  for (size_t i = 0; i < m_Tree.size(); ++i) {
    if (m_Tree[i].parent != service) continue;
    const ErrorHandler* handler = FindHandler(static_cast<int>(i));
    if (handler != nullptr && handler->IsShowing()) return true;
  }
  return false;
}

// An acquired node must be released after firing. Without a registry or a node the event is
// skipped, and the caller still goes on to the handler.
void ErrorModule::FireEvent(const char* prefix, const std::string& path) const {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) return;
  const std::string event = prefix + path;
  EventRegistry::EventNode* node = registry->AcquireNode(event.c_str(), 0, false);
  if (node == nullptr) return;
  node->Fire(nullptr, nullptr);
  registry->ReleaseNode(node);
}

// With fromHandler set, a handler reports that it is done: "ERROR_POST/" is fired and OnPosted
// called. Otherwise the error is new: "ERROR/" is fired and the handler may show it. The event
// goes out before the handler is looked up, so listeners also hear of errors that nobody presents.
void ErrorModule::RaiseErrorEx(const CObjectId& error, bool fromHandler) {
  if (m_Mode == kPaused) {
    AddError(error);
    return;
  }
  // While flushing, an error other than the front one is dropped here, not queued for later.
  if (m_Mode == kFlushing && (m_Pending.empty() || !(m_Pending.front() == error))) return;
  const int node = FindNode(error);
  const std::string path = GetPath(error);
  if (m_bIgnoreHandlerNotifications && fromHandler) return;
  ErrorModuleLog().Info("%s%s", fromHandler ? "ERROR_POST/" : "ERROR/", path.c_str());
  FireEvent(fromHandler ? "ERROR_POST/" : "ERROR/", path);
  if (node < 0) return;
  ErrorHandler* handler = FindHandler(node);
  if (handler == nullptr) return;
  if (fromHandler) {
    handler->OnPosted();
    return;
  }
  if (handler->IsShowing()) return;
  const int parent = m_Tree[node].parent;
  // The children of Error_Online_HostConnection are not presented while a service error is on
  // screen; their event has already been fired by now.
  if (parent >= 0 && m_Tree[parent].id == CObjectId("Error_Online_HostConnection")) {
    // (The busy state of the profile manager also holds these back on consoles; the PC's never is.)
    if (IsServiceErrorShowing()) return;
  }
  handler->Show();
  // Asked after Show, so a handler may start to need updates there. The search keeps it from being
  // listed, and updated, twice.
  if (handler->IsTracked() && std::find(m_Tracked.begin(), m_Tracked.end(), handler) == m_Tracked.end()) {
    m_Tracked.push_back(handler);
  }
}

void ErrorModule::UpdateTrackedHandlers() {
  // By index: an update may raise errors that track more handlers.
  for (size_t i = 0; i < m_Tracked.size();) {
    ErrorHandler* handler = m_Tracked[i];
    if (!handler->IsTracked()) {
      // The next handler moves into slot i, so i stays as it is.
      m_Tracked.erase(m_Tracked.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    handler->Update();
    ++i;
  }
}

CObjectId ErrorModule::LoginErrorOf(int code) {
  for (const LoginCode& entry : kLoginCodes) {
    if (entry.code == code) return CObjectId(entry.error);
  }
  return CObjectId("Error_Login_GenericError");
}

void ErrorModule::OnLoginFailed(int code) { RaiseError(LoginErrorOf(code)); }

// The record sits on one login module's list at a time, so it leaves the old module before joining
// the new one. Passing null keeps the present registration.
void ErrorModule::ConnectLogin(ONLINE::ILoginModule* login) {
  // The record knows the module that lists it (cleared when that module goes first).
  if (login == nullptr || login == m_LoginRecord.m_pListedIn) return;
  if (m_LoginRecord.m_pListedIn != nullptr) m_LoginRecord.m_pListedIn->RemoveListener(&m_LoginRecord);
  login->AddListener(&m_LoginRecord);
}

// The group picks the table and the code is looked up within it: 14 gives
// Error_Online_Join_KickedCantJoin in group 43 but Error_Online_Kicked_CantJoin in group 51.
// Groups without a case of their own use the service table, and unlisted codes get their table's
// generic error.
CObjectId ErrorModule::OnlineErrorOf(int group, int code) const {
  switch (group) {
    case 43:
    case 44:
      switch (code) {
        case 1: return CObjectId("Error_Online_Join_RoomFull");
        case 2: return CObjectId("Error_Online_Join_GameStarted");
        case 11: return CObjectId("Error_Online_Join_WrongPassword");
        case 14: return CObjectId("Error_Online_Join_KickedCantJoin");
        case 15: return CObjectId("Error_Online_Join_BlockedByHost");
        default: return CObjectId("Error_Online_Join_Generic");
      }
    case 45:
    case 46: {
      const ONLINE::OnlineSessionBase* session = m_pOnline != nullptr ? m_pOnline->GetSession() : nullptr;
      // Judged at the moment of the error: a host whose session counts at most one player is
      // alone, while a client, or no session at all, gives Error_Online_HostConnection_Lost.
      const bool alone = session != nullptr && session->IsHost() && session->GetPlayerCount() <= 1;
      return CObjectId(alone ? "Error_Online_HostConnection_HostAlone" : "Error_Online_HostConnection_Lost");
    }
    case 48: return CObjectId("Error_Online_PSVITAResume");
    case 51:
      switch (code) {
        case 13: return CObjectId("Error_Online_Kicked_Kicked");
        case 14: return CObjectId("Error_Online_Kicked_CantJoin");
        case 16: return CObjectId("Error_Online_Kicked_Timeout");
        default: return CObjectId("Error_Online_Kicked_Generic");
      }
    default:
      switch (code) {
        case 3: return CObjectId("Error_Online_Service_Cable");
        case 13: return CObjectId("Error_Online_Service_Kicked");
        case 23: return CObjectId("Error_Online_Service_MixCorrupted");
        case 24: return CObjectId("Error_Online_Service_NAT");
        case 25: return CObjectId("Error_Online_Service_AnotherUserSignedIn");
        default: return CObjectId("Error_Online_Service_Generic");
      }
  }
}

void ErrorModule::SubscribeOnline(ONLINE::OnlineManagerBase* manager) {
  if (manager == m_pOnline) return;
  UnsubscribeOnline();
  if (manager == nullptr) return;
  m_pOnline = manager;
  m_pStats = &manager->GetStatsHelper();
  manager->AddObserver(&m_OnlineObserver);
  m_pStats->AddObserver(&m_OnlineObserver);
}

void ErrorModule::UnsubscribeOnline() {
  if (m_pOnline == nullptr) return;
  m_pOnline->RemoveObserver(&m_OnlineObserver);
  if (m_pStats != nullptr) m_pStats->RemoveObserver(&m_OnlineObserver);
  m_pOnline = nullptr;
  m_pStats = nullptr;
}

void ErrorModule::OnlineObserver::OnNotify(IObject* source, int a, int /*b*/) { m_pModule->OnOnlineNotify(source, a); }

// One observer serves both the manager and its stats helper, told apart by pointer. A null source
// is turned away first, because it would match m_pStats when that is null.
void ErrorModule::OnOnlineNotify(IObject* source, int kind) {
  if (source == nullptr) return;
  if (source == m_pStats) {
    if (kind == ONLINE::OnlineStatsHelper::kNoteFailed) RaiseError(CObjectId("Error_Online_Stats_Generic"));
    if (kind == ONLINE::OnlineStatsHelper::kNoteFailedBusy) RaiseError(CObjectId("Error_Online_Stats_System"));
    return;
  }
  if (source != m_pOnline || kind != ONLINE::CZL_OnlineManager::kNoteError) return;
  // The notification carries only its kind, so the error is fetched from the manager; its code is
  // the group for OnlineErrorOf and its detail the code.
  const ONLINE::OnlineManagerBase::Error error = m_pOnline->GetError();
  RaiseError(OnlineErrorOf(error.code, error.detail));
}
