#pragma once
// ONLINE::OnlineStatsRowBase: the columns every online statistics row has (the player's account id,
// display name, rank and a valid mark) and their stream form: the rank as 4 raw bytes, the id as 8,
// the name as 128 (its 64 UTF-16 units, low byte first), the valid mark as one bit.
#include "kiv/core/Types.h"
#include "net/SerializableInterface.h"

namespace ONLINE {

struct StatsReadRow;

class OnlineStatsRowBase : public NET::SerializableInterface {
 public:
  static constexpr int kNameUnits = 64;

  OnlineStatsRowBase() = default;
  OnlineStatsRowBase(const OnlineStatsRowBase& other) = default;
  OnlineStatsRowBase& operator=(const OnlineStatsRowBase&) = delete;
  ~OnlineStatsRowBase() override;

  void Serialize(NET::BitStream& stream) const override;
  // All or nothing: a stream that runs out leaves the row as it was (and the stream failed).
  void Deserialize(const NET::BitStream& stream) override;
  // Fills the row from a back-end statistics row; the base takes nothing from it.
  virtual void FillFromRow(const StatsReadRow& row);

  // The four common members.
  void Assign(const OnlineStatsRowBase& other);
  // Back to the defaults.
  void ResetBase();

  // At most 63 units (the field keeps a terminator); the rest of the field is zero.
  void SetName(const char16_t* name);
  const char16_t* GetName() const { return Name; }

  KIV::uint64 UserId = 0;
  char16_t Name[kNameUnits] = {};
  KIV::int32 Rank = -1;
  bool IsValid = false;
};

}  // namespace ONLINE
