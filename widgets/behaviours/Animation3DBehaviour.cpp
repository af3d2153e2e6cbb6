/*
 * Plays 3D moves on widgets, from definitions that are a single move or a tree of moves played in
 * sequence. Definitions come from an XML file or from descriptor keys, and binding one to a
 * trigger copies it, so each bound animation owns its play state. Actions and frame labels reach
 * Trigger, which puts animations on m_running; Update advances these and afterwards takes out what
 * Stop queued in m_toRemove. Both lists hold plain pointers to animations owned by m_targeted. A
 * start action may lead back into Trigger, so the lists are walked by copy or by index and the
 * work per frame is capped.
 */
#include "widgets/behaviours/Animation3DBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flow/properties/SetPropertyFunctor.h"
#include "gclib/TransformMatrix.h"
#include "genericlib/TextHelpers.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/math/GQuaternion.h"
#include "kiv/core/LogContext.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

namespace Widgets {

const ClassID& Animation3DBehaviourClassId() {
  static const ClassID s_id("Animation3DBehaviour", &BehaviourClassId());
  return s_id;
}

namespace {

constexpr float kAnim3DDegrees = 57.2957763671875f;
constexpr float kAnim3DRadians = 0.01745329238474369f;
// A bound on the leaves a fast-forward plays, for trees whose leaves never end by themselves.
constexpr int kAnim3DFastForwardSteps = 100000;
constexpr int kAnim3DRestartsPerFrame = 4;
constexpr int kAnim3DTriggersPerFrame = 32;
// Start actions sent a frame: a fast-forward over long sequences raises one per leaf.
constexpr int kAnim3DStartActionsPerFrame = 256;
// Sub-animations are copies: a list of lists of lists grows by its product. A definition holds at
// most this many nodes; a sub-animation that would pass it is skipped.
constexpr size_t kAnim3DMaxNodes = 1024;

// Counts the node itself and its whole subtree: a leaf is 1, a list of three leaves 4.
size_t Anim3DNodeCount(const Animation3DBehaviour::AnimDefinition& definition) {
  size_t count = 1;
  for (const auto& child : definition.children) count += Anim3DNodeCount(child);
  return count;
}

const KIV::LogContext& Anim3DLog() {
  static const KIV::LogContext s_log("/UI/WIDGETS/ANIM3D");
  return s_log;
}

const CObjectId& Anim3DNone() {
  static const CObjectId s_none("");
  return s_none;
}

bool Anim3DNameIs(CZL_XmlElement* element, const char16_t* name) {
  const char16_t* own = element->GetNameW();
  return own != nullptr && WStrCompare(own, name) == 0;
}

CZL_XmlElement* Anim3DChild(CZL_XmlElement* element, const char16_t* name) {
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext())
    if (child->IsElement() && Anim3DNameIs(child, name)) return child;
  return nullptr;
}

// An attribute's value as text of at most `limit` characters: a longer one is cut (with a warning).
KIV::TString<char> Anim3DAttribute(CZL_XmlElement* element, const char16_t* name,
                                   size_t limit = Animation3DBehaviour::kFileValueLength) {
  KIV::TString<char> out;
  // A null element reads as empty text, so callers can pass the result of Anim3DChild on
  // unchecked.
  if (element == nullptr) return out;
  out.AssignWide(element->GetAttributeW(name));
  const size_t length = std::strlen(out.c_str());
  if (length > limit) {
    std::string cut(out.c_str(), limit);
    std::string attribute;
    for (const char16_t* c = name; *c != 0; ++c) attribute.push_back(static_cast<char>(*c));
    Anim3DLog().Warning("3D animations: the \"%s\" value of %zu characters is cut to %zu", attribute.c_str(), length,
                        limit);
    out = cut.c_str();
  }
  return out;
}

// Numbers of a file are kept within this, so that no interpolation between two of them overflows.
constexpr float kAnim3DLargest = 1.0e7f;

// A decimal number; 0 for a missing, malformed or non-finite one.
float Anim3DNumber(const KIV::TString<char>& text) {
  if (text.IsEmpty()) return 0.0f;
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  // Text after the number is ignored ("12px" is 12), an overflow to infinity gives 0, and a finite
  // 5e8 is held at 1e7.
  if (end == text.c_str() || !std::isfinite(value)) return 0.0f;
  return std::max(-kAnim3DLargest, std::min(kAnim3DLargest, value));
}

bool Anim3DFlag(CZL_XmlElement* element, const char16_t* name) {
  return strcasecmp(Anim3DAttribute(element, name).c_str(), "true") == 0;
}

CObjectId Anim3DId(const char* text) { return CObjectId(text != nullptr ? text : ""); }

KIV::GVector3 Anim3DVector(CZL_XmlElement* element) {
  if (element == nullptr) return KIV::GVector3{};
  return KIV::GVector3{Anim3DNumber(Anim3DAttribute(element, u"X")), Anim3DNumber(Anim3DAttribute(element, u"Y")),
                       Anim3DNumber(Anim3DAttribute(element, u"Z"))};
}

KIV::GVector3 Anim3DLerp(const KIV::GVector3& a, const KIV::GVector3& b, float u) {
  return KIV::GVector3{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

KIV::GVector3 Anim3DAdd(const KIV::GVector3& a, const KIV::GVector3& b) {
  return KIV::GVector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

using Definition = Animation3DBehaviour::AnimDefinition;

// The nodes from the root along the current children: the last is the current leaf (or a node whose
// index ran past its children).
void Anim3DPath(Definition& root, std::vector<Definition*>& path) {
  // The path points into the children vectors, so it holds only until one of them changes.
  path.clear();
  Definition* node = &root;
  path.push_back(node);
  while (!node->children.empty() && node->currentChild >= 0 &&
         node->currentChild < static_cast<int>(node->children.size())) {
    node = &node->children[static_cast<size_t>(node->currentChild)];
    path.push_back(node);
  }
}

// The deepest node with children on the path (its index into the path).
size_t Anim3DInnermost(const std::vector<Definition*>& path) {
  size_t innermost = 0;
  for (size_t i = 0; i < path.size(); ++i)
    if (!path[i]->children.empty()) innermost = i;
  return innermost;
}

// An index equal to the child count means the node has run out: with three children 2 goes to 3,
// or to 0 when the node loops.
void Anim3DNextChild(Definition& node, bool loops) {
  const int count = static_cast<int>(node.children.size());
  node.currentChild = std::min(node.currentChild + 1, count);
  if (loops && node.currentChild == count) node.currentChild = 0;
  // The child it comes to plays from its own start.
  if (node.currentChild < count) node.children[static_cast<size_t>(node.currentChild)].Reset();
}

bool Anim3DFinished(const Definition& node, float time, bool loops) {
  const int count = static_cast<int>(node.children.size());
  if (count == 0) return time >= node.duration;
  if (node.currentChild < 0 || node.currentChild >= count) return true;
  return !loops && node.currentChild == count - 1 && time > node.children[static_cast<size_t>(count - 1)].duration;
}

}  // namespace

KIV::GVector3 Anim3DEulerOfMatrix(const KIV::GMatrix& r) {
  // EulerToMatrix(yaw, pitch, roll) turns row vectors by roll about z, then pitch about x, then yaw
  // about y: the third row is (cos p sin y, -sin p, cos p cos y).
  const float sp = std::max(-1.0f, std::min(1.0f, -r.m[2][1]));
  const float pitch = std::asin(sp);
  float yaw, roll;
  // Beyond this limit the pitch is within about a quarter of a degree of vertical, where cos p
  // nears 0 and both atan2 calls would work on rounding noise.
  if (std::fabs(sp) < 0.99999f) {
    yaw = std::atan2(r.m[2][0], r.m[2][2]);
    roll = std::atan2(r.m[0][1], r.m[1][1]);
  } else {
    // Straight up or down: yaw and roll turn about the same axis; all of it goes to yaw.
    yaw = std::atan2(-r.m[0][2], r.m[0][0]);
    roll = 0.0f;
  }
  // In radians, as (yaw, pitch, roll), the order in which EulerToMatrix takes them: a quarter turn
  // about y has the third row (1, 0, 0) and gives (1.5708, 0, 0).
  return KIV::GVector3{yaw, pitch, roll};
}

Animation3DBehaviour::AnimDefinition::AnimDefinition() : name(""), actionAtStart("") {}

// Rewinds the whole subtree and lets the start actions be sent again. The effective poses are
// left, as Advance sets them anew when a leaf begins.
void Animation3DBehaviour::AnimDefinition::Reset() {
  currentChild = 0;
  started = false;
  for (AnimDefinition& child : children) child.Reset();
}

Animation3DBehaviour::TargetedAnim::TargetedAnim() : stopTrigger("") {}

Animation3DBehaviour::Animation3DBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
  m_reloadHandler.Subscribe("UIXmlReload");
  m_reloadHandler.Bind(this, &Animation3DBehaviour::OnXmlReload);
}

Animation3DBehaviour::~Animation3DBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
}

// ---- definitions

const Animation3DBehaviour::AnimDefinition* Animation3DBehaviour::FindDefinition(const CObjectId& name) const {
  auto it = m_definitions.find(name);
  return it != m_definitions.end() ? &it->second : nullptr;
}

Animation3DBehaviour::TargetedAnim* Animation3DBehaviour::FindTargetedAnim(const CObjectId& trigger) const {
  auto it = m_targeted.find(trigger);
  return it != m_targeted.end() ? it->second.get() : nullptr;
}

std::vector<CObjectId> Animation3DBehaviour::GetTriggers() const {
  std::vector<CObjectId> triggers;
  for (const auto& entry : m_targeted) triggers.push_back(entry.first);
  return triggers;
}

bool Animation3DBehaviour::IsRunning(const TargetedAnim* anim) const {
  return std::find(m_running.begin(), m_running.end(), anim) != m_running.end();
}

// The descriptor keys build one definition at a time in m_building: this call starts it from
// defaults, the Push keys fill it and End3DAnimDefinition stores it. A definition that was not
// ended is lost at the next start.
void Animation3DBehaviour::Start3DAnimDefinition(const CObjectId& name) {
  m_building = AnimDefinition();
  m_building.name = name;
}

void Animation3DBehaviour::PushSubAnim(const CObjectId& name) {
  const AnimDefinition* found = FindDefinition(name);
  if (found == nullptr) return;
  if (Anim3DNodeCount(m_building) + Anim3DNodeCount(*found) > kAnim3DMaxNodes) {
    Anim3DLog().Warning("3D animations: a definition holds more than %zu sub-animations; one is skipped",
                        kAnim3DMaxNodes);
    return;
  }
  // A copy: the sub-animation must be stored before this call, and redefining it later does not
  // reach the lists that hold it.
  m_building.children.push_back(*found);
}

void Animation3DBehaviour::End3DAnimDefinition(const CObjectId& name) {
  if (name != m_building.name) return;
  AnimDefinition stored = m_building;
  stored.started = false;
  m_definitions[name] = std::move(stored);
}

void Animation3DBehaviour::StoreTargetedAnim(const CObjectId& trigger, std::unique_ptr<TargetedAnim> anim) {
  auto it = m_targeted.find(trigger);
  if (it != m_targeted.end()) {
    // The replaced animation leaves the lists that point at it.
    TargetedAnim* old = it->second.get();
    m_running.erase(std::remove(m_running.begin(), m_running.end(), old), m_running.end());
    m_toRemove.erase(std::remove(m_toRemove.begin(), m_toRemove.end(), old), m_toRemove.end());
    // The old animation is freed here, so neither list may still point at it.
    it->second = std::move(anim);
  } else {
    m_targeted.emplace(trigger, std::move(anim));
  }
}

// The items are trigger, stop trigger, definition name and, optionally, target name. The
// definition must exist by now and is copied; fewer than three items or an unknown definition add
// nothing.
void Animation3DBehaviour::AddTargetedAnim(const DataView::StringArray<256>& items) {
  if (items.Count() < 3) return;
  const AnimDefinition* definition = FindDefinition(Anim3DId(items[2].c_str()));
  if (definition == nullptr) return;
  auto anim = std::make_unique<TargetedAnim>();
  anim->definition = *definition;
  anim->definition.started = false;
  if (items.Count() > 3) anim->targetName = items[3].c_str();
  anim->stopTrigger = Anim3DId(items[1].c_str());
  StoreTargetedAnim(Anim3DId(items[0].c_str()), std::move(anim));
}

// ---- the XML file

void Animation3DBehaviour::SetXmlData(const Text& path) {
  // Kept even when loading fails, so that a later reload event can try the file again.
  m_xmlFile = path;
  LoadXml(path.c_str());
}

bool Animation3DBehaviour::LoadXml(const char* path, bool replace) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return false;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) {
    Anim3DLog().Warning("3D animations \"%s\": the file does not open", path);
    return false;
  }
  if (!manager->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    Anim3DLog().Warning("3D animations \"%s\": the file does not parse", path);
    manager->Close(document);
    return false;
  }
  // Clearing waits until the new file has parsed, so a broken file leaves the current animations
  // in place. The running ones are first brought to their ends, over a copy, because a start
  // action sent on the way may add to m_running.
  if (replace) {
    const std::vector<TargetedAnim*> running = m_running;
    for (TargetedAnim* anim : running) Stop(*anim);
    ClearAll();
  }
  CZL_XmlElement* root = document->GetRoot();
  // Two passes, so a TargetAnim may stand before the AnimInfo it names. Within the first pass
  // order counts: a SubAnim list finds only definitions that are already stored.
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext())
    if (child->IsElement() && Anim3DNameIs(child, u"AnimInfo")) ReadAnimInfo(child);
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext())
    if (child->IsElement() && Anim3DNameIs(child, u"TargetAnim")) ReadTargetAnim(child);
  manager->Close(document);
  return true;
}

