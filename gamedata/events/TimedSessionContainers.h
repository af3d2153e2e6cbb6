#pragma once
// The timed sessions of an event tree, classified by best lap: free practice and the single
// qualifying of an offline weekend (both can simulate a session with one drawn lap per AI rider),
// the online qualifying (online players first, never simulated here) and the time attack, a lone
// rider against the clock started by its own game mode.
#include "gamedata/events/RaceElementSettings.h"
#include "gamedata/events/RaceEventContainer.h"
#include "gamedata/events/RaceSessionSetup.h"

namespace GameData {

class BaseFreeRaceContainer : public RaceEventContainer {
 public:
  BaseFreeRaceContainer();

  const ClassID& GetClassID() const override;
  bool IsInstantiable() const override { return true; }
  // The free-practice defaults again, then the leaf's reset.
  bool Reset() override;
  void OnMainState() override;
  // The race settings (free-practice fill), the offline selection, the generator.
  void OnEventStarted() override;
  // The generator in time mode 0.
  virtual void ConfigureOpponents();

  // One drawn lap for every simulated racer, then the timed-session order.
  void SimulateTimedSession();
  RaceElementSettings& GetRaceElementSettings() { return m_RaceElementSettings; }

  static KIV::Metadata::Class* GetMetadata();

  RaceElementSettings m_RaceElementSettings;
  char FakeData[1] = {};
};

class FreePracticeContainer : public BaseFreeRaceContainer {
 public:
  const ClassID& GetClassID() const override;
  static KIV::Metadata::Class* GetMetadata();

  char m_cFakeData2[1] = {};
};

class BaseQualifyingContainer : public RaceEventContainer {
 public:
  BaseQualifyingContainer();

  const ClassID& GetClassID() const override;
  bool IsInstantiable() const override { return true; }
  // The kind's qualifying defaults again, then the leaf's reset.
  bool Reset() override;
  void OnMainState() override;
  // The race settings (qualifying fill), the offline selection, the generator.
  void OnEventStarted() override;
  virtual void ApplyQualifyingDefaults();
  // The generator in time mode 0.
  virtual void ConfigureOpponents();
  // One drawn lap for every simulated racer, then the timed-session order.
  virtual void SimulateTimedSession();
  RaceElementSettings& GetRaceElementSettings() { return m_RaceElementSettings; }

  static KIV::Metadata::Class* GetMetadata();

  RaceElementSettings m_RaceElementSettings;
  char FakeData[1] = {};
};

class UniqueQualifyingContainer : public BaseQualifyingContainer {
 public:
  const ClassID& GetClassID() const override;
  static KIV::Metadata::Class* GetMetadata();

  char m_cFakeData2[1] = {};
};

class OLUniqueQualifyingContainer : public UniqueQualifyingContainer {
 public:
  OLUniqueQualifyingContainer();

  const ClassID& GetClassID() const override;
  // The race settings (qualifying fill), present online players then AI riders by priority, the
  // generator.
  void OnEventStarted() override;
  // The online qualifying defaults.
  void ApplyQualifyingDefaults() override;
  // Online qualifying times are never drawn.
  void SimulateTimedSession() override {}

  static KIV::Metadata::Class* GetMetadata();

  char m_cFakeData3[1] = {};
  const OL_ParticipantSorterFunc* ParticipantSorter = nullptr;  // borrowed, set by the online game mode
};

class TimeAttackContainer : public RaceEventContainer {
 public:
  TimeAttackContainer();

  const ClassID& GetClassID() const override;
  bool IsInstantiable() const override { return true; }
  // The time-attack defaults again, then the leaf's reset.
  bool Reset() override;
  // The race settings (time-attack fill); the first participant of the list is the only racer.
  void OnEventStarted() override;
  RaceElementSettings& GetRaceElementSettings() { return m_RaceElementSettings; }

  static KIV::Metadata::Class* GetMetadata();

  RaceElementSettings m_RaceElementSettings;
  char m_cFakeData[1] = {};
};

// The order of a timed session (free-practice or qualifying items): riders without black flag
// first, then those with a best lap before those without, by increasing best lap, equal times by
// player order (local players 0 and 1, then rider index). Pairs with a missing item, or an item of
// another kind, are left as they are.
void TimedSessionOrder(EventResult* result);

}  // namespace GameData
