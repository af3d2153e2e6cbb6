/*
 * Plays node animation from position and rotation tracks, and drops to fixed poses where the
 * motion's detail would not be noticed. CreateMotionLinks first stores in the instance which
 * submotion drives which node; Update and CalcNodeTransform then read those links to sample,
 * retarget and mirror. Update chooses between sampling, blending and resting by comparing a
 * distance with the submotion's maxError. Those errors come from CalcMaxErrors, which measures how
 * far a submotion moves its subtree and ends in UpdateMaxError to replace the negative markers.
 * Key caches live in the instance, so successive updates can reuse them.
 */
#include "animation/motion/SkeletalMotion.h"

#include <cmath>
#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Pose.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/motion/MotionInstance.h"

namespace AnimKit {
namespace {

// Closes the loop by repeating the first key fadeTime after the last one, so sampling runs back
// into the start value. With a last key at 2 s and a fadeTime of 0.3 the closing key is at 2.3 s,
// before StartAtZero is applied. Missing and empty tracks are left alone.
template <typename Track>
void LoopTrack(Track* track, float fadeTime) {
  if (!track || track->GetNumKeys() == 0) {
    return;
  }
  auto first = track->GetKey(0);
  first.time = track->GetLastTime() + fadeTime;
  track->AppendKey(first);
  track->StartAtZero();
}

// Takes the quaternion by value because it is normalized before the conversion; the caller's
// rotation stays as it was.
void AxisAngleOf(MCore::Quaternion q, MCore::Vector3& axis, float& angle) {
  q.Normalize();
  q.ToAxisAngle(axis, angle);
}

constexpr float kLargestFloat = 3.4028235e38f;
// Marks a node without a counterpart, both in the motion source table and in the retarget map.
constexpr uint16_t kNoSource = 0xFFFF;

bool ExcludedFromMirroring(const Node* node) { return (node->GetFlags() & Node::FLAG_EXCLUDE_FROM_MIRRORING) != 0; }

// The node and all its descendants, parents first.
void CollectSubTree(const Actor* actor, uint32_t root, MCore::Array<uint32_t>& out) {
  out.Clear(false);
  out.Add(root);
  // The list serves as its own queue: the length is read again at each pass, so appended children
  // are visited too. Root 2 with children 3 and 5, where 3 has child 4, gives 2, 3, 5, 4.
  // CalcMaxErrors depends on this order.
  for (uint32_t i = 0; i < out.GetLength(); ++i) {
    const Node* node = actor->GetNode(out[i]);
    for (uint32_t c = 0; c < node->GetNumChildNodes(); ++c) {
      out.Add(node->GetChildIndex(c));
    }
  }
}

int32_t FindNodeIndexById(const Actor* actor, uint32_t nameId) {
  for (uint32_t i = 0; i < actor->GetNumNodes(); ++i) {
    if (static_cast<uint32_t>(actor->GetNode(i)->GetNameId()) == nameId) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// The node whose motion a mirrored instance plays on node j (j itself when it has none).
uint32_t MotionSourceOf(const Actor* actor, const uint16_t* sources, uint32_t j) {
  const uint16_t source = sources[j];
  // A source index beyond the actor's nodes is treated like no source, which keeps the later
  // lookups by this result in range.
  if (ExcludedFromMirroring(actor->GetNode(j)) || source == kNoSource || source >= actor->GetNumNodes()) {
    return j;
  }
  return source;
}

// Mirror(t o inverse(S), n) o B with S the bind transform of the node's motion source and B its own.
void MirrorThroughSource(const MotionInstance* instance, const Actor* actor, uint32_t node, Transform& t) {
  const uint16_t* sources = actor->GetNodeMotionSources();
  // These cases leave t as it is. An excluded node must return here: MotionSourceOf would give the
  // node itself, and it would still be mirrored about its own bind transform.
  if (!instance->IsMirrored() || !sources || ExcludedFromMirroring(actor->GetNode(node))) {
    return;
  }
  const Transform* bind = instance->GetActorInstance()->GetTransformData().GetBindTransforms();
  const uint32_t source = MotionSourceOf(actor, sources, node);
  Transform inverse;
  // Removing the source's bind transform leaves only the motion relative to it, and that is what
  // gets mirrored. A source at rest leaves an identity offset, so the node lands on its own bind
  // transform even where the two sides are not built symmetrically.
  bind[source].InverseInto(inverse);
  Transform relative;
  t.MultiplyInto(inverse, relative);
  relative.Mirror(instance->GetMirrorPlaneNormal());
  relative.MultiplyInto(bind[node], t);
}

}  // namespace

SkeletalSubMotion::SkeletalSubMotion(const char* name) : m_nameId(static_cast<uint32_t>(MCore::GenerateStringId(name ? name : ""))) {}

SkeletalSubMotion::~SkeletalSubMotion() { RemoveTracks(); }

const char* SkeletalSubMotion::GetName() const { return MCore::GetStringById(static_cast<int32_t>(m_nameId)); }

// An existing track is returned with its keys. A caller that wants an empty one calls RemoveTracks
// first, as CreateFilteredSubMotion does.
QuaternionKeyTrack* SkeletalSubMotion::CreateRotationTrack() {
  if (!m_rotationTrack) {
    m_rotationTrack = new QuaternionKeyTrack();
  }
  return m_rotationTrack;
}

VectorKeyTrack* SkeletalSubMotion::CreatePositionTrack() {
  if (!m_positionTrack) {
    m_positionTrack = new VectorKeyTrack();
  }
  return m_positionTrack;
}

void SkeletalSubMotion::RemoveTracks() {
  delete m_rotationTrack;
  delete m_positionTrack;
  // The cleared pointers let the create methods allocate again and make a second call harmless.
  m_rotationTrack = nullptr;
  m_positionTrack = nullptr;
}

// Gives the share of the resting pose in the blend, rising along a half cosine from 0 at distance
// a to 1 at importance * maxError. With maxError 10, importance 1 and factor 0.5 the blend runs
// from 5 to 10: distance 5 gives 0, 7.5 gives 0.5 and 10 gives 1. The distance is not clamped, so
// the caller must pass one inside that range; an empty or negative range gives 0.
float SkeletalSubMotion::CalcLODWeight(float distance, float importance, float factor) const {
  const float a = maxError * factor * importance;
  const float range = importance * maxError - a;
  if (range < 0.000001f) {
    return 0.0f;
  }
  return (1.0f - std::cos(3.14159265f * (distance - a) / range)) * 0.5f;
}

// ---------------------------------------------------------------------------------------------

SkeletalMotion::~SkeletalMotion() {
  for (SkeletalSubMotion* s : m_subMotions) {
    delete s;
  }
  m_subMotions.Free();
}

// Shrinking deletes the submotions cut off. Growing adds null entries, which must be filled
// through SetSubMotion before the searches, the updates or sampling run, as these dereference
// entries without a check.
void SkeletalMotion::SetNumSubMotions(uint32_t count) {
  for (uint32_t i = count; i < m_subMotions.GetLength(); ++i) {
    delete m_subMotions[i];
  }
  const uint32_t old = m_subMotions.GetLength();
  m_subMotions.Resize(count);
  for (uint32_t i = old; i < count; ++i) {
    m_subMotions[i] = nullptr;
  }
}

void SkeletalMotion::SetSubMotion(uint32_t i, SkeletalSubMotion* subMotion) {
  // Setting the pointer already held must not delete it, or the slot would keep a dangling
  // pointer.
  if (m_subMotions[i] != subMotion) {
    delete m_subMotions[i];
  }
  m_subMotions[i] = subMotion;
}

SkeletalSubMotion* SkeletalMotion::FindSubMotionByName(const char* name) const {
  for (SkeletalSubMotion* s : m_subMotions) {
    if (std::strcmp(s->GetName(), name ? name : "") == 0) {
      return s;
    }
  }
  return nullptr;
}

int32_t SkeletalMotion::FindSubMotionIndexById(uint32_t nameId) const {
  for (uint32_t i = 0; i < m_subMotions.GetLength(); ++i) {
    if (m_subMotions[i]->GetNameId() == nameId) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void SkeletalMotion::UpdateMaxTime() {
  // Starts from 0 and not from the current maximum, so the time can also shrink after tracks were
  // removed or shortened.
  float maxTime = 0.0f;
  for (const SkeletalSubMotion* s : m_subMotions) {
    if (s->GetRotationTrack() && s->GetRotationTrack()->GetNumKeys() > 0 && s->GetRotationTrack()->GetLastTime() > maxTime) {
      maxTime = s->GetRotationTrack()->GetLastTime();
    }
    if (s->GetPositionTrack() && s->GetPositionTrack()->GetNumKeys() > 0 && s->GetPositionTrack()->GetLastTime() > maxTime) {
      maxTime = s->GetPositionTrack()->GetLastTime();
    }
  }
  SetMaxTime(maxTime);
}

void SkeletalMotion::MakeLoopable(float fadeTime) {
  for (SkeletalSubMotion* s : m_subMotions) {
    LoopTrack(s->GetRotationTrack(), fadeTime);
    LoopTrack(s->GetPositionTrack(), fadeTime);
  }
  UpdateMaxTime();
}

// Replaces negative errors, which mean "not measurable", by the largest measured one. Errors of 2,
// 5 and -1 become 2, 5 and 5, and the motion's error is 5.
void SkeletalMotion::UpdateMaxError() {
  float largest = 0.0f;
  bool anyNegative = false;
  bool allNegative = !m_subMotions.IsEmpty();
  for (const SkeletalSubMotion* s : m_subMotions) {
    if (s->maxError < 0.0f) {
      anyNegative = true;
    } else {
      allNegative = false;
    }
    // The largest float marks a submotion whose node was not found. Counting it would make the
    // motion's error useless as a limit for the distance in Update.
    if (s->maxError < 3.4028235e38f && s->maxError > largest) {
      largest = s->maxError;
    }
  }
  // Without a usable measurement the fallback is a large error, so that submotions with negative
  // errors are not put to rest at short distances. Errors of -1 and 0 end here too: the -1 becomes
  // 100000 while the 0 stays.
  if (m_subMotions.IsEmpty() || allNegative || (anyNegative && largest <= 0.0001f)) {
    largest = 100000.0f;
  }
  for (SkeletalSubMotion* s : m_subMotions) {
    if (s->maxError < 0.0f) {
      s->maxError = largest;
    }
  }
  SetMaxError(largest);
  SetMaxAcceptableError(largest);
}

// Compares in the actor's local bind pose and goes on after a mismatch, so that one call logs all
// of them. A submotion without a node of the same name is skipped and does not make the result
// false.
bool SkeletalMotion::CheckIfIsMatchingActorBindPose(const Actor* actor) const {
  bool matches = true;
  const Transform* bind = actor->GetBindPose();
  for (const SkeletalSubMotion* s : m_subMotions) {
    const Node* node = nullptr;
    for (uint32_t i = 0; i < actor->GetNumNodes() && !node; ++i) {
      if (actor->GetNode(i)->GetNameId() == static_cast<int32_t>(s->GetNameId())) {
        node = actor->GetNode(i);
      }
    }
    if (!node) {
      continue;
    }
    const Transform& b = bind[node->GetNodeIndex()];
    // The limit applies to the squared length, so positions may differ by up to 0.001 units.
    if ((b.position - s->bindPosePosition).SquareLength() > 0.000001f) {
      MCore::LogWarning(
          "Bind pose translation of the node '%s' (%f, %f, %f) does not match the skeletal submotion bind pose "
          "translation (%f, %f, %f).",
          node->GetName(), b.position.x, b.position.y, b.position.z, s->bindPosePosition.x, s->bindPosePosition.y,
          s->bindPosePosition.z);
      matches = false;
    }
    const MCore::Quaternion q = s->bindPoseRotation.ToQuaternion();
    MCore::Vector3 axisA;
    MCore::Vector3 axisB;
    float angleA;
    float angleB;
    // Both rotations are normalized on the way, so a difference in quaternion length alone is no
    // mismatch.
    AxisAngleOf(b.rotation, axisA, angleA);
    AxisAngleOf(q, axisB, angleB);
    if (std::fabs(angleA - angleB) > 0.000001f || std::fabs(axisA.x - axisB.x) > 0.000001f ||
        std::fabs(axisA.y - axisB.y) > 0.000001f || std::fabs(axisA.z - axisB.z) > 0.000001f) {
      MCore::LogWarning(
          "Bind pose rotation of the node '%s' (%f, %f, %f, %f) does not match the skeletal submotion bind pose "
          "rotation (%f, %f, %f, %f).",
          node->GetName(), b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w, q.x, q.y, q.z, q.w);
      matches = false;
    }
  }
  return matches;
}

// Only positions are taken over; the bind rotations of the submotions stay. Submotions without a
// node of their name keep their old position.
void SkeletalMotion::SetBindPosePositionsFromActor(const Actor* actor) {
  for (SkeletalSubMotion* s : m_subMotions) {
    const Node* node = actor->FindNodeByName(s->GetName());
    if (node) {
      s->bindPosePosition = actor->GetBindPose()[node->GetNodeIndex()].position;
    }
  }
}

// Copies chosen channels of one submotion into another, for instance to split off ground movement.
// Bits 1, 2 and 4 keep position x, y and z; bits 8, 16 and 32 keep rotation x, y and z. A mask of
// 21 (1 + 4 + 16) keeps movement along x and z and turning about y. The two names must differ,
// because the target's tracks are removed before the source's are read.
bool SkeletalMotion::CreateFilteredSubMotion(uint32_t mask, const char* sourceName, const char* targetName) {
  const SkeletalSubMotion* source = FindSubMotionByName(sourceName);
  if (!source) {
    return false;
  }
  SkeletalSubMotion* target = FindSubMotionByName(targetName);
  if (!target) {
    target = new SkeletalSubMotion(targetName);
    AddSubMotion(target);
  }
  const MCore::Vector3 ground(source->bindPosePosition.x, 0.0f, source->bindPosePosition.z);
  target->posePosition = ground;
  target->bindPosePosition = ground;
  const MCore::Quaternion r = source->bindPoseRotation.ToQuaternion();
  // Keeping only y and w and scaling them to unit length leaves the turn about the y axis. A
  // rotation of (0.5, 0.5, 0.5, 0.5) has len 0.7071 and gives (0, 0.7071, 0, 0.7071), a quarter
  // turn.
  const float len = std::sqrt(r.y * r.y + r.w * r.w);
  // A rotation without heading (y = w = 0) gives the identity heading instead of a division by zero.
  const MCore::Quaternion heading = len > 0.0f ? MCore::Quaternion(0.0f, r.y / len, 0.0f, r.w / len) : MCore::Quaternion();
  target->poseRotation = CompressedQuaternion::FromQuaternion(heading);
  target->bindPoseRotation = target->poseRotation;
  target->RemoveTracks();
  // A mask without position bits creates no track, so the target rests at the ground position set
  // above.
  if (source->GetPositionTrack() && (mask & 7u)) {
    VectorKeyTrack* track = target->CreatePositionTrack();
    const VectorKeyTrack* from = source->GetPositionTrack();
    for (uint32_t i = 0; i < from->GetNumKeys(); ++i) {
      const MCore::Vector3& v = from->GetKey(i).value;
      track->AddKey(from->GetKey(i).time,
                    MCore::Vector3((mask & 1u) ? v.x : 0.0f, (mask & 2u) ? v.y : 0.0f, (mask & 4u) ? v.z : 0.0f));
    }
    track->StartAtZero();
  }
  if (source->GetRotationTrack() && (mask & 56u)) {
    QuaternionKeyTrack* track = target->CreateRotationTrack();
    const QuaternionKeyTrack* from = source->GetRotationTrack();
    for (uint32_t i = 0; i < from->GetNumKeys(); ++i) {
      const MCore::Quaternion q = from->GetKey(i).value.ToQuaternion();
      MCore::Quaternion kept((mask & 8u) ? q.x : 0.0f, (mask & 16u) ? q.y : 0.0f, (mask & 32u) ? q.z : 0.0f, q.w);
      // A quaternion and its negative are the same rotation; flipping brings the kept keys to w >=
      // 0. Dropping components shortens the quaternion, hence the normalization before it is
      // compressed.
      if (kept.w < 0.0f) {
        kept = -kept;
      }
      kept.Normalize();
      track->AppendKey({CompressedQuaternion::FromQuaternion(kept), from->GetKey(i).time});
    }
    track->StartAtZero();
  }
  return true;
}

// --- Sampling ----------------------------------------------------------------------------------

void SkeletalMotion::CreateMotionLinks(Actor* actor, MotionInstance* instance) {
  MCore::Array<int16_t>& links = instance->EditMotionLinks();
  const uint32_t numNodes = actor->GetNumNodes();
  if (links.GetLength() != numNodes) {
    links.Resize(numNodes);
  }
  // Nodes outside the chosen subtree and nodes without a submotion are not written below, so old
  // links have to be cleared first.
  for (int16_t& l : links) {
    l = -1;
  }
  const auto linkByName = [&](uint32_t node, uint32_t nameId) {
    const int32_t index = FindSubMotionIndexById(nameId);
    if (index >= 0) {
      links[node] = static_cast<int16_t>(index);
    }
  };
  const int32_t start = instance->GetStartNodeIndex();
  MCore::Array<uint32_t> nodes;
  // A negative or out of range start node selects the whole skeleton; otherwise only the start
  // node and its descendants are linked.
  if (start < 0 || static_cast<uint32_t>(start) >= numNodes) {
    nodes.Resize(numNodes);
    for (uint32_t i = 0; i < numNodes; ++i) {
      nodes[i] = i;
    }
  } else {
    CollectSubTree(actor, static_cast<uint32_t>(start), nodes);
  }
  const uint16_t* sources = actor->GetNodeMotionSources();
  if (instance->IsMirrored() && sources) {
    // A mirrored node plays the submotion of its motion source, so the link is looked up by the
    // source's name. MirrorThroughSource uses the same source for its bind transform, and the two
    // must agree. The retarget map is not used in this case.
    for (uint32_t j : nodes) {
      linkByName(j, static_cast<uint32_t>(actor->GetNode(MotionSourceOf(actor, sources, j))->GetNameId()));
    }
    return;
  }
  const uint16_t* map = actor->GetRetargetNodeMap();
  const Actor* source = actor->GetRetargetSourceActor();
  for (uint32_t j : nodes) {
    uint32_t nameId = static_cast<uint32_t>(actor->GetNode(j)->GetNameId());
    // The map applies only when the whole skeleton is played. With map[4] = 9, node 4 looks for
    // the submotion named like node 9 of the source actor; an entry without a valid source falls
    // back to the node's own name.
    if (start < 0 && map && source && map[j] != kNoSource && map[j] < source->GetNumNodes()) {
      nameId = static_cast<uint32_t>(source->GetNode(map[j])->GetNameId());
    }
    linkByName(j, nameId);
  }
}

// Computes one node at any time without level of detail and without the instance's key caches, so
// it does not disturb the state Update keeps. A node without a valid link gets the actor
// instance's current local transform, with neither retargeting nor mirroring.
void SkeletalMotion::CalcNodeTransform(const MotionInstance* instance, Transform& out, Actor* actor, uint32_t node, float time,
                                       bool retarget) const {
  const ActorInstance* actorInstance = instance->GetActorInstance();
  const MCore::Array<int16_t>& links = instance->GetMotionLinks();
  if (node >= links.GetLength() || links[node] < 0 || static_cast<uint32_t>(links[node]) >= m_subMotions.GetLength()) {
    out = actorInstance->GetLocalTransform(node);
    return;
  }
  const SkeletalSubMotion* s = m_subMotions[static_cast<uint32_t>(links[node])];
  out.position = s->posePosition;
  if (s->GetPositionTrack()) {
    s->GetPositionTrack()->Sample(time, out.position);
  }
  out.rotation = s->GetRotationTrack() ? s->GetRotationTrack()->Sample(time) : s->poseRotation.ToQuaternion();
  if (retarget) {
    // Shifts the motion by the difference of the two bind positions. A sampled height of 100 with
    // a submotion bind height of 95 and an actor bind height of 80 becomes 85.
    out.position += actorInstance->GetTransformData().GetBindTransforms()[node].position - s->bindPosePosition;
  }
  MirrorThroughSource(instance, actor, node, out);
}

void SkeletalMotion::BeginSampling(MotionInstance* instance, SampleState& state) const {
  state.time = instance->GetCurrentTime();
  // The state holds pointers into the instance, so indices written during sampling are there for
  // the next update. Both caches are indexed by node, not by submotion.
  state.keyCache = instance->GetCachedKeyIndices();
  state.positionKeyCache = instance->GetCachedPositionKeys();
}

// The two flags tell whether a track exists for that channel; without one, out holds the fixed
// pose value. Only rotation sampling counts as a cache hit or miss.
void SkeletalMotion::SampleSubMotion(uint32_t index, uint32_t node, SampleState& state, Transform& out,
                                     bool& animatedPosition, bool& animatedRotation) const {
  const SkeletalSubMotion* s = m_subMotions[index];
  const VectorKeyTrack* positions = s->GetPositionTrack();
  const QuaternionKeyTrack* rotations = s->GetRotationTrack();
  animatedPosition = positions != nullptr;
  animatedRotation = rotations != nullptr;
  out.position = s->posePosition;
  if (positions) {
    positions->SampleFrom(state.time, out.position, state.positionKeyCache[node]);
  }
  if (rotations) {
    bool hit = false;
    out.rotation = rotations->Sample(state.time, &state.keyCache[node], &hit);
    hit ? ++state.hits : ++state.misses;
  } else {
    out.rotation = s->poseRotation.ToQuaternion();
  }
}

void SkeletalMotion::Update(const Pose* inPose, Pose* outPose, MotionInstance* instance) {
  ActorInstance* actorInstance = instance->GetActorInstance();
  const Actor* actor = actorInstance->GetActor();
  const uint32_t numNodes = actor->GetNumNodes();
  if (outPose->GetNumTransforms() != numNodes) {
    outPose->SetNumTransforms(numNodes, true);
  }
  float d = actorInstance->GetMotionLODDistance();
  const float c = actorInstance->GetMotionLODFactor();
  const float motionError = GetMaxError();
  if (actorInstance->GetFlags() & ActorInstance::FLAG_MOTIONLOD_MAXERROR) {
    // With this flag the distance is a fraction of the motion's error: 0.5 with an error of 8
    // gives 4. Otherwise a distance above the error is cut to it, so 50 becomes 8. A submotion
    // with error 8 then rests at importance 1 but is still sampled or blended at importance 2,
    // where its limit is 16.
    d = motionError * d;
  } else if (motionError < d) {
    d = motionError;
  }
  SampleState state;
  BeginSampling(instance, state);
  const MCore::Array<int16_t>& links = instance->GetMotionLinks();
  const bool retarget = instance->GetRetargetingEnabled();
  const uint32_t lodLevel = actorInstance->GetSkeletalLODLevel();
  const Transform* bind = actorInstance->GetTransformData().GetBindTransforms();
  const uint32_t numLinks = links.GetLength();
  // Only a mirrored instance of an actor with motion sources has nodes to mirror: asked once here
  // instead of at every node.
  const bool mirror = instance->IsMirrored() && actor->GetNodeMotionSources() != nullptr;
  // A node without a sub-motion keeps the input pose's transform. Sampled into the pose it reads
  // (as the motion nodes sample) that transform is already in place, and only a mirror changes it.
  const bool copyUnlinked = inPose != outPose;
  const uint32_t numSubMotions = m_subMotions.GetLength();
  const auto sampleNode = [&](uint16_t g, uint32_t link) __attribute__((always_inline)) {
    Transform& out = outPose->GetTransform(g);
    const Node* node = actor->GetNode(g);
    // A node disabled at this level keeps whatever the output pose holds.
    if (!node->IsEnabledInSkeletalLOD(lodLevel)) {
      return;
    }
    const SkeletalSubMotion* s = m_subMotions[link];
    const float importance = node->GetImportanceFactor();
    const float t = s->maxError * importance;
    bool animatedPosition = false;
    bool animatedRotation = false;
    // With maxError 10, importance 1 and c = 0.5, a distance below 5 samples fully, one from 5 up
    // to 10 blends, and 10 or more takes the fixed pose without touching the tracks. At distance 7
    // the fixed pose has a share of about 0.35.
    if (d < t * c) {
      SampleSubMotion(link, g, state, out, animatedPosition, animatedRotation);
    } else if (d >= t) {
      out.position = s->posePosition;
      out.rotation = s->poseRotation.ToQuaternion();
    } else {
      const float e = s->CalcLODWeight(d, importance, c);
      Transform sampled;
      SampleSubMotion(link, g, state, sampled, animatedPosition, animatedRotation);
      // A channel without a track already equals the fixed pose, so it is assigned directly and
      // the blend is saved.
      out.position = animatedPosition ? sampled.position * (1.0f - e) + s->posePosition * e : s->posePosition;
      out.rotation = animatedRotation ? MCore::Quaternion::NLerp(sampled.rotation, s->poseRotation.ToQuaternion(), e)
                                      : s->poseRotation.ToQuaternion();
    }
    // Applies to sampled, blended and resting positions alike, since they all refer to the
    // submotion's bind pose. It comes before mirroring, which replaces the transform as a whole.
    if (retarget) {
      out.position += bind[g].position - s->bindPosePosition;
    }
    if (mirror) {
      MirrorThroughSource(instance, actor, g, out);
    }
  };
  if (!copyUnlinked && !mirror) {
    // Nothing is done at a node without a sub-motion: only the linked nodes are visited.
    for (uint16_t g : instance->GetLinkedEnabledNodes()) {
      // A link of -1 turns into a huge unsigned number, so the one comparison below rejects both
      // missing and out of range links. The index g is not checked here: the listed nodes must lie
      // within the link table.
      const uint32_t link = static_cast<uint32_t>(links[g]);
      if (link < numSubMotions) {
        sampleNode(g, link);
      }
    }
  } else {
    for (uint16_t g : actorInstance->GetEnabledNodes()) {
      // Nodes beyond the end of the link table count as unlinked.
      const int32_t link = g < numLinks ? links[g] : -1;
      if (link < 0 || static_cast<uint32_t>(link) >= numSubMotions) {
        // The copy has to come first, because the mirror works in place on the output transform.
        if (copyUnlinked) {
          outPose->GetTransform(g) = inPose->GetTransform(g);
        }
        if (mirror) {
          MirrorThroughSource(instance, actor, g, outPose->GetTransform(g));
        }
        continue;
      }
      sampleNode(g, static_cast<uint32_t>(link));
    }
  }
  instance->SetCacheStatistics(state.hits, state.misses);
}

void SkeletalMotion::MirrorNodeThroughSource(const MotionInstance* instance, const Actor* actor, uint32_t node,
                                             Transform& t) {
  MirrorThroughSource(instance, actor, node, t);
}

void SkeletalMotion::CalcBindPoseMatrices(const Actor* actor, MCore::Array<MCore::Matrix>& localMatrices,
                                          MCore::Array<MCore::Matrix>& globalMatrices) const {
  actor->CalcLocalBindPoseMatrices(localMatrices);
  actor->CalcGlobalMatrices(localMatrices, globalMatrices);
}

// Measures for each submotion how far it alone moves its node and the descendants away from the
// bind pose, with all other nodes at rest. The motion's maximum time must be up to date, as it
// limits the sampling. The stored errors drive the choice made in Update.
void SkeletalMotion::CalcMaxErrors(Actor* actor, float sampleStep) {
  MCore::Array<MCore::Matrix> bindLocal(1, 16);
  MCore::Array<MCore::Matrix> bindGlobal(1, 16);
  CalcBindPoseMatrices(actor, bindLocal, bindGlobal);
  MCore::Array<MCore::Matrix> global(1, 16);
  global = bindGlobal;
  MCore::Array<uint32_t> subTree;
  for (SkeletalSubMotion* s : m_subMotions) {
    const int32_t found = FindNodeIndexById(actor, s->GetNameId());
    if (found < 0) {
      // No error can be measured without a node; UpdateMaxError leaves this value out of the
      // maximum.
      s->maxError = kLargestFloat;
      continue;
    }
    const uint32_t f = static_cast<uint32_t>(found);
    CollectSubTree(actor, f, subTree);
    const int32_t parent = actor->GetNode(f)->GetParentIndex();
    float largest = 0.0f;
    float time = 0.0f;
    // Runs at least once, so a motion of length 0 is still measured at time 0. A step of 0.5 and a
    // maximum time of 1.2 sample 0, 0.5 and 1.0; the maximum time itself is not sampled.
    do {
      Transform sampled(s->posePosition, s->poseRotation.ToQuaternion());
      if (s->GetPositionTrack()) {
        s->GetPositionTrack()->Sample(time, sampled.position);
      }
      if (s->GetRotationTrack()) {
        sampled.rotation = s->GetRotationTrack()->Sample(time);
      }
      const MCore::Matrix local = sampled.ToMatrix();
      // The parent is outside the subtree and therefore at its bind transform.
      global[f] = parent < 0 ? local : local * bindGlobal[static_cast<uint32_t>(parent)];
      for (uint32_t i = 0; i < subTree.GetLength(); ++i) {
        const uint32_t k = subTree[i];
        // Entry 0 is the node itself, set above. Descendants keep their local bind transform and
        // follow their parent, whose matrix is already current because parents come first in the
        // list.
        if (i > 0) {
          global[k] = bindLocal[k] * global[static_cast<uint32_t>(actor->GetNode(k)->GetParentIndex())];
        }
        const float sq = (global[k].GetTranslation() - bindGlobal[k].GetTranslation()).SquareLength();
        // Offsets up to 0.001 units count as none, which keeps rounding in the matrix products
        // from appearing as movement.
        const float error = sq <= 0.000001f ? 0.0f : std::sqrt(sq);
        if (error > largest) {
          largest = error;
        }
      }
      // A step that does not move the time on ends the sampling (it would never reach the end).
      const float next = time + sampleStep;
      if (!(next > time)) {
        break;
      }
      time = next;
    } while (GetMaxTime() > time);
    // Puts the working matrices back to the bind pose, so that the next submotion is measured
    // without this one's movement.
    for (uint32_t k : subTree) {
      global[k] = bindGlobal[k];
    }
    // Only translations are compared, so a rotating node without descendants measures 0 although
    // it is animated. Such a submotion gets -1, which UpdateMaxError replaces; without a rotation
    // track 0 is the true result, and the node may rest.
    s->maxError = largest > 0.001f ? largest : (s->GetRotationTrack() ? -1.0f : 0.0f);
  }
  UpdateMaxError();
}

// Predicts what level of detail would do at a distance, without sampling. Submotions without a
// node in the actor are left out of the counts, and the return value is the number that have one.
uint32_t SkeletalMotion::CalcLODStatistics(Actor* actor, float distance, float factor, bool clampToMaxError,
                                           MotionLODStatistics& stats) const {
  stats = MotionLODStatistics();
  if (clampToMaxError && GetMaxError() < distance) {
    distance = GetMaxError();
  }
  uint32_t matched = 0;
  uint32_t skipped = 0;
  for (const SkeletalSubMotion* s : m_subMotions) {
    const int32_t node = FindNodeIndexById(actor, s->GetNameId());
    if (node < 0) {
      continue;
    }
    ++matched;
    const float u = s->maxError * actor->GetNode(static_cast<uint32_t>(node))->GetImportanceFactor();
    if (s->GetRotationTrack() || s->GetPositionTrack()) {
      ++stats.numAnimated;
      // Counts the submotions whose tracks need not be sampled. Those without tracks are not
      // counted, as resting saves no sampling there.
      skipped += distance >= u ? 1 : 0;
    }
    if (distance >= u) {
      ++stats.numResting;
    } else if (distance < u * factor) {
      ++stats.numFullySampled;
    } else {
      ++stats.numBlended;
    }
  }
  // The two percentages have different bases. With 4 matched submotions, 3 of them with tracks,
  // and 2 resting of which 1 has tracks, skipped is 33.3 and resting is 50. An empty base gives 0
  // instead of a division by zero.
  stats.skippedPercentage = stats.numAnimated ? 100.0f * static_cast<float>(skipped) / static_cast<float>(stats.numAnimated) : 0.0f;
  stats.restingPercentage = matched ? 100.0f * static_cast<float>(stats.numResting) / static_cast<float>(matched) : 0.0f;
  return matched;
}

}  // namespace AnimKit
