#pragma once
// ErrorModule: the game's central error reporter (IErrorModule).
//
// Errors are identifiers in a fixed tree ("Login/...", "Online/Join|Kicked|HostConnection|Service/...").
// Raising one fires the event "ERROR/" + its path (so a handler of "ERROR/Online/Service" hears every
// service error), then the handler found for it (the newest context first, the error's node first,
// then its ancestors) shows it; when the handler is done the module fires "ERROR_POST/" + the path.
//
// While paused, raised errors wait in a queue, most important first (a node before none, then the
// higher total priority, then the larger identifier); Resume shows only the first and drops the
// others. A host-connection error is not shown while a service error is on screen.
//
// The module also turns the login module's failure codes and the online manager's error
// notifications into errors. Main thread only.
#include <string>
#include <vector>

#include "genericlib/IObject.h"
#include "kiv/core/Functor.h"
#include "modules/ModuleInterfaces.h"
#include "modules/errors/ErrorContext.h"
#include "modules/errors/ErrorHandler.h"
#include "online/ILoginModule.h"

namespace ONLINE {
class OnlineManagerBase;
class OnlineStatsHelper;
}  // namespace ONLINE

class ErrorModule : public IErrorModule, public IErrorHandlerEventListener {
 public:
  static const ClassID s_ClassID;  // "ErrorModule", parent "IErrorModule"

  enum Mode : int { kNormal = 0, kPaused = 1, kFlushing = 2 };

  struct ErrorNode {
    CObjectId id;
    const char* name;
    int priority;  // -1: none of its own
    int parent;    // index in the tree, -1 at the root
  };

  ErrorModule();
  // Leaves the login module and the online manager; every context still known loses its handlers.
  ~ErrorModule() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void AttachHandler(ErrorHandler* handler) override;
  void DetachHandler(ErrorHandler* handler) override;
  void AddContext(IErrorContext* context) override;
  void RemoveContextById(const CObjectId& id) override;
  void RemoveContext(IErrorContext* context) override;
  void Pause() override { m_Mode = kPaused; }
  void Resume() override;
  void RaiseError(const CObjectId& error) override { RaiseErrorEx(error, false); }
  void SetIgnoreHandlerNotifications(bool ignore) override { m_bIgnoreHandlerNotifications = ignore; }
  // fromHandler: the error's handler is done with it ("ERROR_POST/").
  void RaiseErrorEx(const CObjectId& error, bool fromHandler);
  void OnHandlerEvent(const CObjectId& error) override { RaiseErrorEx(error, true); }

  // Per frame (the main menu's controller): updates the handlers still working.
  void UpdateTrackedHandlers();
  // The login module's failures become login errors (null: leaves the one it had).
  void ConnectLogin(ONLINE::ILoginModule* login);
  // Listens to the online manager's errors and its statistics uploads.
  void SubscribeOnline(ONLINE::OnlineManagerBase* manager);
  void UnsubscribeOnline();

  // The error of a login failure code; of the online manager's error (group, code).
  static CObjectId LoginErrorOf(int code);
  CObjectId OnlineErrorOf(int group, int code) const;
  // "Online/Join/RoomFull"; empty for an identifier not in the tree.
  std::string GetPath(const CObjectId& error) const;
  // The node's own priority, added to its parent's total when both are set; -1 when none.
  int GetTotalPriority(const CObjectId& error) const;
  // Queues the error of a pause once, keeping the queue in importance order.
  void AddError(const CObjectId& error);
  // Whether a sorts before b in the queue of a pause.
  bool IsMoreImportant(const CObjectId& a, const CObjectId& b) const;

  int GetMode() const { return m_Mode; }
  bool IsIgnoringHandlerNotifications() const { return m_bIgnoreHandlerNotifications; }
  const std::vector<CObjectId>& GetPending() const { return m_Pending; }
  const std::vector<IErrorContext*>& GetContexts() const { return m_Contexts; }
  const std::vector<ErrorHandler*>& GetTrackedHandlers() const { return m_Tracked; }
  int GetNodeCount() const { return static_cast<int>(m_Tree.size()); }
  bool IsLoginConnected() const { return m_LoginRecord.m_pListedIn != nullptr; }

 private:
  // The online manager's and the statistics uploads' notifications reach the module here.
  class OnlineObserver : public IObject {
   public:
    explicit OnlineObserver(ErrorModule* module) : m_pModule(module) {}
    void OnNotify(IObject* source, int a, int b) override;

   private:
    ErrorModule* m_pModule;
  };

  void BuildTree();
  void AddNode(const char* id, const char* name, int priority, const char* parent);
  int FindNode(const CObjectId& id) const;
  // The handler of the node or its nearest ancestor in the newest context that has one.
  ErrorHandler* FindHandler(int node) const;
  bool IsServiceErrorShowing() const;
  void FireEvent(const char* prefix, const std::string& path) const;
  void OnLoginFailed(int code);
  void OnOnlineNotify(IObject* source, int kind);

  std::vector<ErrorNode> m_Tree;
  std::vector<IErrorContext*> m_Contexts;  // oldest first
  int m_Mode = kNormal;
  std::vector<CObjectId> m_Pending;
  bool m_bIgnoreHandlerNotifications = false;
  std::vector<ErrorHandler*> m_Tracked;
  OnlineObserver m_OnlineObserver{this};
  ONLINE::OnlineManagerBase* m_pOnline = nullptr;
  ONLINE::OnlineStatsHelper* m_pStats = nullptr;
  KIV::GFunctor1C<ErrorModule, int> m_LoginFailed;
  ONLINE::LoginListenerRecord m_LoginRecord;
};
