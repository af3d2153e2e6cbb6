#pragma once
// ONLINE::SessionDataSynchronizerSessionModule: keeps the session's synchronised values (the game's
// session hands it the table, a session information record's synchroniser) in step from the host
// to the clients. Each frame the host sends the values marked changed (message 73: the mask of
// changed values, then 8 bytes for each, in index order) and clears them; a client lets the table
// read them and the session tells its observers (notification 15).
//
// Message 73 comes from another machine: one that is not from the host, whose mask names values
// past the table or whose bytes do not cover every value it names is refused with a log line and
// changes nothing.
#include "kiv/core/Types.h"
#include "online/session/ISessionModule.h"

class BaseSessionDataSynchronizer;

namespace ONLINE {

class ISessionDataSynchronizerSessionModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "ISessionDataSynchronizerSessionModule" over ISessionModule
  using ISessionModule::ISessionModule;
  // Null: nothing is sent or read.
  virtual void SetTable(BaseSessionDataSynchronizer* table) = 0;
  virtual BaseSessionDataSynchronizer* GetTable() const = 0;
};

class SessionDataSynchronizerSessionModule : public ISessionDataSynchronizerSessionModule {
 public:
  static const ClassID s_ClassID;  // "SessionDataSynchronizerSessionModule" over its interface

  explicit SessionDataSynchronizerSessionModule(OnlineSessionBase* session);
  ~SessionDataSynchronizerSessionModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetTable(BaseSessionDataSynchronizer* table) override { m_pTable = table; }
  BaseSessionDataSynchronizer* GetTable() const override { return m_pTable; }
  // The host sends what changed.
  void Update(float seconds) override;
  bool OnSessionDataUpdate(const NET::BitStream& stream, KIV::uint64 sender);

 private:
  BaseSessionDataSynchronizer* m_pTable = nullptr;
};

}  // namespace ONLINE
