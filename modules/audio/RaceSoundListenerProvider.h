#pragma once
// The race's sound listener provider: once per update, every viewport's camera becomes the camera
// record of that view's listener in the game-audio service.
#include "sound/game/RaceSoundListener.h"
#include "vehicle/sound/ISoundInputProvider.h"

class CAbsRace;

class RaceSoundListenerProvider : public ISoundInputProvider {
 public:
  explicit RaceSoundListenerProvider(CAbsRace* race) : m_pRace(race) {}

  void Start() override {}
  void Update(float elapsed) override;

  // The views of the race (at least its main view).
  int GetViewCount() const;
  // The listener's view code of a camera kind.
  static int GetViewCode(int cameraKind);
  // The record of one viewport's camera; false without a camera.
  bool BuildRecord(int viewport, RaceSoundListener::CameraRecord& out) const;

 private:
  CAbsRace* m_pRace;
};
