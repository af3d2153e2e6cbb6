/*
 * Copies a matrix into the target's clip on Update. The matrix comes either from properties that
 * the view fills from queries, or from an object found by name id in the view's 3D world; the
 * first query pushed switches to the queries for good. Update then either follows one matrix or
 * stretches the clip between two, and both ways end in Assign, which decides what reaches the
 * clip. When no usable matrix is found, the clip keeps the one it has.
 */
#include "widgets/behaviours/LinkTo3dObjectBehaviour.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "flow/properties/SetPropertyFunctor.h"
#include "flow/worlds/I3dWorld.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
// The comma expression calls the id function during static initialisation, so the class id is
// built even if nothing else has asked for it yet.
[[maybe_unused]] const bool g_linkTo3dIdBuilt = (LinkTo3dObjectBehaviourClassId(), true);

// Compares bits, not values: 0.0 and -0.0 count as different, which costs one extra SetMatrix and
// nothing more.
bool LinkTo3dSame(const KIV::GMatrix& a, const KIV::GMatrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Matrices hold their vectors in rows: 0 to 2 are the x, y and z axes, 3 is the position.
KIV::GVector3 LinkTo3dRow(const KIV::GMatrix& m, int row) { return KIV::GVector3{m.m[row][0], m.m[row][1], m.m[row][2]}; }
float LinkTo3dDot(const KIV::GVector3& a, const KIV::GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

const ClassID& LinkTo3dObjectBehaviourClassId() {
  static const ClassID s_id("LinkTo3dObjectBehaviour", &BehaviourClassId());
  return s_id;
}

LinkTo3dObjectBehaviour::LinkTo3dObjectBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  RegisterElement(&indexSelectedObject);
  RegisterElement(&object3DName);
  RegisterElement(&boundsArea);
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

// The matrices were registered as elements by raw pointer, so the elements are cleared before the
// matrices are deleted. This class owns them; the array holds bare pointers and frees none of them
// itself.
LinkTo3dObjectBehaviour::~LinkTo3dObjectBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  ClearElements();
  for (DataView::UIProperty<KIV::GMatrix>* matrix : m_matrices) delete matrix;
  m_matrices.Free();
}

// The first name switches CurrentObject to the list, and nothing here switches it back.
void LinkTo3dObjectBehaviour::PushObject3DName(const Text& name) {
  m_objectList = true;
  m_objectNames.PushBack(CObjectId(name.c_str()));
}

void LinkTo3dObjectBehaviour::PushMultipleObject3DName(const Parameters& names) {
  for (int i = 0; i < names.Count(); ++i) PushObject3DName(Text(names[i].c_str()));
}

// Query i and matrix i belong together, and RebindMetadata relies on both arrays having the same
// order. Matrix mode is set before the allocation, so even if that fails the behaviour stops
// following objects by name.
void LinkTo3dObjectBehaviour::PushMetadataMatrixInList(const Text& query) {
  View* view = GetOwnerView();
  if (view == nullptr) return;
  m_matrixMode = true;
  char name[32];
  std::snprintf(name, sizeof name, "Matrix[%d]", m_matrices.Count());
  auto* matrix = new (std::nothrow) DataView::UIProperty<KIV::GMatrix>(name, KIV::GMatrix::IDENTITY);
  if (matrix == nullptr) return;
  m_matrices.PushBack(matrix);
  RegisterElement(matrix);
  Text text(query.c_str());
  text += ":UpdateEachFrame";
  m_matrixQueries.PushBack(text);
  view->SetValueSetter(text.c_str(), matrix);
}

// Both texts are parsed before anything is stored, so a bad pair leaves the earlier setting
// untouched. A number outside 0 to 65535 becomes -1, which MatrixAt refuses: "3" and "70000" give
// 3 and -1, so two-point mode is on but places nothing.
void LinkTo3dObjectBehaviour::SetScaleWith2Points(const Parameters& indices) {
  if (indices.Count() != 2) return;
  char* end = nullptr;
  const long first = std::strtol(indices[0].c_str(), &end, 10);
  if (end == indices[0].c_str()) return;
  const long second = std::strtol(indices[1].c_str(), &end, 10);
  if (end == indices[1].c_str()) return;
  m_twoPoints = true;
  m_firstPoint = first < 0 || first > 0xFFFF ? -1 : static_cast<int>(first);
  m_secondPoint = second < 0 || second > 0xFFFF ? -1 : static_cast<int>(second);
}

bool LinkTo3dObjectBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  static const CObjectId s_rebind("RebindMetadata");
  View* view = GetOwnerView();
  if (action != s_rebind || view == nullptr) return false;
  // The view keeps one setter per text: giving it again replaces the old one.
  for (int i = 0; i < m_matrices.Count(); ++i) view->SetValueSetter(m_matrixQueries[i].c_str(), m_matrices[i]);
  return false;
}

