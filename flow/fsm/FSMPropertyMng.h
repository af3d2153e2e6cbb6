#pragma once
// CZL_FSMPropertyMng: the property handlers of a machine (at most 8). Around the entry and exit of a
// state each handler sees the state's property records, and commits what it changed; before an entry
// every handler is told which state is entered. The game registers no handler and no record, so
// these steps are idle unless a handler is added.
#include "kiv/core/GrowableArray.h"

class CFSMState;

class IFSMPropertyHandler {
 public:
  enum Moment { kBeforeEntry = 0, kAfterEntry = 1, kBeforeExit = 2, kAfterExit = 3 };
  virtual ~IFSMPropertyHandler() = default;
  virtual void OnStateEntering(CFSMState* state) = 0;
  virtual void OnRecord(CFSMState* state, void* record, Moment moment) = 0;
  virtual bool HasPendingChanges() const = 0;
  virtual void Commit() = 0;
};

class CZL_FSMPropertyMng {
 public:
  static constexpr int kMaxHandlers = 8;

  // False when the table is full or the handler is null.
  bool AddHandler(IFSMPropertyHandler* handler);
  int GetHandlerCount() const { return m_iCount; }

  void OnStateEntering(CFSMState* state);
  // Every record to every handler, then each handler with pending changes commits.
  void HandRecords(CFSMState* state, const KIV::CGrowableArray<void*>& records, IFSMPropertyHandler::Moment moment);

 private:
  IFSMPropertyHandler* m_handlers[kMaxHandlers] = {};
  int m_iCount = 0;
};