void Animation3DBehaviour::ReadAnimInfo(CZL_XmlElement* element) {
  AnimDefinition definition;
  definition.name = Anim3DId(Anim3DAttribute(element, u"Name").c_str());
  if (CZL_XmlElement* info = Anim3DChild(element, u"Info")) {
    definition.duration = Anim3DNumber(Anim3DAttribute(info, u"Duration"));
    definition.loop = Anim3DFlag(info, u"Loop");
    definition.startFromCurrent = Anim3DFlag(info, u"StartFromCurrentPos");
    definition.relative = Anim3DFlag(info, u"UseRelativeTransformation");
  }
  if (CZL_XmlElement* action = Anim3DChild(element, u"Action"))
    definition.actionAtStart = Anim3DId(Anim3DAttribute(action, u"Start").c_str());
  definition.startPos = Anim3DVector(Anim3DChild(element, u"StartPos"));
  definition.startRot = Anim3DVector(Anim3DChild(element, u"StartRot"));
  definition.endPos = Anim3DVector(Anim3DChild(element, u"EndPos"));
  definition.endRot = Anim3DVector(Anim3DChild(element, u"EndRot"));
  if (CZL_XmlElement* sub = Anim3DChild(element, u"SubAnim")) {
    // The list is read through a buffer of its own size; a longer one is cut there.
    KIV::TString<char> list = Anim3DAttribute(sub, u"NameList", kNameListLength);
    char buffer[kNameListLength + 1] = {};
    // strtok writes into its text, hence the copy; the spare zeroed byte ends it, since strncpy
    // adds none when the text fills the length. Empty names are skipped, but a space after a comma
    // stays part of the name.
    std::strncpy(buffer, list.c_str(), kNameListLength);
    float sum = 0.0f;
    int appended = 0;
    for (char* name = std::strtok(buffer, ","); name != nullptr; name = std::strtok(nullptr, ",")) {
      const AnimDefinition* child = FindDefinition(Anim3DId(name));
      if (child == nullptr) continue;
      if (Anim3DNodeCount(definition) + Anim3DNodeCount(*child) > kAnim3DMaxNodes) {
        Anim3DLog().Warning("3D animations \"%s\": \"%s\" holds more than %zu sub-animations; \"%s\" is skipped",
                            m_xmlFile.c_str(), Anim3DAttribute(element, u"Name").c_str(), kAnim3DMaxNodes, name);
        continue;
      }
      definition.children.push_back(*child);
      sum += child->duration;
      ++appended;
    }
    // A list lasts as long as its parts: 1.5 and 0.5 give 2, whatever the Duration attribute says.
    // With no parts, or a sum of 0, the attribute stands.
    if (appended > 0 && sum > 0.0f) definition.duration = sum;
  }
  m_definitions[definition.name] = std::move(definition);
}

