// Fuzz target of the collision, framing, motion, smorzer and shake records: any bytes are a document (binary image,
// or XML text with bit 3 of the first byte set) whose root's elements are read as the record their
// "Record" attribute names. Records of behaviours the library makes then drive their behaviour for
// a few frames over a small flat track with a wall and a bordered line, the camera dragged about,
// the clock stopping and running back. Nothing may crash, and from finite records no NaN may reach
// the view.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/FramingBehaviours.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/ShakeBehaviours.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/TrackBehaviours.h"
#include "cameralib/fuzz/SlopedFuzzGround.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "physics/splines/CurveFollower.h"
#include "physics/terrain/AdjMap.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace cameralib;
using V3 = KIV::GVector3;

// One row of the table below: the name a document uses, the metadata to read the record with, and
// a factory for the behaviour it feeds. A null make means the record is only read and destroyed.
struct Kind {
  const char* name;
  const KIV::Metadata::Class* (*cls)();
  CZL_Behaviour* (*make)();
};

template <class P>
const KIV::Metadata::Class* ClassOf() {
  return P::GetMetadata();
}
template <class B>
CZL_Behaviour* Make() {
  return MemNew<B>();
}

// Names are matched exactly, and their spelling is not uniform: some rows have no namespace
// prefix. The two pointers of a row must belong together, because ReadDocument casts the record
// without a type check before handing it to the behaviour.
const Kind kKinds[] = {
    {"cameralib::CZL_BehavPhotoModeCollisionSZL_Params", &ClassOf<CZL_BehavPhotoModeCollision::SZL_Params>,
     &Make<CZL_BehavPhotoModeCollision>},
    {"cameralib::CZL_BehavCollisionSZL_Params", &ClassOf<CZL_BehavCollision::SZL_Params>, &Make<CZL_BehavCollision>},
    {"cameralib::CZL_BehavSmorzerSZL_Params", &ClassOf<CZL_BehavSmorzer::SZL_Params>, &Make<CZL_BehavSmorzer>},
    {"cameralib::CZL_BehavScreenSpaceSmorzerSZL_Params", &ClassOf<CZL_BehavScreenSpaceSmorzer::SZL_Params>,
     &Make<CZL_BehavScreenSpaceSmorzer>},
    {"cameralib::CZL_BehavShakeSZL_Params", &ClassOf<CZL_BehavShake::SZL_Params>, &Make<CZL_BehavShake>},
    {"cameralib::CZL_BehavWaveEffectSZL_Params", &ClassOf<CZL_BehavWaveEffect::SZL_Params>, &Make<CZL_BehavWaveEffect>},
    {"cameralib::CZL_BehavNearRectCollisionSZL_Params", &ClassOf<CZL_BehavNearRectCollision::SZL_Params>,
     &Make<CZL_BehavNearRectCollision>},
    {"cameralib::CZL_BellEdgeEllipseCollisionSZL_Params", &ClassOf<CZL_BellEdgeEllipseCollision::SZL_Params>,
     &Make<CZL_BellEdgeEllipseCollision>},
    {"cameralib::CZL_BehavObstacleReactorSZL_Params", &ClassOf<CZL_BehavObstacleReactor::SZL_Params>,
     &Make<CZL_BehavObstacleReactor>},
    {"cameralib::CZL_NearplaneAdjusterSZL_Params", &ClassOf<CZL_NearplaneAdjuster::SZL_Params>,
     &Make<CZL_NearplaneAdjuster>},
    {"cameralib::CZL_BehavAutoFocalSZL_Params", &ClassOf<CZL_BehavAutoFocal::SZL_Params>, &Make<CZL_BehavAutoFocal>},
    {"cameralib::CZL_BehavSpeedToFocalSZL_Params", &ClassOf<CZL_BehavSpeedToFocal::SZL_Params>,
     &Make<CZL_BehavSpeedToFocal>},
    {"cameralib::CZL_BehavQuickWatchSZL_Params", &ClassOf<CZL_BehavQuickWatch::SZL_Params>, &Make<CZL_BehavQuickWatch>},
    {"cameralib::CZL_Behav2DQuickWatchSZL_Params", &ClassOf<CZL_Behav2DQuickWatch::SZL_Params>,
     &Make<CZL_Behav2DQuickWatch>},
    {"CZL_DirAlignCamBehav", &ClassOf<CZL_DirAlignCamBehav::SZL_Params>, &Make<CZL_DirAlignCamBehav>},
    {"cameralib::CZL_BehavConstantRotationSZL_Params", &ClassOf<CZL_BehavConstantRotation::SZL_Params>,
     &Make<CZL_BehavConstantRotation>},
    {"cameralib::CZL_BehavExtraFocalSZL_Params", &ClassOf<CZL_BehavExtraFocal::SZL_Params>, &Make<CZL_BehavExtraFocal>},
    {"cameralib::CZL_BehavZoomSZL_Params", &ClassOf<CZL_BehavZoom::SZL_Params>, &Make<CZL_BehavZoom>},
    {"cameralib::CZL_BehavReplayZoomSZL_Params", &ClassOf<CZL_BehavReplayZoom::SZL_Params>, &Make<CZL_BehavReplayZoom>},
    {"cameralib::CZL_BehavRotationSZL_Params", &ClassOf<CZL_BehavRotation::SZL_Params>, &Make<CZL_BehavRotation>},
    {"cameralib::CZL_BehavRollSZL_Params", &ClassOf<CZL_BehavRoll::SZL_Params>, &Make<CZL_BehavRoll>},
    {"cameralib::CZL_BehavMoverSZL_Params", &ClassOf<CZL_BehavMover::SZL_Params>, nullptr},
    {"cameralib::CZL_BehavCameraModifierSZL_Params", &ClassOf<CZL_BehavCameraModifier::SZL_Params>, &Make<CZL_BehavCameraModifier>},
    {"cameralib::CZL_BehavCameraSwitchSZL_Params", &ClassOf<CZL_BehavCameraSwitch::SZL_Params>,
     &Make<CZL_BehavCameraSwitch>},
    {"AnimOffset", &ClassOf<CZL_BehavAnimOffset::SZL_Params>, nullptr},
    {"AnimPosition", &ClassOf<CZL_BehavAnimPosition::SZL_Params>, nullptr},
    {"AnimZoom", &ClassOf<CZL_BehavAnimZoom::SZL_Params>, nullptr},
};

