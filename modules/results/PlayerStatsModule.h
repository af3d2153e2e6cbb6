#pragma once
// A module the statistics pages observe for changes of the player's statistics: it carries an
// observable object they add themselves to.
#include "genericlib/IObject.h"
#include "modules/ModuleInterfaces.h"

class PlayerStatsModule : public IPlayerStatsModule {
 public:
  static const ClassID s_ClassID;  // "PlayerStatsModule", parent "IPlayerStatsModule"

  const ClassID& GetClassID() const override { return s_ClassID; }
  IObject& GetObservable() override { return m_Observable; }

 private:
  IObject m_Observable;
};
