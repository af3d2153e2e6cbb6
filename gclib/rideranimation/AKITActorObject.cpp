#include "gclib/rideranimation/AKITActorObject.h"

#include <strings.h>
#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Node.h"
#include "animation/blend/BlendSetup.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupObject.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/motion/EventManager.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimKitCallbacks.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "gclib/rideranimation/RagdollController.h"
#include "kiv/core/Hash.h"
#include "kiv/core/RowProduct.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/Skeleton.h"

namespace GCLib {

namespace {

std::string Underscored(const char* name) {
  std::string s = name != nullptr ? name : "";
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

// The node's global matrix as a 4 x 4 affine matrix (last column 0, 0, 0, 1).
MCore::Matrix Affine(const MCore::Matrix& m) {
  MCore::Matrix r = m;
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
  r.m[3][3] = 1.0f;
  return r;
}

// The inverse of a rotation-and-translation matrix.
MCore::Matrix RigidInverse(const MCore::Matrix& m) {
  MCore::Matrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[j][i];
  }
  for (int j = 0; j < 3; ++j) {
    r.m[3][j] = -(m.m[3][0] * r.m[0][j] + m.m[3][1] * r.m[1][j] + m.m[3][2] * r.m[2][j]);
  }
  return r;
}

// The 3 x 3 part with unit rows (the scale taken out) and the fourth row.
MCore::Matrix WithoutScale(const MCore::Matrix& m) {
  MCore::Matrix r = Affine(m);
  for (int row = 0; row < 3; ++row) {
    const MCore::Vector3 axis = r.GetRow(row);
    if (axis.Length() > 1e-12f) r.SetRow(row, axis.Normalized());
  }
  return r;
}

// The terms a node's box corners are summed from: each signed axis a s (s = -1, then 1) and the
// partial sums centre + a0 s0, each made once and shared by the corners it starts (corner k takes
// bit 0 of k for s0, bit 1 for s1, bit 2 for s2).
struct BoxCornerTerms {
  __m128 first[2];    // centre + a0 s0
  __m128 signed1[2];  // a1 s1
  __m128 signed2[2];  // a2 s2
};
inline BoxCornerTerms CornerTerms(const MCore::OBB& obb) {
  const __m128 center = _mm_setr_ps(obb.center.x, obb.center.y, obb.center.z, 0.0f);
  auto axis = [&obb](int k, float extent) {
    const MCore::Vector3 row = obb.transform.GetRow(k);
    return _mm_mul_ps(_mm_setr_ps(row.x, row.y, row.z, 0.0f), _mm_set1_ps(extent));
  };
  const __m128 a0 = axis(0, obb.extents.x), a1 = axis(1, obb.extents.y), a2 = axis(2, obb.extents.z);
  const __m128 minus = _mm_set1_ps(-1.0f), plus = _mm_set1_ps(1.0f);
  BoxCornerTerms t;
  t.first[0] = _mm_add_ps(center, _mm_mul_ps(a0, minus));
  t.first[1] = _mm_add_ps(center, _mm_mul_ps(a0, plus));
  t.signed1[0] = _mm_mul_ps(a1, minus);
  t.signed1[1] = _mm_mul_ps(a1, plus);
  t.signed2[0] = _mm_mul_ps(a2, minus);
  t.signed2[1] = _mm_mul_ps(a2, plus);
  return t;
}

// A node's global matrix made affine (last column 0, 0, 0, 1) and, kMoved, its translation moved by
// -reference (kMoved false leaves reference unread).
struct AffineRows {
  __m128 r0, r1, r2, r3;
};
template <bool kMoved>
inline AffineRows AffineGlobalRows(const MCore::Matrix& global, __m128 reference) {
  const __m128 keepXyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const __m128 unitW = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
  const __m128 row3 = _mm_loadu_ps(global.m[3]);
  return AffineRows{_mm_and_ps(_mm_loadu_ps(global.m[0]), keepXyz), _mm_and_ps(_mm_loadu_ps(global.m[1]), keepXyz),
                    _mm_and_ps(_mm_loadu_ps(global.m[2]), keepXyz),
                    _mm_or_ps(_mm_and_ps(kMoved ? _mm_sub_ps(row3, reference) : row3, keepXyz), unitW)};
}

// The eight corners of a node's box through the node-to-view matrix, in SSE lanes: each lane's
// products and sums are those of the corner c + a0 s0 + a1 s1 + a2 s2 and of the projection
// (x, y, z, w) = p.x row 0 + p.y row 1 + p.z row 2 + row 3 written out per element, in that order.
// The corners widen lo and hi as the box's AddPoint would, one after the other: min_ps(p, lo) is
// "p < lo ? p : lo" lane by lane (a NaN never enters, the first of equal values stays), and max_ps
// likewise, so the box set from them at the end holds the very values the points added one by one give.
void AddBoxCorners(const KIV::GMatrix& m, const MCore::OBB& obb, __m128& lo, __m128& hi) {
  const __m128 r0 = _mm_loadu_ps(m.m[0]), r1 = _mm_loadu_ps(m.m[1]), r2 = _mm_loadu_ps(m.m[2]), r3 = _mm_loadu_ps(m.m[3]);
  const BoxCornerTerms t = CornerTerms(obb);
  const __m128* first = t.first;
  const __m128* signed1 = t.signed1;
  const __m128* signed2 = t.signed2;
  __m128 second[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) second[k] = _mm_add_ps(first[k & 1], signed1[k >> 1]);
#pragma GCC unroll 8
  for (int corner = 0; corner < 8; ++corner) {
    const __m128 p = _mm_add_ps(second[corner & 3], signed2[corner >> 2]);
    const __m128 px = _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 py = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 pz = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 v = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(px, r0), _mm_mul_ps(py, r1)), _mm_mul_ps(pz, r2)), r3);
    const float w = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
    // An affine bone seen through a rigid view gives w = 1, and a division by 1 gives v's own bits:
    // it is made only for another w.
    __m128 point = v;
    if (w != 1.0f) point = _mm_mul_ps(v, _mm_set1_ps(w != 0.0f ? 1.0f / w : 1.0f));
    lo = _mm_min_ps(point, lo);
    hi = _mm_max_ps(point, hi);
  }
}

