#pragma once
// TrackPreviewRaceElement: while the track is presented the player does not control his vehicle and
// one mixer channel group is silenced and locked, so that nothing else switches it on; both come
// back at deactivation (even without an activation before).
#include "gamelib/elements/RaceElement.h"

class TrackPreviewRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId SoundGroupToMute;
  };

  void Activate(void* context) override;
  int Deactivate(void* context) override;

 private:
  void SetPlayerControl(bool on);
};
