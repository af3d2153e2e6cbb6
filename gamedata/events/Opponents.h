#pragma once
// Opponents: the results generator of simulated sessions. Set up once per session from the event's
// seed, track, category and AI difficulty, it draws three sector times per rider from the track's dry
// and wet reference times. The draws are reproducible, so every machine that runs the same event
// (online peers included) simulates the same results; the arithmetic stays in single precision.
#include "genericlib/CObjectId.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"

class IResultGenerator {
 public:
  virtual ~IResultGenerator();
  // One time per sector for the rider on a track of the given wetness (0 dry .. 1 wet).
  virtual void GenerateTimes(float wetness, const CObjectId& riderId, float out[3]) = 0;
  // One lap of the rider as three cumulative split times (the end of the first and second sectors,
  // then the whole lap), for a factor clamped to [0, 1].
  void GenerateLapTimes(float factor, const CObjectId& pilotId, float splits[3]);
};

class Opponents : public KIV::TSingleton<Opponents>, public IResultGenerator {
 public:
  static constexpr int kSectorCount = 3;

  // What a session hands to Configure.
  struct Configuration {
    KIV::int32 seed = 0;
    KIV::int32 timeMode = 1;
    CObjectId trackId;
    CObjectId categoryId;
    CObjectId weatherId;
    KIV::int32 difficulty = 0;
  };

  static Opponents* GetInstance() { return KIV::TSingleton<Opponents>::GetInstance(); }

  // Takes every field, then the reference times of the track and category (difficulty applied);
  // when a lookup fails the previous reference times stay, but the generator has no reference for
  // this session (logged, naming the track).
  void Configure(const Configuration& configuration);
  // Whether the last Configure found a time above 0 for every sector, dry and wet: without one a
  // simulated rider would get a lap of no time, or of another track's, and the session refuses.
  bool HasReferenceTimes() const { return m_bHasReferenceTimes; }
  // Consumes exactly six draws.
  void GenerateTimes(float wetness, const CObjectId& riderId, float out[3]) override;

  // The generator's next number, in [0, 0.9999).
  float Draw();

  // Rounds to three decimals as the reference times and results are kept.
  static float RoundToThousandths(float value);

  KIV::int32 Seed = 0;
  // 0 or 1: the rider's time-generation factors apply; any other value: factors 1 and 1.
  KIV::int32 TimeMode = 1;
  CObjectId TrackId;
  CObjectId CategoryId;
  CObjectId WeatherId;  // kept for the session; the generator does not read it
  KIV::int32 Difficulty = 0;
  float WetTimes[kSectorCount] = {};
  float DryTimes[kSectorCount] = {};

 private:
  friend class KIV::TSingleton<Opponents>;
  Opponents() = default;
  // False when the track's reference times are missing or incomplete.
  bool LoadReferenceTimes();
  bool m_bHasReferenceTimes = false;
};