// bind x g for a palette entry, with g the node's global matrix made affine (last column 0, 0, 0, 1)
// and moved by -reference: the same element operations as Affine, SetTranslation and RowProduct4x4,
// with g kept in registers. kMoved false is for a reference of three positive zeros: subtracting
// them leaves every bit of the translation as it was (a negative zero too), so it is left out.
template <bool kMoved>
void WritePaletteEntry(const float* bind, const MCore::Matrix& global, __m128 reference, float* out) {
  const AffineRows g = AffineGlobalRows<kMoved>(global, reference);
  const __m128 b0 = g.r0, b1 = g.r1, b2 = g.r2, b3 = g.r3;
  __m128 rows[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const __m128 r = _mm_loadu_ps(bind + 4 * i);
    __m128 sum = _mm_mul_ps(KIV::RowElement<0>(r), b0);
    sum = _mm_add_ps(sum, _mm_mul_ps(KIV::RowElement<1>(r), b1));
    sum = _mm_add_ps(sum, _mm_mul_ps(KIV::RowElement<2>(r), b2));
    rows[i] = _mm_add_ps(sum, _mm_mul_ps(KIV::RowElement<3>(r), b3));
  }
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) _mm_storeu_ps(out + 4 * i, rows[i]);
}

#ifdef KIV_ROW_PRODUCT_WIDE
// Asked once; read as false before it is set, which picks the plain registers: the same bits.
const bool g_widePaletteRows = KIV::WideRowsAvailable();

