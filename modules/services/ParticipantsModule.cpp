/*
 * Answers questions about the race's participants from a participants list, and makes the same
 * answers available to code that has only a module handler. Each module enters itself in a shared
 * list while it lives, and one stateless query object picks the module to ask. Without a list or a
 * matching participant, lookups give null, zero, false or an empty identifier, so callers need no
 * check beforehand.
 */
#include "modules/services/ParticipantsModule.h"

#include <vector>

#include "gamedata/options/ParticipantsList.h"
#include "modules/Module.h"
#include "modules/results/ParticipantsQueryAccess.h"

const ClassID ParticipantsModule::s_ClassID("ParticipantsModule", &IParticipantsModule::s_ClassID);

namespace {

// The live participants modules, newest last: the queries of a module whose handler chain holds no
// participants module (the main menu's profile and statistics, older than the game mode) go to the
// newest, the one of the game mode being played.
std::vector<ParticipantsModule*>& LiveParticipantsModules() {
  static std::vector<ParticipantsModule*> modules;
  return modules;
}

class ParticipantsModuleQueries final : public IParticipantsQueryAccess {
 public:
  static ParticipantsModuleQueries& Get() {
    static ParticipantsModuleQueries queries;
    return queries;
  }
  bool HasParticipants(IModuleHandler* handler) override { return Of(handler) != nullptr; }
  bool IsHuman(IModuleHandler* handler, const ParticipantId& participant) override {
    IParticipantsModule* module = Of(handler);
    return module != nullptr && module->IsHuman(participant);
  }
  bool IsLocal(IModuleHandler* handler, const ParticipantId& participant) override {
    IParticipantsModule* module = Of(handler);
    return module != nullptr && module->IsLocal(participant);
  }
  CObjectId GetRiderId(IModuleHandler* handler, const ParticipantId& participant) override {
    IParticipantsModule* module = Of(handler);
    return module != nullptr ? module->GetRiderId(participant) : CObjectId();
  }

 private:
  static IParticipantsModule* Of(IModuleHandler* handler) {
    // A module in the handler's own chain wins over the newest one, so a caller inside a game mode
    // gets that mode's participants.
    if (auto* found = FindModuleOf<IParticipantsModule>(handler)) return found;
    const std::vector<ParticipantsModule*>& live = LiveParticipantsModules();
    return live.empty() ? nullptr : live.back();
  }
};

}  // namespace

ParticipantsModule::ParticipantsModule() {
  LiveParticipantsModules().push_back(this);
  // An access installed by someone else is left in place.
  if (GetParticipantsQueryAccess() == nullptr) SetParticipantsQueryAccess(&ParticipantsModuleQueries::Get());
}

ParticipantsModule::~ParticipantsModule() {
  std::vector<ParticipantsModule*>& live = LiveParticipantsModules();
  // Removed by value, since modules need not end in the reverse order of their creation. The last
  // entry is then the newest one still alive.
  std::erase(live, this);
  // With two modules alive, the first to go leaves the queries installed and the second withdraws
  // them. An access that is not this one is not touched.
  if (live.empty() && GetParticipantsQueryAccess() == &ParticipantsModuleQueries::Get()) SetParticipantsQueryAccess(nullptr);
}

GameData::Participant* ParticipantsModule::GetParticipant(int index) {
  return m_pList != nullptr ? m_pList->GetParticipant(index) : nullptr;
}

GameData::Participant* ParticipantsModule::FindParticipant(const ParticipantId& id) {
  return m_pList != nullptr ? m_pList->FindParticipant(id) : nullptr;
}

int ParticipantsModule::GetParticipantCount() { return m_pList != nullptr ? m_pList->GetUsed() : 0; }

CObjectId ParticipantsModule::GetRiderId(const ParticipantId& id) {
  const GameData::Participant* participant = FindParticipant(id);
  const auto* vehicle =
      participant != nullptr ? participant->FindAddOn<GameData::VehicleInfoAddOn>() : nullptr;
  return vehicle != nullptr ? vehicle->GetRiderId() : CObjectId("");
}

bool ParticipantsModule::IsHuman(const ParticipantId& id) {
  const GameData::Participant* participant = FindParticipant(id);
  return participant != nullptr && participant->HasAllFlagBits(kHumanFlag);
}

bool ParticipantsModule::IsLocal(const ParticipantId& id) {
  const GameData::Participant* participant = FindParticipant(id);
  // Not the plain opposite of IsRemote: an unknown participant is neither local nor remote, so a
  // false result here does not prove that the participant is remote.
  return participant != nullptr && !participant->HasAllFlagBits(kRemoteFlag);
}

bool ParticipantsModule::IsRemote(const ParticipantId& id) {
  const GameData::Participant* participant = FindParticipant(id);
  return participant != nullptr && participant->HasAllFlagBits(kRemoteFlag);
}