void Animation3DBehaviour::ReadTargetAnim(CZL_XmlElement* element) {
  auto anim = std::make_unique<TargetedAnim>();
  anim->targetName = Anim3DAttribute(Anim3DChild(element, u"Target"), u"Path");
  CZL_XmlElement* actions = Anim3DChild(element, u"Actions");
  const CObjectId trigger = Anim3DId(Anim3DAttribute(actions, u"Start").c_str());
  anim->stopTrigger = Anim3DId(Anim3DAttribute(actions, u"Stop").c_str());
  const CObjectId name = Anim3DId(Anim3DAttribute(Anim3DChild(element, u"Anim"), u"Name").c_str());
  auto found = m_definitions.find(name);
  // An unknown name gets a default definition under that name, whereas AddTargetedAnim would
  // ignore the entry.
  if (found == m_definitions.end()) {
    AnimDefinition created;
    created.name = name;
    found = m_definitions.emplace(name, std::move(created)).first;
  }
  anim->definition = found->second;
  anim->definition.started = false;
  StoreTargetedAnim(trigger, std::move(anim));
}

void Animation3DBehaviour::ClearAll() {
  m_running.clear();
  m_toRemove.clear();
  m_targeted.clear();
  m_definitions.clear();
}

void Animation3DBehaviour::OnXmlReload(const char* text) {
  // The event's text needs only to occur in the path: "menu" reloads "ui/menu_anim.xml", and an
  // empty text matches too.
  if (m_xmlFile.IsEmpty() || text == nullptr || std::strstr(m_xmlFile.c_str(), text) == nullptr) return;
  LoadXml(m_xmlFile.c_str(), true);
}

