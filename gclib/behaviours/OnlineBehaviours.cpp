/*
 * Registers a group of graphic behaviours by class id and implements the two that place a bike's
 * items by matrix. One passes the input's physics matrix through an interpolator that also gets
 * the bound vehicle; the other writes that matrix directly. Registration runs during static
 * initialisation, while the game object is bound later and may be cleared again.
 */
#include "gclib/behaviours/OnlineBehaviours.h"

#include "gamelib/online/GraphicsInterpolator.h"
#include "gclib/behaviours/CameraBasedLodBehaviour.h"
#include "gclib/behaviours/DriverIKBehaviour.h"
#include "gclib/behaviours/DynamicParamBehaviour.h"
#include "gclib/behaviours/EffectBehaviour.h"
#include "gclib/behaviours/ShirtMovementBehaviour.h"
#include "gclib/behaviours/Textures2DObserverBehaviour.h"
#include "gclib/component/GraphicItem.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

// Each instantiation is a plain function, so its address can serve as the registry's factory for
// that type.
template <class T>
GraphicBehaviourInterface* New() {
  return new T();
}

const bool g_registered = [] {
  RegisterRiderAndEffectBehaviours();
  return true;
}();

}  // namespace

// An explicit call after start-up registers the same ids with the same factories again.
void RegisterRiderAndEffectBehaviours() {
  (void)g_registered;
  GraphicBehaviourRegistry& registry = GraphicBehaviourRegistry::Instance();
  registry.Register(EffectBehaviour::kClassId, &New<EffectBehaviour>);
  registry.Register(DynamicParamBehaviour::kClassId, &New<DynamicParamBehaviour>);
  registry.Register(DriverIKBehaviour::kClassId, &New<DriverIKBehaviour>);
  registry.Register(ShirtMovementBehaviour::kClassId, &New<ShirtMovementBehaviour>);
  registry.Register(CameraBasedLodBehaviour::kClassId, &New<CameraBasedLodBehaviour>);
  registry.Register(OnlineInterpolatedBehaviour::kClassId, &New<OnlineInterpolatedBehaviour>);
  registry.Register(SetUpdatePhysicPositionBehaviour::kClassId, &New<SetUpdatePhysicPositionBehaviour>);
  registry.Register(Textures2DObserverBehaviour::kClassId, &New<Textures2DObserverBehaviour>);
}

OnlineInterpolatedBehaviour::OnlineInterpolatedBehaviour() : m_pInterpolator(std::make_unique<CZL_GraphicsInterpolator>()) {
  m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS;
}

// Defined here because the unique_ptr needs the complete interpolator type to delete it, and the
// header only declares that type.
OnlineInterpolatedBehaviour::~OnlineInterpolatedBehaviour() = default;

void OnlineInterpolatedBehaviour::SetGameObject(void* gameObject) {
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  m_pVehicle = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
}

void OnlineInterpolatedBehaviour::Reset() {
  if (m_pInterpolator) m_pInterpolator->ResetToTarget(m_pVehicle);
}

void OnlineInterpolatedBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr || !m_pInterpolator) return;
  // Interpolated once per update, outside the loop, so all items get the same pose and the
  // interpolator advances one step only.
  const KIV::GMatrix drawn = m_pInterpolator->Interpolate(input->m_PhysicsMatrix, m_pVehicle);
  for (GraphicItem* item : m_GraphicItems) item->WriteMatrix(drawn);
}

void SetUpdatePhysicPositionBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr) return;
  for (GraphicItem* item : m_GraphicItems) item->WriteMatrix(input->m_PhysicsMatrix);
}

}  // namespace GCLib
