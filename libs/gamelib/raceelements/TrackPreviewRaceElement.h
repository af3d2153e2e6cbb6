#pragma once
// TrackPreviewRaceElement: while the track is presented the player does not control his vehicle and
// one mixer channel group is silenced and locked, so that nothing else switches it on; both come
// back at deactivation (even without an activation before). The presentation itself is the main
// camera manager's "TrackPreview" camera, which tells the race when it has played; a race whose
// cameras have no such camera has nothing to present, and the element tells the race so on its first
// step, so that a state waiting for the presentation's end does not wait forever.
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

  static constexpr const char* kPresentationCamera = "TrackPreview";
  static constexpr const char* kPresentationEndEvent = "Race/Camera/TrackPreview";

  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  void FrameUpdate(float frameTime) override;
  int Deactivate(void* context) override;

 private:
  void SetPlayerControl(bool on);
  void EndWithoutPresentation();

  bool m_bNothingToPresent = false;  // set at activation when the cameras have no presentation
};
