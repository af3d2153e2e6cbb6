/*
 * Moves the component's ambient emitters along with the camera and switches their emission off
 * while the camera jumps. Attach gathers the emitters with their parameters, plus the particle
 * behaviours that need a camera or a terrain; Reset supplies the terrain, and Update passes the
 * first view to UpdateEmitters on each call. m_Emitters and PatriclesParams are parallel arrays:
 * index i must mean the same emitter in both. m_PreviousCamera carries the camera position from
 * one update to the next and decides both the place and the emission.
 */
#include "gclib/behaviours/AmbientParticlesBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"
#include "physics/terrain/Terrain.h"

namespace GCLib {

namespace {

// Shared by all instances. A new value takes effect at each behaviour's next UpdateEmitters, which
// multiplies it in again from the stored rates.
float g_ambientEmissionScale = 1.0f;

GraphicBehaviourInterface* NewAmbientParticlesBehaviour() { return new AmbientParticlesBehaviour(); }

// Registers the class during static initialisation, before main calls anything.
const bool g_ambientParticlesRegistered = [] {
  RegisterAmbientParticlesBehaviour();
  return true;
}();

constexpr KIV::uint64 kAmbientTag = KIV::Hash64("AMBIENT");
constexpr KIV::uint64 kEmittersParamsItem = KIV::Hash64("EMITTERSPARAMS");
constexpr KIV::uint64 kCameraOffset = KIV::Hash64("CameraOffset");
constexpr KIV::uint64 kCameraMovTol = KIV::Hash64("CameraMovTol");
constexpr KIV::uint64 kCameraSpeedMultiplier = KIV::Hash64("CameraSpeedMultiplier");

bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const KIV::LogContext& AmbientParticlesLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/AmbientParticles");
  return log;
}

}  // namespace

void RegisterAmbientParticlesBehaviour() {
  (void)g_ambientParticlesRegistered;
  // Runs once at start-up through g_ambientParticlesRegistered and again on each direct call, with
  // the same id and factory.
  GraphicBehaviourRegistry::Instance().Register(AmbientParticlesBehaviour::kClassId, &NewAmbientParticlesBehaviour);
}

KIV::Metadata::Class* AmbientParticlesBehaviour::ParticlesParam::GetMetadata() {
  using R = AmbientParticlesBehaviour::ParticlesParam;
  // The 7 matches the number of Add calls; a new reflected field needs its own Add and a higher
  // count. The strings are the reflected names, so renaming a member does not change them.
  return DescribeClass<R, 7, kNotCreatable>({"ParticlesParam"}, [](ClassProperties& p) {
    p.Add<GReal>("rate", offsetof(R, rate), sizeof(GReal));
    p.Add<GReal>("spread", offsetof(R, spread), sizeof(GReal));
    p.Add<GVector3>("vCameraOffset", offsetof(R, vCameraOffset), sizeof(KIV::GVector3));
    p.Add<GReal>("rCameraMovTollerance", offsetof(R, rCameraMovTollerance), sizeof(GReal));
    p.Add<GBool>("m_bendWithSpeed", offsetof(R, m_bendWithSpeed), sizeof(GBool));
    p.Add<GReal>("m_CameraSpeedMultiplier", offsetof(R, m_CameraSpeedMultiplier), sizeof(GReal));
    p.Add<GMatrix>("baseMatrix", offsetof(R, baseMatrix), sizeof(GMatrix));
  });
}

KIV::Metadata::Class* AmbientParticlesBehaviour::Params::GetMetadata() {
  using R = AmbientParticlesBehaviour::Params;
  return DescribeClass<R, 1, kNotCreatable>({"Params"}, [](ClassProperties& p) {
    p.AddArray<AmbientParticlesBehaviour::ParticlesParam*>("PatriclesParams", offsetof(R, PatriclesParams), sizeof(R::PatriclesParams));
  });
}

namespace {
// Both records' classes exist from start-up.
const KIV::Metadata::Class* const g_ambientParticlesParamMetadata = AmbientParticlesBehaviour::ParticlesParam::GetMetadata();
const KIV::Metadata::Class* const g_ambientParamsMetadata = AmbientParticlesBehaviour::Params::GetMetadata();
}  // namespace

