#pragma once
// ONLINE::VotingModule: the votes of a session's players between races (the track vote uses id
// 1000). The host drives every voting: it sets the options, announces, opens, counts and publishes
// the winner; the clients follow its messages and send their votes. A player who joins while a vote
// runs gets its state; ties and an empty vote are drawn at random.
//
// Vote messages come from other machines: a vote from a player who may not vote, for an option that
// does not exist, for another voting, or a host message from anyone but the host is refused with a
// log line and changes nothing.
//
// Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "genericlib/IObject.h"
#include "genericlib/events/SynchronizableTimerClock.h"
#include "online/session/ISessionModule.h"

namespace ONLINE {

struct MsgVotingAnnounce;
struct MsgVotingStart;
struct MsgVotingCast;
struct MsgVotingResults;
struct MsgVotingAnnounceSpectator;

class IVotingModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "IVotingModule" over ISessionModule
  using ISessionModule::ISessionModule;
  virtual void AttachToSession() = 0;
  virtual void ClearStages() = 0;
  virtual void CreateStage(KIV::uint32 votingId) = 0;
  virtual void AnnounceStage(KIV::uint32 votingId) = 0;
  virtual KIV::uint32 GetLastVotingId() const = 0;
  virtual bool HasStage(KIV::uint32 votingId) const = 0;
  virtual void SetStageOptions(KIV::uint32 votingId, const std::vector<KIV::uint32>& options,
                               KIV::uint32 announceMs, KIV::uint32 votingMs) = 0;
  virtual void SetLateJoinUpdate(KIV::uint32 votingId, bool on) = 0;
  virtual bool CastVote(KIV::uint32 votingId, KIV::uint32 optionIndex) = 0;
  virtual KIV::uint32 GetOptionCount(KIV::uint32 votingId) const = 0;
  virtual KIV::uint32 GetOption(KIV::uint32 votingId, KIV::uint32 index) const = 0;
  virtual KIV::uint32 GetVoteCount(KIV::uint32 votingId, KIV::uint32 index) const = 0;
  virtual KIV::uint8 GetLocalVote(KIV::uint32 votingId) const = 0;
  virtual KIV::uint32 GetWinningOption(KIV::uint32 votingId) const = 0;
  virtual KIV::uint32 GetRemainingTime(KIV::uint32 votingId) const = 0;
  virtual bool HasResult(KIV::uint32 votingId) const = 0;
  virtual KIV::uint32 GetResultOptionCount(KIV::uint32 votingId) const = 0;
  virtual KIV::uint32 GetResultOption(KIV::uint32 votingId, KIV::uint32 index) const = 0;
  virtual KIV::uint8 GetResultWinner(KIV::uint32 votingId) const = 0;
  virtual void ClearResults() = 0;
};

class VotingModule;

// One voting. States: created, options set, announced, voting, finished, joined late (client).
class VotingStage {
 public:
  enum State : KIV::uint32 { kCreated = 0, kOptionsSet = 1, kAnnounced = 2, kVoting = 3, kFinished = 4, kJoinedLate = 5 };
  static constexpr KIV::uint8 kNoVote = 255;

  VotingStage(VotingModule* module, OnlineSessionBase* session, KIV::uint32 votingId);
  virtual ~VotingStage();
  VotingStage(const VotingStage&) = delete;
  VotingStage& operator=(const VotingStage&) = delete;
  virtual void Update();
  virtual void OnPlayerAdded(KIV::uint64 id);
  virtual void OnPlayerLeft(KIV::uint64 id);

  void SetOptions(const std::vector<KIV::uint32>& options);
  void SetTimes(KIV::uint32 announceMs, KIV::uint32 votingMs);
  // To one player (no notification), or to all (id 0).
  void Announce(KIV::uint64 to);
  void StartVoting();
  bool CastLocalVote(KIV::uint32 index);
  KIV::uint8 GetWinner() const;

  bool OnAnnounce(const MsgVotingAnnounce& message);
  bool OnStart(const MsgVotingStart& message);
  bool OnCast(const MsgVotingCast& message, KIV::uint64 sender);
  bool OnResults(const MsgVotingResults& message);
  bool OnSpectatorState(const MsgVotingAnnounceSpectator& message);

  KIV::uint32 GetState() const { return m_State; }
  KIV::uint32 GetVotingId() const { return m_VotingId; }
  const std::vector<KIV::uint32>& GetOptions() const { return m_Options; }
  const std::vector<KIV::uint32>& GetCounts() const { return m_Counts; }
  const std::map<KIV::uint64, KIV::uint8>& GetVotes() const { return m_Votes; }
  const std::vector<KIV::uint64>& GetEligible() const { return m_Eligible; }
  std::vector<KIV::uint64>& GetExcluded() { return m_Excluded; }
  KIV::uint8 GetLocalVote() const { return m_LocalVote; }
  KIV::uint32 GetRemainingTime() const;
  void SetLateJoinUpdate(bool on) { m_LateJoinUpdate = on ? 1 : 0; }
  void SetVoteChange(bool on) { m_VoteChange = on ? 1 : 0; }
  SynchronizableTimerClock& GetAnnounceClock() { return *m_pAnnounceClock; }
  SynchronizableTimerClock& GetVotingClock() { return *m_pVotingClock; }

 private:
  void Tally();
  void Finish(KIV::uint8 winner);
  void RecordVote(KIV::uint64 voter, KIV::uint8 index);
  void RemoveVote(KIV::uint64 voter);
  bool IsEligible(KIV::uint64 id) const;
  void RemoveEligible(KIV::uint64 id);
  void SendSpectatorState(KIV::uint64 to);
  void Note(int kind);

