/*
 * Presses wheel ruts into the terrain by feeding one brush per wheel with points as the wheels
 * roll. The world supplies a height-map pass, the pass supplies the deformator, and the deformator
 * creates the brushes; changing the pass therefore discards the brushes and marks each vehicle as
 * having none. An update passes on the race's deformation value, binds a pass if none is bound,
 * makes missing brushes and then turns each wheel's load, traction and contact point into a brush
 * point. Each vehicle entry refers to its brushes by a start index and a count into one shared
 * array.
 */
#include "gclib/modules/HeightMapDeformationModule.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceElementManager.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/raceelements/EvolvingTrackDeformationRaceElement.h"
#include "gamelib/world/GameWorld.h"
#include "kiv/core/LogContext.h"
#include "physics/wheels/Wheel.h"
#include "renderlib/passes/HeightmapPasses.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GraphicModule {

namespace {
const KIV::LogContext& DeformationLog() {
  static const KIV::LogContext log("/GCLib/Modules/Deformation");
  return log;
}

// Replaces NaN and infinity with 0. This has to happen before clamping, since std::clamp lets NaN
// through.
float RutFinite(float value) { return std::isfinite(value) ? value : 0.0f; }

// The world's first height-map generation pass in its list order, found in place; null when none.
RenderLib::CWorldRenderSection* FirstHeightmapPass(const CGameWorld& world) {
  for (int i = 0; i < world.GetSectionCount(); ++i) {
    RenderLib::CWorldRenderSection* section = world.GetSectionAt(i);
    if (section->GetClassId() == RenderLib::HeightmapGenRenderSectionGPU::kClassId) return section;
  }
  return nullptr;
}
}  // namespace

// ---- data sources --------------------------------------------------------------------------------

bool DeformationDataSource::IsAvailable() {
  // The element is looked up until it is first found and then kept, so later calls cost no search.
  // It is not looked up again for this source; SetRace makes a new source for a new race.
  if (m_pElement != nullptr) return true;
  RaceFsm* fsm = m_pRace != nullptr ? m_pRace->GetRaceFsm() : nullptr;
  if (fsm == nullptr) return false;
  m_pElement = fsm->GetElements().FindByClassId(EvolvingTrackDeformationRaceElement::Config::StaticClassID());
  return m_pElement != nullptr;
}

float DeformationDataSource::GetValue() {
  // Before IsAvailable has found the element the pointer is null, the cast yields null and the
  // value is 0, so calling this early is allowed.
  auto* element = dynamic_cast<EvolvingTrackDeformationRaceElement*>(m_pElement);
  return element != nullptr ? RutFinite(element->GlobalDeformation) : 0.0f;
}

// ---- the module ----------------------------------------------------------------------------------

HeightMapDeformationModule::HeightMapDeformationModule() : m_pSource(std::make_unique<DeformationDataSourceNull>()) {}

HeightMapDeformationModule::~HeightMapDeformationModule() {
  m_Vehicles.Free();
  m_Brushes.Free();
}

void HeightMapDeformationModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new HeightMapDeformationModule(); });
}

void HeightMapDeformationModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  (void)sender;
  AddVehicle(vehicle);
}
void HeightMapDeformationModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { RemoveVehicle(vehicle); }
// A world that is not a CGameWorld becomes null here and is handled like a cleared world.
void HeightMapDeformationModule::OnWorldSet(KIV::CWorld* world) { SetWorld(dynamic_cast<CGameWorld*>(world)); }
void HeightMapDeformationModule::OnWorldCleared() { SetWorld(nullptr); }
void HeightMapDeformationModule::OnRaceSet(CAbsRace* race) { SetRace(race); }

void HeightMapDeformationModule::AddVehicle(CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return;
  // A second entry for the same vehicle would get its own brushes and draw each rut twice.
  for (const VehicleEntry& entry : m_Vehicles) {
    if (entry.vehicle == vehicle) return;
  }
  m_Vehicles.PushBack(VehicleEntry{vehicle, -1, 0});
}

void HeightMapDeformationModule::RemoveVehicle(const CZL_BaseVehicle* vehicle) {
  for (int i = 0; i < m_Vehicles.Count(); ++i) {
    if (m_Vehicles[i].vehicle != vehicle) continue;
    // Its brushes stay with the deformator and are driven no more.
    m_Vehicles.EraseAt(i);
    return;
  }
}

void HeightMapDeformationModule::SetWorld(CGameWorld* world) {
  // The brushes belong to the old world's deformator.
  if (world != m_pWorld) SetSection(nullptr);
  m_pWorld = world;
  BindSection();
}