// ---- playing

Widget* Animation3DBehaviour::ResolveTarget(TargetedAnim& anim) {
  Widget* first = GetTarget(0);
  if (first == nullptr) return nullptr;
  if (anim.targetName.IsEmpty()) return first;
  if (anim.target == nullptr) {
    UIElement* found = first->FindChildOfClass(anim.targetName.c_str(), WidgetClassId(), true);
    anim.target = found != nullptr ? static_cast<Widget*>(found) : nullptr;
  }
  return anim.target;
}

// Moves one animation on by dt and returns whether it is still going. Time counts within the
// current leaf: 0 means the leaf is about to begin, a negative value that the animation is not
// playing.
bool Animation3DBehaviour::Advance(TargetedAnim& anim, float dt) {
  if (GetTarget(0) == nullptr || anim.time < 0.0f) return false;
  const bool justStarted = anim.time == 0.0f;
  anim.time += dt;
  std::vector<Definition*> path;
  Anim3DPath(anim.definition, path);
  AnimDefinition& leaf = *path.back();
  Widget* widget = ResolveTarget(anim);
  if (widget == nullptr) return false;

  if (justStarted) {
    leaf.effStartPos = leaf.startPos;
    leaf.effStartRot = leaf.startRot;
    leaf.effEndPos = leaf.endPos;
    leaf.effEndRot = leaf.endRot;
    // For a widget at x = 100 and a leaf from 0 to 50, StartFromCurrentPos runs from 100 to 50, as
    // the end stays absolute, and UseRelativeTransformation runs from 100 to 150.
    if (leaf.relative || leaf.startFromCurrent) {
      KIV::GVector3 position{};
      KIV::GQuaternion rotation;
      DecomposeMatrix(widget->GetCurrent3DMatrix(), nullptr, &rotation, &position);
      // Going through the quaternion gives Anim3DEulerOfMatrix a pure rotation, without scale.
      KIV::GMatrix turn;
      rotation.ToMatrix(turn);
      KIV::GVector3 angles = Anim3DEulerOfMatrix(turn);
      angles = KIV::GVector3{angles.x * kAnim3DDegrees, angles.y * kAnim3DDegrees, angles.z * kAnim3DDegrees};
      leaf.effStartPos = Anim3DAdd(leaf.startPos, position);
      leaf.effStartRot = Anim3DAdd(leaf.startRot, angles);
      if (leaf.relative) {
        leaf.effEndPos = Anim3DAdd(leaf.endPos, position);
        leaf.effEndRot = Anim3DAdd(leaf.endRot, angles);
      }
    }
  }
  // A leaf of zero length shows its end pose at once and avoids the division; the clamp makes a
  // frame that overshoots land on the end pose: 2.1 of 2 gives 1.
  float u = leaf.duration > 0.0f ? anim.time / leaf.duration : 1.0f;
  u = std::max(0.0f, std::min(1.0f, u));
  const KIV::GVector3 position = Anim3DLerp(leaf.effStartPos, leaf.effEndPos, u);
  // The angles are blended one by one, not along the shortest turn: 350 to 10 degrees runs back
  // through 340 degrees.
  const KIV::GVector3 rotation = Anim3DLerp(leaf.effStartRot, leaf.effEndRot, u);
  KIV::GMatrix rows;
  EulerToMatrix(rows, rotation.x * kAnim3DRadians, rotation.y * kAnim3DRadians, rotation.z * kAnim3DRadians);
  widget->Set3DPosition(position);
  widget->Set3DXAxis(KIV::GVector3{rows.m[0][0], rows.m[0][1], rows.m[0][2]});
  widget->Set3DYAxis(KIV::GVector3{rows.m[1][0], rows.m[1][1], rows.m[1][2]});
  widget->Set3DZAxis(KIV::GVector3{rows.m[2][0], rows.m[2][1], rows.m[2][2]});
  if (!leaf.started) {
    // Sent once per leaf until a Reset, after the leaf's first pose is set. Past the frame's cap
    // the action is dropped, not delayed, since started is set either way.
    if (leaf.actionAtStart != Anim3DNone() && m_startActionsThisFrame < kAnim3DStartActionsPerFrame) {
      ++m_startActionsThisFrame;
      SendEvent(leaf.actionAtStart, KIV::GVariant());
    }
    leaf.started = true;
  }

  AnimDefinition& root = anim.definition;
  // A fast-forward has to reach an end, so loops are switched off while it runs.
  const bool rootLoops = root.loop && !m_fastForwarding;
  if (root.children.empty()) {
    if (anim.time < root.duration) return true;
    if (rootLoops) {
      // Back to 0 without a Reset: the start action is not sent again, and a relative move
      // measures from where it ended, so 100 to 150 is followed by 150 to 200.
      anim.time = 0.0f;
      return true;
    }
  } else {
    if (anim.time < leaf.duration) return true;
    size_t inner = Anim3DInnermost(path);
    Anim3DNextChild(*path[inner], path[inner]->loop && !m_fastForwarding);
    // The overshoot is not carried over: a leaf of 1.0 that ends at 1.2 loses the 0.2, and the
    // next begins from 0.
    anim.time = 0.0f;
    // Climbs while lists run out. With root [A, B] and A = [a1, a2], the end of a2 leaves A at
    // index 2; the root then moves on to B, and the loop ends with B current. Once the root itself
    // has run out it counts as finished.
    for (;;) {
      Anim3DPath(root, path);
      inner = Anim3DInnermost(path);
      if (Anim3DFinished(root, anim.time, rootLoops)) break;
      AnimDefinition& node = *path[inner];
      if (node.currentChild < static_cast<int>(node.children.size())) break;
      // The innermost node ran past its last child: the node above it moves on.
      Definition* above = inner > 0 ? path[inner - 1] : path[0];
      Anim3DNextChild(*above, above->loop && !m_fastForwarding);
      if (above == path[0] && inner == 0) break;
    }
    if (!Anim3DFinished(root, anim.time, rootLoops)) return true;
  }
  // Set before Stop: its fast-forward then returns at the first step instead of playing the
  // animation once more.
  anim.time = -1.0f;
  Stop(anim);
  return false;
}