// WritePaletteEntry with two rows of bind a register, only where g_widePaletteRows: each lane summed from
// the left with the same multiplies and adds (TwoRowsTimes), and g made the same way, so the same bits.
template <bool kMoved>
[[gnu::target("avx")]] inline void WritePaletteEntryWide(const float* bind, const MCore::Matrix& global, __m128 reference,
                                                       float* out) {
  const AffineRows g = AffineGlobalRows<kMoved>(global, reference);
  const __m128 b0 = g.r0, b1 = g.r1, b2 = g.r2, b3 = g.r3;
  const __m256 w0 = _mm256_set_m128(b0, b0), w1 = _mm256_set_m128(b1, b1), w2 = _mm256_set_m128(b2, b2),
               w3 = _mm256_set_m128(b3, b3);
  const __m256 rows01 = KIV::TwoRowsTimes(_mm256_loadu_ps(bind), w0, w1, w2, w3);
  const __m256 rows23 = KIV::TwoRowsTimes(_mm256_loadu_ps(bind + 8), w0, w1, w2, w3);
  _mm256_storeu_ps(out, rows01);
  _mm256_storeu_ps(out + 8, rows23);
}

// AddBoxCorners with two corners a register (corner k beside corner k + 4), only where g_widePaletteRows, for
// the node-to-view rows r0 to r3: each lane's products and sums are those AddBoxCorners makes, a
// division is made only for a corner whose w is not 1, and the corners widen lo and hi one after the
// other in the same order, so the box holds the same bits.
[[gnu::target("avx")]] inline void AddBoxCornersWide(__m128 r0, __m128 r1, __m128 r2, __m128 r3, const MCore::OBB& obb,
                                                   __m128& lo, __m128& hi) {
  const BoxCornerTerms t = CornerTerms(obb);
  const __m128* first = t.first;
  const __m128* signed1 = t.signed1;
  const __m128* signed2 = t.signed2;
  const __m256 both2 = _mm256_set_m128(signed2[1], signed2[0]);
  const __m256 w0 = _mm256_set_m128(r0, r0), w1 = _mm256_set_m128(r1, r1), w2 = _mm256_set_m128(r2, r2),
               w3 = _mm256_set_m128(r3, r3);
  const __m256 ones = _mm256_set1_ps(1.0f);
  __m128 points[8];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const __m128 second = _mm_add_ps(first[k & 1], signed1[k >> 1]);
    const __m256 p = _mm256_add_ps(_mm256_set_m128(second, second), both2);
    const __m256 v = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_permute_ps(p, 0x00), w0), _mm256_mul_ps(_mm256_permute_ps(p, 0x55), w1)),
                      _mm256_mul_ps(_mm256_permute_ps(p, 0xAA), w2)),
        w3);
    const __m128 low = _mm256_castps256_ps128(v), high = _mm256_extractf128_ps(v, 1);
    points[k] = low;
    points[k + 4] = high;
    // Lanes 3 and 7 are the two corners' w: "not equal" holds for a NaN too, as w != 1.0f does.
    if ((_mm256_movemask_ps(_mm256_cmp_ps(v, ones, _CMP_NEQ_UQ)) & 0x88) != 0) {
      for (int c : {k, k + 4}) {
        const float w = _mm_cvtss_f32(_mm_shuffle_ps(points[c], points[c], _MM_SHUFFLE(3, 3, 3, 3)));
        if (w != 1.0f) points[c] = _mm_mul_ps(points[c], _mm_set1_ps(w != 0.0f ? 1.0f / w : 1.0f));
      }
    }
  }
#pragma GCC unroll 8
  for (int corner = 0; corner < 8; ++corner) {
    lo = _mm_min_ps(points[corner], lo);
    hi = _mm_max_ps(points[corner], hi);
  }
}

