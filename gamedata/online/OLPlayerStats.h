#pragma once
// The short statistics line of a player in an online lobby: named values (rank points and
// position, trick points, races, podium places, racing time, distance, scrubs, holeshots, laps,
// falls), filled from a back-end statistics row and exchanged between the peers of a session.
//
// On the wire: the short-statistics message identifier (8 bits), the value count (8 bits), every
// value in name order as its 16-byte raw variant (type code, 32 zero bits, value), IsValid (1 bit),
// Flags (8 bits), then the row base. Both ends hold the same thirteen values, so the count is not
// used by the reader.
#include "kiv/core/FixedArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "online/records/OnlineStatsRowBase.h"

class OLPlayerStats : public ONLINE::OnlineStatsRowBase {
 public:
  using ValueName = KIV::TString<char, KIV::FixedArray<char, 32>>;
  using ValueTable = KIV::MapArray<ValueName, KIV::GVariant>;

  OLPlayerStats() = default;
  // The common members and copies of the values, in the source's order.
  OLPlayerStats(const OLPlayerStats& other);
  OLPlayerStats& operator=(const OLPlayerStats&) = delete;
  ~OLPlayerStats() override;

  // Every signed and unsigned 32-bit value back to 0.
  virtual void ResetValues();
  virtual void DefineValues() = 0;

  // The value of the name, inserted empty at its sorted place when absent; null without memory.
  KIV::GVariant* GetValue(const char* name);
  const KIV::GVariant* FindValue(const char* name) const;
  const ValueTable& GetValues() const { return Values; }

 protected:
  void AssignValues(const OLPlayerStats& other);

  ValueTable Values;
};

class OLPlayerShortStats : public OLPlayerStats {
 public:
  // The base row, then the thirteen values, all reset.
  OLPlayerShortStats();
  OLPlayerShortStats(const OLPlayerShortStats& other);
  ~OLPlayerShortStats() override;

  void Serialize(NET::BitStream& stream) const override;
  // All or nothing: a stream that runs out, or a value of a type above 7, leaves the row as it was
  // and the stream failed.
  void Deserialize(const NET::BitStream& stream) override;
  // Rank position, rank points and the six counted columns of the row; a row without its column 0
  // only clears IsValid.
  void FillFromRow(const ONLINE::StatsReadRow& row) override;
  virtual void Reset();
  void DefineValues() override;

  // The common members, the values (emptied, then copies in the source's order), Flags and the
  // four words.
  void Assign(const OLPlayerShortStats& other);

  KIV::uint8 Flags = 0;
  KIV::uint32 m_LocalWords[4] = {};  // never sent
};