// Plays what is left leaf by leaf rather than jumping to the last pose, so the start actions on
// the way are still raised and relative leaves build on each other.
void Animation3DBehaviour::FastForward(TargetedAnim& anim) {
  // Calls nest, since Advance ends in Stop and Stop fast-forwards again; restoring the old value
  // keeps the outer run marked.
  const bool was = m_fastForwarding;
  m_fastForwarding = true;
  for (int step = 0; step < kAnim3DFastForwardSteps; ++step) {
    std::vector<Definition*> path;
    Anim3DPath(anim.definition, path);
    // Far enough to end the current leaf from where it stands.
    const float leafDuration = path.back()->duration;
    if (!Advance(anim, leafDuration > 0.0f ? leafDuration : 0.0f)) break;
  }
  m_fastForwarding = was;
}

void Animation3DBehaviour::Stop(TargetedAnim& anim) {
  FastForward(anim);
  anim.time = -1.0f;
  anim.definition.Reset();
  // Only queued, not taken out of m_running, because Update may be walking that list; the negative
  // time keeps Advance away from it until then.
  if (std::find(m_toRemove.begin(), m_toRemove.end(), &anim) == m_toRemove.end()) m_toRemove.push_back(&anim);
}

void Animation3DBehaviour::Restart(TargetedAnim& anim) {
  FastForward(anim);
  // A fast-forward to the end passes through Stop, which queued the animation; left there, Update
  // would remove it although it plays again.
  if (!m_toRemove.empty() && m_toRemove.back() == &anim) m_toRemove.pop_back();
  anim.time = 0.0f;
  anim.definition.Reset();
}

