#pragma once
// CheckpointManouver: rewards fast sectors. At each checkpoint and at the finish it pays bonuses by the
// vehicle's rank in the race's split times, and a bonus when every sector was the fastest. The race's
// notification of the checkpoint comes first; the ranking waits for the split-time event after it.
#include "challenges/Manouver.h"
#include "genericlib/IObject.h"
#include "genericlib/events/EventRegistry.h"

class CheckpointManouver : public Manouver, public IObject {
 public:
  class Params : public Manouver::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    Manouver* CreateManouver() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  class Settings : public Manouver::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    void Clear() override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<float> SectorRankingBonus;  // by rank, 0 the best
    KIV::CGrowableArray<float> RaceRankingBonus;
    float GreatStageBonus = 0.0f;
  };

  CheckpointManouver();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~CheckpointManouver() override;

  void Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) override;
  void Reset() override;
  // Sectors scored, green sectors, then the counter.
  void WriteState(NET::BitStream& stream) const override;
  bool ReadState(NET::BitStream& stream) override;
  void OnNotifyPointer(IObject* source, int code, const void* argument) override;

  void OnPartialTimesUpdated();
  void OnLapTimesUpdated();
  void AwardRankingBonuses(int sectorRank, int raceRank);

  int GetSectorsScored() const { return m_iSectorsNum; }
  int GetGreenSectors() const { return m_iGreenSectorsNum; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  enum Bonus { kGreatStage, kSectorRanking, kRaceRanking, kBonusCount };

  const Settings* OwnSettings() const;
  void Pay(Bonus bonus, float value);
  // The vehicle's row in the current race's split-time table, or -1.
  int SplitRow() const;

  KIV::int32 m_iSectorsNum = 0;
  KIV::int32 m_iGreenSectorsNum = 0;
  EventRegistry::EventNode* m_pBonusNodes[kBonusCount] = {};
  RegistryMethodHandler<CheckpointManouver, void> m_lapTimesHandler;
  RegistryMethodHandler<CheckpointManouver, void> m_partialTimesHandler;
  bool m_bStageFinished = false;
  bool m_bCheckpointPassed = false;
};