// The box loop of UpdateBox with the corners above; the node-to-view rows are those RowProduct4x4 of
// the affine node matrix and the view gives, two rows a register (TwoRowsTimes).
[[gnu::target("avx")]] void AddBoxesWide(const std::vector<int>& boxNodes, const AnimKit::Actor& actor,
                                         const AnimKit::ActorInstance& instance, const MCore::Matrix& viewMatrix,
                                         __m128& lo, __m128& hi) {
  const __m128 v0 = _mm_loadu_ps(viewMatrix.m[0]), v1 = _mm_loadu_ps(viewMatrix.m[1]), v2 = _mm_loadu_ps(viewMatrix.m[2]),
               v3 = _mm_loadu_ps(viewMatrix.m[3]);
  const __m256 w0 = _mm256_set_m128(v0, v0), w1 = _mm256_set_m128(v1, v1), w2 = _mm256_set_m128(v2, v2),
               w3 = _mm256_set_m128(v3, v3);
  for (int n : boxNodes) {
    const MCore::OBB& obb = actor.GetNode(static_cast<uint32_t>(n))->GetOBB();
    if (!obb.IsValid()) continue;
    const MCore::Matrix& global = instance.GetGlobalMatrix(static_cast<uint32_t>(n));
    // Affine: the last column 0, 0, 0, 1.
    const AffineRows g = AffineGlobalRows<false>(global, _mm_setzero_ps());
    const __m256 rows01 = KIV::TwoRowsTimes(_mm256_set_m128(g.r1, g.r0), w0, w1, w2, w3);
    const __m256 rows23 = KIV::TwoRowsTimes(_mm256_set_m128(g.r3, g.r2), w0, w1, w2, w3);
    AddBoxCornersWide(_mm256_castps256_ps128(rows01), _mm256_extractf128_ps(rows01, 1), _mm256_castps256_ps128(rows23),
                      _mm256_extractf128_ps(rows23, 1), obb, lo, hi);
  }
}

// The palette loops of UpdatePalette with the entry above (kept whole here: the wide entry can be
// inlined only into a function built for the wide registers): every node with a destination, or
// the nodes at the positions given.
template <bool kMoved>
[[gnu::target("avx")]] inline void WritePaletteNodeWide(const std::vector<int>& nodes, const std::vector<float*>& destinations,
                                                      const std::vector<const float*>& binds, size_t i,
                                                      const AnimKit::ActorInstance& instance, __m128 reference) {
  const float* bind = binds[i];
  WritePaletteEntryWide<kMoved>(bind != nullptr ? bind : &KIV::GMatrix::IDENTITY.m[0][0],
                                instance.GetGlobalMatrix(static_cast<uint32_t>(nodes[i])), reference, destinations[i]);
}

template <bool kMoved>
[[gnu::target("avx")]] void WritePaletteWide(const std::vector<int>& nodes, const std::vector<float*>& destinations,
                                             const std::vector<const float*>& binds, size_t n,
                                             const AnimKit::ActorInstance& instance, __m128 reference) {
  for (size_t i = 0; i < n; ++i) {
    if (destinations[i] == nullptr) continue;
    WritePaletteNodeWide<kMoved>(nodes, destinations, binds, i, instance, reference);
  }
}

template <bool kMoved>
[[gnu::target("avx")]] void WritePaletteAtWide(const std::vector<int>& nodes, const std::vector<float*>& destinations,
                                               const std::vector<const float*>& binds, const std::vector<uint32_t>& positions,
                                               const AnimKit::ActorInstance& instance, __m128 reference) {
  for (uint32_t i : positions) WritePaletteNodeWide<kMoved>(nodes, destinations, binds, i, instance, reference);
}
#endif

}  // namespace

AKITActorObject::~AKITActorObject() {
  if (m_actorInstance != nullptr) DestroyInstance();
}