  VotingModule* m_pModule;
  KIV::uint32 m_State = kCreated;
  KIV::uint32 m_VotingId;
  KIV::uint8 m_LateJoinUpdate = 1;
  KIV::uint32 m_AnnounceTime = 0;  // ms
  KIV::uint32 m_VotingTime = 0;    // ms
  std::unique_ptr<SynchronizableTimerClock> m_pAnnounceClock;
  std::unique_ptr<SynchronizableTimerClock> m_pVotingClock;
  OnlineSessionBase* m_pSession;
  std::vector<KIV::uint32> m_Options;
  std::vector<KIV::uint32> m_Counts;
  std::map<KIV::uint64, KIV::uint8> m_Votes;
  KIV::uint8 m_HostVote = kNoVote;
  KIV::uint8 m_LocalVote = kNoVote;
  KIV::uint8 m_Winner = 0;
  KIV::uint64 m_Reserved = 0;
  std::vector<KIV::uint64> m_Eligible;
  std::vector<KIV::uint64> m_Excluded;
  KIV::uint8 m_VoteChange = 1;
};

class VotingModule : public IVotingModule, public IObject {
 public:
  static const ClassID s_ClassID;  // "VotingModule" over IVotingModule
  static constexpr KIV::uint32 kTrackVoting = 1000;
  // A session runs one voting at a time: a host's announcements of more live votings than this are
  // refused, and the oldest results go first once this many are kept.
  static constexpr KIV::uint32 kMaxStages = 8;
  static constexpr KIV::uint32 kMaxResults = 16;
  // Notification 32's kinds.
  enum NoteKind : int { kAnnounced = 0, kOpened = 1, kCounted = 2, kResults = 3, kLateJoinState = 4 };

  struct Result {
    KIV::uint8 m_Winner = 0;
    std::vector<KIV::uint32> m_Options;
  };

  explicit VotingModule(OnlineSessionBase* session);
  ~VotingModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Finished stages are archived first, then the live ones step.
  void Update(float seconds) override;
  void AttachToSession() override;
  void ClearStages() override;
  void CreateStage(KIV::uint32 votingId) override;
  void AnnounceStage(KIV::uint32 votingId) override;
  KIV::uint32 GetLastVotingId() const override { return m_LastVotingId; }
  bool HasStage(KIV::uint32 votingId) const override { return FindStage(votingId) != nullptr; }
  void SetStageOptions(KIV::uint32 votingId, const std::vector<KIV::uint32>& options, KIV::uint32 announceMs,
                       KIV::uint32 votingMs) override;
  void SetLateJoinUpdate(KIV::uint32 votingId, bool on) override;
  bool CastVote(KIV::uint32 votingId, KIV::uint32 optionIndex) override;
  KIV::uint32 GetOptionCount(KIV::uint32 votingId) const override;
  KIV::uint32 GetOption(KIV::uint32 votingId, KIV::uint32 index) const override;
  KIV::uint32 GetVoteCount(KIV::uint32 votingId, KIV::uint32 index) const override;
  KIV::uint8 GetLocalVote(KIV::uint32 votingId) const override;
  KIV::uint32 GetWinningOption(KIV::uint32 votingId) const override;
  KIV::uint32 GetRemainingTime(KIV::uint32 votingId) const override;
  bool HasResult(KIV::uint32 votingId) const override { return m_Results.count(votingId) != 0; }
  KIV::uint32 GetResultOptionCount(KIV::uint32 votingId) const override;
  KIV::uint32 GetResultOption(KIV::uint32 votingId, KIV::uint32 index) const override;
  KIV::uint8 GetResultWinner(KIV::uint32 votingId) const override;
  void ClearResults() override {
    m_Results.clear();
    m_ResultOrder.clear();
  }
  void ArchiveStage(const VotingStage& stage);

  // Players added (10) and lost (9) reach every stage.
  void OnNotifyPointer(IObject* source, int code, const void* value) override;

  VotingStage* FindStage(KIV::uint32 votingId) const;
  // One draw of the tie-break generator, from the performance counter unless a seed was fixed.
  KIV::uint32 Draw();
  // Fixes the draws' seed (the tests' and replays' determinism).
  void SetRandomSeed(KIV::uint32 seed) {
    m_FixedSeed = 1;
    m_Seed = seed;
  }

  bool OnAnnounceMessage(const MsgVotingAnnounce& message, KIV::uint64 sender);
  bool OnStartMessage(const MsgVotingStart& message, KIV::uint64 sender);
  bool OnCastMessage(const MsgVotingCast& message, KIV::uint64 sender);
  bool OnResultsMessage(const MsgVotingResults& message, KIV::uint64 sender);
  bool OnSpectatorMessage(const MsgVotingAnnounceSpectator& message, KIV::uint64 sender);

 private:
  bool FromHost(KIV::uint64 sender, const char* what) const;
  bool RoomFor(KIV::uint32 votingId, const char* what) const;
  VotingStage* Recreate(KIV::uint32 votingId);
  void Detach();

  std::vector<VotingStage*> m_Stages;
  KIV::uint32 m_LastVotingId = 0;
  std::map<KIV::uint32, Result> m_Results;
  std::vector<KIV::uint32> m_ResultOrder;  // the kept results' ids, oldest first
  IObject* m_pObserved = nullptr;
  KIV::uint8 m_FixedSeed = 0;
  KIV::uint32 m_Seed = 0;
};

}  // namespace ONLINE