void AmbientParticlesBehaviour::Params::Clear() {
  // The array holds plain pointers made with new in Attach, so the records are deleted before it
  // is emptied.
  for (ParticlesParam* p : PatriclesParams) delete p;
  PatriclesParams.Clear();
}

// A NaN or infinite scale becomes 1; zero is accepted and silences the ambient emitters.
void AmbientParticlesBehaviour::SetGlobalEmissionScale(float scale) { g_ambientEmissionScale = std::isfinite(scale) ? scale : 1.0f; }
float AmbientParticlesBehaviour::GetGlobalEmissionScale() { return g_ambientEmissionScale; }

AmbientParticlesBehaviour::AmbientParticlesBehaviour() { SetActive(false); }

AmbientParticlesBehaviour::~AmbientParticlesBehaviour() { Clear(); }

// Gives back the references taken in Attach. The constant-size and terrain behaviours were stored
// without a reference, so their lists are just emptied. Attach calls this too, so attaching again
// does not leave old emitters behind.
void AmbientParticlesBehaviour::Clear() {
  for (KIV::Particle::Emitter* e : m_Emitters) e->Release();
  m_Emitters.Clear();
  m_Params.Clear();
  m_ConstSize.Clear();
  m_Terrain.Clear();
}

KIV::Particle::CParticleSystem* AmbientParticlesBehaviour::FindParticleSystemOfEmitter(KIV::CWorld* world,
                                                                                      const KIV::Particle::Emitter* emitter) {
  if (world == nullptr || emitter == nullptr) return nullptr;
  auto& objects = world->GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    // The class id is compared before the cast because the world's list mixes all kinds of objects
    // and static_cast checks nothing itself.
    if (object == nullptr || object->GetClassID() != KIV::Particle::CParticleSystem::kClassId) continue;
    auto* system = static_cast<KIV::Particle::CParticleSystem*>(object);
    if (system->HasEmitter(emitter)) return system;
  }
  return nullptr;
}