const Kind* FindKind(CZL_XmlElement* element) {
  if (!element->HasAttribute(u"Record")) return nullptr;
  const char16_t* wide = element->GetAttributeW(u"Record");
  char name[128] = {};
  // Keeps the low byte of each character, enough for the ASCII names of the table. The stop at 127
  // leaves the last zero of the array in place, so strcmp finds an end even for a very long
  // attribute.
  for (int i = 0; wide != nullptr && wide[i] != 0 && i < 127; ++i) name[i] = static_cast<char>(wide[i]);
  for (const Kind& kind : kKinds) {
    if (std::strcmp(kind.name, name) == 0) return &kind;
  }
  return nullptr;
}

// Every 4-byte word of the record after the table pointer reads as a moderate finite float.
bool FiniteRecord(const void* record, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(record);
  // With 8-byte pointers the words tested lie at offsets 8, 12, 16 and so on. Integers and
  // pointers are read as floats too: an int of 1 is a tiny number and passes, an int of -1 has the
  // bits of a NaN and fails.
  for (size_t offset = sizeof(void*); offset + sizeof(float) <= size; offset += sizeof(float)) {
    float value;
    std::memcpy(&value, bytes + offset, sizeof value);
    // Finite is not enough, as huge values can overflow to infinity in a product, and infinity
    // minus infinity is NaN. A false result only switches off the NaN check in Drive; the
    // behaviour still runs with the record.
    if (!std::isfinite(value) || std::fabs(value) > 1e6f) return false;
  }
  return true;
}

// The rider's stand-in: on the line, with its follower along it.
class LineTarget : public CZL_BaseTarget {
 public:
  const KIV::GMatrix& GetMatrix(int) const override { return m_Matrix; }
  const CZL_CurveFollower* GetTrackFollower() const override { return &m_Follower; }
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
  CZL_CurveFollower m_Follower;
};

