#pragma once
// The event information records of the race history items: they hold nothing, and their reset,
// write and read do nothing.
namespace NET {
class BitStream;
}

namespace GameData {

struct EventInfo {
  void Reset() {}
  void Serialize(NET::BitStream&) const {}
  void Deserialize(const NET::BitStream&) {}
};

struct QuickRaceInfo {
  void Reset() {}
  void Serialize(NET::BitStream&) const {}
  void Deserialize(const NET::BitStream&) {}
};

}  // namespace GameData
