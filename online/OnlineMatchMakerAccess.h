#pragma once
// What the online manager asks of the match-maker of the network layer, until that match-maker is
// built: on top of what the session reads (ISessionMatchMakerAccess), creating, searching for,
// quick-joining, joining and leaving sessions, its reset and frame step, a hosted session's property
// update, the transport option, whether the online service lists the session's row, and the events
// it reports back (IMatchMakingCallback, ISearchCompleteCallback). With no match-maker the manager
// starts nothing; the defaults here answer "nothing started".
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

// The keyed attributes a session is created or searched with, and the header words the match
// converter writes: the match type, the player limit (a search's maximum, 0 any; a created session's
// public slots), the service's game-mode code (-1: none, or any in a search) and the search word. A
// search also carries its filter text and the comparison of its attributes. The create format
// carries three option bytes and a flag; a search made from parameters carries two values and a
// byte instead.
struct SessionFormat {
  // The most attributes a format holds, and the longest attribute name, as the service takes them.
  static constexpr int kMaxAttributes = 64;
  static constexpr size_t kMaxNameLength = 31;
  using Comparison = bool (*)(const NET::NetAttribute& a, const NET::NetAttribute& b);

  std::vector<std::pair<std::string, NET::NetAttribute>> m_Attributes;
  KIV::int32 m_ParameterA = 0;
  KIV::int32 m_ParameterB = 0;
  KIV::uint8 m_ParameterByte = 0;
  KIV::uint8 m_Options[3] = {0, 0, 0};
  bool m_Flag = false;
  KIV::int32 m_MatchType = 2;
  KIV::int32 m_PlayerLimit = 0;
  KIV::int32 m_GameModeCode = -1;
  KIV::int32 m_SearchWord = 0;
  std::string m_Filter;
  Comparison m_Comparison = nullptr;

  // Appends an attribute; false, nothing added, when the format is full or the name is empty or
  // longer than the service keeps.
  bool AddAttribute(const std::string& name, const NET::NetAttribute& value) {
    if (name.empty() || name.size() > kMaxNameLength || static_cast<int>(m_Attributes.size()) >= kMaxAttributes) {
      return false;
    }
    m_Attributes.emplace_back(name, value);
    return true;
  }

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
    m_Filter.clear();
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
// The order a search or a quick join lists found sessions in: true when a comes before b. Null
// leaves the match-maker's own order.
using SessionOrder = bool (*)(const FoundSession& a, const FoundSession& b);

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
  virtual bool QuickJoin(const SessionFormat& query, SessionOrder order, const SessionFormat& create) {
    (void)query;
    (void)order;
    (void)create;
    return false;
  }
  virtual bool Search(const SessionFormat& query, KIV::int32 parameter, ISearchCompleteCallback* callback,
                      SessionOrder order) {
    (void)query;
    (void)parameter;
    (void)callback;
    (void)order;
    return false;
  }
  virtual bool Join(const FoundSession& session) {
    (void)session;
    return false;
  }
  virtual void Leave() {}
  // The password the next create or join uses (the match-maker keeps only its hash).
  virtual void SetSessionPassword(const std::u16string& password) { (void)password; }
  // The password the next join of a private session answers with (kept as its hash too).
  virtual void SetJoinPassword(const std::u16string& password) { (void)password; }
  // The same with the password's hash already made (an invitation's typed password).
  virtual void SetSessionPasswordHash(KIV::uint64 hash) { (void)hash; }
  // Voice chat: whether the match-maker has a voice channel, and the local player's transmission on
  // it (push-to-talk).
  virtual bool IsVoiceAvailable() const { return false; }
  virtual void SetVoiceTransmission(bool on) { (void)on; }
  virtual void Reset() {}
  virtual void SetUser(KIV::int32 user) { (void)user; }
  // The session a quick join found, or null.
  virtual const FoundSession* GetQuickJoinSession() const { return nullptr; }
  // The quick join came to its end: it holds a found session, or is about to create one, and waits
  // for the game to go on.
  virtual bool IsQuickJoinWaiting() const { return false; }
  // Lets a waiting quick join go on: it joins its candidate, or makes its own session.
  virtual void QuickJoinProceed() {}
  // Gives up the running quick join (the state falls back to idle).
  virtual void CancelQuickJoin() {}
  // The quick-match page's two flags the match-maker keeps for the quick-join flow: the page raises
  // the first when it starts waiting and clears the second, which asks it to go back to the
  // quick-match page.
  void SetQuickJoinFlags(bool first, bool second) {
    m_bQuickJoinFirst = first;
    m_bQuickJoinSecond = second;
  }
  bool GetFirstQuickJoinFlag() const { return m_bQuickJoinFirst; }
  bool GetSecondQuickJoinFlag() const { return m_bQuickJoinSecond; }
  // A client's one-byte acknowledgement to the host once it reached the session.
  virtual void SendJoinAck() {}
  virtual void OnSessionDropped() {}
  // Host: one property of the hosted session's row changed. False when nothing was sent.
  virtual bool UpdateSessionProperty(const std::string& name, const NET::NetAttribute& value) {
    (void)name;
    (void)value;
    return false;
  }
  virtual void SetTransportOption(KIV::int32 option) { (void)option; }
  // Whether the online service lists the current session's row; a match-maker that keeps no row
  // answers true, so that nothing takes the link for lost.
  virtual bool IsSessionRowRegistered() const { return true; }

 private:
  bool m_bQuickJoinFirst = false;
  bool m_bQuickJoinSecond = false;
};

}  // namespace ONLINE
