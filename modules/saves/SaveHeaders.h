#pragma once
// The small headers saved in front of the quick race's and the championship's saved games, which the
// menus read to offer "load" before the body is read: the rider, team, weekend, track and session of
// the saved weekend, and the content packages the save depends on. Their reflected property names and
// types are the stored form. Each header knows the configuration it describes (not saved).
#include "kiv/core/GrowableArray.h"
#include "savesystem/module/BaseSaveHeader.h"

namespace GameData {
class ChampionshipConfig;
class PlayerChoice;
class QuickRaceConfig;
}  // namespace GameData

namespace SaveGame {

class DLCDependentSaveHeader : public BaseSaveHeader {
 public:
  static const ClassID s_ClassID;  // "DLCDependentSaveHeader", parent "BaseSaveHeader"
  static constexpr int kDependencies = 16;

  DLCDependentSaveHeader();
  const ClassID& GetClassID() const override { return s_ClassID; }
  virtual const KIV::Metadata::Class* GetMetadataHolder() const { return GetMetadata(); }
  // Every dependency passes: a package the database knows must be the base game's or mounted; an
  // entry the database does not know must be the empty-name identifier.
  virtual bool IsValid() const;

  // Every entry back to the empty-name identifier, none counted.
  void ClearDependencies();

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<CObjectId> DLCDependency;
  KIV::int32 DependencyNum = 0;
};

class QuickRaceSaveHeader : public DLCDependentSaveHeader {
 public:
  const CObjectId& GetHeaderClassID() const override;
  const KIV::Metadata::Class* GetMetadataHolder() const override { return GetMetadata(); }
  // The saved rider and team exist, the team has a category in the official championship, and the
  // content packages pass.
  bool IsValid() const override;
  // Only for a started weekend with its configuration: the header is filled from it.
  void OnPreSave();

  void SetConfig(GameData::QuickRaceConfig* config) { m_pConfig = config; }
  GameData::QuickRaceConfig* GetConfig() const { return m_pConfig; }

  static KIV::Metadata::Class* GetMetadata();

  bool IsStarted = false;
  CObjectId PilotHash;
  CObjectId TeamId;
  CObjectId WeekendHash;
  CObjectId TrackId;
  CObjectId SessionId;
  CObjectId WeekendSetId;

 private:
  GameData::QuickRaceConfig* m_pConfig = nullptr;
};

class ChampSaveHeader : public DLCDependentSaveHeader {
 public:
  const CObjectId& GetHeaderClassID() const override;
  // A championship's header unless the mode that keeps it says Grand Prix.
  KIV::uint64 GetHeaderType() const override { return m_uHeaderType; }
  void SetHeaderType(KIV::uint64 type) { m_uHeaderType = type; }
  const KIV::Metadata::Class* GetMetadataHolder() const override { return GetMetadata(); }
  bool IsValid() const override;
  // As the quick race's, with the championship's weekend count and current weekend.
  void OnPreSave();

  void SetConfig(GameData::ChampionshipConfig* config) { m_pConfig = config; }
  GameData::ChampionshipConfig* GetConfig() const { return m_pConfig; }

  static KIV::Metadata::Class* GetMetadata();

  CObjectId PilotHash;
  CObjectId TeamId;
  CObjectId WeekendHash;
  CObjectId TrackId;
  CObjectId SessionId;
  CObjectId WeekendSetId;
  KIV::int32 CurrentWeekendIndex = 0;
  KIV::int32 NumWeekends = 0;
  bool IsStarted = false;
  // The package's slots share this header: the slot whose season it describes (the first until a
  // slot is chosen).
  KIV::int32 Slot = 0;

 private:
  GameData::ChampionshipConfig* m_pConfig = nullptr;
  KIV::uint64 m_uHeaderType = kTypeChampionship;
};

// The checks both headers share: the rider (custom riders first), the team, the team's category in
// "Official_Championship".
bool IsSavedRiderValid(const CObjectId& pilotId, const CObjectId& teamId);

}  // namespace SaveGame
