// Fuzz target: the crowd behaviours' inputs. The first part of the input is the crowd level
// parameter's text, the second the spectators' and photographers' positions (three bytes each), the
// third the vehicle's path and its collisions (four bytes a frame: position along and across the
// track, collision impulse and offset). The four behaviours are attached on a 200 m straight and run.
#include <cstdint>
#include <string>
#include <vector>

#include "gclib/behaviours/CrowdBehaviours.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/tests/support/CrowdScene.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/core/Hash.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/Object.h"

namespace {

// A finite body for the collisions: an inverse mass of 0.01 is a mass of 100.
class Body : public Physics::Object {
 public:
  float GetInverseMass() const override { return 0.01f; }
};

// Maps a byte linearly onto offset to offset + 255 * scale, so the result is finite for every
// input. Scale 0.9 and offset -10 give -10 to 219.5, which runs past both ends of the 200 m
// straight.
float Coordinate(uint8_t b, float scale, float offset) { return static_cast<float>(b) * scale + offset; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 3);
  crowdtest::CrowdScene scene;
  std::vector<KIV::GVector3> spectators, photographers;
  // An incomplete triple at the end is dropped, and the cap of 90 bytes allows at most 30 people.
  for (size_t i = 0; i + 2 < parts[1].size() && i < 90; i += 3) {
    const auto* p = reinterpret_cast<const uint8_t*>(parts[1].data() + i);
    // The first byte does two jobs: it sets the position along the track and its low bit picks the
    // list. 20 gives a spectator at x = 0, 21 a photographer at x = 1.
    const KIV::GVector3 at{Coordinate(p[0], 1.0f, -20.0f), Coordinate(p[1], 0.05f, -2.0f), Coordinate(p[2], 0.3f, -40.0f)};
    ((p[0] & 1) != 0 ? photographers : spectators).push_back(at);
  }
  // The same spectators fill this group and the next; either list may be empty.
  scene.AddGroup("ReactionBehaviour1", {"StartCollisionAnim"}, spectators, 0.5f);
  scene.AddGroup("ReactionBehaviour3", {"StartBusyAnim"}, spectators, 0.0f);
  scene.AddGroup("ReactionBehaviour2", {"StartPhotoAnim"}, photographers, 2.0f, {"Bip01", "Bip01_R_Hand.anim_photogr_rain"});
  // The input's length picks the scene: 7 bytes give three emitters, Flash0 to Flash2, and the tag
  // "High" below.
  for (int e = 0; e < static_cast<int>(size % 4); ++e) scene.AddEmitter(("Flash" + std::to_string(e)).c_str(), 30.0f, 1.0f);
  objtest::Ref<KIV::CObject3d> stand(KIV::NewObject<KIV::CObject3d>("Stand"));
  scene.world->GetObjects().Add(stand);
  GCLib::GraphicItem item;
  item.AddObject(stand, (size & 1) != 0 ? "High" : "Medium", nullptr, 0);
  {
    // Declared after the scene and the item, whose addresses they receive, so the behaviours are
    // destroyed before both.
    GCLib::CrowdCollAnimBehaviour collisions;
    GCLib::CrowdReactionBehaviour busy;
    GCLib::PhotographersBehaviour photos;
    GCLib::CrowdLevelBehaviour level;
    level.AddGraphicItem(&item);
    level.AddParameter(KIV::Hash64("Level"), parts[0].c_str());
    level.Attach(scene.component.get());
    collisions.SetTrackSpline(&scene.spline);
    busy.SetTrackSpline(&scene.spline);
    photos.SetTrackSpline(&scene.spline);
    collisions.Attach(scene.component.get());
    busy.Attach(scene.component.get());
    photos.Attach(scene.component.get());
    GCLib::BehaviourInput input(1);
    Body body;
    const std::string& path = parts[2];
    for (size_t i = 0; i + 3 < path.size() && i < 4 * 400; i += 4) {
      const auto* p = reinterpret_cast<const uint8_t*>(path.data() + i);
      input.m_PhysicsMatrix.m[3][0] = Coordinate(p[0], 0.9f, -10.0f);
      input.m_PhysicsMatrix.m[3][2] = Coordinate(p[1], 0.2f, -25.0f);
      // Bytes 129 to 255 report a collision with an impulse of 160 to 5200, so it is positive
      // despite the negative offset.
      if (p[2] > 128) {
        Physics::CollisionInfo collision;
        collision.contactPoint = KIV::GVector3{input.m_PhysicsMatrix.m[3][0], 0.0f, Coordinate(p[3], 0.4f, -50.0f)};
        collision.impulse = Coordinate(p[2], 40.0f, -5000.0f);
        collision.ownObject = (p[3] & 1) != 0 ? &body : nullptr;
        collisions.OnVehicleCollision(collision);
      }
      // The fourth byte is used three times: 5 puts the contact at z = -48, names the body as own
      // object and advances by 0.25. A multiple of 8 advances by zero.
      scene.Advance((p[3] & 7) * 0.05f);
      collisions.Update(&input);
      busy.Update(&input);
      photos.Update(&input);
    }
  }
  return 0;
}