bool AKITActorObject::CreateFromProject(const AKITProject& project, const char* entryState, bool ragdollAllowed) {
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  m_ragdollAllowed = ragdollAllowed;
  if (project.GetActors().empty() || project.GetMotionSets().empty() || project.GetBlendSetups().empty()) return false;
  AnimKit::ActorManager* actors = AnimKit::GetActorManager();
  if (actors == nullptr || m_actorInstance != nullptr) return false;
  AnimKit::Actor* actor = project.GetActors().front();
  AnimKit::MotionSet* motionSet = project.GetMotionSets().front();
  AnimKit::BlendSetup* setup = project.GetBlendSetups().front();
  AnimKit::ActorInstance* instance = actors->CreateInstance(actor, 25, true);
  if (instance == nullptr) return false;
  instance->SetIsEnabled(true);
  instance->SetCustomCallBack(nullptr);
  AnimKit::BlendSetupInstance* blend = AnimKit::BlendSetupInstance::Create(setup, instance, motionSet);
  if (blend == nullptr) {
    delete instance;
    return false;
  }
  instance->SetBlendSetupInstance(blend, true);
  m_actorInstance = instance;
  m_blendSetupInstance = blend;
  if (setup->GetRootStateMachine() != nullptr) {
    // Conditions that hook themselves to the instance on their first test are ready before the
    // first frame.
    MCore::Array<AnimKit::BlendSetupObject*> objects;
    objects.Reserve(1024);
    setup->RecursiveCollectObjects(objects);
    for (AnimKit::BlendSetupObject* object : objects) {
      if (object->GetBaseType() == AnimKit::BlendSetupObject::BASETYPE_CONDITION) {
        static_cast<AnimKit::BlendSetupTransitionCondition*>(object)->TestCondition(blend);
      }
    }
  }
  if (entryState != nullptr) blend->ActivateState(entryState);
  m_rootNodeIndex = -1;
  // One handler per live instance: it leaves the event manager with the instance, so an event fires
  // its path once per rider on the track, not once per rider ever made.
  m_eventHandler = new AnimKitEventHandler();
  if (AnimKit::EventManager* events = AnimKit::GetEventManager(); events != nullptr && m_eventHandler != nullptr) {
    events->AddEventHandler(m_eventHandler);
  }
  return true;
}

bool AKITActorObject::ActivateStateByName(const char* name) {
  if (m_blendSetupInstance == nullptr || name == nullptr) return false;
  const AnimKit::BlendSetupNode* root = m_blendSetupInstance->GetBlendSetup()->GetRootStateMachine();
  if (root == nullptr) return false;
  for (uint32_t i = 0; i < root->GetNumChildNodes(); ++i) {
    const AnimKit::BlendSetupNode* child = root->GetChildNode(i);
    if (child != nullptr && strcasecmp(child->GetName(), name) == 0) {
      m_blendSetupInstance->ActivateState(child->GetName());
      return true;
    }
  }
  return false;
}

void AKITActorObject::ResetToStand() {
  ActivateStateByName("Stand");
  if (m_blendSetupInstance == nullptr) return;
  m_blendSetupInstance->ResetAllStateMachines();
  m_blendSetupInstance->ActivateEntryStates(m_blendSetupInstance->GetStartNode());
}

void AKITActorObject::Place(const MCore::Matrix& m) {
  const MCore::Matrix rigid = WithoutScale(m);
  if (m_actorInstance != nullptr) {
    m_actorInstance->SetLocalPosition(rigid.GetTranslation());
    m_actorInstance->SetLocalRotation(rigid.GetRotation());
  }
  m_inversePlacement = RigidInverse(rigid);
}

void AKITActorObject::SetRagdoll(Physics::World* ragdollWorld) {
  if (m_ragdoll != nullptr) {
    if (m_actorInstance != nullptr) m_actorInstance->RemoveWorldSpaceController(m_ragdoll, true);
    m_ragdoll = nullptr;
  }
  if (ragdollWorld == nullptr || !m_ragdollAllowed || m_actorInstance == nullptr) return;
  m_ragdoll = new RagdollController(ragdollWorld, m_actorInstance);
  if (m_ragdoll != nullptr) m_actorInstance->AddWorldSpaceController(m_ragdoll);
}