void HeightMapDeformationModule::BindSection() {
  // Can be called repeatedly: it returns at once when a pass is bound, and otherwise tries again,
  // which lets Update pick up a pass that the world gains later.
  if (m_pWorld == nullptr || m_pDeformator != nullptr) return;
  RenderLib::CWorldRenderSection* first = FirstHeightmapPass(*m_pWorld);
  if (first == nullptr) return;
  SetSection(dynamic_cast<RenderLib::HeightmapGenRenderSectionGPU*>(first));
  if (m_pSection != nullptr) DeformationLog().Info("the ruts are drawn by the height-map pass \"%s\"", m_pSection->GetName().c_str());
}

void HeightMapDeformationModule::SetSection(RenderLib::HeightmapGenRenderSectionGPU* section) {
  if (section != m_pSection) {
    // The brushes die with their deformator: every bike gets new ones from the next one.
    m_Brushes.Clear();
    // The start indexes point into the array just cleared, so they must be reset with it; -1 is
    // what makes MakeBrushes serve the entry again.
    for (VehicleEntry& entry : m_Vehicles) entry.firstBrush = -1, entry.brushes = 0;
  }
  m_pSection = section;
  m_pDeformator = section != nullptr ? &section->GetDeformator() : nullptr;
}

void HeightMapDeformationModule::SetRace(CAbsRace* race) {
  // Replacing the source also drops the race element the old one had cached. Without a race a null
  // source stands in, so the pointer stays set.
  m_pSource = race != nullptr ? std::unique_ptr<IDeformationDataSource>(std::make_unique<DeformationDataSource>(race))
                              : std::unique_ptr<IDeformationDataSource>(std::make_unique<DeformationDataSourceNull>());
}

bool HeightMapDeformationModule::IsReady() const {
  if (m_pDeformator != nullptr) return true;
  // A world without a height-map generation pass does not deform its terrain.
  if (m_pWorld == nullptr) return false;
  // So the module is not ready while there is no world, or while the world has a pass that is not
  // yet bound.
  return FirstHeightmapPass(*m_pWorld) == nullptr;
}

void HeightMapDeformationModule::Reset() {
  if (m_pSection != nullptr) m_pSection->RequestReset();
}

void HeightMapDeformationModule::HandGlobalDeformation() {
  // Waits until the race element exists, since GetValue would give 0 before that. Once a value has
  // replaced kNotHanded, later frames return here.
  if (m_fGlobal != kNotHanded || m_pSource == nullptr || !m_pSource->IsAvailable()) return;
  m_fGlobal = m_pSource->GetValue();
  // The sign is turned: a race value of 0.3 sets a range of -0.3.
  if (m_pSection != nullptr) m_pSection->SetDeformRange(-m_fGlobal);
  DeformationLog().Info("the race's track deformation %.3f goes to the height-map pass", static_cast<double>(m_fGlobal));
}

void HeightMapDeformationModule::MakeBrushes() {
  for (VehicleEntry& entry : m_Vehicles) {
    if (entry.firstBrush >= 0) continue;
    // A bike is given its brushes when it comes, whether or not the others already have theirs.
    const CZL_PhysicsComponent* physics = entry.vehicle->GetPhysicsComponent();
    // The entry keeps -1, so it is tried again on the next update once the physics component is
    // there.
    if (physics == nullptr) continue;
    // Brushes of one vehicle lie next to each other: with two wheels each, the first bike has 0
    // and 1 and the second starts at 2.
    entry.firstBrush = m_Brushes.Count();
    entry.brushes = static_cast<int>(physics->GetNumWheels());
    for (int w = 0; w < entry.brushes; ++w) m_Brushes.PushBack(m_pDeformator->CreateBrush());
  }
}

