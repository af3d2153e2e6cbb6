#pragma once
// The co-driver's pace notes: as the car reaches a note's distance along the stage it is read out;
// a "TIME" note is never read but asks for a split-time call (or, on the rally's last stage, the
// first one asks for the race call).
#include "challenges/CodriverController.h"
#include "challenges/CodriverPacenotesList.h"

// What the pace notes read of the race: the vehicle's place on the track and the stage it runs.
class ICodriverTrackAccess {
 public:
  virtual ~ICodriverTrackAccess() = default;
  // Metres from the start of the main spline.
  virtual float GetDistanceTravelled() const = 0;
  // The record attached to the play component asks for silence.
  virtual bool ArePaceNotesMuted() const = 0;
  virtual bool IsReversing() const = 0;
  virtual float GetSpeed() const = 0;
  virtual float GetMainSplineLength() const = 0;
  // False without a main spline.
  virtual bool HasMainSpline() const = 0;
  virtual bool IsMainSplineClosed() const = 0;
  // Inside one of the race's "IgnorePaceNotes" zones (a distance to the end of the main spline).
  virtual bool IsInIgnoredZone(float distanceToEnd) const = 0;
  virtual bool IsLastStageOfRally() const = 0;
};

// The split-time and race controllers as the pace notes call them on a "TIME" note.
class ICodriverTimeNoteTarget {
 public:
  virtual ~ICodriverTimeNoteTarget() = default;
  virtual void OnTimeNote() = 0;
};

class CodriverPacenotesController : public CodriverSingleNotificationController<CodriverPacenotesNotification> {
 public:
  static constexpr float kSilentSpeed = 0.1f;
  static constexpr int kRegistryNameSize = 48;

  // Reads the list (no notes for a path that cannot be read), registers under registryName (when
  // given) and resets. The track access must outlive the controller; the two targets may be null.
  CodriverPacenotesController(const ICodriverTrackAccess* track, const char* listPath, ICodriverTimeNoteTarget* race,
                              ICodriverTimeNoteTarget* splitTime, const char* registryName = nullptr);
  // Leaves the registry when its entry is still this controller's.
  ~CodriverPacenotesController() override;

  // The vehicle's registry name: its identifier, a point and "Codriver.AudioPacenotes".
  static void MakeRegistryName(KIV::uint64 vehicleId, char (&out)[kRegistryNameSize]);
  const char* GetRegistryName() const { return m_szRegistryName; }
  static KIV::Metadata::Class* GetMetadata();
  // The editor's note actions: nothing to do in the game.
  void AddVideoNote() {}
  void DelVideoNote() {}
  void AddAudioNote() {}
  void DelAudioNote() {}

  void Update() override;
  void Reset() override;
  void ClearTimeNotesHeard() { m_uiTimeNotesHeard = 0; }

  const CodriverPacenotesList& GetList() const { return m_List; }
  CodriverPacenotesList& GetList() { return m_List; }
  KIV::uint32 GetNextNote() const { return m_uiNextNote; }
  KIV::uint32 GetTimeNotesHeard() const { return m_uiTimeNotesHeard; }
  // Negative: for that many metres after a reset the notes come earlier in proportion.
  void SetLeadDistance(float lead) { m_fLeadDistance = lead; }

 private:
  void Read(const AudioPacenoteDescriptor& note);

  char m_szRegistryName[kRegistryNameSize] = {};
  CodriverPacenotesList m_List;
  const ICodriverTrackAccess* m_pTrack;
  ICodriverTimeNoteTarget* m_pRace;
  ICodriverTimeNoteTarget* m_pSplitTime;
  KIV::uint32 m_uiNextNote = 0;
  KIV::uint32 m_uiTimeNotesHeard = 0;
  float m_fResetPosition = 0.0f;
  const AudioPacenoteDescriptor* m_pLastRead = nullptr;
  float m_fLeadDistance = 0.0f;
  // Set at a reset behind a note: only then is the first note read again on a new lap.
  bool m_bLapSplineKnown = false;
};
