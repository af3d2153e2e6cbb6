/*
 * Records the calls it receives in public fields and reads and writes small, fixed stream layouts
 * in place of a real configuration. The read methods decode into locals and store them only once
 * the stream has not failed, so a short message leaves the earlier values standing. Qualifying and
 * championship results share one number, so reading either kind replaces what both write.
 */
#pragma once
// Stands for a mode's game-mode configuration: it keeps what the session module hands it so that
// a test can read it back, and answers the running tests as the test sets them.
#include <vector>

#include "gamelib/race/ParticipantId.h"
#include "net/BitStream.h"
#include "online/session/GameModeConfAccess.h"

namespace SessionLoopback {

class FakeGameModeConf : public ONLINE::IGameModeConfAccess {
 public:
  // Only the key is kept, in call order and with repeats, so a test can check how often and in
  // what sequence players were reported.
  void AddPlayer(const ONLINE::PlayerDataRef& player) override { added.push_back(player->Key); }
  void UpdatePlayer(const ONLINE::PlayerDataRef& player) override { updated.push_back(player->Key); }
  void RemovePlayer(const ONLINE::PlayerDataRef& player) override { removed.push_back(player->Key); }
  void SetLocalParticipantId(const ParticipantId& id) override { localParticipant = id.GetKey(); }
  void OnInitEnd() override { ++initEnds; }
  KIV::uint8 GetAllAgainInLobbyByte() const override { return lobbyByte; }
  // A state of one byte and the participants.
  void WriteState(NET::BitStream& stream) const override {
    stream.WriteUInt8(state);
    // The count travels in one byte, which allows for 255 participants. Two participants make 1 +
    // 1 + 2 * 8 = 18 bytes.
    stream.WriteUInt8(static_cast<KIV::uint8>(order.Count()));
    for (const ParticipantId& id : order) stream.WriteUInt64(id.GetKey());
  }
  bool ReadState(const NET::BitStream& stream) override {
    const KIV::uint8 readState = stream.ReadUInt8();
    const KIV::uint32 count = stream.ReadUInt8();
    KIV::CGrowableArray<ParticipantId> read;
    // The failure test ends the loop early when the count promises more keys than the stream
    // holds.
    for (KIV::uint32 i = 0; i < count && !stream.HasFailed(); ++i) read.PushBack(ParticipantId(stream.ReadUInt64()));
    if (stream.HasFailed()) return false;
    state = readState;
    order = read;
    return true;
  }
  void BuildGrid() override { ++grids; }
  // Points at the live list, so a later SetKeys, SetParticipantOrder or ReadState shows through a
  // pointer obtained earlier.
  const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const override { return &order; }
  void SetParticipantOrder(const KIV::CGrowableArray<ParticipantId>& list) override { order = list; }
  void SetStartTime(KIV::uint32 microseconds) override {
    // Appended and not overwritten, so a start time that is set twice shows up as two entries.
    startTimes.push_back(microseconds);
  }
  KIV::uint64 GetCurrentStepId() const override { return step; }
  bool IsUniqueQualifyingRunning() override { return qualifyingRunning; }
  bool IsUniqueQualifyingCompleted() override { return qualifyingCompleted; }
  bool IsQuickRaceRunning() override { return raceRunning; }
  bool IsSeasonRaceRunning() override { return seasonRaceRunning; }
  void WriteQualifyingResults(NET::BitStream& stream) const override { stream.WriteUInt32(results); }
  bool ReadQualifyingResults(const NET::BitStream& stream) override {
    const KIV::uint32 value = stream.ReadUInt32();
    if (stream.HasFailed()) return false;
    results = value;
    return true;
  }
  void WriteChampionshipResults(NET::BitStream& stream) const override {
    // The leading bit says that results follow. The qualifying layout has no such bit, so the two
    // are not interchangeable.
    stream.WriteBit(true);
    stream.WriteUInt32(results);
  }
  bool ReadChampionshipResults(const NET::BitStream& stream) override {
    // A clear bit is a valid message without results: the call succeeds and the old number stays,
    // unless reading the bit itself failed.
    if (!stream.ReadBit()) return !stream.HasFailed();
    const KIV::uint32 value = stream.ReadUInt32();
    if (stream.HasFailed()) return false;
    results = value;
    return true;
  }

  // The participants' keys in order.
  std::vector<KIV::uint64> Keys() const {
    std::vector<KIV::uint64> keys;
    for (const ParticipantId& id : order) keys.push_back(id.GetKey());
    return keys;
  }
  // Replaces the whole order; an empty vector leaves no participants.
  void SetKeys(const std::vector<KIV::uint64>& keys) {
    order.Clear();
    for (KIV::uint64 key : keys) order.PushBack(ParticipantId(key));
  }

  std::vector<KIV::uint64> added, updated, removed;
  KIV::uint64 localParticipant = 0;
  int initEnds = 0;
  int grids = 0;
  KIV::uint8 lobbyByte = 0;
  KIV::uint8 state = 0;
  KIV::CGrowableArray<ParticipantId> order;
  std::vector<KIV::uint32> startTimes;
  KIV::uint64 step = 0;
  bool qualifyingRunning = false;
  bool qualifyingCompleted = false;
  bool raceRunning = false;
  bool seasonRaceRunning = false;
  KIV::uint32 results = 0;
};

}  // namespace SessionLoopback
