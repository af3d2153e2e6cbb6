#pragma once
// GameAudioModule: the game and engine sound groups switched on command.
#include "modules/ModuleInterfaces.h"

class GameAudioModule : public IGameAudioModule {
 public:
  static const ClassID s_ClassID;  // "GameAudioModule", parent "IGameAudioModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool HandleAudioCommand(const CObjectId& command) override;
};
