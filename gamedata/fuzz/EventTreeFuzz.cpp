// Fuzz target of the event tree's wire form: any bytes read as a tree (a leaf, a weekend-like or a
// championship-like root from a pool of the test kinds) and then as the participants of its list.
// What was read is written again and then driven a few steps. Nothing may crash, hang or read out
// of bounds, and every container must be back in the pool at the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gamedata/options/ParticipantsList.h"
#include "gamedata/tests/EventTestKinds.h"
#include "net/BitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace GameData;
  using namespace gamedatatest;
  if (size < 1) return 0;
  EventPool pool;
  FillTestPool(pool, 2);
  const ClassID* roots[] = {&LeafAClass(), &WeekendClass(), &ChampionshipClass()};
  EventContainer* root = pool.Acquire(*roots[data[0] % 3]);
  if (root == nullptr) std::abort();
  ParticipantsList participants(4);
  EventContainer::EventParticipants subSet(32);
  root->SetPool(&pool);
  root->SetAllParticipantsList(&participants);
  root->SubEventParticipants = &subSet;

  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(data + 1, static_cast<KIV::uint32>(size - 1));
  root->Deserialize(in);
  root->DeserializeParticipants(in);

  NET::BitStream out = NET::BitStream::BitStreamSized(64 * 1024);
  root->Serialize(out);
  root->SerializeParticipants(out);
  GameData::RaceEvent* raceEvent = nullptr;
  for (int step = 0; step < 4; ++step) {
    root->Advance(raceEvent);
    root->Update();
  }
  HistoryItems items;
  root->FindHistoryItems(ContainerClass::EventContainer, items);
  FindEventResult(root, LeafBClass());
  pool.Release(root);
  for (const ClassID* kind : {&LeafAClass(), &LeafBClass(), &WeekendClass(), &ChampionshipClass()}) {
    if (pool.CountFree(*kind) != 2) std::abort();
  }
  pool.Clear();
  return 0;
}
