/*
 * Turns a list of configured object names into world-space frames and keeps one of them as the
 * current element. Load reads the configuration, looks up objects by hashed name, builds a matrix
 * per entry and tracks the nearest ancestor shared by the objects found, which it appends as an
 * extra element. SelectElement later copies the element whose identifier was requested into the
 * current slot and fires the event node that Load assigned, so Load has to run first. Elements
 * point into the configuration held by the manager, which ties their lifetime to it. The metadata
 * functions expose this state to file reading and to the registry.
 */
#include "gamelibs/data/SceneTargetManager.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/RenderObjects.h"
#include "gamelibs/GameLibraryLogs.h"

// The function-local static is constructed on the first call, so other static initialisers can log
// through it whatever order they run in.
const KIV::LogContext& SceneTargetManagerLog() {
  static const KIV::LogContext log("/Game/SceneTargetManager");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext& g_sceneTargetManagerLogAtStartUp = SceneTargetManagerLog();

namespace {

const KIV::LogContext& Log() {
  return ::SceneTargetManagerLog();
}

// Adding and removing an entry both build its name from this prefix, so the two stay matched: Id
// "Intro" gives "SceneStateList.CameraTargetManager.Intro".
constexpr const char* kRegistryPrefix = "SceneStateList.CameraTargetManager.";

// Copies the raw floats, so the object's matrix must have the same size and row layout as GMatrix.
KIV::GMatrix LocalMatrix(const KIV::CObject3d& object) {
  KIV::GMatrix m;
  std::memcpy(m.m, object.GetLocalMatrix(), sizeof m.m);
  return m;
}

// Local transformation times each ancestor's, nearest first.
KIV::GMatrix WorldMatrix(const KIV::CObject3d& object) {
  KIV::GMatrix world = LocalMatrix(object);
  for (const KIV::CObject3d* p = object.GetParent(); p != nullptr; p = p->GetParent())
    world.MultiplyInPlace(LocalMatrix(*p));
  return world;
}

bool IsAncestorOrSelf(const KIV::CObject3d* candidate, const KIV::CObject3d* object) {
  for (const KIV::CObject3d* p = object; p != nullptr; p = p->GetParent())
    if (p == candidate) return true;
  return false;
}

// Rows 0 to 2 are the axes and row 3 the origin, in line with the row-vector products here. The
// fourth column is neither read nor written by these two helpers.
KIV::GVector3 Row(const KIV::GMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
void SetRow(KIV::GMatrix& m, int r, const KIV::GVector3& v) {
  m.m[r][0] = v.x;
  m.m[r][1] = v.y;
  m.m[r][2] = v.z;
}
KIV::GVector3 Normalized(KIV::GVector3 v) {
  const float len = v.Length();
  // A zero-length axis comes back unchanged instead of being divided by zero.
  if (len > 0.0f) v *= 1.0f / len;
  return v;
}

// The point as a row vector times m, divided by w.
KIV::GVector3 TransformPoint(const float p[3], const KIV::GMatrix& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
  // A w of zero is replaced by 1 to avoid dividing by zero; an affine matrix gives w = 1 anyway.
  const float w = out[3] != 0.0f ? out[3] : 1.0f;
  return {out[0] / w, out[1] / w, out[2] / w};
}

}  // namespace

SceneTargetManager::~SceneTargetManager() {
  // Has to come before the delete: the entry's name is built from the configuration's Id, and the
  // entry refers to this manager.
  RemoveRegistryEntry();
  delete m_pConfig;
  // The instance check keeps shutdown from calling into an event registry that no longer exists.
  if (m_pEventNode != nullptr && EventRegistry::HasInstance()) EventRegistry::GetInstance()->ReleaseNode(m_pEventNode);
}

// Rebuilds the name exactly as Load did, with the same buffer size, so that even a truncated name
// matches. Without a configuration or an Id no entry was added, and nothing is removed.
void SceneTargetManager::RemoveRegistryEntry() {
  if (m_pConfig == nullptr || m_pConfig->Id.IsEmpty()) return;
  char name[1024];
  std::snprintf(name, sizeof name, "%s%s", kRegistryPrefix, m_pConfig->Id.c_str());
  KIV::MetadataRegistry::RemoveEntry(name);
}

KIV::CObject3d* SceneTargetManager::FindObject(const char* name, KIV::CObject3d* const* objects, int count,
                                               KIV::GMatrix& world) {
  // Names are compared as hashed identifiers, not as text; with duplicates the first object in the
  // array wins.
  const KIV::uint64 id = CObjectId::ValueOfName(name);
  KIV::CObject3d* found = nullptr;
  for (int i = 0; i < count && found == nullptr; ++i)
    if (objects[i] != nullptr && objects[i]->GetNameId() == id) found = objects[i];
  if (found == nullptr) return nullptr;
  world = WorldMatrix(*found);
  // The first object found is itself the candidate ancestor. The flag is separate from the pointer
  // because null later means "no shared ancestor", and a further object must not restart the
  // search from there.
  if (m_bFirstObject) {
    m_bFirstObject = false;
    m_pCommonAncestor = found;
  } else {
    // Climbs from the candidate until it contains the new object too. For siblings A and B under
    // P, A is the candidate first and B moves it up to P; objects in unrelated trees leave it
    // null.
    while (m_pCommonAncestor != nullptr && !IsAncestorOrSelf(m_pCommonAncestor, found))
      m_pCommonAncestor = m_pCommonAncestor->GetParent();
  }
  return found;
}

void SceneTargetManager::Load(const char* fileName, KIV::CObject3d* const* objects, int objectCount) {
  m_pCommonAncestor = nullptr;
  m_bFirstObject = true;
  m_Elements.Clear();
  // Needs the old configuration's Id, so it runs before that configuration is deleted. The
  // elements, which point into it, were cleared just above.
  RemoveRegistryEntry();
  if (fileName != nullptr) {
    delete m_pConfig;
    m_pConfig = new Config;
    XmlMetadataReader reader;
    if (reader.ReadFile(fileName, m_pConfig, Config::GetMetadata()) == nullptr) {
      Log().Warning("\"%s\" could not be read: no camera targets", fileName);
      // Starts over with a fresh object so that values read before the failure do not survive.
      delete m_pConfig;
      m_pConfig = new Config;
    }
  }
  // Reached when a null file name is given before any configuration was loaded.
  if (m_pConfig == nullptr) return;
  if (!m_pConfig->Id.IsEmpty()) {
    char name[1024];
    std::snprintf(name, sizeof name, "%s%s", kRegistryPrefix, m_pConfig->Id.c_str());
    KIV::MetadataRegistry::AddEntry(name, this, GetMetadata());
  }
  // With a count of zero the lookups find nothing, so no configured element is built.
  if (objects == nullptr) objectCount = 0;
  m_Elements.Reserve(m_pConfig->Elements.Count());
  // Must stay a reference: its address is stored in the element and has to point into the
  // configuration's own array, not at a loop copy.
  for (const ElementConfig& config : m_pConfig->Elements) {
    const char* name = config.Object3dName.c_str();
    const char* comma = std::strchr(name, ',');
    KIV::GMatrix m;
    KIV::CObject3d* object = nullptr;
    if (comma == nullptr) {
      object = FindObject(name, objects, objectCount, m);
      if (object == nullptr) continue;
    } else {
      // "Door,Wall" is split into "Door", which supplies the axes, origin and bounding box, and
      // "Wall", which supplies just its position.
      const KIV::GString first(name, static_cast<int>(comma - name));
      KIV::GMatrix a, b;
      object = FindObject(first.c_str(), objects, objectCount, a);
      if (object == nullptr || FindObject(comma + 1, objects, objectCount, b) == nullptr) continue;
      // The span: X and Y axes stretched to the other object's offset along them.
      const KIV::GVector3 d{b.m[3][0] - a.m[3][0], b.m[3][1] - a.m[3][1], b.m[3][2] - a.m[3][2]};
      KIV::GVector3 x = Normalized(Row(a, 0));
      KIV::GVector3 y = Row(a, 1);
      y *= -1.0f;
      y = Normalized(y);
      const KIV::GVector3 z = Normalized(Row(a, 2));
      m = a;
      // A unit axis times its own dot product with d is the part of d along that axis, whichever
      // way the axis points. With an unrotated first object at (1,0,0) and the second at (4,2,5),
      // d is (3,2,5), X becomes (3,0,0) and Y (0,2,0); the 5 along Z is dropped and Z keeps unit
      // length.
      const float dx = x.Dot(d), dy = y.Dot(d);
      x *= dx;
      y *= dy;
      SetRow(m, 0, x);
      SetRow(m, 1, y);
      SetRow(m, 2, z);
    }
    const bool box = object->HasBoundingBox();
    if (config.m_CenterKind != Pivot && box) {
      const float* corner =
          config.m_CenterKind == BoundingBoxUpper ? object->GetBoundingBoxMax() : object->GetBoundingBoxMin();
      // Moves the origin to the corner while the axes are still unscaled by the box. Done after
      // the scaling below, a corner at x = 2 of a box 4 wide would land at 8 instead.
      SetRow(m, 3, TransformPoint(corner, m));
    }
    if (config.ScaleByBoundingBox && box) {
      for (int i = 0; i < 3; ++i) {
        float size = object->GetBoundingBoxMax()[i] - object->GetBoundingBoxMin()[i];
        // Flat boxes get a tiny thickness so that no axis collapses to zero; the negated test also
        // catches NaN.
        if (!(size > 1e-6f)) size = 1e-6f;
        for (int c = 0; c < 3; ++c) m.m[i][c] *= size;
      }
    }
    // Moves the origin to the far end of the Y axis and reverses that axis, so the same extent is
    // covered from the other side: origin y = 0 with axis (0,3,0) becomes y = 3 with (0,-3,0). It
    // follows the scaling so that the shift spans the box's full height when scaling is on.
    if (config.m_CenterKind == BoundingBoxLowerFlipY && box) {
      for (int c = 0; c < 3; ++c) {
        m.m[3][c] += m.m[1][c];
        m.m[1][c] = -m.m[1][c];
      }
    }
    Element element;
    element.Id = config.Id;
    element.Transformation = m;
    element.m_pConfig = &config;
    m_Elements.PushBack(element);
  }
  // Taken before the ancestor is appended, so the default current element is a configured one. No
  // event is fired for this choice.
  if (m_Elements.Count() > 0) m_CurrentElement = m_Elements[0];
  if (m_pCommonAncestor != nullptr) {
    // This configuration is a member, so the pointer stored below stays valid across reloads, and
    // its camera-target flag keeps the default false. The fixed identifier lets SelectElement pick
    // the ancestor like other elements.
    m_CommonAncestorConfig.Id = CObjectId::FromUInt64(KIV::Hash64("CommonAncestor"));
    Element ancestor;
    ancestor.Id = m_CommonAncestorConfig.Id;
    ancestor.Transformation = WorldMatrix(*m_pCommonAncestor);
    ancestor.m_pConfig = &m_CommonAncestorConfig;
    m_Elements.PushBack(ancestor);
  }
  // Left until last, since the elements are usable without an event registry.
  EventRegistry* events = EventRegistry::GetInstance();
  if (events == nullptr) return;
  EventRegistry::EventNode* node = events->AssignNode(m_pEventNode, m_pConfig->CurrentElementChangedEventName.c_str());
  // Declares the same parameter type that SelectElement passes when it fires.
  if (node != nullptr) node->SetParams(Element::GetMetadata());
}

// Does nothing when the requested element is already current or its identifier is unknown. The
// current element is replaced before the event fires, because the event's parameters point at it.
void SceneTargetManager::SelectElement() {
  if (m_ElementToSelectId == m_CurrentElement.Id) return;
  for (const Element& element : m_Elements) {
    if (element.Id == m_ElementToSelectId) {
      m_CurrentElement = element;
      if (m_pEventNode != nullptr) m_pEventNode->Fire(Element::GetMetadata(), &m_CurrentElement);
      return;
    }
  }
}

// The unnamed argument merely selects the overload. The static object outlives the call, so the
// returned pointer stays valid; the item count has to follow the table.
const KIV::Metadata::Enum* GetEnumMetadata(SceneTargetManager::CenterKind) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Pivot", SceneTargetManager::Pivot},
      {"BoundingBoxLower", SceneTargetManager::BoundingBoxLower},
      {"BoundingBoxUpper", SceneTargetManager::BoundingBoxUpper},
      {"BoundingBoxLowerFlipY", SceneTargetManager::BoundingBoxLowerFlipY},
  };
  static const KIV::Metadata::Enum s_enum("SceneTargetManager::CenterKind", kItems, 4);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The 5 equals the number of properties added below, and the other descriptions here follow the
// same pattern. The string names are what configuration data refers to, so renaming a C++ field
// leaves them unaffected.
KIV::Metadata::Class* SceneTargetManager::ElementConfig::GetMetadata() {
  using C = ElementConfig;
  return DescribeClass<C, 5>(
      {"CutSceneManagerElementConfig", nullptr, CObjectId::ValueOfName("CutSceneManagerElementConfig"), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("Object3dName", offsetof(C, Object3dName), sizeof(GString));
        p.Add<CObjectId>("Id", offsetof(C, Id), sizeof(CObjectId));
        p.Add<GBool>("IsCameraTarget", offsetof(C, IsCameraTarget), sizeof(bool));
        p.Add<GBool>("ScaleByBoundingBox", offsetof(C, ScaleByBoundingBox), sizeof(bool));
        p.Add<SceneTargetManager::CenterKind>("CenterKind", offsetof(C, m_CenterKind), sizeof(int32_t));
      });
}

KIV::Metadata::Class* SceneTargetManager::Config::GetMetadata() {
  using C = Config;
  return DescribeClass<C, 3>(
      {"CutSceneManagerConfig", nullptr, CObjectId::ValueOfName("CutSceneManagerConfig"), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("Id", offsetof(C, Id), sizeof(GString));
        p.AddArray<ElementConfig>("Elements", offsetof(C, Elements), sizeof(KIV::CGrowableArray<ElementConfig>));
        p.Add<GString>("CurrentElementChangedEventName", offsetof(C, CurrentElementChangedEventName),
                       sizeof(GString));
      });
}

KIV::Metadata::Class* SceneTargetManager::Element::GetMetadata() {
  using C = Element;
  return DescribeClass<C, 3>(
      {"CutSceneManagerElement", nullptr, CObjectId::ValueOfName("CutSceneManagerElement"), "ClassID"},
      [](ClassProperties& p) {
        p.Add<CObjectId>("Id", offsetof(C, Id), sizeof(CObjectId));
        p.Add<GMatrix>("Transformation", offsetof(C, Transformation), sizeof(KIV::GMatrix));
        // Exposed through a getter because Element does not store the flag; it is looked up in the
        // configuration the element points to.
        p.AddGetter<GBool, C>("IsCameraTarget", &C::IsCameraTarget);
      });
}

KIV::Metadata::Class* SceneTargetManager::GetMetadata() {
  using C = SceneTargetManager;
  return DescribeClass<C, 4, kNotCreatable>(
      {"SceneTargetManager", nullptr, CObjectId::ValueOfName("SceneTargetManager"), "ClassID"},
      [](ClassProperties& p) {
        p.Add<Config*>("Config", offsetof(C, m_pConfig), sizeof(Config*));
        // Writing this property changes nothing by itself; the selection happens when
        // SelectElement runs.
        p.Add<CObjectId>("ElementToSelectId", offsetof(C, m_ElementToSelectId), sizeof(CObjectId));
        p.Add<Element>("CurrentElement", offsetof(C, m_CurrentElement), sizeof(Element));
        p.AddArray<Element>("Elements", offsetof(C, m_Elements), sizeof(KIV::CGrowableArray<Element>));
      });
}

#pragma GCC diagnostic pop

// Forced metadata: the classes exist before the first configuration is read.
KIV::Metadata::Class* g_pSceneTargetManagerMetadata = SceneTargetManager::GetMetadata();
KIV::Metadata::Class* g_pCutSceneManagerConfigMetadata = SceneTargetManager::Config::GetMetadata();
KIV::Metadata::Class* g_pCutSceneManagerElementConfigMetadata = SceneTargetManager::ElementConfig::GetMetadata();
KIV::Metadata::Class* g_pCutSceneManagerElementMetadata = SceneTargetManager::Element::GetMetadata();
