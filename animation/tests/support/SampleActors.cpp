/*
 * Builds small skeletons bone by bone, and keeps the base library and the kit running for the life
 * of a scope object. Bones find their parent by name, so a parent must be added before its
 * children; PostCreateInit follows once the last bone is in. Limbs are described for the left side
 * only and mirrored for the right. The scope object starts the base library before the kit, stops
 * them in reverse order, and collects log messages that tests can search.
 */
#include "SampleActors.h"

#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"

namespace AnimKitSamples {
namespace {

using AnimKit::Actor;
using AnimKit::Node;
using AnimKit::Transform;
using MCore::Quaternion;
using MCore::Vector3;

// Position and rotation are relative to the parent: the spine's height of 0.15 is measured from
// the pelvis, not from the ground. Returns the new bone's index.
uint32_t AddBone(Actor* actor, const char* name, const char* parent, const Vector3& position,
                 const Quaternion& rotation = Quaternion()) {
  Node* node = new Node(name, actor);
  // A null parent name makes a root, marked by the parent index -1.
  node->SetParentIndex(parent ? actor->FindNodeIndexByName(parent) : -1);
  const uint32_t index = actor->AddNode(node);
  actor->SetBindTransform(index, Transform(position, rotation));
  return index;
}

// The right side is the left side mirrored in the plane x = 0.
void AddLimbPair(Actor* actor, const char* name, const char* parent, const Vector3& position,
                 const Quaternion& rotation = Quaternion()) {
  const std::string left = std::string("L_") + name;
  const std::string right = std::string("R_") + name;
  const std::string leftParent = std::string("L_") + (parent ? parent : "");
  const std::string rightParent = std::string("R_") + (parent ? parent : "");
  // "Chest" and "Pelvis" are single bones in the middle, so both sides hang on them under their
  // plain names. Other parents get the side's prefix: "Clavicle" becomes "L_Clavicle" and
  // "R_Clavicle". Another central parent has to be added to this test, or the lookup would search
  // for a prefixed name.
  const bool sided = parent && parent[0] != '\0' && std::string(parent) != "Chest" && std::string(parent) != "Pelvis";
  AddBone(actor, left.c_str(), sided ? leftParent.c_str() : parent, position, rotation);
  Transform mirrored;
  // The left clavicle at (0.05, 0.15, 0) gives a right one at (-0.05, 0.15, 0). Mirroring in the
  // parent's space works because the central bones turn about x alone, which leaves the plane x =
  // 0 in place.
  Transform(position, rotation).MirrorInto(Vector3(1.0f, 0.0f, 0.0f), mirrored);
  AddBone(actor, right.c_str(), sided ? rightParent.c_str() : parent, mirrored.position, mirrored.rotation);
}

}  // namespace

const std::vector<std::string>& LimbBoneNames() {
  // Listed from parent to child along the arm and then along the leg. The list is built on the
  // first call, and the reference stays valid afterwards.
  static const std::vector<std::string> names = {"Clavicle", "UpperArm", "Forearm", "Hand", "Thigh", "Calf", "Foot", "Toe"};
  return names;
}

Actor* BuildSampleRider() {
  Actor* rider = new Actor("SampleRider");
  rider->SetFileName("SampleRider.actor");
  AddBone(rider, "Body", nullptr, Vector3());
  AddBone(rider, "Pelvis", nullptr, Vector3(0.0f, 1.0f, 0.0f), Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.1f));
  AddBone(rider, "Spine", "Pelvis", Vector3(0.0f, 0.15f, 0.0f));
  AddBone(rider, "Chest", "Spine", Vector3(0.0f, 0.2f, 0.02f), Quaternion::FromAxisAngle(Vector3(1, 0, 0), -0.05f));
  AddBone(rider, "Neck", "Chest", Vector3(0.0f, 0.2f, 0.0f));
  AddBone(rider, "Head", "Neck", Vector3(0.0f, 0.1f, 0.01f));
  AddLimbPair(rider, "Clavicle", "Chest", Vector3(0.05f, 0.15f, 0.0f), Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.2f));
  AddLimbPair(rider, "UpperArm", "Clavicle", Vector3(0.15f, 0.0f, 0.0f), Quaternion::FromAxisAngle(Vector3(0, 0, 1), -0.6f));
  AddLimbPair(rider, "Forearm", "UpperArm", Vector3(0.3f, 0.0f, 0.0f), Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.3f));
  AddLimbPair(rider, "Hand", "Forearm", Vector3(0.25f, 0.0f, 0.0f));
  AddLimbPair(rider, "Thigh", "Pelvis", Vector3(0.1f, -0.05f, 0.0f), Quaternion::FromAxisAngle(Vector3(1, 0, 0), -0.2f));
  AddLimbPair(rider, "Calf", "Thigh", Vector3(0.0f, -0.45f, 0.0f), Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.4f));
  AddLimbPair(rider, "Foot", "Calf", Vector3(0.0f, -0.45f, 0.0f));
  AddLimbPair(rider, "Toe", "Foot", Vector3(0.0f, -0.05f, 0.12f));
  // Needs the index of "Pelvis", so it can't come before that bone is added.
  rider->SetMotionExtractionNodeIndex(rider->FindNodeIndexByName("Pelvis"), false, false);
  // By now 22 bones are in: 6 in the middle and 8 pairs of limbs.
  rider->PostCreateInit(true, false, false);
  return rider;
}

Actor* BuildHelmet() {
  Actor* helmet = new Actor("SampleHelmet");
  AddBone(helmet, "Helmet", nullptr, Vector3());
  AddBone(helmet, "Visor", "Helmet", Vector3(0.0f, 0.1f, 0.12f));
  helmet->PostCreateInit(false, false, false);
  return helmet;
}

Actor* BuildGlove() {
  Actor* glove = new Actor("SampleGlove");
  AddBone(glove, "L_Hand", nullptr, Vector3());
  AddBone(glove, "L_Finger", "L_Hand", Vector3(0.08f, 0.0f, 0.0f));
  AddBone(glove, "R_Hand", nullptr, Vector3());
  // The mirror image of the left finger, written out by hand: change both offsets together.
  AddBone(glove, "R_Finger", "R_Hand", Vector3(-0.08f, 0.0f, 0.0f));
  glove->PostCreateInit(false, false, false);
  return glove;
}

KitScope::KitScope() {
  MCore::Initialize();
  // Registered before the kit starts, so messages from its start-up are recorded as well.
  MCore::GetLogManager()->AddCallback(this, false);
  MCore::GetLogManager()->SetLevelMask(MCore::LOGLEVEL_ALL);
  AnimKit::InitializeAnimKit();
}

KitScope::~KitScope() {
  // The kit goes down while the callback is still registered, so its last messages are caught too.
  AnimKit::ShutdownAnimKit();
  if (MCore::GetLogManager()) {
    // The log manager must not keep a pointer to this object once it is gone.
    MCore::GetLogManager()->RemoveCallback(this);
  }
  MCore::Shutdown();
}

void KitScope::Log(const char* text, MCore::LogLevel level) { messages.push_back(Message{text, level}); }

size_t KitScope::Count(const std::string& text) const {
  size_t n = 0;
  for (const Message& m : messages) {
    n += m.text == text ? 1 : 0;
  }
  return n;
}

size_t KitScope::CountContaining(const std::string& part) const {
  size_t n = 0;
  for (const Message& m : messages) {
    // A message counts once however often it contains the text, and an empty text matches every
    // message.
    n += m.text.find(part) != std::string::npos ? 1 : 0;
  }
  return n;
}

}  // namespace AnimKitSamples