// Starts the animation stored under this name, then stops the running ones that have it as their
// stop trigger. An animation with the same name for both is thus sent straight to its end.
void Animation3DBehaviour::Trigger(const CObjectId& id) {
  if (m_triggersThisFrame >= kAnim3DTriggersPerFrame) {
    if (m_triggersThisFrame++ == kAnim3DTriggersPerFrame)
      Anim3DLog().Warning("3D animations \"%s\": more than %d triggers in one frame (start actions that trigger "
                          "each other): the rest are dropped",
                          m_xmlFile.c_str(), kAnim3DTriggersPerFrame);
    return;
  }
  ++m_triggersThisFrame;
  TargetedAnim* anim = FindTargetedAnim(id);
  // A start action that names a running animation's trigger restarts it, and its fast-forward
  // raises the start actions again: a cycle of them ends after a few restarts a frame.
  if (anim != nullptr && anim->active && IsRunning(anim) && anim->restartsThisFrame >= kAnim3DRestartsPerFrame)
    anim = nullptr;
  if (anim != nullptr) {
    if (anim->active && IsRunning(anim)) {
      ++anim->restartsThisFrame;
      // Running: it jumps to its end from where it stands and plays again from the start.
      Restart(*anim);
    } else {
      // Others with the same target name are finished first, so that two do not move one widget.
      // The copy is needed because their start actions may change m_running.
      const std::vector<TargetedAnim*> running = m_running;
      for (TargetedAnim* other : running)
        if (other != anim && other->targetName == anim->targetName && other->time >= 0.0f) Stop(*other);
      m_toRemove.erase(std::remove(m_toRemove.begin(), m_toRemove.end(), anim), m_toRemove.end());
      anim->definition.Reset();
      if (!IsRunning(anim)) m_running.push_back(anim);
    }
    anim->time = 0.0f;
    anim->active = true;
  }
  const std::vector<TargetedAnim*> running = m_running;
  for (TargetedAnim* other : running)
    if (other->stopTrigger == id && other->time >= 0.0f) Stop(*other);
}

