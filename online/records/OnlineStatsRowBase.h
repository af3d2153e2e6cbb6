#pragma once
// ONLINE::OnlineStatsRowBase: the columns every online statistics row has (the player's account id,
// display name, rank and a valid mark) and their stream form: the rank as 4 raw bytes, the id as 8,
// the name as 128 (its 64 UTF-16 units, low byte first), the valid mark as one bit.
#include "kiv/core/Types.h"
#include "net/SerializableInterface.h"
#include "net/StatsReadResults.h"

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
  // A row of a leaderboard read: defaults, then the row's name, id (the service keys its rows by
  // the nick, so the nick's hash stands for the account id) and rank, valid, then the kind's own
  // columns, which may make it invalid again.
  void FillFromResult(const NET::StatsReadResults::Row& row, int attribute);
  // The kind's columns of a leaderboard row; the base reads none.
  virtual void ReadAttributes(const NET::StatsReadResults::Row& row, int attribute);

  // The four common members.
  void Assign(const OnlineStatsRowBase& other);
  // Back to the defaults.
  void ResetBase();
  // The common members and the kind's own back to their defaults.
  virtual void ResetToDefaults() { ResetBase(); }

  // At most 63 units (the field keeps a terminator); the rest of the field is zero.
  void SetName(const char16_t* name);
  const char16_t* GetName() const { return Name; }

  KIV::uint64 UserId = 0;
  char16_t Name[kNameUnits] = {};
  KIV::int32 Rank = -1;
  bool IsValid = false;

 protected:
  // The packed value a leaderboard keeps in column 0. False (the row is then invalid) when the
  // column at the index is empty or column 0 holds no integer; a row without columns reads as 0.
  bool ReadPackedColumn(const NET::StatsReadResults::Row& row, int attribute, const char* table,
                        KIV::uint64& value) const;
};

}  // namespace ONLINE