bool AmbientParticlesBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  // Comes after the base call, so a refused attach leaves the earlier emitters in place.
  Clear();
  KIV::CGrowableArray<KIV::CObject3d*> entries;
  for (int i = 0; i < GetGraphicItemCount(); ++i) GetGraphicItem(i)->CollectEntriesWithId(entries, kAmbientTag);
  // Without this item an emitter keeps the zeros of ParticlesParam: it sits on the view axis at
  // near-plane depth and emits only in updates where the camera has not moved.
  const GraphicItem* params = component != nullptr ? component->FindGraphicItem(kEmittersParamsItem) : nullptr;
  for (KIV::CObject3d* object : entries) {
    // An entry can carry the tag without being an emitter; such entries are skipped.
    auto* emitter = dynamic_cast<KIV::Particle::Emitter*>(object);
    if (emitter == nullptr) continue;
    ParticlesParam param;
    const KIV::Particle::EmitterParam& own = emitter->GetParameter();
    // The authored rate and spread are saved here, before SetEmissionRate below sets the emitter
    // to zero; UpdateEmitters scales these saved values.
    param.rate = own.rate;
    param.spread = own.spread;
    if (params != nullptr) {
      const KIV::GVector3 offset = params->GetObjectParam(emitter, kCameraOffset);
      const float tolerance = params->GetObjectParam(emitter, kCameraMovTol).x;
      const float multiplier = params->GetObjectParam(emitter, kCameraSpeedMultiplier).x;
      // A broken vector leaves the emitter at the view's centre, always on.
      if (Finite(offset)) param.vCameraOffset = offset;
      if (std::isfinite(tolerance)) param.rCameraMovTollerance = tolerance;
      if (std::isfinite(multiplier)) param.m_CameraSpeedMultiplier = multiplier;
    }
    param.m_bendWithSpeed = param.m_CameraSpeedMultiplier != 0.0f;
    // Keeps the authored local matrix, because UpdateEmitters overwrites the emitter's own on each
    // update. Starting from that one instead would pile one camera rotation on another.
    std::memcpy(&param.baseMatrix.m[0][0], emitter->GetLocalMatrix(), sizeof(float) * 16);
    // Silent until the first UpdateEmitters has given it a place.
    emitter->SetEmissionRate(0.0f, 0.0f);
    // Paired with the Release in Clear.
    emitter->AddRef();
    m_Emitters.PushBack(emitter);
    m_Params.PatriclesParams.PushBack(new ParticlesParam(param));
  }
  KIV::CWorld* world = component != nullptr ? component->GetModelWorld() : nullptr;
  if (world != nullptr) {
    auto& objects = world->GetObjects();
    for (int i = 0; i < objects.GetSize(); ++i) {
      KIV::CObject3d* object = objects.GetAt(i);
      if (object == nullptr || object->GetClassID() != KIV::Particle::CParticleSystem::kClassId) continue;
      auto* system = static_cast<KIV::Particle::CParticleSystem*>(object);
      // A system may carry both: its particles keep to the ground and shrink near the camera.
      if (KIV::Particle::IBehaviour* size = system->GetBehaviour(GameLib::ConstSizeParticlesBehaviour::kClassId)) {
        m_ConstSize.PushBack(static_cast<GameLib::ConstSizeParticlesBehaviour*>(size));
      }
      if (KIV::Particle::IBehaviour* terrain = system->GetBehaviour(GameLib::TerrainParticlesBehaviour::kClassId)) {
        m_Terrain.PushBack(static_cast<GameLib::TerrainParticlesBehaviour*>(terrain));
      }
    }
  }
  // Hands over the terrain at once if a race is already running; otherwise the terrain behaviours
  // wait for a later Reset.
  Reset();
  AmbientParticlesLog().Debug("%d ambient emitters, %d constant-size and %d terrain particle systems", m_Emitters.Count(),
                              m_ConstSize.Count(), m_Terrain.Count());
  return true;
}

void AmbientParticlesBehaviour::Reset() {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  auto* terrain = static_cast<CollisionLib::Terrain*>(race->GetTerrain());
  // The pointer is passed on even when the race has no terrain, so an old terrain is replaced by
  // null.
  for (GameLib::TerrainParticlesBehaviour* behaviour : m_Terrain) behaviour->SetTerrain(terrain);
}

KIV::GMatrix AmbientParticlesBehaviour::CameraFrame(const float* w) {
  // The 16 floats are rows of four: X axis at 0, Y axis at 4, Z axis at 8, position at 12.
  const KIV::GVector3 z{w[8], w[9], w[10]};
  // Z x (0, 1, 0)
  const KIV::GVector3 side{-z.z, 0.0f, z.x};
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  // For a unit Z this sum is x² + z², so the limit of 0.01 is reached about 6 degrees from the
  // vertical. There the cross product is too short to give a direction; Z = (0, 1, 0) gives 0. The
  // identity carries no position, which UpdateEmitters does not need since it writes row 3 itself.
  if (side.x * side.x + side.y * side.y + side.z * side.z <= 0.01f) return frame;
  const float rows[4][3] = {{side.x, side.y, side.z}, {0.0f, 1.0f, 0.0f}, {z.x, z.y, z.z}, {w[12], w[13], w[14]}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) frame.m[r][c] = rows[r][c];
  return frame;
}

