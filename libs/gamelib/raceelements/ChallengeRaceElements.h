#pragma once
// The race elements of challenge races. ChallengeRaceElement turns the game mode's settings for the
// chosen challenge into the race's challenge description (start offsets, finish line, ghost file,
// track graphics and sign offsets) and ends the race when the challenge's time is up.
// CheckpointChallengeElement builds, from a named group of track markers, the checkpoints of a
// checkpoint challenge located on the first track spline; the play element that counts riders
// through them finds it by name.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "physics/splines/SampledSpline.h"

class CZL_ChallengeSettings;

class ChallengeRaceElementSettings : public RaceElement::Settings {
 public:
  static constexpr int kMaxStartOffsets = 29;
  // The description holds the name and its terminating zero in 260 bytes.
  static constexpr int kMaxGhostFileName = 259;

  ChallengeRaceElementSettings();
  ~ChallengeRaceElementSettings() override { StartOffsets.Free(); }
  ChallengeRaceElementSettings(const ChallengeRaceElementSettings&) = delete;
  ChallengeRaceElementSettings& operator=(const ChallengeRaceElementSettings&) = delete;

  const CObjectId& GetClassID() const override { return StaticClassID(); }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<float> StartOffsets;  // one entry, 0, unless the data gives them
  float FinishLineDistance = 0.0f;
  bool RecordGhost = false;
  KIV::TString<char> GhostFileName;
  // Seconds of race time; 0 or less: no time limit.
  float Timeout = 0.0f;
  CObjectId GfxChallengeId;
  KIV::TString<char> TrackPreviewCameraFile;
  float GfxLeftStartSignDelta = 0.0f;
  float GfxRightStartSignDelta = 0.0f;
  float GfxLeftEndSignDelta = 0.0f;
  float GfxRightEndSignDelta = 0.0f;
};

class ChallengeRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool dummy = false;
  };

  ChallengeRaceElement() = default;
  // Frees a description still owned (an element destroyed without Release).
  ~ChallengeRaceElement() override;

  // The description, unless there are no settings or the race data holds one already.
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  // The description this element made goes, and the race data's reference with it.
  int Release(CAbsRace* race) override;
  void Activate(void* context) override;
  // Ends the current race once per activation when the race time reaches "Timeout".
  int Update(const StepInfo* step) override;

  // "Timeout" minus the race time; 0 without settings.
  float GetRemainingTime() const;
  bool IsTimedOut() const { return m_bTimedOut; }
  // The element named "ChallengeRaceElement" among the elements of the race's current state, or null
  // (no race, no state, or a state without one).
  static ChallengeRaceElement* FindInCurrentState(const CAbsRace* race);
  bool OwnsDescription() const { return m_bOwnsDescription; }

  // The description of the settings (engine allocator), or null when memory is short. Offsets past
  // 29 are dropped; a ghost file name too long for the description is refused (no ghost file).
  static CZL_ChallengeSettings* CreateDescription(const ChallengeRaceElementSettings& settings);

 private:
  const ChallengeRaceElementSettings* ChallengeSettings() const;

  CZL_ChallengeSettings* m_pDescription = nullptr;
  bool m_bOwnsDescription = false;
  bool m_bTimedOut = false;
};

class CheckpointChallengeSettings : public RaceElement::Settings {
 public:
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::TString<char> SectionName;
};

class CheckpointChallengeElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::TString<char> SectionName;
    bool SortPoints = false;
  };

  struct Checkpoint {
    KIV::int32 Index = 0;
    float EndDistance = 0.0f;  // of the sample it lies on
    CZL_SplineInfo Sample;
  };

  CheckpointChallengeElement() = default;
  ~CheckpointChallengeElement() override { m_Checkpoints.Free(); }

  // The section name: the settings' when there are settings (even an empty one), else the
  // configuration's.
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  // The checkpoints of the marker group, located on the play manager's first spline.
  void Setup(CAbsRace* race) override;

  const char* GetSectionName() const { return m_SectionName.c_str(); }
  int GetCheckpointCount() const { return m_Checkpoints.Count(); }
  const Checkpoint* GetCheckpoint(int index) const {
    return index >= 0 && index < m_Checkpoints.Count() ? &m_Checkpoints[index] : nullptr;
  }
  const KIV::CGrowableArray<Checkpoint>& GetCheckpoints() const { return m_Checkpoints; }

 private:
  KIV::TString<char> m_SectionName;
  KIV::CGrowableArray<Checkpoint> m_Checkpoints;
};
