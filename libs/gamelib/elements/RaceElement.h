#pragma once
// RaceElement: the race-wide rule objects (sessions, rankings, grids, weather, ...) and the states of
// the race state machine. An element is made by its configuration record, initialised by the element
// manager with the settings record of the same name (or none), and driven through the virtual
// operations below in a fixed order.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CAbsRace;

namespace NET {
class BitStream;
}
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class RaceElement {
 public:
  // Base of every element configuration record: it names the element and makes it.
  class Config {
   public:
    Config() = default;
    virtual const KIV::uint64& GetClassID() const;
    virtual ~Config() = default;
    // The element of this configuration's class, default-constructed, or null (allocation failed).
    virtual RaceElement* CreateElement() const = 0;

    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Name;
  };

  // Base of every element settings record. The family is told apart by "ClassID": a derived record
  // registers a class whose parent is this one and whose type key is its own class identifier.
  class Settings {
   public:
    Settings() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Settings() = default;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id;
    // Copied into the element at its Init; no property of the base sets it.
    bool m_bEnabled = true;
  };

  // What Update receives: the race's simulation step, then the race.
  struct StepInfo {
    float fDeltaTime = 0.04f;
    CAbsRace* pRace = nullptr;
  };

  RaceElement() = default;
  RaceElement(const RaceElement&) = delete;
  RaceElement& operator=(const RaceElement&) = delete;

  virtual const KIV::uint64* GetClassID() const;
  virtual ~RaceElement() = default;
  // Keeps the three records; takes the enabled flag from the settings when there are any.
  virtual void Init(Config* config, Settings* settings, CAbsRace* race);
  virtual void Setup(CAbsRace* race);
  virtual void SetConfig(Config* config) { m_pConfig = config; }
  // Forgets the configuration and the race (the settings stay).
  virtual int Release(CAbsRace* race);
  virtual void Activate(void* context);
  virtual int Update(const StepInfo* step);
  virtual void FrameUpdate(float frameTime);
  virtual int Deactivate(void* context);
  virtual void Reset();
  virtual void ReadState(NET::BitStream& stream);
  virtual void WriteState(NET::BitStream& stream);
  // The online race's results are final on every peer (nothing to do by default).
  virtual void OnResultsFinal() {}

  // The configuration's Name, or the empty name without a configuration.
  CObjectId GetName() const;
  // The configuration's class identifier, or 0 without a configuration.
  KIV::uint64 GetConfigClassID() const;

  Config* GetConfig() const { return m_pConfig; }
  Settings* GetSettings() const { return m_pSettings; }
  CAbsRace* GetRace() const { return m_pRace; }
  bool IsEnabled() const { return m_bEnabled; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  Config* m_pConfig = nullptr;
  CAbsRace* m_pRace = nullptr;
  Settings* m_pSettings = nullptr;
  bool m_bEnabled = true;
};