void AmbientParticlesBehaviour::UpdateEmitters(KIV::CCamera* camera) {
  if (camera == nullptr) return;
  // Done before the emitter loop and independent of it, so constant-size systems get the camera
  // even when there are no ambient emitters.
  for (GameLib::ConstSizeParticlesBehaviour* behaviour : m_ConstSize) behaviour->SetReferenceCamera(camera);
  const float* w = camera->GetWorldMatrix();
  const float* frustum = camera->GetFrustumParams();  // right, left, top, bottom, near, far
  const float nearPlane = frustum[4];
  // Half extents of the view at unit depth; a camera without a near plane spreads nothing.
  const float h = nearPlane > 0.0f ? frustum[0] / nearPlane : 0.0f;
  const float v = nearPlane > 0.0f ? frustum[2] / nearPlane : 0.0f;
  const KIV::GVector3 position{w[12], w[13], w[14]};
  const float dx = position.x - m_PreviousCamera.x, dy = position.y - m_PreviousCamera.y, dz = position.z - m_PreviousCamera.z;
  // Left squared to match rCameraMovTollerance. On the first update the move is measured from the
  // initial (1, 1, 1), not from a real camera position.
  const float moved = dx * dx + dy * dy + dz * dz;
  const KIV::GMatrix frame = CameraFrame(w);
  const float previous[3] = {m_PreviousCamera.x, m_PreviousCamera.y, m_PreviousCamera.z};
  for (int i = 0; i < m_Emitters.Count(); ++i) {
    const ParticlesParam& p = *m_Params.PatriclesParams[i];
    // Either the full scale or nothing: with a tolerance of 4, a move of (1, 1, 1) gives 3 and
    // emits, while a move of 3 along one axis gives 9 and does not.
    const float factor = g_ambientEmissionScale * (p.rCameraMovTollerance - moved >= 0.0f ? 1.0f : 0.0f);
    const float depth = p.vCameraOffset.z + nearPlane;
    float placed[3];
    for (int a = 0; a < 3; ++a) {
      // A point on the view ray at unit depth, scaled by depth below. With near 0.1 and right
      // 0.05, h is 0.5; an offset of (0.5, 0, 9.9) gives depth 10 and a place 10 along Z and 2.5
      // along X, halfway to the edge of the view.
      const float along = w[8 + a] + p.vCameraOffset.x * h * w[a] + p.vCameraOffset.y * v * w[4 + a];
      // Measured from the camera position of the previous update, but along the axes of the
      // current one.
      placed[a] = previous[a] + depth * along;
    }
    m_Emitters[i]->SetEmissionRate(p.rate * factor, p.spread * factor);
    KIV::GMatrix m;
    p.baseMatrix.Multiply(m, frame);
    // Replaces the translation of the product, so baseMatrix and the frame contribute only their
    // axes.
    for (int a = 0; a < 3; ++a) m.m[3][a] = placed[a];
    m_Emitters[i]->SetLocalMatrix(&m.m[0][0]);
  }
  // Must stay last: the move and all the places above are worked out from the old value.
  m_PreviousCamera = position;
}

void AmbientParticlesBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr || input->m_iViewCount <= 0) return;
  // Only the first view counts; with several views the emitters still follow that one.
  UpdateEmitters(input->m_pViews[0]);
  // Every 600 updates the log tells where the newest particles are: around the vehicle on show,
  // whose position the component's input carries.
  if (++m_iUpdates % 600 != 0 || m_Emitters.IsEmpty()) return;
  const float* shown = &input->m_PhysicsMatrix.m[3][0];
  KIV::uint32 live = 0;
  int under = 0;
  // Stays at -1 when no emitter has a live particle.
  float newest = -1.0f;  // the distance of each emitter's newest particle, the farthest of them
  for (const KIV::Particle::Emitter* e : m_Emitters) {
    live += e->GetParticleCount();
    const std::vector<float>& p = e->GetParticlePositions();
    // Positions are packed four floats to a particle with the height second; particles at or below
    // kBelowTrack are counted.
    for (size_t i = 0; i + 3 < p.size(); i += 4) under += p[i + 1] <= GameLib::TerrainParticlesBehaviour::kBelowTrack ? 1 : 0;
    if (p.size() < 4) continue;
    // The last group of four is taken as the newest particle, so this relies on new particles
    // being appended at the end.
    const float* last = &p[p.size() - 4];
    const float dx = last[0] - shown[0], dy = last[1] - shown[1], dz = last[2] - shown[2];
    newest = std::max(newest, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  AmbientParticlesLog().Info("%u ambient particles live, %d of them off the ground; the newest %.1f m from the vehicle on show", live,
                             under, static_cast<double>(newest));
}

}  // namespace GCLib
