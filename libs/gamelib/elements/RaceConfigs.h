#pragma once
// The race configurations: every race is assembled from the configuration its race settings'
// "GameMode" names (its state machine's states and initial state, its global race elements). The
// program reads them once at start-up from "Data\\Race\\RaceConfigs.xml" and keeps them to its end.
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayElement.h"
#include "kiv/core/Singleton.h"

class CZL_XmlElement;

class RaceConfig {
 public:
  static KIV::Metadata::Class* GetMetadata();

  CObjectId Mode;
  RaceFsm::Config FSM;
  KIV::CGrowableArray<::PlayElement::Params*> PlayElement;  // the configuration's play elements
  // Set by the load when the state machine could never run (its initial state or a state it
  // changes to is not among its states): no race is assembled from it.
  bool Refused = false;
};

class RaceConfSet {
 public:
  static KIV::Metadata::Class* GetMetadata();
  // Deletes the set with every record it holds (the program keeps its set; readers of other sets,
  // such as tests and the fuzz target, free theirs).
  static void Destroy(RaceConfSet* set);

  KIV::CGrowableArray<::RaceConfig> Configs;  // "RaceConfig"
  KIV::CGrowableArray<PlayElement::Params*> GlobalPlayElement;  // the play elements of every race
};

class RaceConfigManager : public KIV::TSingleton<RaceConfigManager> {
 public:
  static constexpr const char* kFileName = "Data\\Race\\RaceConfigs.xml";

  virtual ~RaceConfigManager() = default;

  // Reads the file into a new set, which replaces the held one (the old set is not freed: races may
  // still point into it). False, and no set held, when the file cannot be read or its root element
  // is not "RaceConfSet". A configuration whose state machine could never run is refused (an error
  // names it) and the others are kept.
  bool Load(const char* fileName);
  // Refuses the configurations of the set whose initial state, or a state one of their states or
  // elements changes to ("NextState"), names no state of theirs; answers how many were refused.
  // The document the set was read from (optional) gives the names the errors print.
  static int RefuseBrokenConfigs(RaceConfSet& set, const char* fileName, CZL_XmlElement* document = nullptr);
  // Holds the set (configurations assembled in memory) in place of the held one, which is not freed.
  void Adopt(RaceConfSet* set) { m_pSet = set; }
  // The first configuration whose "Mode" is the identifier and that was not refused, or null (also
  // without a set).
  ::RaceConfig* FindRaceConfig(const CObjectId& mode) const;
  RaceConfSet* GetSet() const { return m_pSet; }

 private:
  friend class KIV::TSingleton<RaceConfigManager>;
  RaceConfigManager() = default;

  RaceConfSet* m_pSet = nullptr;
};
