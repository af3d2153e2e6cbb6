// Fuzz target of the online player records: the first byte chooses the reader (the full form, the
// brief form, or the host's list of players who left read into a race configuration), the rest is
// the stream. Every record read is written again in both forms and, for the list, the left players
// are written back and removed. Nothing may crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gamedata/fuzz/OnlineFuzzDatabase.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLRaceGameModeConf.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "net/BitStream.h"
#include "vehicle/VehicleCfg.h"

namespace {

class FuzzRaceConf : public GameData::OLRaceGameModeConf {
 public:
  void OnEventFinished(bool) override {}
  void MarkEventForRewind(KIV::int32, bool) override {}
  GameData::OLPlayerChoice* GetPlayerChoice() override { return nullptr; }
  GameData::RaceEvent** GetCurrentRaceEventCell() override { return &m_pCurrentRaceEvent; }
  GameData::RaceOptions* GetRaceOptions() override { return nullptr; }
  GameData::EventContainer* GetEventContainer() override { return nullptr; }
  GameData::OLSessionInfo* GetSessionInfo() override { return &m_Info; }
  GameData::OLSessionInfo m_Info;
};

void WriteBack(const ONLINE::PlayerData& record) {
  NET::BitStream out;
  record.Serialize(out);
  record.SerializeBrief(out);
  if (out.HasFailed()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  onlinefuzz::LoadSampleDatabase();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(data + 1, static_cast<KIV::uint32>(size - 1));
  switch (data[0] % 3) {
    case 0: {
      ONLINE::PlayerData record;
      record.Deserialize(in);
      WriteBack(record);
      break;
    }
    case 1: {
      ONLINE::PlayerData record;
      record.DeserializeBrief(in);
      if (record.Name.Length() > 31) std::abort();
      WriteBack(record);
      break;
    }
    default: {
      FuzzRaceConf conf;
      conf.ReadPlayerDataList(in);
      GameData::ParticipantsList* list = conf.GetParticipantsList();
      if (list->GetUsed() > list->GetMax()) std::abort();
      for (int i = 0; i < list->GetUsed(); ++i) {
        CVehicleCfg config;
        GameData::Participant* participant = list->GetParticipant(i);
        if (auto* addOn = participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()) {
          addOn->FillVehicleInfo(participant->GetId(), config);
          conf.UpdatePlayer(addOn->GetPlayerData());
        }
      }
      NET::BitStream out = NET::BitStream::BitStreamSized(256 * 1024);
      conf.WriteParticipants(out);
      conf.RemoveLeftParticipants();
      if (list->GetUsed() != 0) std::abort();
      break;
    }
  }
  return 0;
}