// An index outside the list falls back to the single name: with two names pushed, index 1 gives
// the second one and index 2 gives object3DName.
CObjectId LinkTo3dObjectBehaviour::CurrentObject() const {
  const int index = indexSelectedObject.GetStored();
  if (m_objectList && index >= 0 && index < m_objectNames.Count()) return m_objectNames[index];
  return object3DName.GetStored();
}

// Returns null as soon as the view, player, world or scene is missing. The cache holds an index,
// not a pointer, and the name at that index is compared again on each call, so an object that was
// removed or moved within the manager leads to a new search instead of a stale result.
KIV::CObject3d* LinkTo3dObjectBehaviour::FindObject(const CObjectId& id) {
  View* view = GetOwnerView();
  CZL_ZPlayer* player = view != nullptr ? view->GetPlayer() : nullptr;
  const CObjectId& wrapper = view != nullptr ? view->GetWorldWrapper() : CObjectId();
  I3dWorld* world = player != nullptr && !wrapper.IsEmpty() ? player->FindRenderTarget(wrapper) : nullptr;
  KIV::CWorld* scene = world != nullptr ? world->GetWorld() : nullptr;
  if (scene == nullptr) return nullptr;
  KIV::TManager<KIV::CObject3d>& objects = scene->GetObjects();
  KIV::CObject3d* cached = objects.GetAt(m_cacheIndex);
  if (m_cacheIndex >= 0 && cached != nullptr && cached->GetNameId() == id.ToUInt64()) return cached;
  m_cacheIndex = -1;
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object != nullptr && object->GetNameId() == id.ToUInt64()) {
      m_cacheIndex = i;
      return object;
    }
  }
  return nullptr;
}

// On false, out is left untouched, so callers must test the result before reading it.
bool LinkTo3dObjectBehaviour::MatrixAt(int index, KIV::GMatrix* out) const {
  if (index < 0 || index >= m_matrices.Count()) return false;
  *out = m_matrices[index]->GetStored();
  return true;
}

// Matrix mode comes first: once a query was pushed, object names are ignored even if the selected
// index has no matrix.
bool LinkTo3dObjectBehaviour::CurrentMatrix(KIV::GMatrix* out) {
  if (m_matrixMode) return MatrixAt(indexSelectedObject.GetStored(), out);
  const CObjectId id = CurrentObject();
  if (id.IsEmpty() || id == CObjectId("")) return false;
  KIV::CObject3d* object = FindObject(id);
  if (object == nullptr) return false;
  float world[16];
  object->ComputeWorldMatrix(world);
  // Needs GMatrix::m to be 16 floats in the same row order that ComputeWorldMatrix writes.
  std::memcpy(out->m, world, sizeof world);
  return true;
}

// The finite check runs over the whole matrix before the clip is touched, so one NaN or infinity
// leaves the last good matrix in place.
void LinkTo3dObjectBehaviour::Assign(const KIV::GMatrix& matrix) {
  Widget* target = GetTarget(0);
  CZL_ZPlacedObj* clip = target != nullptr ? target->GetPlacedObject() : nullptr;
  if (clip == nullptr) return;
  for (const auto& row : matrix.m) {
    for (float value : row) {
      if (!std::isfinite(value)) return;  // a broken matrix moves nothing
    }
  }
  // Set only when it changed, so that the clip is not marked for recomputation every frame.
  if (!clip->HasOwnMatrix() || !LinkTo3dSame(clip->GetLocalMatrix(), matrix)) clip->SetMatrix(matrix);
}

void LinkTo3dObjectBehaviour::PlaceSingle() {
  KIV::GMatrix matrix;
  if (CurrentMatrix(&matrix)) Assign(matrix);
}

