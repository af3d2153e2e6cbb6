/*
 * Hands a state machine factory the creators of the online flow's behaviours, each under its class
 * id. One function runs through a fixed list of types; a small template takes the static Create
 * and the static class id from each type and passes both to the factory. No behaviour is created
 * here, and the only result besides the factory's new entries is a logged count.
 */
#include "online/behaviours/OnlineFlowBehaviours.h"

#include "flow/factory/FSMFactory.h"
#include "kiv/core/LogContext.h"
#include "online/behaviours/CheckTimerEndStateBehaviour.h"
#include "online/behaviours/HACK_CustomPilotSelectionBh.h"
#include "online/behaviours/HACK_PostponeInviteBh.h"
#include "online/behaviours/HACK_RemoteCustomPilotsInfosResetBh.h"
#include "online/behaviours/InviteChooserBh.h"
#include "online/behaviours/OL_ChallengesStateBehaviour.h"
#include "online/behaviours/OL_CheckInviteBehaviour.h"
#include "online/behaviours/OL_CheckProfileStateBehaviour.h"
#include "online/behaviours/OL_CheckSessionExistance.h"
#include "online/behaviours/OL_EndRaceForceToResultsBh.h"
#include "online/behaviours/OL_LoginRestrictionCheckStateBehaviour.h"
#include "online/behaviours/OL_LoginStateBehaviour.h"
#include "online/behaviours/OL_PreRaceBoxTimerRemoveStateBehaviour.h"
#include "online/behaviours/OL_PreRaceBoxTimerStartStateBehaviour.h"
#include "online/behaviours/OL_QuickJoinStateBehaviour.h"
#include "online/behaviours/OL_ResetVotingStateBehaviour.h"
#include "online/behaviours/OL_SSCheckRacePenalty.h"
#include "online/behaviours/OL_SSErrorContextStateBehaviour.h"
#include "online/behaviours/OL_TimerStateBehaviour.h"
#include "online/behaviours/RichPresenceStateBehaviour.h"

// T must offer a static Create of the pointer type the factory takes and a static s_ClassID, or
// the instantiation does not compile. The id is read during the call, while s_ClassID is defined
// in another source file, so don't call this from a static object's constructor: the order of
// initialisation across files is not fixed.
template <class T>
static void RegisterOnlineFlowBehaviour(CFSMFactory* factory, int& count) {
  factory->RegisterStateBehaviour(&T::Create, T::s_ClassID.GetId());
  // Counts calls, whatever the factory did with the entry.
  ++count;
}

void RegisterOnlineFlowBehaviours(CFSMFactory* factory) {
  // With a null factory nothing is registered and nothing is logged.
  if (factory == nullptr) return;
  int count = 0;
  // A new behaviour needs its include above and a line in this list; the twenty lines here make
  // the log report 20.
  RegisterOnlineFlowBehaviour<OL_LoginStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_LoginRestrictionCheckStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_TimerStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_ChallengesStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_PreRaceBoxTimerStartStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_PreRaceBoxTimerRemoveStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_SSErrorContextStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<CheckTimerEndStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_SSCheckRacePenalty>(factory, count);
  RegisterOnlineFlowBehaviour<OL_CheckSessionExistance>(factory, count);
  RegisterOnlineFlowBehaviour<OL_QuickJoinStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_ResetVotingStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_CheckInviteBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_CheckProfileStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<OL_EndRaceForceToResultsBh>(factory, count);
  RegisterOnlineFlowBehaviour<InviteChooserBh>(factory, count);
  RegisterOnlineFlowBehaviour<RichPresenceStateBehaviour>(factory, count);
  RegisterOnlineFlowBehaviour<HACK_CustomPilotSelectionBh>(factory, count);
  RegisterOnlineFlowBehaviour<HACK_PostponeInviteBh>(factory, count);
  RegisterOnlineFlowBehaviour<HACK_RemoteCustomPilotsInfosResetBh>(factory, count);
  static const KIV::LogContext log("/GAME/ONLINE");
  log.Info("online flow behaviours registered: %d", count);
}
