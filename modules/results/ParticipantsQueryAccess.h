#pragma once
// What the profile and statistics modules ask of the race's participants (whether a participant is
// a human player, whether it plays on this machine, which rider it rides) until the participants
// module answers these itself. With nothing installed the steps that need the answers are skipped.
#include "genericlib/CObjectId.h"

class IModuleHandler;
class ParticipantId;

class IParticipantsQueryAccess {
 public:
  virtual ~IParticipantsQueryAccess() = default;
  // False when the handler's chain holds no participants module.
  virtual bool HasParticipants(IModuleHandler* handler) = 0;
  virtual bool IsHuman(IModuleHandler* handler, const ParticipantId& participant) = 0;
  virtual bool IsLocal(IModuleHandler* handler, const ParticipantId& participant) = 0;
  // The null id when the participant is unknown.
  virtual CObjectId GetRiderId(IModuleHandler* handler, const ParticipantId& participant) = 0;
};

void SetParticipantsQueryAccess(IParticipantsQueryAccess* access);
IParticipantsQueryAccess* GetParticipantsQueryAccess();
