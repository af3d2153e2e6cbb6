#pragma once
// What the online manager asks of the match-maker of the network layer, until that match-maker is
// built: on top of what the session reads (ISessionMatchMakerAccess), creating, searching for,
// quick-joining, joining and leaving sessions, its reset and frame step, and the events it reports
// back (IMatchMakingCallback, ISearchCompleteCallback). With no match-maker the manager starts
// nothing; the defaults here answer "nothing started".
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/NetAttribute.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace NET {
class BitStream;
}

namespace ONLINE {

// The keyed attributes a session is created or searched with. The create format also carries three
// option bytes and a flag; a search made from parameters carries two values and a byte instead.
struct SessionFormat {
  std::vector<std::pair<std::string, NET::NetAttribute>> m_Attributes;
  KIV::int32 m_ParameterA = 0;
  KIV::int32 m_ParameterB = 0;
  KIV::uint8 m_ParameterByte = 0;
  KIV::uint8 m_Options[3] = {0, 0, 0};
  bool m_Flag = false;

  void Set(const char* key, const NET::NetAttribute& value) {
    for (auto& [name, attribute] : m_Attributes) {
      if (name == key) {
        attribute = value;
        return;
      }
    }
    m_Attributes.emplace_back(key, value);
  }
  const NET::NetAttribute* Find(const char* key) const {
    for (const auto& [name, attribute] : m_Attributes) {
      if (name == key) return &attribute;
    }
    return nullptr;
  }
  void Clear() {
    m_Attributes.clear();
    m_ParameterA = 0;
    m_ParameterB = 0;
    m_ParameterByte = 0;
  }
};

// One session a search or a quick join found, as the match-maker reports it.
struct FoundSession {
  KIV::uint32 m_Value = 0;
  std::u16string m_Name;
  KIV::uint64 m_Value64 = 0;
  bool m_Started = false;
  SessionFormat m_Attributes;
};
using FoundSessionList = std::vector<FoundSession>;
// Whether a found session is offered to the player; null offers every one.
using SessionFilter = bool (*)(const FoundSession& session);

class ISearchCompleteCallback {
 public:
  virtual ~ISearchCompleteCallback() = default;
  // Status 0 found (the list is handed over), 1 failed; the second value is the match-maker's own.
  virtual void OnSearchComplete(KIV::int32 status, KIV::int32 value, std::unique_ptr<FoundSessionList> list) = 0;
};

// The match-maker's events, in the order it declares them.
class IMatchMakingCallback {
 public:
  virtual ~IMatchMakingCallback() = default;
  // Host: a player asks to join; the answer is written into the welcome stream.
  virtual bool OnJoinRequest(const SessionPlayerEntry* player, NET::BitStream& welcome) = 0;
  virtual void OnPlayerJoined(const SessionPlayerEntry* player) = 0;
  virtual void OnPlayerRemoved(const SessionPlayerEntry* player) = 0;
  virtual void OnPlayerLost(const SessionPlayerEntry* player) = 0;
  virtual void OnPlayerAdded(const SessionPlayerEntry* player) = 0;
  virtual void OnSessionNotice13() = 0;
  virtual void OnStateChange(KIV::uint32 state) = 0;
  virtual void OnError(KIV::uint32 code, KIV::uint32 reason) = 0;
  virtual void OnSessionError(KIV::uint32 code, KIV::uint32 reason) = 0;
  virtual void OnOnlineStatus(bool online) = 0;
  virtual void OnSessionNotice14Ex(KIV::int32 value) = 0;
  virtual void OnSessionNotice14() = 0;
};

class IOnlineMatchMakerAccess : public ISessionMatchMakerAccess {
 public:
  virtual void SetCallback(IMatchMakingCallback* callback, KIV::int32 a, KIV::int32 b) {
    (void)callback;
    (void)a;
    (void)b;
  }
  virtual void Update(float seconds) { (void)seconds; }
  virtual bool CreateSession(const SessionFormat& create) {
    (void)create;
    return false;
  }
  virtual void SetPeerOption(KIV::int32 option) { (void)option; }
  // Joins a fitting session, else creates one.
  virtual bool QuickJoin(const SessionFormat& query, SessionFilter filter, const SessionFormat& create) {
    (void)query;
    (void)filter;
    (void)create;
    return false;
  }
  virtual bool Search(const SessionFormat& query, KIV::int32 parameter, ISearchCompleteCallback* callback,
                      SessionFilter filter) {
    (void)query;
    (void)parameter;
    (void)callback;
    (void)filter;
    return false;
  }
  virtual bool Join(const FoundSession& session) {
    (void)session;
    return false;
  }
  virtual void Leave() {}
  virtual void Reset() {}
  virtual void SetUser(KIV::int32 user) { (void)user; }
  // The session a quick join found, or null.
  virtual const FoundSession* GetQuickJoinSession() const { return nullptr; }
  // A client's one-byte acknowledgement to the host once it reached the session.
  virtual void SendJoinAck() {}
  virtual void OnSessionDropped() {}
};

}  // namespace ONLINE
