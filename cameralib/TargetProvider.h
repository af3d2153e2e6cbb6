#pragma once
// Target providers: what a camera aims at and follows in place of its bare target. A provider turns
// the context's target into one frame (rows right, up, forward, position): it picks one of the
// target's matrices or blends two, can level roll and pitch, and can smooth the rotation. A camera
// updates its provider first every frame, activates it after its behaviours and deactivates it before
// them; behaviours read the frame through GetCameraTargetMatrix.
//
// The plain provider; CZL_TargetProviderZe adds a lean-dependent sideways shift and a ground/air
// blend (motocross riders); CZL_MatrixTargetProvider follows a matrix found by a metadata query.
// The providers are made by the process's provider factory from their records, which the camera
// record owns and which outlive the providers.
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/TString.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;

class CZL_TargetProvider {
 public:
  // "TargetProvider": the base of the provider records, the family whose "m_uiClassId" names the kind.
  struct SZL_Params {
    SZL_Params() = default;
    virtual const CObjectId& GetClassID() const;
    virtual ~SZL_Params();
    static KIV::Metadata::Class* GetMetadata();

    KIV::uint32 m_uiTargetIndex = 0;
    KIV::uint32 m_uiSecondIndex = 0;  // equal to the first: only the first is used
    float m_fFactor = 0.0f;           // 0 the first matrix, 1 the second
    bool m_bSuppressRoll = false;
    float m_fSuppressRollFactor = 0.0f;
    bool m_bSuppressPitch = true;
    float m_fSuppressPitchFactor = 0.0f;
    float m_fRotationErrorHalvingTime = 0.0f;  // seconds; 0 or less: no smoothing
  };

  CZL_TargetProvider() = default;
  CZL_TargetProvider(const CZL_TargetProvider&) = delete;
  CZL_TargetProvider& operator=(const CZL_TargetProvider&) = delete;
  virtual ~CZL_TargetProvider();

  // The record, kept (not owned).
  virtual void SetParams(const SZL_Params* record) { m_pParams = record; }
  // The frame of this step from the context's target; without a target the last frame stays.
  virtual void Update(SZL_CameraData& context);
  virtual void Activate(SZL_CameraData& context) { (void)context; }
  virtual void Deactivate(SZL_CameraData& context) { (void)context; }

  const KIV::GMatrix& GetMatrix() const { return m_Matrix; }
  const SZL_Params* GetParams() const { return m_pParams; }
  bool IsFirstUpdate() const { return m_bFirstUpdate; }

 protected:
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
  const SZL_Params* m_pParams = nullptr;
  KIV::GMatrix m_FilteredRotation = KIV::GMatrix::IDENTITY;  // translation kept at zero
  float m_fFilterStep = -1.0f;
  float m_fFilterFactor = 1.0f;  // 1 - 0.5^(step / halving time)
  bool m_bFirstUpdate = true;
};

class CZL_TargetProviderZe : public CZL_TargetProvider {
 public:
  struct SZL_Params : CZL_TargetProvider::SZL_Params {
    SZL_Params() = default;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_TargetProviderZeSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_fShiftDelta = 1.5f;       // largest cornering shift, metres
    float m_fSpeedFactor = 0.2f;      // shift per (lean x speed)
    float m_fSpeedThreshold = 0.0f;   // no shift at or below this speed
    float m_fHeightThreshold = 0.3f;  // on the ground below this height
    float m_fGroundToAirHalvingTime = 0.1f;
    float m_fCorneringHalvingTime = 0.1f;
  };

  CZL_TargetProviderZe();
  // Keeps the record and takes the two filters' halving times from it.
  void SetParams(const CZL_TargetProvider::SZL_Params* record) override;
  void Update(SZL_CameraData& context) override;

  float GetGroundFactor() const { return m_GroundFilter.GetValue(); }
  KIV::GVector3 GetShift() const { return m_ShiftFilter.GetValue(); }

 private:
  HalvingTimeFilter m_GroundFilter;
  HalvingTimeVectorFilter m_ShiftFilter;
};

class CZL_MatrixTargetProvider : public CZL_TargetProvider {
 public:
  struct SZL_Params : CZL_TargetProvider::SZL_Params {
    SZL_Params() = default;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_MatrixTargetProviderSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    KIV::TString<char> Query;  // a metadata query whose first result is the matrix to follow
  };

  // Runs the record's query: the first result is followed when it is a matrix, else nothing is.
  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

  const KIV::GMatrix* GetSource() const { return m_pSource; }

 private:
  const KIV::GMatrix* m_pSource = nullptr;
};

// Makes providers from their records (the library's table of provider types). Constructing one
// makes it the process's factory; destroying it gives the role back to the factory it replaced.
class CZL_TargetProviderFactory {
 public:
  CZL_TargetProviderFactory();
  CZL_TargetProviderFactory(const CZL_TargetProviderFactory&) = delete;
  CZL_TargetProviderFactory& operator=(const CZL_TargetProviderFactory&) = delete;
  virtual ~CZL_TargetProviderFactory();

  // A new provider bound to the record, by the record's class identifier (from the engine allocator:
  // the owning camera releases it); null for another class, a null record or when memory runs out.
  virtual CZL_TargetProvider* Create(const CZL_TargetProvider::SZL_Params* record);

  // The registered factory, null before one exists.
  static CZL_TargetProviderFactory* Instance();

 private:
  CZL_TargetProviderFactory* m_pPrevious;
};

// a (t = 0) to b (t = 1): the position linearly, the rotation by spherical interpolation.
void InterpolateFramesSpherical(KIV::GMatrix& out, const KIV::GMatrix& a, const KIV::GMatrix& b, float t);

// The frame interpolation of cameras and providers, from the identity: type 1 the linear blend of the
// two frames; type 2 positions, forward and up interpolated about the vertical axis through centre,
// up the world's vertical, re-orthonormalised; type 3 InterpolateFramesSpherical; any other type the
// identity with a zero position.
void InterpolateFrames(KIV::GMatrix& out, const KIV::GMatrix& a, const KIV::GMatrix& b, float t, int type,
                       const KIV::GVector3& centre);

}  // namespace cameralib
