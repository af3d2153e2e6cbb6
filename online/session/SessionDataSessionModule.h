#pragma once
// ONLINE::SessionDataSessionModule: the host's session-data record of an online race mode (the
// step of the session flow every peer follows). The host sends it to the others whenever it changes
// (message 83) and to every player who joins, with the track of the host's menu selections
// (message 84); a client hands what it receives to the listeners (the online race mode) and keeps
// its own record. A joining player's welcome stream carries the host's menu selections (game mode,
// category, stage-selection policy, a byte, the track) into the client's selections.
//
// Records and selections come from another machine: one from anyone but the host, or one that does
// not read whole, is refused with a log line and changes nothing.
//
// Main thread only.
#include "genericlib/IObject.h"
#include "gamedata/online/OLSessionData.h"
#include "net/ConnectionRef.h"
#include "online/session/ISessionModule.h"

class UIPlayerSelectionsModule;

namespace ONLINE {

class SessionDataListenerList;

// One listener of a session-data module: told (anchor, record) of each record the module hands on.
// It is in one list at most; it leaves it when destroyed.
class SessionDataListener {
 public:
  virtual ~SessionDataListener();
  virtual void OnSessionData(const void* anchor, const OLCommonRaceSessionData& record) = 0;
  void Unlink();

 private:
  friend class SessionDataListenerList;
  SessionDataListener* m_pNext = nullptr;
  SessionDataListenerList* m_pList = nullptr;
};

class SessionDataListenerList {
 public:
  ~SessionDataListenerList();
  // Out of any list first, then at the head.
  void Push(SessionDataListener* listener);
  void Remove(SessionDataListener* listener);
  // Each listener in list order gets (this list, record).
  void Tell(const OLCommonRaceSessionData& record) const;
  int Count() const;

 private:
  SessionDataListener* m_pHead = nullptr;
};

class ISessionDataSessionModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "ISessionDataSessionModule" over ISessionModule
  using ISessionModule::ISessionModule;
  using RecordRef = NET::TConnectionRef<OLCommonRaceSessionData>;
  virtual RecordRef GetSessionData() = 0;
  // The client's part of the welcome stream; false, nothing applied, when it does not read.
  virtual bool ReadJoinData(const NET::BitStream& stream) = 0;
  virtual void WriteJoinData(const SessionPlayerEntry* entry, NET::BitStream& stream) = 0;
};

class SessionDataSessionModule : public ISessionDataSessionModule,
                                 public IObject,
                                 public ISessionDataChangeHandler {
 public:
  static const ClassID s_ClassID;  // "SessionDataSessionModule" over ISessionDataSessionModule

  // Observes the session from here on.
  SessionDataSessionModule(OnlineSessionBase* session, UIPlayerSelectionsModule* selections);
  ~SessionDataSessionModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  RecordRef GetSessionData() override { return m_Record; }
  bool ReadJoinData(const NET::BitStream& stream) override;
  void WriteJoinData(const SessionPlayerEntry* entry, NET::BitStream& stream) override;
  void AddListener(SessionDataListener* listener);
  // Message 84: the host's track into the selections.
  bool OnTrackMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnSessionDataMessage(const NET::BitStream& stream, KIV::uint64 sender);

  // A player joined (notification 10): the host sends him the record, then the track.
  void OnNotifyPointer(IObject* source, int code, const void* value) override;
  // The record's proposed values: on the host they become the record's, the listeners hear of
  // them and every peer gets them.
  void OnSessionDataChange(const OLCommonRaceSessionData& newData) override;

  UIPlayerSelectionsModule* GetSelections() const { return m_pSelections; }
  const SessionDataListenerList& GetListeners() const { return m_Listeners; }

 protected:
  // A new record of the mode (from the network pool); null without memory.
  virtual OLCommonRaceSessionData* MakeRecord() const = 0;
  // The championship's two selections.
  virtual bool HasChampSelections() const { return false; }
  // Whether the host writes its join data without selections or record.
  virtual bool WritesWithoutSelections() const { return true; }
  // The mode's class makes its record and registers 83 and 84 (its constructor).
  void Init();

 private:
  bool IsHostSession() const;
  bool FromHost(KIV::uint64 sender, const char* message) const;
  bool SendRecord(const SessionPlayerEntry* to);

  RecordRef m_Record;
  UIPlayerSelectionsModule* m_pSelections;  // not owned
  SessionDataListenerList m_Listeners;
};

// The mode classes: their record type and class.
template <class Record>
class TSessionDataSessionModule : public SessionDataSessionModule {
 protected:
  TSessionDataSessionModule(OnlineSessionBase* session, UIPlayerSelectionsModule* selections)
      : SessionDataSessionModule(session, selections) {}
  // The record outlives the module in the configuration's hands: its changes find no handler then.
  ~TSessionDataSessionModule() override {
    if (RecordRef record = GetSessionData()) {
      auto* typed = static_cast<Record*>(record.Get());
      if (typed->Observer == this) typed->Observer = nullptr;
    }
  }
  OLCommonRaceSessionData* MakeRecord() const override {
    void* block = NET::Alloc(sizeof(Record));
    if (block == nullptr) return nullptr;
    auto* record = new (block) Record();
    record->Observer = const_cast<TSessionDataSessionModule*>(this);
    return record;
  }
};

}  // namespace ONLINE
