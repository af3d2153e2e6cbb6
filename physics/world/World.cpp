/*
 * Gives the base object and world their out-of-line behaviour and drives the weather drift. A base
 * world hands out plain objects that carry only an id, and takes its material table and default
 * terrain from the resources when there are any. The drift is a bounded random walk: each step
 * moves the offset by the velocity, and once the timer passes one second the velocity is redrawn,
 * turned or scaled from the record's own random state.
 */
#include "physics/world/World.h"

#include <cmath>
#include <new>

#include "genericlib/math/Ran0Random.h"
#include "physics/data/ObjectProperties.h"
#include "physics/data/ResourceManager.h"
#include "physics/drivetrain/TurboCharger.h"

namespace Physics {

void Object::GetTransform(KIV::GVector3& position, KIV::GQuaternion& rotation) const {
  position = {};
  rotation = KIV::GQuaternion{};
  rotation.w = 1.0f;
}

void Object::ApplyPropertiesWithOffset(const ObjectProperties& properties, const KIV::GVector3&) {
  ApplyProperties(properties);
}

void Object::NotifyObservers(const CollisionInfo& collision) {
  m_observers.Notify([&](VehicleCollisionsObserver& observer) { observer.OnCollision(collision); });
}

World::World(ResourceManager* resources, TyresCatalogCollection* tyres, int32_t weatherSeed)
    : m_resources(resources), m_tyres(tyres), m_weather(weatherSeed) {
  TurboCharger::RestartAntiLagDraws();
  if (resources != nullptr) {
    m_materialPhysics = resources->GetMaterialPhysics();
    m_defaultTerrain = resources->GetDefaultTerrain();
  }
}

Object* World::CreateObject(const ObjectProperties& properties, CIReference*) {
  Object* object = new (std::nothrow) Object();
  if (object != nullptr) object->SetId(properties.id);
  return object;
}

namespace {

// r * 0.9999 * scale + offset from one draw of the generator.
float Draw(int32_t& state, float scale, float offset) {
  return Ran0Random::NextFloatBelowOne(state) * scale + offset;
}

// Both results are computed before either is stored, as each needs the old x and z. A turn of -90
// degrees takes (x 1, z 0) to (x 0, z 1).
void RotateAboutY(KIV::GVector3& v, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const float x = v.x * c + v.z * s;
  const float z = -v.x * s + v.z * c;
  v.x = x;
  v.z = z;
}

// Growing and shrinking mirror each other: a draw of 0.1 gives 1.1, and -0.1 gives 1 / 1.1, so the
// speed has no built-in trend.
float ScaleFactor(int32_t& state) {
  const float e = Draw(state, 0.4f, -0.2f);
  return e <= 0.0f ? 1.0f / (1.0f - e) : 1.0f + e;
}

}  // namespace

float WeatherRecord::DrawComponent() {
  float value = Draw(randomState, 0.3f, -0.15f);
  // The first drift is never slower than 0.1 per axis.
  if (value > -0.1f && value <= 0.0f) value = -0.1f;
  else if (value > 0.0f && value < 0.1f) value = 0.1f;
  return value;
}

WeatherRecord::WeatherRecord(int32_t seed) : randomState(seed) {
  driftVelocity.x = DrawComponent();
  driftVelocity.z = DrawComponent();
}

void WeatherRecord::Step(float dt) {
  driftOffset.x += driftVelocity.x * dt;
  driftOffset.y += driftVelocity.y * dt;
  driftOffset.z += driftVelocity.z * dt;
  driftTimer += dt;
  // The timer restarts from zero, so excess time is dropped and one call makes at most one change,
  // however large dt is.
  if (!(driftTimer > 1.0f)) return;
  const float speed = driftVelocity.Length();
  if (speed > 0.4f || speed < 0.1f) {
    driftVelocity.x = Draw(randomState, 0.3f, -0.15f);
    driftVelocity.y = 0.0f;
    driftVelocity.z = Draw(randomState, 0.3f, -0.15f);
  }
  // The half turn uses no draw, while the other branch takes three (angle, x factor, z factor);
  // changing their number or order changes the drift a seed gives.
  if (driftOffset.Length() > 0.5f) {
    RotateAboutY(driftVelocity, 3.14159265f);
  } else {
    const float degrees = Draw(randomState, 180.0f, -180.0f);
    RotateAboutY(driftVelocity, degrees * 3.14159265f / 180.0f);
    driftVelocity.x *= ScaleFactor(randomState);
    driftVelocity.z *= ScaleFactor(randomState);
  }
  driftTimer = 0.0f;
}

}  // namespace Physics
