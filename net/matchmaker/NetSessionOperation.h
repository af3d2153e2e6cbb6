#pragma once
// One long-running match-making operation (create, search, quick join, join, start, end, leave)
// or one of the two tasks that run while a session exists (clock, game). The match-maker keeps one
// object of each kind from Init to Shutdown, starts it by storing the operation's arguments and
// calling Begin, and runs it once a frame from its RunTasks until it is idle again.
//
// A task fails by storing its code and detail and moving to kStepFailed; the match-maker then calls
// Fail, whose base form enters the match-maker's error state and reports the error.
#include <cstdint>
#include <string>

namespace NET {

class CNetSearchCompleteCallback;
class CNetHostListBase;
class CNetPlayerBase;
class CRN_NetSessionCreateFormat;
class CRN_NetSessionQueryFormat;
class INetHost;
class NetMatchMakerBase;

// The found hosts' order: true when a comes before b.
using NetHostComparator = bool (*)(const INetHost& a, const INetHost& b);

// What the operations hand their task; each kind reads the fields it needs.
struct NetTaskArguments {
  const CRN_NetSessionCreateFormat* createFormat = nullptr;
  const CRN_NetSessionQueryFormat* queryFormat = nullptr;
  int32_t wantedCount = 0;
  CNetSearchCompleteCallback* receiver = nullptr;
  NetHostComparator comparator = nullptr;
  const INetHost* host = nullptr;
  bool byInvite = false;
  uint8_t inviteRecord[24] = {};
  // Quick join: whether it may create a session when none can be joined.
  bool createAllowed = false;
  // Leave: the match-maker's state when the leave began.
  int32_t stateAtLeave = 0;
};

class NetSessionOperation {
 public:
  static constexpr uint32_t kStepConstructed = 252;
  static constexpr uint32_t kStepIdle = 254;
  static constexpr uint32_t kStepFailed = 255;

  explicit NetSessionOperation(NetMatchMakerBase& owner, const char* name = "UnnamedTask");
  virtual ~NetSessionOperation();
  NetSessionOperation(const NetSessionOperation&) = delete;
  NetSessionOperation& operator=(const NetSessionOperation&) = delete;

  virtual void Begin() {}
  // Back to idle; a kind clears its own fields too.
  virtual void Reset() { m_step = kStepIdle; }
  virtual void Abort() { Reset(); }
  virtual void Step(float seconds) { (void)seconds; }
  // The match-maker's error state with this task's code and detail, then idle.
  virtual void Fail();

  // The peer's answer to the join request (accepted, or refused with its detail) and the host's
  // lobby data; only the join task acts on them.
  virtual void OnJoinAccepted() {}
  virtual void OnLobbyData(const uint8_t* bytes, uint32_t count) {
    (void)bytes;
    (void)count;
  }
  // Messages 20 and 21 of the session clock: only the clock task reads them.
  virtual void OnClockMessage(const CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count) {
    (void)sender;
    (void)bytes;
    (void)count;
  }
  // The search and quick-join tasks: the owner's cancel, the candidate the quick join waits at,
  // whether it waits for the owner, and the owner's go-ahead.
  virtual void Cancel() {}
  virtual const INetHost* GetCandidate() const { return nullptr; }
  virtual bool IsWaiting() const { return false; }
  virtual void Proceed() {}

  // The match-maker's start protocol: arguments stored, step 0, error cleared, running, Begin.
  void Start(const NetTaskArguments& arguments);
  // Stores the error and moves to kStepFailed: Fail runs at the task's next turn.
  void SetFailed(uint32_t code, int32_t detail);

  NetMatchMakerBase& Owner() const { return m_owner; }
  const NetTaskArguments& Arguments() const { return m_arguments; }
  const std::string& GetName() const { return m_name; }
  uint32_t GetStep() const { return m_step; }
  void SetStep(uint32_t step) { m_step = step; }
  bool IsRunning() const { return m_running; }
  void SetRunning(bool running) { m_running = running; }
  uint32_t GetErrorCode() const { return m_errorCode; }
  int32_t GetErrorDetail() const { return m_errorDetail; }

 protected:
  NetTaskArguments& MutableArguments() { return m_arguments; }

 private:
  NetMatchMakerBase& m_owner;
  uint32_t m_errorCode = 0;
  int32_t m_errorDetail = 0;
  std::string m_name;
  uint32_t m_step = kStepConstructed;
  bool m_running = false;
  NetTaskArguments m_arguments;
};

}  // namespace NET
