/*
 * Registers a factory for the behaviour, describes its two event parameter structs as metadata,
 * and gathers the model world's objects into a pool. Construction joins both drift events and
 * destruction leaves them, so listening does not depend on attachment. Attach alone fills the
 * pool, which is a snapshot: objects added to the world later are not in it until the next Attach.
 */
#include "gclib/behaviours/DriftDecalsBehaviour.h"

#include <cstddef>

#include "gclib/component/GraphicComponent.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace GCLib {

namespace {

GraphicBehaviourInterface* NewDriftDecalsBehaviour() { return new DriftDecalsBehaviour(); }

// Runs the registration during static initialisation; a later outside call repeats it with the
// same id and factory.
const bool g_driftDecalsRegistered = [] {
  RegisterDriftDecalsBehaviour();
  return true;
}();

}  // namespace

KIV::Metadata::Class* InitDriftObjectActivationParams::GetMetadata() {
  using R = InitDriftObjectActivationParams;
  // The 5 matches the number of properties added below.
  return DescribeClass<R, 5>({"InitDriftObjectActivationParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_oIdentifier", offsetof(R, m_oIdentifier), sizeof(CObjectId));
    p.Add<GMatrix>("m_fTransformation", offsetof(R, m_fTransformation), sizeof(GMatrix));
    p.Add<GReal>("m_fRadius", offsetof(R, m_fRadius), sizeof(GReal));
    p.Add<GInt>("m_Color", offsetof(R, m_Color), sizeof(GInt));
    p.Add<GReal>("m_fHeightDifferenceToTrack", offsetof(R, m_fHeightDifferenceToTrack), sizeof(GReal));
  });
}

KIV::Metadata::Class* UpdateDriftObjectActivationParams::GetMetadata() {
  using R = UpdateDriftObjectActivationParams;
  return DescribeClass<R, 2>({"UpdateDriftObjectActivationParams"}, [](ClassProperties& p) {
    p.Add<GBool>("m_bActivate", offsetof(R, m_bActivate), sizeof(GBool));
    p.Add<CObjectId>("m_oIdentifier", offsetof(R, m_oIdentifier), sizeof(CObjectId));
  });
}

void RegisterDriftDecalsBehaviour() {
  (void)g_driftDecalsRegistered;
  GraphicBehaviourRegistry::Instance().Register(DriftDecalsBehaviour::kClassId, &NewDriftDecalsBehaviour);
}

// Each handler is bound to its method before it subscribes, so no event can find it without a
// target.
DriftDecalsBehaviour::DriftDecalsBehaviour() {
  m_InitHandler.Bind(this, &DriftDecalsBehaviour::OnInitActivationObject);
  m_InitHandler.Subscribe("Race/Challenge/Drift/InitActivationObject", InitDriftObjectActivationParams::GetMetadata());
  m_UpdateHandler.Bind(this, &DriftDecalsBehaviour::OnUpdateActivationObject);
  m_UpdateHandler.Subscribe("Race/Challenge/Drift/UpdateActivationObject", UpdateDriftObjectActivationParams::GetMetadata());
}

DriftDecalsBehaviour::~DriftDecalsBehaviour() {
  m_InitHandler.Leave();
  m_UpdateHandler.Leave();
}

bool DriftDecalsBehaviour::IsListening() const { return m_InitHandler.GetNode() != nullptr && m_UpdateHandler.GetNode() != nullptr; }

bool DriftDecalsBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  // Cleared before the world is looked up, so attaching without a model world succeeds with an
  // empty pool instead of keeping the previous world's pointers.
  m_Pool.Clear();
  KIV::CWorld* world = component != nullptr ? component->GetModelWorld() : nullptr;
  if (world == nullptr) return true;
  auto& objects = world->GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    // Null entries are skipped, so pool indices can differ from world indices: A, null, B gives a
    // pool of two with B at 1.
    if (KIV::CObject3d* object = objects.GetAt(i)) m_Pool.PushBack(object);
  }
  return true;
}

}  // namespace GCLib
