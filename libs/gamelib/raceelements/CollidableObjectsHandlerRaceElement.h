#pragma once
// CollidableObjectsHandlerRaceElement: anchors the race's collidable-object managers to the start
// area. At set-up each manager's target is placed at the end of the AI starting spline and follows
// the first participant's curve follower from then on.
#include "gamelib/elements/RaceElement.h"
#include "kiv/core/Types.h"

class CollidableObjectManager;

class CollidableObjectsHandlerRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float DummyProperty = 0.0f;  // read, never used
  };

  // Without participant 0 or the starting spline the managers are left as they are.
  void Setup(CAbsRace* race) override;

  CollidableObjectManager* GetMainManager() const { return m_pMainManager; }
  CollidableObjectManager* GetSecondaryManager() const { return m_pSecondaryManager; }

 private:
  CollidableObjectManager* m_pMainManager = nullptr;       // not owned
  CollidableObjectManager* m_pSecondaryManager = nullptr;  // not owned
};
