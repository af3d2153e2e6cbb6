#pragma once
// What the player chose for the coming event (category, roster, riders, track, weekend or
// championship, weather, session, each local player's set-up) and the starting grid of the coming
// race; what the menus last showed (GameData::UIPlayerSelections), so that they reopen where the
// player left them.
#include "gamedata/profile/DynamicPreset.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"

namespace GameData {

// One slot of the starting grid, also its saved form; an empty slot holds the null id and 0.
struct ParticipantStartingPos {
  static KIV::Metadata::Class* GetMetadata();
  CObjectId Partecipant;
  KIV::int32 Pos = 0;
};

using StartingGrid = KIV::CGrowableArray<ParticipantStartingPos>;

// The event the grid follows while tracking is on.
extern const KIV::TString<char> kHumanPlacedOnGateEvent;  // "Race/HumanPlacedOnGate"

class PlayerChoice {
 public:
  static constexpr int kLocalPlayers = 2;

  // Category: the database's first; both set-ups: copies of the first set-up; a grid of
  // "RaceMaxMembersCount" empty slots.
  PlayerChoice();
  PlayerChoice(const PlayerChoice&) = delete;
  PlayerChoice& operator=(const PlayerChoice&) = delete;
  virtual ~PlayerChoice();
  // Also the session sequence of the category's championship (the null id without one).
  virtual void SetCategoryId(const CObjectId& categoryId);

  void SetWeekendSessionSequenceId(const CObjectId& id) { WeekendSessionSequenceId = id; }
  // Per local player (0 and 1); other indexes give the null id and change nothing.
  const CObjectId& GetPilotId(int player) const;
  void SetPilotId(int player, const CObjectId& pilotId);
  // Also the weekend's track (the null id for an unknown weekend).
  void SetWeekendId(const CObjectId& weekendId);
  // Null for another index.
  DynamicPreset* GetPreset(int player);

  const StartingGrid& GetStartingGrid() const { return m_StartingGrid; }
  // A copy of the given grid, count and slots.
  void SetStartingGrid(const StartingGrid& grid);
  // Every slot back to empty; the count stays.
  void ClearStartingGrid();
  // True: the grid is rebuilt each time the human rider is placed on the start gate.
  void SetStartingGridTracking(bool track);
  bool IsTrackingStartingGrid() const { return m_GridHandler.GetNode() != nullptr; }
  // The running race's grid element, in its order, then cut or padded with empty slots to the
  // grid's count; without a race every slot is empty.
  void RebuildStartingGrid();

  static KIV::Metadata::Class* GetMetadata();

  CObjectId CategoryId;
  CObjectId RosterId;
  CObjectId PilotId[kLocalPlayers];
  CObjectId TrackId;
  KIV::int32 NumPlayers = 1;
  CObjectId m_ReservedId;
  CObjectId WeekendId;
  CObjectId ChampionshipId;
  KIV::CGrowableArray<CObjectId> m_ChampionshipWeekends;
  CObjectId CurrentWeather;
  CObjectId CurrentWeekendSessionId;
  CObjectId WeekendSessionSequenceId;
  bool m_bWeatherChanged = true;
  DynamicPreset m_Presets[kLocalPlayers];

 private:
  RegistryMethodHandler<PlayerChoice, void> m_GridHandler;
  StartingGrid m_StartingGrid;
};

// The online flow's choice: its weekends follow the online session sequence.
class OLPlayerChoice : public PlayerChoice {
 public:
  void SetCategoryId(const CObjectId& categoryId) override;
};

struct UIPlayerSelections {
  static constexpr int kChampionshipEntries = 18;

  UIPlayerSelections();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId QuickRaceCategoryId;
  CObjectId ChampionshipCategoryId;
  CObjectId OLCategoryId;
  CObjectId ZE1PilotId;
  CObjectId ZE2PilotId;
  CObjectId ZE1TeamId;
  CObjectId ZE2TeamId;
  CObjectId TrackId;
  CObjectId OLTrackId;
  KIV::CGrowableArray<CObjectId> ChampConfig;  // the entries of a custom championship
  KIV::int32 ChampTrackCount = 0;              // how many of them are used
  CObjectId OLGameModeId;
};

}  // namespace GameData
