#pragma once
// Behaviours only race cameras run: the helmet matrix kept on the view (with a fixed and a
// data-driven offset), and the riders offered as weighted interest points to the TV direction.
#include "cameralib/Behaviour.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/meta/MetadataQuery.h"

class CZL_BaseVehicle;
class CZL_HvrTargetList;

namespace cameralib {

class CZL_HelmetCamBehav : public CZL_Behaviour {
 public:
  // "cameralib::CZL_HelmetCamBehavSZL_Params".
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GString m_sOffsetQuery;  // its first result: an offset in the followed target's frame
    KIV::GVector3 m_FixedOffset;   // in world axes
    KIV::GVector3 m_OffsetAmplitudeMult{1.0f, 1.0f, 1.0f};
  };

  static const CObjectId& TypeId();
  // "HelmetCamBehav" ("m_HelmetMatrix"), so queries reach the matrix.
  static KIV::Metadata::Class* GetMetadata();

  // The look-at frame of the view, moved by the offsets, into the context's helmet matrix.
  void Update(SZL_CameraData& context) override;
  const KIV::GMatrix& GetHelmetMatrix() const { return m_HelmetMatrix; }

 private:
  KIV::MetadataQuery m_Query;
  const KIV::GVector3* m_pOffset = nullptr;  // the query's result this frame
  KIV::GMatrix m_HelmetMatrix = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_LookAtFrame = KIV::GMatrix::IDENTITY;  // the view's frame before the offsets
};

class MultipleTargetsCamBehaviour : public CZL_Behaviour {
 public:
  // "MultipleTargetsCamBehaviour".
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    float m_fGroupingDist = 10.0f;  // read, not used
    float m_fBaseImportance = 100.0f;
    float m_fAccelerationImportanceFactor = 500.0f;
    float m_fMaxDistanceFromHighlighted = 30.0f;  // 0 or less: the other riders weigh 0
    float m_fHighlightedAccelerationImportanceFactor = 1000.0f;
    float m_fHighlightedExtraImportance = 100.0f;
  };

  static const CObjectId& TypeId();

  // Every rider of the race (through the race's first camera manager) as an interest point.
  void Update(SZL_CameraData& context) override;
  // The same over a list of rider targets and the followed vehicle (null: none followed).
  void FillInterestPoints(SZL_CameraData& context, const CZL_HvrTargetList& riders, const CZL_BaseVehicle* followed) const;

 private:
  int m_iLoggedCount = -1;  // the count of the last log line
};

}  // namespace cameralib
