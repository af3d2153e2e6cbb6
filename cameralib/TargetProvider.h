#pragma once
// CZL_TargetProvider: what a camera aims at and follows in place of its bare target. A camera updates
// its provider first every frame, activates it after its behaviours and deactivates it before them.
// The providers and their records derive these bases.
#include "genericlib/CObjectId.h"

namespace cameralib {

struct SZL_CameraData;

class CZL_TargetProvider {
 public:
  // The base of the provider records ("TargetProvider"); a camera record owns its provider record.
  struct SZL_Params {
    virtual const CObjectId& GetClassID() const;
    virtual ~SZL_Params();
  };

  CZL_TargetProvider() = default;
  CZL_TargetProvider(const CZL_TargetProvider&) = delete;
  CZL_TargetProvider& operator=(const CZL_TargetProvider&) = delete;
  virtual ~CZL_TargetProvider();

  virtual void Update(SZL_CameraData& context) { (void)context; }
  virtual void Activate(SZL_CameraData& context) { (void)context; }
  virtual void Deactivate(SZL_CameraData& context) { (void)context; }
};

}  // namespace cameralib