class WallManager : public CZL_CameraMng {
 public:
  WallManager() : CZL_CameraMng("FuzzCollision", 0, nullptr) {}
  bool RayQuery(const V3& start, const V3& end, V3& hit, V3& normal) override {
    return FuzzWallRayQuery(start, end, hit, normal);
  }
};

struct Track {
  CZL_AdjMap map;
  CZL_SampledSpline line;
  bool ready = false;
};

// Built on the first call and shared by all later inputs of the process, so a change made to it
// while driving would carry over.
Track& TheTrack() {
  static Track track;
  if (!track.ready) {
    track.ready = true;
    LoadSlopedFuzzGround(track.map);
    const int samples = 24;
    track.line.Allocate(samples);
    for (int i = 0; i < samples; ++i) {
      track.line.Sample[i].Point = {12.0f, 0.0f, float(i)};
      track.line.Sample[i].EndDistance = float(samples - 1 - i);
      // Samples 0 and 1 get 99, samples 5, 10, 15 and 20 get 98.5 and the others 4, so the left
      // border jumps between near and far along the line while the right one stays at 4.
      track.line.Sample[i].LeftDistance = i < 2 ? 99.0f : (i % 5 == 0 ? 98.5f : 4.0f);
      track.line.Sample[i].RightDistance = 4.0f;
    }
    track.line.ComputeFrames();
    // The length passed is 23, the distance between the first and last points; it has to follow
    // the sample count and the unit spacing if either changes.
    track.line.Setup("FuzzLine", float(samples - 1), false);
  }
  return track;
}

void CheckFinite(const SZL_CameraData& context) {
  const float values[] = {context.m_vPosition.x, context.m_vPosition.y, context.m_vPosition.z,
                          context.m_vInterest.x, context.m_vInterest.y, context.m_vInterest.z,
                          context.m_fFov,        context.m_fNear,       context.m_fZoomFactor};
  // Infinity passes this test; only NaN aborts, which the fuzzer reports as a crash.
  for (float value : values) {
    if (std::isnan(value)) std::abort();
  }
}

