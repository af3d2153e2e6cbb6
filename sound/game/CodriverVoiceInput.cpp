/*
 * Puts a vehicle's co-driver triggers back to their no-trigger values: identifiers to that of
 * "Invalid", indexes to -1, counts to 0 and flags to false. The constructor does this for every
 * kind. Reset does not touch idle, so whoever takes a trigger frees its slot separately.
 */
#include "sound/game/CodriverVoiceInput.h"

namespace {
const CObjectId kInvalidVoiceId("Invalid");
}  // namespace

CodriverVoiceInput::CodriverVoiceInput() {
  for (int kind = 0; kind < kKindCount; ++kind) {
    // The class gives idle no initial value and Reset does not write it, so this line is what
    // makes it defined.
    idle[kind] = true;
    Reset(kind);
  }
}

void CodriverVoiceInput::Reset(int kind) {
  switch (kind) {
    case kCrash:
      crashTriggered = false;
      crashEvent = kInvalidVoiceId;
      break;
    case kDamage:
      damageValue = 0;
      damagePart = -1;
      damageSeverity = -1;
      damageGeneric = false;
      break;
    case kPacenote:
      pacenoteCount = 0;
      for (CObjectId& note : pacenotes) note = kInvalidVoiceId;
      break;
    case kRallyChampionship:
      rallyChampionship = false;
      rallyChampionshipEvent = kInvalidVoiceId;
      break;
    case kRandomEvents:
      randomEvent = kInvalidVoiceId;
      break;
    case kSplitTime:
      splitTimeEvent = kInvalidVoiceId;
      break;
    case kStageArrival:
      stageArrival[0] = 0;
      stageArrival[1] = -1;
      break;
    case kStageFinish:
      stageFinish[0] = 0;
      stageFinish[1] = -1;
      stageFinish[2] = -1;
      break;
    case kStandingCar:
      standingCar = false;
      break;
    case kStart:
      start = false;
      break;
    case kWrongWay:
      wrongWay = false;
      break;
    // A kind outside 0 to 10 changes nothing.
    default:
      break;
  }
}
