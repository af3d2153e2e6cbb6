#include "animation/motion/SkeletalMotion.h"

#include <cmath>
#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"

namespace AnimKit {
namespace {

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

void AxisAngleOf(MCore::Quaternion q, MCore::Vector3& axis, float& angle) {
  q.Normalize();
  q.ToAxisAngle(axis, angle);
}

}  // namespace

SkeletalSubMotion::SkeletalSubMotion(const char* name) : m_nameId(static_cast<uint32_t>(MCore::GenerateStringId(name ? name : ""))) {}

SkeletalSubMotion::~SkeletalSubMotion() { RemoveTracks(); }

const char* SkeletalSubMotion::GetName() const { return MCore::GetStringById(static_cast<int32_t>(m_nameId)); }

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
  m_rotationTrack = nullptr;
  m_positionTrack = nullptr;
}

// ---------------------------------------------------------------------------------------------

SkeletalMotion::~SkeletalMotion() {
  for (SkeletalSubMotion* s : m_subMotions) {
    delete s;
  }
  m_subMotions.Free();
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
    if (s->maxError < 3.4028235e38f && s->maxError > largest) {
      largest = s->maxError;
    }
  }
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

void SkeletalMotion::SetBindPosePositionsFromActor(const Actor* actor) {
  for (SkeletalSubMotion* s : m_subMotions) {
    const Node* node = actor->FindNodeByName(s->GetName());
    if (node) {
      s->bindPosePosition = actor->GetBindPose()[node->GetNodeIndex()].position;
    }
  }
}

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
  const float len = std::sqrt(r.y * r.y + r.w * r.w);
  // A rotation without heading (y = w = 0) gives the identity heading instead of a division by zero.
  const MCore::Quaternion heading = len > 0.0f ? MCore::Quaternion(0.0f, r.y / len, 0.0f, r.w / len) : MCore::Quaternion();
  target->poseRotation = CompressedQuaternion::FromQuaternion(heading);
  target->bindPoseRotation = target->poseRotation;
  target->RemoveTracks();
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

}  // namespace AnimKit
