#pragma once
// GCLib::DriftDecalsBehaviour: the decals of a drift challenge's activation objects. The track's
// graphic component lends every 3D object of its model world as the pool of decals; the drift
// events describe the activation objects and switch their decals on and off (at most 24 at once).
#include "gclib/behaviours/GraphicBehaviour.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/ObjectId.h"

namespace KIV {
class CObject3d;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {

struct InitDriftObjectActivationParams {
  CObjectId m_oIdentifier;
  KIV::GMatrix m_fTransformation = KIV::GMatrix::IDENTITY;
  float m_fRadius = 0.0f;
  KIV::uint32 m_Color = 0;
  float m_fHeightDifferenceToTrack = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct UpdateDriftObjectActivationParams {
  bool m_bActivate = false;
  CObjectId m_oIdentifier;
  static KIV::Metadata::Class* GetMetadata();
};

class DriftDecalsBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x07DA660Du;
  static constexpr int kActiveLimit = 24;

  DriftDecalsBehaviour();
  ~DriftDecalsBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override { (void)input; }

  // The drift challenge's events (their decal work comes with the challenge race).
  void OnInitActivationObject(InitDriftObjectActivationParams& params) { (void)params; }
  void OnUpdateActivationObject(UpdateDriftObjectActivationParams& params) { (void)params; }

  int GetPoolSize() const { return m_Pool.Count(); }
  KIV::CObject3d* GetPoolObject(int index) const { return m_Pool[index]; }
  int GetActiveLimit() const { return m_iActiveLimit; }
  bool IsListening() const;

 private:
  RegistryMethodHandler<DriftDecalsBehaviour, InitDriftObjectActivationParams> m_InitHandler;
  RegistryMethodHandler<DriftDecalsBehaviour, UpdateDriftObjectActivationParams> m_UpdateHandler;
  KIV::CGrowableArray<KIV::CObject3d*> m_Pool;  // not owned: the component's model world holds them
  int m_iActiveLimit = kActiveLimit;
};

void RegisterDriftDecalsBehaviour();

}  // namespace GCLib
