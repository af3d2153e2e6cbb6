#pragma once
// OnlineRaceMacroController: the race controller of an online race. Over the common race flow it
// ends the race on an online error and picks the exit reason the game mode comes back with, follows
// the online race's notifications (its riders' finishes, the end of its results) and starts the
// race's statistics. While it exists the online game mode leaves the post-error events to it.
#include "flow/macro/BaseRaceMacroController.h"
#include <array>

#include "genericlib/events/RegistryMethodHandler.h"

class OnlineRaceMacroController : public BaseRaceMacroController {
 public:
  // "OnlineRaceMacroController", parent BaseRaceMacroController.
  static const ClassID s_ClassID;

  explicit OnlineRaceMacroController(DynamicMetadataClass* context);
  ~OnlineRaceMacroController() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The race is set up: the error flags cleared, the online error events followed, the statistics
  // started with the game mode's choices and results.
  void PrepareRaceModules() override;
  // 228 refreshes the results only when the race was running; 236 sets the end scene's record
  // parameters; 242 (the race closed) is counted by the online game mode; 201 marks the local
  // riders' finish.
  void OnNotify(IObject* source, int code, int argument) override;
  void OnNotifyPointer(IObject* source, int code, const void* argument) override;

  // The errors while racing: the exit reason, and a running race finished at once.
  void OnServiceError();
  void OnSessionLost();
  void OnHostAloneInRace();
  // After the error's dialog: the way out of the race.
  void OnPostServiceError();
  void OnPostSessionError();
  void OnPostHostAlone();

  // Set while an online error of the race is handled (until its dialog was shown); set for good once
  // such an error occurred.
  bool IsInError() const { return m_bInError; }
  bool HasSeenError() const { return m_bErrorSeen; }
  bool IsLocalHumanFinished() const { return m_bLocalHumanFinished; }
  bool IsLocalRiderFinished() const { return m_bLocalRiderFinished; }

  // Set by an online error during a race, cleared when its controller goes; the end-of-timer check
  // of the online modes reads it.
  static bool IsOnlineRaceAborted();

 private:
  void OnHostConnectionResume();
  void KeepEventKnown();
  std::array<RegistryMethodHandler<OnlineRaceMacroController, void>*, 11> Handlers();
  // The race the errors act on: the current one when it is online.
  static CAbsRace* CurrentOnlineRace();
  void MarkError();
  // A dialog of the race stands open (the pad or the leave question): the race waits for it.
  bool IsRacePaused() const { return IsPadDialogOpen() || IsLeaveDialogOpen(); }
  void FinishRunningRace(CAbsRace& race);

  bool m_bInError = false;
  bool m_bErrorSeen = false;
  bool m_bLocalHumanFinished = false;
  bool m_bLocalRiderFinished = false;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_ServiceError;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_Kicked;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_HostLost;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_HostAlone;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_HostResume;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_PostService;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_PostKicked;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_PostHostLost;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_PostHostAlone;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_PostHostResume;
  RegistryMethodHandler<OnlineRaceMacroController, void> m_ForceLeaveBox;
};
