#pragma once
// RaceSoundListener: the ear of one local view. Each frame the race hands it a camera record and it
// works out where the ear sits and which way it faces: behind or above the vehicle in the chase and
// interior views, at the camera or at a bounded distance from the vehicle towards it in the TV views.
// The offsets come from the preset "Sfx\\SoundListenerConfig.xml".
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace KIV {
struct SListener;
}

class RaceSoundListener {
 public:
  static constexpr const char* kPresetFile = "Sfx\\SoundListenerConfig.xml";

  // View codes as the sound code uses them.
  enum EViewCode : int {
    kViewBackNear = 1,
    kViewBackFar = 2,
    kViewBonnet = 3,
    kViewBonnetAlt = 4,
    kViewTV = 5,
    kViewCockpit = 10,
  };

  // What the race's listener provider hands in for one view; vectors in world space.
  struct CameraRecord {
    KIV::GVector3 targetVelocity;
    KIV::GVector3 targetPosition;
    KIV::GVector3 targetForward{0.0f, 0.0f, -1.0f};
    KIV::GVector3 targetUp{0.0f, 1.0f, 0.0f};
    KIV::GVector3 cameraPosition;
    KIV::GVector3 cameraForward{0.0f, 0.0f, -1.0f};
    KIV::GVector3 cameraUp{0.0f, 1.0f, 0.0f};
    KIV::GVector3 cameraVelocity;
    bool lookingBack = false;
    int viewCode = -1;
  };

  RaceSoundListener();

  // Reads the preset; true when the file was read. Settings the file leaves out keep their values;
  // with report set, the failures go to the diagnostic log.
  bool LoadRaceSoundListenerPreset(const char* fileName, bool report);

  void SetCameraRecord(const CameraRecord& record) { m_record = record; }
  // The ear's up, forward, position and velocity from the camera record.
  void Update();
  void Refresh(const CameraRecord& record) {
    SetCameraRecord(record);
    Update();
  }
  // The frame of the ear; for a listener other than listener 0, the mapping of points near this ear
  // to the places with the same relation to listener 0.
  void BuildFrame(const RaceSoundListener& listener0);
  // Copies the ear into the engine's 3D listener; null (nothing set) without one.
  KIV::SListener* ApplyToEngine() const;

  const CameraRecord& GetCameraRecord() const { return m_record; }
  const KIV::GVector3& GetUp() const { return m_up; }
  const KIV::GVector3& GetForward() const { return m_forward; }
  const KIV::GVector3& GetPosition() const { return m_position; }
  const KIV::GVector3& GetVelocity() const { return m_velocity; }
  const KIV::GMatrix& GetFrame() const { return m_frame; }

  // The preset's values.
  bool m_bUseRealListenerVehicle = false;
  bool m_bUseRealListenerTV = true;
  float m_fUpInside = 0.5f;
  float m_fFrontInside = 1.0f;
  float m_fUpOutside = 1.5f;
  float m_fFrontOutside = -2.5f;
  float m_fUpOutsideFar = 2.0f;
  float m_fFrontOutsideFar = -3.5f;
  float m_fFrontLookingBack = -4.0f;

 private:
  void PlaceOnVehicle(float up, float front, bool facingBack);
  void PlaceTowardsCamera();

  CameraRecord m_record;
  KIV::GVector3 m_up{0.0f, 1.0f, 0.0f};
  KIV::GVector3 m_forward{0.0f, 0.0f, -1.0f};
  KIV::GVector3 m_position;
  KIV::GVector3 m_velocity;
  KIV::GMatrix m_frame = KIV::GMatrix::IDENTITY;
};