// Builds a matrix that spans the plane of the first point, from that point to the second. Take a
// as the identity at the origin and b at (3, 4, 5): removing the part along z leaves v = (3, 4,
// 0), so t = 3 and l = 4, and the rows become (3, 0, 0), (0, -4, 0), (0, 0, 1) and the origin. The
// clip point (1, -1) then lands on (3, 4, 0), which is b projected onto the plane.
void LinkTo3dObjectBehaviour::PlaceBetweenPoints() {
  KIV::GMatrix a;
  KIV::GMatrix b;
  if (!MatrixAt(m_firstPoint, &a) || !MatrixAt(m_secondPoint, &b)) return;
  const KIV::GVector3 x = LinkTo3dRow(a, 0), y = LinkTo3dRow(a, 1), p = LinkTo3dRow(a, 3);
  KIV::GVector3 z = LinkTo3dRow(a, 2);
  const float length = std::sqrt(LinkTo3dDot(z, z));
  // A z axis of length zero gives no plane to project on, and the division below would yield
  // non-finite values.
  if (length == 0.0f) return;
  z = KIV::GVector3{z.x / length, z.y / length, z.z / length};
  KIV::GVector3 v{b.m[3][0] - p.x, b.m[3][1] - p.y, b.m[3][2] - p.z};
  // This is the distance of b from the plane only because z has unit length by now.
  const float along = LinkTo3dDot(v, z);
  v = KIV::GVector3{v.x - z.x * along, v.y - z.y * along, v.z - z.z * along};
  const float t = LinkTo3dDot(x, v);
  const float l = LinkTo3dDot(y, v);
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const KIV::GVector3 rows[4] = {{x.x * t, x.y * t, x.z * t}, {-(y.x * l), -(y.y * l), -(y.z * l)}, z, p};
  // Only three columns are written; the fourth keeps the identity's 0, 0, 0, 1.
  for (int r = 0; r < 4; ++r) {
    m.m[r][0] = rows[r].x;
    m.m[r][1] = rows[r].y;
    m.m[r][2] = rows[r].z;
  }
  Assign(m);
}

void LinkTo3dObjectBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  if (GetTarget(0) == nullptr) return;
  if (m_twoPoints) {
    PlaceBetweenPoints();
  } else {
    PlaceSingle();
  }
  // "2dScaleToFit" needs the widget's 3D placement, which widgets do not have yet: a widget
  // without one keeps its scale.
}

// A functor that comes back null leaves just its own key unregistered. "ActualIndexInList" and
// "IndexSelectedObject" end in the same property, so the one applied last wins.
void LinkTo3dObjectBehaviour::RegisterProperties(CPropertiesRegister& r) {
  const ClassID& id = LinkTo3dObjectBehaviourClassId();
  const CObjectId& c = id.GetId();
  RegisterBoundPropertyKeys(r, id, {{"Object3DName", ""}, {"IndexSelectedObject", "0"}, {"BB_Area", ""}});
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<LinkTo3dObjectBehaviour, int>>(&LinkTo3dObjectBehaviour::SetActualIndex)) {
    r.InsertProperty(c, "ActualIndexInList", f, "0");
  }
  using TextKey = GSetPropretyFunctor1<LinkTo3dObjectBehaviour, Text>;
  if (auto* f = NewSetFunctor<TextKey>(&LinkTo3dObjectBehaviour::PushObject3DName)) r.InsertProperty(c, "PushObject3DName", f, CPropertiesRegister::kNullValue);
  if (auto* f = NewSetFunctor<TextKey>(&LinkTo3dObjectBehaviour::PushMetadataMatrixInList)) {
    r.InsertProperty(c, "PushMetadataMatrixInList", f, CPropertiesRegister::kNullValue);
  }
  using ListKey = GSetPropretyFunctor1<LinkTo3dObjectBehaviour, Parameters>;
  if (auto* f = NewSetFunctor<ListKey>(&LinkTo3dObjectBehaviour::PushMultipleObject3DName)) {
    r.InsertProperty(c, "PushMultipleObject3DName", f, CPropertiesRegister::kNullValue);
  }
  if (auto* f = NewSetFunctor<ListKey>(&LinkTo3dObjectBehaviour::SetScaleWith2Points)) r.InsertProperty(c, "ScaleWith2Points", f, CPropertiesRegister::kNullValue);
  using BoolKey = GSetPropretyFunctor1<LinkTo3dObjectBehaviour, bool>;
  if (auto* f = NewSetFunctor<BoolKey>(&LinkTo3dObjectBehaviour::SetActiveDebugDraw)) r.InsertProperty(c, "ActiveDebugDraw", f, "false");
  if (auto* f = NewSetFunctor<BoolKey>(&LinkTo3dObjectBehaviour::Set2dScaleToFit)) r.InsertProperty(c, "2dScaleToFit", f, "false");
}

}  // namespace Widgets
