#pragma once
// Behaviours: the objects through which the engine calls the game once per frame.
//
// A behaviour is reference counted by its own object; the entity manager holds one reference for as
// long as the behaviour is registered (CEntityManager::AddBehaviour) and drops it when the engine
// terminates.
#include "kiv/core/Types.h"

namespace KIV {

class CEngine;

class KIV_API IBehaviourBase {
 public:
  virtual ~IBehaviourBase();

  // Reference counting of the behaviour's object; Release destroys it at zero.
  virtual void AddRef() = 0;
  virtual void Release() = 0;

  // The behaviour's own start; the engine never calls it (the behaviour decides when it starts).
  virtual int Start(CEngine* engine) = 0;
  // Called once per frame for every enabled behaviour, all secondary updates before all updates.
  // time: seconds since the frame loop started; elapsed: the frame's step in seconds.
  virtual int SecondaryUpdate(float time, float elapsed) = 0;
  virtual int Update(float time, float elapsed) = 0;
  // Called once when the engine drops the behaviour, before its reference is released.
  virtual int Stop() { return 0; }
  // Engine notifications addressed to the behaviour; nothing is sent to behaviours yet.
  virtual int OnNotify(void* /*argument*/) { return 0; }

  // The engine that holds the behaviour; set when it is added to an entity manager.
  virtual void SetEngine(CEngine* engine) = 0;
  // A disabled behaviour gets no update calls.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
};

}  // namespace KIV
