#pragma once
// The player's best times per (track, category) in two tables, the uploaded records and the track
// records, over the main-menu configuration's custom data (not owned). A time never stored reads as
// one hour (3600 s).
#include "modules/ModuleInterfaces.h"

namespace GameData {
struct PlayerCustomData;
struct PlayerUploadedRecords;
}  // namespace GameData

class PlayerCustomDataModule : public IPlayerCustomDataModule {
 public:
  static const ClassID s_ClassID;  // "PlayerCustomDataModule", parent "IPlayerCustomDataModule"
  static constexpr float kNoTime = 3600.0f;

  explicit PlayerCustomDataModule(GameData::PlayerCustomData* data = nullptr) : m_pData(data) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  float GetUploadedRecord(const CObjectId& trackId, const CObjectId& categoryId) override;
  // The pair's entry, else the first free one; a full table keeps its entries (and says so in the log).
  void SetUploadedRecord(const CObjectId& trackId, const CObjectId& categoryId, float time) override;
  float GetTrackRecord(const CObjectId& trackId, const CObjectId& categoryId) override;
  void SetTrackRecord(const CObjectId& trackId, const CObjectId& categoryId, float time) override;

  static float FindTime(const GameData::PlayerUploadedRecords& table, const CObjectId& trackId, const CObjectId& categoryId);
  // False when the table is full.
  static bool StoreTime(GameData::PlayerUploadedRecords& table, const CObjectId& trackId, const CObjectId& categoryId,
                        float time);

 private:
  GameData::PlayerCustomData* m_pData;
};
