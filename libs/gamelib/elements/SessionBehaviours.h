#pragma once
// What kind of event a race belongs to, said by one element beside its session: a race
// (RaceSessionBehaviour, which listens but changes nothing) or a practice or qualifying session of a
// race weekend (WeekendSessionBehaviour: the AI riders start in the box, a session restart restarts
// the race clock, and its name switches the AI riders to their weekend behaviour). The performance
// feedback element is a plain element that configurations name.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"

class RaceSessionBehaviour : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  class Settings : public RaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  // Remembers the race session.
  void Setup(CAbsRace* race) override;
  void Activate(void* context) override;
  // The end-lap handler leaves; the restart handler stays until the element goes.
  int Deactivate(void* context) override;

  SessionRaceElement* GetSession() const { return m_pSession; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;

 protected:
  void OnSessionEndLap(CAbsRace::EndLapEventParams&) {}
  virtual void OnSessionRestart() {}
  void ListenToSession();

  SessionRaceElement* m_pSession = nullptr;
  RegistryMethodHandler<RaceSessionBehaviour, CAbsRace::EndLapEventParams> m_EndLapHandler;
  RegistryMethodHandler<RaceSessionBehaviour, void> m_RestartHandler;
};

class WeekendSessionBehaviour : public RaceSessionBehaviour {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Read by nobody: the AI riders use their own qualifying behaviour.
    float AIMinWaitInPit = 0.0f;
    float AIMaxWaitInPit = 0.0f;
    KIV::int32 AILapsPerTry = 0;
  };

  class Settings : public RaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  // Then every AI rider is sent to the box.
  void Setup(CAbsRace* race) override;

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float TotalTimeSkipped = 0.0f;

 protected:
  // The race starts again: race time 0, every rider's results reset for a new start.
  void OnSessionRestart() override;
};

class PerformanceFeedbackRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float DummyProperty = 1.0f;
  };
};
