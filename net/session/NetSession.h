#pragma once
// The match-maker's view of the session the local machine hosts or joins.
#include <cstdint>

#include "net/NetAttribute.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class CRN_NetSessionCreateFormat;
class INetHost;
class INetSessionMember;
class StatsWriteSet;

class NetSession {
 public:
  virtual ~NetSession() = default;
  virtual uint32_t GetStatus() const = 0;
  virtual int32_t GetTotalPublic() const = 0;
  virtual int32_t GetFilledPublic() const = 0;
  virtual int32_t GetTotalPrivate() const = 0;
  virtual int32_t GetFilledPrivate() const = 0;
  // 1: the match-maker runs its join-in-progress checks.
  virtual int32_t GetSessionMode() const = 0;
  virtual bool AllowsJoinInProgress() const = 0;
  virtual bool GetSecondCreateFlag() const = 0;
  virtual void Reset() = 0;
  virtual void Reserved() = 0;
  virtual int Create(const CRN_NetSessionCreateFormat& createFormat) = 0;
  virtual int Join(const INetHost& host) = 0;
  virtual void JoinByInvite(const void* inviteRecord) = 0;
  virtual void RemoveRow() = 0;
  virtual void SetStarted() = 0;
  virtual void ClearStarted() = 0;
  virtual void CountPlayer(const INetSessionMember& member) = 0;
  virtual void AddMember(INetSessionMember* member) = 0;
  virtual void RemoveMember(INetSessionMember* member) = 0;
  virtual void SetAttributeAlias(const char* name, const NetAttribute& attribute) { SetAttribute(name, attribute); }
  virtual void SetAttribute(const char* name, const NetAttribute& attribute) = 0;
  // 0; -1 when the connection to the punch-through server was just lost.
  virtual int Update() = 0;
  virtual bool IsBusy() const = 0;
  virtual bool IsStarted() const = 0;
  virtual bool IsReady() const = 0;
  virtual bool IsNotStarted() const = 0;
  virtual void WriteStats(const StatsWriteSet* writeSet, int32_t* completionSlot) = 0;
  // The joined host's address once the session is ready; unassigned before.
  virtual const UGNetAddress& GetHostAddress() const {
    static const UGNetAddress unassigned;
    return unassigned;
  }
  virtual bool PrepareJoin(int32_t matchType, uint32_t gameMode, int32_t totalPublic, int32_t totalPrivate,
                           bool flag) = 0;
};

}  // namespace NET