void HeightMapDeformationModule::Update(float, float) {
  DeformationPoint point;
  HandGlobalDeformation();
  const float source = m_pSource != nullptr ? m_pSource->GetValue() : 0.0f;
  // The value is a divisor for the strength below, so zero is replaced by a tiny number.
  point.deformation = source != 0.0f ? source : 0.00001f;

  if (m_pDeformator == nullptr) BindSection();
  if (m_pDeformator == nullptr) return;
  MakeBrushes();

  float maxDistance = kMaxDistance;
  float minDistance = kMinDistance;
  const CGameWorld::TerrainDeformationSettings* settings = m_pWorld != nullptr ? m_pWorld->GetTerrainDeformationSettings() : nullptr;
  if (settings != nullptr) {
    maxDistance = settings->maxDistance;
    minDistance = settings->minDistance;
    // The lower limit keeps the division of the wheel load from dividing by zero.
    point.normaliser = std::max(settings->normaliser, 0.00001f);
  }
  // Holds the defaults for wheels when the world has no settings; it is copied before the loop
  // starts to overwrite point.
  const DeformationPoint base = point;

  int onGround = 0;
  for (const VehicleEntry& entry : m_Vehicles) {
    const CZL_PhysicsComponent* physics = entry.vehicle->GetPhysicsComponent();
    // Without brushes firstBrush is -1 and would index before the array.
    if (physics == nullptr || entry.firstBrush < 0) continue;
    // The rider's steering leans the brush's shape to the side it turns.
    const int steer = std::clamp(static_cast<int>(physics->m_sInput.cSteer), -127, 127);
    // The clamp keeps the ratio within -1 to 1; a steer of 64 gives about 0.5.
    point.ratio = static_cast<float>(steer) / 127.0f;
    // The wheel count may differ from when the brushes were made; going past entry.brushes would
    // use the next vehicle's brushes.
    const int wheels = std::min(entry.brushes, static_cast<int>(physics->GetNumWheels()));
    for (int w = 0; w < wheels; ++w) {
      KIV::Brush* brush = m_Brushes[entry.firstBrush + w];
      const Physics::Wheel* wheel = physics->GetWheel(static_cast<KIV::uint32>(w));
      if (wheel == nullptr || brush == nullptr) continue;
      if (!wheel->m_bOnGround) {
        // Lifting the brush ends its contact, so the next landing starts with a point of its own
        // whatever the distance.
        if (brush->IsOnGround()) brush->RaiseFromGround();
        continue;
      }
      ++onGround;
      // Each wheel starts from the settings (or the defaults), not from the previous wheel's values.
      point.width = settings != nullptr ? settings->factors[0] : base.width;
      point.depth = settings != nullptr ? settings->factors[1] : base.depth;
      point.strength = settings != nullptr ? settings->factors[2] : base.strength;
      // The shape has to be refilled per wheel because its last value is multiplied in place
      // below: at a ratio of 0.5 the second wheel would otherwise get 0.25.
      for (int k = 0; k < 4; ++k) point.shape[k] = settings != nullptr ? settings->shape[k] : base.shape[k];
      point.width = RutFinite(wheel->m_width * 0.5f * point.width);
      // Depth grows with load: a load of 1500, a normaliser of 3000 and a factor of 0.5 give 0.25.
      point.depth = std::clamp(RutFinite(wheel->m_fLoad / point.normaliser * point.depth), -1.0f, 1.0f);
      point.position[0] = wheel->m_sContact.m_positionNoBump.x;
      // The brush works in the ground plane, so its second coordinate is the world's z.
      point.position[1] = wheel->m_sContact.m_positionNoBump.z;
      point.shape[3] *= point.ratio;
      // How hard the tyre works the ground: the share of its load it pushes along the ground.
      const KIV::GVector3& t = wheel->m_vTraction;
      const float force = wheel->m_fLoad > 0.0f ? std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z) / wheel->m_fLoad : 0.0f;
      point.strength = std::clamp(RutFinite(point.depth * force / point.deformation), -1.0f, 1.0f);
      // A brush off the ground takes its point without a distance test, so a bad position has to
      // be stopped here.
      if (!std::isfinite(point.position[0]) || !std::isfinite(point.position[1])) continue;
      if (brush->IsOnGround()) {
        const float* at = brush->GetPosition();
        const float dx = point.position[0] - at[0];
        const float dz = point.position[1] - at[1];
        const float d = std::sqrt(dx * dx + dz * dz);
        // A step this long is a jump, not rolling, so the brush is lifted instead of taking the
        // point. Steps up to minDistance add nothing, which keeps a standing or slow wheel from
        // piling up points; its distance is still measured from the brush's position.
        if (d >= maxDistance) {
          brush->RaiseFromGround();
        } else if (d > minDistance) {
          brush->AddPoint(point);
        }
      } else {
        brush->AddPoint(point);
      }
    }
  }
  // Logs on the first frame that gets this far and on every 600th after it; frames without a
  // deformator are not counted.
  if ((m_uFrames++ % 600u) == 0u) {
    int points = 0, strokes = 0;
    for (const KIV::Brush* brush : m_Brushes) points += brush->GetPointCount(), strokes += brush->GetStrokeCount();
    DeformationLog().Info("%d rut brushes of %d bikes, %d wheels on the ground: %d points in %d strokes", m_Brushes.Count(),
                          m_Vehicles.Count(), onGround, points, strokes);
  }
}

}  // namespace GraphicModule