std::string AKITActorObject::MakeJointKey(const char* nodeName) {
  std::string key = nodeName != nullptr ? nodeName : "";
  for (size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    const bool keep = i == 0 ? (std::isalpha(c) != 0 || c == '_')
                             : (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_');
    if (!keep) key[i] = '_';
  }
  return key;
}

int AKITActorObject::BindModel(const KIV::CSkeleton& skeleton, float* palette, const std::vector<std::string>& boxNodeNames) {
  // Joints by name identifier, a later joint of one name replacing the earlier.
  std::vector<std::pair<uint64_t, int>> joints;
  for (int j = 0; j < skeleton.GetJointCount(); ++j) joints.emplace_back(skeleton.GetJointNameId(j), j);
  std::stable_sort(joints.begin(), joints.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<uint64_t, int>> table;
  for (const auto& joint : joints) {
    if (!table.empty() && table.back().first == joint.first) {
      table.back() = joint;
    } else {
      table.push_back(joint);
    }
  }
  std::vector<float*> destinations;
  std::vector<const float*> binds;
  std::vector<int> nodes;
  std::vector<int> boxNodes;
  if (m_actorInstance != nullptr) {
    const AnimKit::Actor* actor = m_actorInstance->GetActor();
    const uint32_t count = actor->GetNumNodes();
    for (uint32_t n = 0; n < count; ++n) {
      const AnimKit::Node* node = actor->GetNode(n);
      nodes.push_back(static_cast<int>(n));
      if (m_rootNodeIndex == -1) {
        int root = static_cast<int>(n);
        for (int guard = 0; actor->GetNode(static_cast<uint32_t>(root))->GetParentIndex() >= 0 && guard < static_cast<int>(count); ++guard) {
          root = actor->GetNode(static_cast<uint32_t>(root))->GetParentIndex();
        }
        if (actor->GetNode(static_cast<uint32_t>(root))->GetNumChildNodes() > 0) m_rootNodeIndex = root;
      }
      for (const std::string& boxName : boxNodeNames) {
        if (strcasecmp(node->GetName(), boxName.c_str()) == 0) {
          boxNodes.push_back(static_cast<int>(n));
          break;
        }
      }
    }
    for (uint32_t n = 0; n < count; ++n) {
      const uint64_t id = KIV::Hash64(MakeJointKey(actor->GetNode(n)->GetName()).c_str());
      const auto it = std::lower_bound(table.begin(), table.end(), id, [](const auto& e, uint64_t v) { return e.first < v; });
      if (it != table.end() && it->first == id && palette != nullptr) {
        destinations.push_back(palette + static_cast<size_t>(it->second) * 16);
        binds.push_back(skeleton.GetBindMatrix(it->second));
      } else {
        destinations.push_back(nullptr);
        binds.push_back(nullptr);
      }
    }
  }
  m_destinations.push_back(std::move(destinations));
  m_bindMatrices.push_back(std::move(binds));
  m_nodeIndices.push_back(std::move(nodes));
  m_boxNodes.push_back(std::move(boxNodes));
  m_entryNodes.emplace_back();
  return static_cast<int>(m_destinations.size()) - 1;
}

void AKITActorObject::UpdateRow(int row, KIV::CAABoundingBox* box, const MCore::Matrix& viewMatrix) {
  if (row < 0 || row >= GetRowCount() || m_actorInstance == nullptr) return;
  UpdatePalette(static_cast<size_t>(row), nullptr, -1);
  UpdateBox(static_cast<size_t>(row), box, viewMatrix);
}

void AKITActorObject::UpdateRowEntries(int row, KIV::CAABoundingBox* box, const MCore::Matrix& viewMatrix,
                                       const float* const* entries, int count) {
  if (row < 0 || row >= GetRowCount() || m_actorInstance == nullptr) return;
  UpdatePalette(static_cast<size_t>(row), entries, entries != nullptr ? std::max(count, 0) : 0);
  UpdateBox(static_cast<size_t>(row), box, viewMatrix);
}

const std::vector<uint32_t>& AKITActorObject::EntryPositions(size_t r, const float* const* entries, int count) {
  EntryNodes& kept = m_entryNodes[r];
  // The destinations of a row are fixed when it is bound: the same entries select the same nodes.
  if (kept.known && kept.entries.size() == static_cast<size_t>(count) && std::equal(entries, entries + count, kept.entries.begin())) {
    return kept.positions;
  }
  const std::vector<float*>& destinations = m_destinations[r];
  const size_t n = std::min(m_nodeIndices[r].size(), destinations.size());
  kept.entries.assign(entries, entries + count);
  kept.positions.clear();
  for (size_t i = 0; i < n; ++i) {
    const float* destination = destinations[i];
    if (destination != nullptr && std::find(entries, entries + count, destination) != entries + count) {
      kept.positions.push_back(static_cast<uint32_t>(i));
    }
  }
  kept.known = true;
  return kept.positions;
}

// Every destination for a negative count, else only those among the count entries.
void AKITActorObject::UpdatePalette(size_t r, const float* const* entries, int count) {
  MCore::Vector3 reference(0.0f, 0.0f, 0.0f);
  const bool ragdoll = m_ragdoll != nullptr && m_ragdoll->IsActive();
  if (ragdoll) m_ragdoll->GetPelvisTranslation(reference);
  const std::vector<int>& nodes = m_nodeIndices[r];
  const std::vector<float*>& destinations = m_destinations[r];
  const std::vector<const float*>& binds = m_bindMatrices[r];
  const size_t n = std::min(nodes.size(), destinations.size());
  const std::vector<uint32_t>* positions = count >= 0 ? &EntryPositions(r, entries, count) : nullptr;
  const __m128 moved = _mm_setr_ps(reference.x, reference.y, reference.z, 0.0f);
#ifdef KIV_ROW_PRODUCT_WIDE
  if (g_widePaletteRows) {
    if (positions != nullptr) {
      if (ragdoll) {
        WritePaletteAtWide<true>(nodes, destinations, binds, *positions, *m_actorInstance, moved);
      } else {
        WritePaletteAtWide<false>(nodes, destinations, binds, *positions, *m_actorInstance, moved);
      }
    } else if (ragdoll) {
      WritePaletteWide<true>(nodes, destinations, binds, n, *m_actorInstance, moved);
    } else {
      WritePaletteWide<false>(nodes, destinations, binds, n, *m_actorInstance, moved);
    }
    return;
  }
#endif
  // Without a ragdoll the reference is the origin's positive zeros, and the entries go unmoved.
  const auto write = [&](auto kMoved) {
    const auto writeNode = [&](size_t i) {
      // A joint without a bind matrix binds with the identity.
      const float* bind = binds[i];
      WritePaletteEntry<decltype(kMoved)::value>(bind != nullptr ? bind : &KIV::GMatrix::IDENTITY.m[0][0],
                                                 m_actorInstance->GetGlobalMatrix(static_cast<uint32_t>(nodes[i])),
                                                 moved, destinations[i]);
    };
    if (positions != nullptr) {
      for (uint32_t i : *positions) writeNode(i);
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      if (destinations[i] != nullptr) writeNode(i);
    }
  };
  if (ragdoll) {
    write(std::true_type{});
  } else {
    write(std::false_type{});
  }
}

void AKITActorObject::UpdateBox(size_t r, KIV::CAABoundingBox* box, const MCore::Matrix& viewMatrix) const {
  if (box == nullptr) return;
  box->Reset();
  const float* boxMin = box->GetMin();
  const float* boxMax = box->GetMax();
  __m128 lo = _mm_setr_ps(boxMin[0], boxMin[1], boxMin[2], 0.0f);
  __m128 hi = _mm_setr_ps(boxMax[0], boxMax[1], boxMax[2], 0.0f);
  const AnimKit::Actor* actor = m_actorInstance->GetActor();
#ifdef KIV_ROW_PRODUCT_WIDE
  if (g_widePaletteRows) {
    AddBoxesWide(m_boxNodes[r], *actor, *m_actorInstance, viewMatrix, lo, hi);
    float low[4], high[4];
    _mm_storeu_ps(low, lo);
    _mm_storeu_ps(high, hi);
    box->Set(low, high);
    return;
  }
#endif
  for (int n : m_boxNodes[r]) {
    const MCore::OBB& obb = actor->GetNode(static_cast<uint32_t>(n))->GetOBB();
    if (!obb.IsValid()) continue;
    const MCore::Matrix global = Affine(m_actorInstance->GetGlobalMatrix(static_cast<uint32_t>(n)));
    KIV::GMatrix toView;
    KIV::RowProduct4x4(&global.m[0][0], &viewMatrix.m[0][0], &toView.m[0][0]);
    AddBoxCorners(toView, obb, lo, hi);
  }
  float low[4], high[4];
  _mm_storeu_ps(low, lo);
  _mm_storeu_ps(high, hi);
  box->Set(low, high);
}

bool AKITActorObject::FindNodeByName(const char* name, int* index) const {
  if (index != nullptr) *index = -1;
  if (m_actorInstance == nullptr || name == nullptr) return false;
  const AnimKit::Actor* actor = m_actorInstance->GetActor();
  const MCore::StringIdReader names;
  for (uint32_t n = 0; n < actor->GetNumNodes(); ++n) {
    if (std::strcmp(names.Get(actor->GetNode(n)->GetNameId()), name) == 0) {
      if (index != nullptr) *index = static_cast<int>(n);
      return true;
    }
  }
  return false;
}

bool AKITActorObject::FindNodeById(uint64_t nameId, int* index) const {
  if (index != nullptr) *index = -1;
  if (m_actorInstance == nullptr) return false;
  const AnimKit::Actor* actor = m_actorInstance->GetActor();
  for (uint32_t n = 0; n < actor->GetNumNodes(); ++n) {
    if (KIV::Hash64(Underscored(actor->GetNode(n)->GetName()).c_str()) == nameId) {
      if (index != nullptr) *index = static_cast<int>(n);
      return true;
    }
  }
  return false;
}

MCore::Matrix AKITActorObject::GetNodeMatrix(int index, bool withPlacement) const {
  if (m_actorInstance == nullptr || index < 0 || static_cast<uint32_t>(index) >= m_actorInstance->GetActor()->GetNumNodes()) {
    return MCore::Matrix();
  }
  const MCore::Matrix g = Affine(m_actorInstance->GetGlobalMatrix(static_cast<uint32_t>(index)));
  return withPlacement ? g * m_inversePlacement : g;
}

bool AKITActorObject::GetRootNodeMatrix(bool withPlacement, MCore::Matrix* out) const {
  if (m_rootNodeIndex == -1 || out == nullptr) return false;
  *out = GetNodeMatrix(m_rootNodeIndex, withPlacement);
  return true;
}

void AKITActorObject::DestroyInstance() {
  m_blendSetupInstance = nullptr;
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  if (m_eventHandler != nullptr) {
    AnimKit::EventManager* events = AnimKit::GetEventManager();
    if (events == nullptr || !events->RemoveEventHandler(m_eventHandler, true)) delete m_eventHandler;
    m_eventHandler = nullptr;
  }
  // The instance deletes its blend setup instance and world-space controllers (the ragdoll's).
  delete m_actorInstance;
  m_actorInstance = nullptr;
  m_ragdoll = nullptr;
}

void AKITActorObject::Clear() {
  m_destinations.clear();
  m_bindMatrices.clear();
  m_nodeIndices.clear();
  m_boxNodes.clear();
  m_entryNodes.clear();
}

}  // namespace GCLib