bool Animation3DBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  Trigger(action);
  return false;
}

// Labels share the trigger names with actions: reaching the label "open" starts what the action
// "open" starts.
bool Animation3DBehaviour::OnFrameLabel(const char* label) {
  Trigger(Anim3DId(label));
  return false;
}

void Animation3DBehaviour::Update(float frameTime) {
  for (TargetedAnim* anim : m_running) anim->restartsThisFrame = 0;
  m_triggersThisFrame = 0;
  m_startActionsThisFrame = 0;
  if (GetTarget(0) == nullptr) return;
  // Walked by index with the size read each round, as a start action may append to m_running; what
  // it adds is advanced in this same frame.
  for (size_t i = 0; i < m_running.size(); ++i) Advance(*m_running[i], frameTime);
  for (TargetedAnim* anim : m_toRemove) {
    auto it = std::find(m_running.begin(), m_running.end(), anim);
    // The last entry fills the hole, so the order of m_running is not kept.
    if (it != m_running.end()) {
      *it = m_running.back();
      m_running.pop_back();
    }
    anim->active = false;
  }
  m_toRemove.clear();
}

void Animation3DBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = Animation3DBehaviour;
  using V3 = KIV::GVector3;
  // The keys depend on their order: Start, the Push keys, End, and then AddTargetedAnim, which
  // needs the stored definition.
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<Self, Text>("XmlData", &Self::SetXmlData, none);
  r.RegisterProperty<Self, CObjectId>("Start3DAnimDefinition", &Self::Start3DAnimDefinition, none);
  r.RegisterProperty<Self, float>("Push3DAnimDefinition_Duration", &Self::SetDuration, none);
  r.RegisterProperty<Self, bool>("Push3DAnimDefinition_Loop", &Self::SetLoop, none);
  r.RegisterProperty<Self, CObjectId>("Push3DAnimDefinition_ActionAtStart", &Self::SetActionAtStart, none);
  r.RegisterProperty<Self, V3>("Push3DAnimDefinition_StartPos", &Self::SetStartPos, none);
  r.RegisterProperty<Self, V3>("Push3DAnimDefinition_StartRot", &Self::SetStartRot, none);
  r.RegisterProperty<Self, V3>("Push3DAnimDefinition_EndPos", &Self::SetEndPos, none);
  r.RegisterProperty<Self, V3>("Push3DAnimDefinition_EndRot", &Self::SetEndRot, none);
  r.RegisterProperty<Self, bool>("Push3DAnimDefinition_StartFromCurrentPos", &Self::SetStartFromCurrentPos, none);
  r.RegisterProperty<Self, bool>("Push3DAnimDefinition_UseRelativeTransformation", &Self::SetUseRelativeTransformation,
                                 none);
  r.RegisterProperty<Self, CObjectId>("Push3DAnimDefinition_SubAnim", &Self::PushSubAnim, none);
  r.RegisterProperty<Self, CObjectId>("End3DAnimDefinition", &Self::End3DAnimDefinition, none);
  r.RegisterProperty<Self, DataView::StringArray<256>>("AddTargetedAnim", &Self::AddTargetedAnim, none);
}

namespace {
[[maybe_unused]] const bool g_anim3DIdBuilt = (Animation3DBehaviourClassId(), true);
}

}  // namespace Widgets
