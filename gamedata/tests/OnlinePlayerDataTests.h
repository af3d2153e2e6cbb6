/*
 * TestRaceConf answers its overrides from its own public members, so a test sets a field directly
 * and code that goes through the configuration's interface sees it. MakePlayer builds the records
 * the tests hand to a configuration, and Hex turns a written stream into text that can be compared
 * with the expected bytes.
 */
#pragma once
// Shared helpers of the online game-data tests: a race configuration with nothing but what the tests
// need, player records and stream dumps.
#include <cstdio>
#include <string>

#include "gamedata/online/OLRaceGameModeConf.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/options/PlayerChoice.h"
#include "net/BitStream.h"

namespace oltest {

class TestRaceConf : public GameData::OLRaceGameModeConf {
 public:
  TestRaceConf() {
    // The session info reaches the player's choice through this pointer: it is how SetTrack on
    // m_Info ends up changing m_Choice.
    m_Info.PlayerChoice = &m_Choice;
    m_Info.Participants = GetParticipantsList();
  }
  void OnEventFinished(bool) override {}
  void MarkEventForRewind(KIV::int32, bool) override {}
  GameData::OLPlayerChoice* GetPlayerChoice() override { return &m_Choice; }
  GameData::RaceEvent** GetCurrentRaceEventCell() override { return &m_pCurrentRaceEvent; }
  GameData::RaceOptions* GetRaceOptions() override { return m_pRaceOptions; }
  GameData::EventContainer* GetEventContainer() override { return m_pRoot; }
  GameData::OLSessionInfo* GetSessionInfo() override { return &m_Info; }

  GameData::OLPlayerChoice m_Choice;
  GameData::OLSessionInfo m_Info;
  GameData::EventContainer* m_pRoot = nullptr;
};

inline ONLINE::PlayerDataRef MakePlayer(KIV::uint64 key, const char16_t* name, const char* pilot, bool local = false) {
  ONLINE::PlayerDataRef player = ONLINE::MakePlayerData();
  player->Key = key;
  player->Name.Assign(name);
  player->PilotId = CObjectId(pilot);
  player->IsLocal = local;
  return player;
}

// The stream's bytes up to its length, as "00 01 ...".
inline std::string Hex(const NET::BitStream& stream) {
  std::string out;
  // Room for a space, two hex digits and the terminating zero.
  char byte[4];
  for (KIV::uint32 i = 0; i < stream.GetByteLength(); ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", stream.GetData()[i]);
    out += byte;
  }
  return out;
}

}  // namespace oltest
