#pragma once
// HighlightsDetectorRaceElement: owns a race's event-driven highlight detectors. It reads their
// records from the file its configuration names, makes and subscribes one detector per record at
// Init, hands them the race at each Setup, and stores what they report in the race's highlights
// manager (not in replays or highlight races). No per-frame work.
#include "gamelib/elements/RaceElement.h"
#include "gamelib/play/HighlightEvent.h"
#include "gamelib/play/HighlightEventDetectors.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

// The records of a detector file, owned, in file order.
class HighlightsDetectorConfiguration {
 public:
  HighlightsDetectorConfiguration() = default;
  ~HighlightsDetectorConfiguration();
  HighlightsDetectorConfiguration(const HighlightsDetectorConfiguration&) = delete;
  HighlightsDetectorConfiguration& operator=(const HighlightsDetectorConfiguration&) = delete;
  static KIV::Metadata::Class* GetMetadata();
  KIV::CGrowableArray<HighlightBaseEventDetector::Params*> DetectorsConfig;
};

class HighlightsDetectorRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::TString<char> ConfigFileName;
  };

  HighlightsDetectorRaceElement() = default;
  ~HighlightsDetectorRaceElement() override;
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  void Setup(CAbsRace* race) override;

  // From the detectors: into the play manager's highlights manager, unless the race is a replay or
  // a highlight race, or there is no play manager.
  void AddHighlight(const HighlightEvent& event);

  // The file as a set, or null when it cannot be read (logged).
  static HighlightsDetectorConfiguration* LoadConfiguration(const char* fileName);
  // Every class a detector file may name, so that the reader finds them.
  static void DescribeConfigurationClasses();

  const KIV::CGrowableArray<HighlightBaseEventDetector*>& GetDetectors() const { return m_Detectors; }
  const HighlightsDetectorConfiguration* GetConfigurationSet() const { return m_pConfigurationSet; }

 private:
  HighlightsDetectorConfiguration* m_pConfigurationSet = nullptr;  // owned
  KIV::CGrowableArray<HighlightBaseEventDetector*> m_Detectors;     // owned
};
