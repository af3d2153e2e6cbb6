#include "online/behaviours/OnlineFlowBehaviours.h"

#include "flow/factory/FSMFactory.h"
#include "kiv/core/LogContext.h"
#include "online/behaviours/CheckTimerEndStateBehaviour.h"
#include "online/behaviours/HACK_CustomPilotSelectionBh.h"
#include "online/behaviours/HACK_PostponeInviteBh.h"
#include "online/behaviours/HACK_RemoteCustomPilotsInfosResetBh.h"
#include "online/behaviours/InviteChooserBh.h"
#include "online/behaviours/OL_CheckInviteBehaviour.h"
#include "online/behaviours/OL_CheckSessionExistance.h"
#include "online/behaviours/OL_EndRaceForceToResultsBh.h"
#include "online/behaviours/OL_LoginRestrictionCheckStateBehaviour.h"
#include "online/behaviours/OL_LoginStateBehaviour.h"
#include "online/behaviours/OL_PreRaceBoxTimerRemoveStateBehaviour.h"
#include "online/behaviours/OL_PreRaceBoxTimerStartStateBehaviour.h"
#include "online/behaviours/OL_QuickJoinStateBehaviour.h"
#include "online/behaviours/OL_SSCheckRacePenalty.h"
#include "online/behaviours/OL_SSErrorContextStateBehaviour.h"
#include "online/behaviours/OL_TimerStateBehaviour.h"
#include "online/behaviours/RichPresenceStateBehaviour.h"

template <class T>
static void RegisterOnlineFlowBehaviour(CFSMFactory* factory) {
  factory->RegisterStateBehaviour(&T::Create, T::s_ClassID.GetId());
}

void RegisterOnlineFlowBehaviours(CFSMFactory* factory) {
  if (factory == nullptr) return;
  RegisterOnlineFlowBehaviour<OL_LoginStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<OL_LoginRestrictionCheckStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<OL_TimerStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<OL_PreRaceBoxTimerStartStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<OL_PreRaceBoxTimerRemoveStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<OL_SSErrorContextStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<CheckTimerEndStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<OL_SSCheckRacePenalty>(factory);
  RegisterOnlineFlowBehaviour<OL_CheckSessionExistance>(factory);
  RegisterOnlineFlowBehaviour<OL_QuickJoinStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<OL_CheckInviteBehaviour>(factory);
  RegisterOnlineFlowBehaviour<OL_EndRaceForceToResultsBh>(factory);
  RegisterOnlineFlowBehaviour<InviteChooserBh>(factory);
  RegisterOnlineFlowBehaviour<RichPresenceStateBehaviour>(factory);
  RegisterOnlineFlowBehaviour<HACK_CustomPilotSelectionBh>(factory);
  RegisterOnlineFlowBehaviour<HACK_PostponeInviteBh>(factory);
  RegisterOnlineFlowBehaviour<HACK_RemoteCustomPilotsInfosResetBh>(factory);
  static const KIV::LogContext log("/GAME/ONLINE");
  log.Info("online flow behaviours registered: 17");
}