void Drive(CZL_Behaviour* behaviour, bool checkFinite) {
  Track& track = TheTrack();
  // The context receives plain pointers to this target and to locals below, so they have to live
  // until Deactivate has run.
  LineTarget target;
  target.m_Matrix.m[3][0] = 12.0f;
  target.m_Matrix.m[3][1] = 1.0f;
  target.m_Matrix.m[3][2] = 10.0f;
  target.m_Follower.Attach(&track.line, nullptr, {12.0f, 0.0f, 10.0f});
  WallManager manager;
  SZL_CameraData& context = manager.GetCameraData();
  context.m_pTarget = &target;
  context.m_pCollisionWorld = &track.map;
  context.m_vTargetPosition = {12.0f, 1.0f, 10.0f};
  context.m_TargetFrame.m_Matrix = target.m_Matrix;
  // From frame 8 on the target brings its own ground follower.
  std::unique_ptr<CollisionLib::TerrainFollower> owned(track.map.CreateFollowerAt(12.0f, 10.0f));
  if (owned == nullptr) return;
  CollisionLib::TerrainFollower& ground = *owned;
  // A rider beside the line for the mounds.
  SZL_ParticipantRecord rider;
  rider.m_bValid = true;
  rider.m_Matrix = target.m_Matrix;
  context.m_Participants.push_back(rider);
  const V3 direction{1.0f, 0.0f, 0.2f};
  if (auto* align = dynamic_cast<CZL_DirAlignCamBehav*>(behaviour)) align->SetDirectionSource(&direction);
  context.m_vPosition = {12.0f, 1.5f, 4.0f};
  context.m_vInterest = {12.0f, 1.0f, 10.0f};
  behaviour->Activate(context);
  // Dragged about: through the wall, under the ground, off the line's borders and ends, onto the
  // target, beyond the map.
  static const V3 kPlaces[] = {{12.0f, 1.5f, 4.0f},  {12.0f, 0.2f, 14.0f}, {19.0f, 1.0f, 8.0f},  {5.0f, -2.0f, 9.0f},
                               {12.0f, 1.0f, 10.0f}, {12.0f, 1.0f, -3.0f}, {40.0f, 30.0f, 30.0f}, {12.0f, 1.5f, 23.5f}};
  // Two rounds over the eight places: frames 0 to 7 without a ground follower on the target,
  // frames 8 to 15 with one. The special cases below fall on different frames, so a failure points
  // to one condition.
  for (int frame = 0; frame < 16; ++frame) {
    const V3& at = kPlaces[frame % 8];
    // Frames 2, 5, 8, 11 and 14 keep the position the last update left, so the behaviour also
    // works on its own output. Places 2 and 5, missed in the first round, come up at frames 10 and
    // 13.
    if (frame % 3 != 2) context.m_vPosition = at;
    // Camera and interest coincide, here at (12, 0.2, 14), so the view direction has length zero
    // and cannot be normalised.
    if (frame == 9) context.m_vInterest = context.m_vPosition;
    context.m_fTargetSpeed = 3.0f * float(frame);
    // Frame 6 stops the clock, which puts a zero under any division by the step, and frame 10 runs
    // it back. Real time keeps moving forward on both.
    context.m_fTimeStep = frame == 6 ? 0.0f : (frame == 10 ? -1.0f / 60.0f : 1.0f / 60.0f);
    context.m_fRealTimeStep = 1.0f / 60.0f;
    // Each flag is assigned from a comparison, so it holds for one frame and clears itself on the
    // next.
    context.m_bCollisionOff = frame == 12;
    context.m_bClockBackwards = frame == 11;
    context.m_bReset = frame == 13;
    context.m_bSwitchInProgress = frame == 14;
    context.m_bInterestFixed = frame == 15;
    context.m_TargetFrame.m_pTerrainFollower = frame >= 8 ? &ground : nullptr;
    if (auto* collision = dynamic_cast<CZL_BehavCollision*>(behaviour)) {
      bool hit = false;
      // The results of these direct calls are dropped. They run before Update, so anything they
      // change in the context passes through it and is covered by the check that follows.
      collision->SweepToTarget(context, context.m_vPosition, context.m_vInterest, hit);
      collision->TestNearRect(context, 1.0f + 0.1f * float(frame), (frame & 1) != 0, nullptr);
      if (collision->GetCornerFollower() != nullptr) {
        collision->LiftAboveTerrain(context, *collision->GetCornerFollower(), true);
      }
      collision->ClampToMinElevation(context, {context.m_vPosition.x + 0.5f, 0.0f, context.m_vPosition.z});
    }
    behaviour->Update(context);
    if (checkFinite) CheckFinite(context);
  }
  behaviour->Deactivate(context);
}

void ReadDocument() {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml->OpenDocument("Fuzz.xml", true);
  if (doc == nullptr) return;
  if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
    int elements = 0;
    // At most 64 elements are handled, which bounds the work one input can cause. Other nodes are
    // not counted, but elements with an unknown record name are.
    for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr && elements < 64; e = e->GetNext()) {
      if (!e->IsElement()) continue;
      ++elements;
      const Kind* kind = FindKind(e);
      if (kind == nullptr) continue;
      const KIV::Metadata::Class* cls = kind->cls();
      XmlMetadataReader reader;
      void* record = reader.ReadElement(e, nullptr, cls);
      if (record == nullptr) continue;
      if (kind->make != nullptr) {
        CZL_Behaviour* behaviour = kind->make();
        if (behaviour != nullptr) {
          // A cast from void* adjusts nothing, so SZL_Params must sit at the very start of each
          // record whose row has a make function.
          behaviour->SetParams(static_cast<CZL_Behaviour::SZL_Params*>(record));
          Drive(behaviour, FiniteRecord(record, cls->GetSize()));
          // The behaviour was given the record's address, so it goes first and the record after
          // it.
          MemDelete(behaviour);
        }
      }
      if (cls->GetInstancer() != nullptr) cls->GetInstancer()->Destroy(record);
    }
  }
  xml->Close(doc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes that are not served as a document never reach the reader, but the reset below runs
  // either way.
  if (fuzzsupport::ServeDocumentInput(data, size)) ReadDocument();
  fuzzsupport::ResetFileLayer();
  return 0;
}
