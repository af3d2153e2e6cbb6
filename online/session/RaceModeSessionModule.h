#pragma once
// ONLINE::RaceModeSessionModule: what the quick-race, championship and sprint-season session modules
// share over the game-mode base: the configuration's participants kept in step with the session's
// players, the configuration's state in a joining player's welcome stream, and the host's race
// setup (message 92: the weekend step, the participants' order and a common start time). The modes
// add their class, their race results (message 91) and the step a client must be racing.
//
// A race setup comes from another machine: one from anyone but the host, or one whose count passes
// its data, is refused with a log line before the configuration takes anything.
//
// Main thread only.
#include "online/session/BaseGameModeSessionModule.h"

namespace ONLINE {

class IGameModeConfAccess;

class RaceModeSessionModule : public BaseGameModeSessionModule {
 public:
  // The weekend steps the race setup names.
  static const CObjectId s_QualifyingStep;  // "Online_Qualifying"
  static const CObjectId s_RaceStep;        // "Online_Race"

  explicit RaceModeSessionModule(OnlineSessionBase* session = nullptr, IGameModeConfAccess* configuration = nullptr);
  ~RaceModeSessionModule() override;

  void SetConfiguration(IGameModeConfAccess* configuration) { m_pConfiguration = configuration; }
  IGameModeConfAccess* GetConfiguration() const { return m_pConfiguration; }

  void OnPlayerDataAdded(const SessionPlayerEntry* entry) override;
  void OnPlayerDataUpdated(const SessionPlayerEntry* entry) override;
  void OnPlayerLeft(const SessionPlayerEntry* entry) override;
  void AddLocalPlayer() override;
  void OnInitEnd() override;
  KIV::uint8 GetAllAgainInLobbyByte() override;
  void WriteState(const SessionPlayerEntry* entry, NET::BitStream& stream) override;
  bool HasState() const override { return true; }
  bool ReadState(const NET::BitStream& stream) override;
  void BuildGrid() override;
  // Host only: message 92 to all; the host's configuration takes the same start time.
  void SendRaceSetup() override;
  const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const override;
  bool OnRaceSetup(const NET::BitStream& stream, KIV::uint64 sender) override;

  // The start time a race setup carries: the performance counter in microseconds, cut to 32 bits.
  static KIV::uint32 StartTimeNow();

 protected:
  // Whether the client runs the event of the host's step; a client that does not leaves.
  virtual bool RunsStep(KIV::uint64 stepId) = 0;
  bool FromHost(KIV::uint64 sender, const char* message) const;

  IGameModeConfAccess* m_pConfiguration;  // not owned
};

}  // namespace ONLINE
