#pragma once
// RecordsModule: the player's best lap time on every track of the database for the current play
// (-1 s: no time yet). Created by the main-menu controller.
#include <map>

#include "modules/ModuleInterfaces.h"

class RecordsModule : public IRecordsModule {
 public:
  static const ClassID s_ClassID;  // "RecordsModule", parent "IRecordsModule"
  static constexpr float kNoTime = -1.0f;

  // One entry of -1 per track of the database.
  RecordsModule();
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SubmitTime(const CObjectId& trackId, float time) override;
  float GetBestTime(const CObjectId& trackId) const override;
  int GetTrackCount() const { return static_cast<int>(m_Times.size()); }

 private:
  // Ordered by the id's high 32 bits, then its low 32 bits.
  struct TrackOrder {
    bool operator()(const CObjectId& a, const CObjectId& b) const {
      const KIV::uint64 x = a.ToUInt64();
      const KIV::uint64 y = b.ToUInt64();
      if ((x >> 32) != (y >> 32)) return (x >> 32) < (y >> 32);
      return (x & 0xFFFFFFFFu) < (y & 0xFFFFFFFFu);
    }
  };
  std::map<CObjectId, float, TrackOrder> m_Times;
};
