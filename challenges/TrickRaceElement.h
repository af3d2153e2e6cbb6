#pragma once
// TrickRaceElement: the race element of a trick race. It loads the race's trick set from the file
// its configuration names, enables the tricks the race settings allow, publishes the set as
// "race.Tricks", gives the trick scoring of the first vehicle its point configuration and hands the
// set to that vehicle's "TRICKS" element every frame.
#include "challenges/Trick.h"
#include "gamelib/elements/RaceElement.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
class LogContext;
}

// "/GAME/TRICKS": the trick races' channel.
const KIV::LogContext& TricksLog();

class TrickRaceElementSettings : public RaceElement::Settings {
 public:
  TrickRaceElementSettings() { m_EnabledTricks.Reserve(32); }
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<CObjectId> m_EnabledTricks;
};

class TrickRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::TString<char> ConfigFileName;
  };

  static constexpr const char* kRegistryName = "race.Tricks";

  TrickRaceElement() = default;
  ~TrickRaceElement() override;

  void Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) override;
  void Setup(CAbsRace* race) override;
  int Release(CAbsRace* race) override;
  void Activate(void*) override {}
  int Update(const StepInfo* step) override;
  int Deactivate(void*) override { return 0; }

  TrickContainer* GetContainer() const { return m_pContainer; }

 private:
  void DestroyContainer();

  TrickContainer* m_pContainer = nullptr;  // owned
};

// The trick container of a race element, when it is a trick race element; null otherwise.
TrickContainer* FindTrickContainer(RaceElement& element);
