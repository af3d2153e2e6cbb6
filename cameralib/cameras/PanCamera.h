#pragma once
// The pan camera: it moves between pairs of key views, optionally relative to a matrix a metadata
// query finds, and raises its finish event when its list ends. It holds the event while it is current.
// In a timed set it lasts one pass over its items, so a timed set of pans plays them one after another.
#include "cameralib/Camera.h"
#include "cameralib/CameraPieceRecords.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;

class CZL_PanCamera : public CZL_Camera, public ITimedCamera {
 public:
  using PanCameraItem = cameralib::PanCameraItem;

  // "PanCamera".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<PanCameraItem> m_aCameraItems;
    float m_fDuration = 3.0f;            // an item's length when it gives none
    float m_fRadFocal = 1.0471976f;      // an item's focal when it gives none
    bool m_bLoop = false;
    KIV::GString m_szFinishEventName;  // empty: no event
    KIV::GString m_szTargetQuery;      // empty: the items are in the world
    bool m_bFrameTarget = true;        // the blended frame is relative to the target matrix
  };

  ~CZL_PanCamera() override;
  // The base's activation; back to the first item; the finish event's node held when the record
  // names one; the target matrix from the query's first result.
  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;
  // Lets go of the finish event and nothing else.
  void Deactivate(SZL_CameraData& context) override;
  // One pass over the items: the sum of their lengths (an item of negative or no finite length
  // counts nothing). The items give the length, so a duration set from outside changes nothing,
  // and the pan keeps its own clock: the set's time only tells whether the pass is over.
  float GetDuration() const override;
  void SetDuration(float duration) override { (void)duration; }
  bool SetTime(float time, float duration) override { return time >= 0.0f && time <= duration; }
  EventRegistry::EventNode* GetFinishEvent() const { return m_pFinishEvent; }
  int GetItemIndex() const { return m_iItem; }
  float GetItemTime() const { return m_fTime; }
  const KIV::GMatrix* GetTargetMatrix() const { return m_pTargetMatrix; }

 private:
  EventRegistry::EventNode* m_pFinishEvent = nullptr;
  const KIV::GMatrix* m_pTargetMatrix = nullptr;
  int m_iItem = 0;
  float m_fTime = 0.0f;
};

}  // namespace cameralib
