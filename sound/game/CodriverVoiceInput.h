#pragma once
// The co-driver voice's triggers of one vehicle: a record per voice kind, written by the co-driver
// voice input provider and taken by the voice manager, with an idle flag per kind (false while a
// trigger of that kind waits) and the race's replay and pause flags.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CodriverVoiceInput {
 public:
  static constexpr int kKindCount = 11;
  enum EKind : KIV::int32 {
    kCrash = 0,
    kDamage = 1,
    kPacenote = 2,
    kRallyChampionship = 3,
    kRandomEvents = 4,
    kSplitTime = 5,
    kStageArrival = 6,
    kStageFinish = 7,
    kStandingCar = 8,
    kStart = 9,
    kWrongWay = 10,
  };

  CodriverVoiceInput();
  // The kind's record back to its reset values (the split-time flag is kept).
  void Reset(int kind);
  // The kind's message slot is free.
  bool IsIdle(int kind) const { return kind >= 0 && kind < kKindCount && idle[kind]; }
  // Marks the kind's trigger as waiting.
  void Take(int kind) {
    if (kind >= 0 && kind < kKindCount) idle[kind] = false;
  }

  bool crashTriggered = false;
  CObjectId crashEvent;
  KIV::int32 damageValue = 0;
  KIV::int32 damagePart = -1;      // 0 to 5: ENGINE, RADIATOR, BRAKES, WHEEL, SUSPENSIONS, GEARS
  KIV::int32 damageSeverity = -1;  // 0 low, 1 high
  bool damageGeneric = false;
  KIV::int32 pacenoteCount = 0;
  CObjectId pacenotes[6];
  bool rallyChampionship = false;
  CObjectId rallyChampionshipEvent;
  CObjectId randomEvent;
  bool splitTime = false;
  CObjectId splitTimeEvent;
  KIV::int32 stageArrival[2] = {0, -1};
  KIV::int32 stageFinish[3] = {0, -1, -1};
  bool standingCar = false;
  bool start = false;
  bool wrongWay = false;
  bool idle[kKindCount];
  bool replay = false;
  bool paused = false;
};
