/*
 * Hangs strips of cloth between neighbouring poles and simulates them as grids of points joined by
 * links. A dictionary of cloth types is read and installed first, since types, link counts and
 * array sizes come from it. When a pole's body is bound, ClothListener looks for an earlier pole
 * in reach and asks ClothManager to spawn a cloth, which Init lays out and lets settle. Update
 * then pushes each cloth away from the vehicle, tears it if overstretched, and steps the active
 * ones near the vehicle. The dictionary is shared by all managers, and cloths refer to their type
 * by index.
 */
#include "collidables/ClothManager.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "collidables/CollidableMath.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Enum.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/Object.h"

namespace PhysicsAnimators {

namespace {

using V3 = KIV::GVector3;

inline V3 ClothAdd(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 ClothSub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 ClothScale(const V3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float ClothDot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 ClothUnit(const V3& v, const V3& fallback) {
  const float len = std::sqrt(ClothDot(v, v));
  // Written as a negated comparison so that a NaN length also takes the fallback.
  if (!(len > 1e-12f) || !std::isfinite(len)) return fallback;
  return ClothScale(v, 1.0f / len);
}
inline V3 ClothOrigin(const KIV::GMatrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The ground plane through two points: its normal is the world's up made square to the line.
inline void ClothPlaneThrough(const V3& a, const V3& b, V3& normal, float& distance) {
  const V3 y{0.0f, 1.0f, 0.0f};
  const V3 l = ClothUnit(ClothSub(b, a), {1.0f, 0.0f, 0.0f});
  // Removes from the up vector its share along the line. For a line rising at 45 degrees in x,
  // this leaves (-0.5, 0.5, 0), scaled to (-0.707, 0.707, 0). A vertical line leaves nothing, and
  // plain up is used.
  normal = ClothUnit(ClothSub(y, ClothScale(l, ClothDot(y, l))), y);
  distance = ClothDot(normal, ClothScale(ClothAdd(a, b), 0.5f));
}


KIV::LogContext g_clothLog("/GAME/Physics/Animators/Cloth");

// Steps beyond this make cloths no track needs and arrays of megabytes per instance.
constexpr KIV::int32 kMaxSteps = 64;
constexpr KIV::int32 kMaxInitIterations = 200;
constexpr KIV::int32 kMaxStripsLimit = 1024;
// Below the 0.009 limit in Step, so each settling step makes a single relaxation pass.
constexpr float kSettleStep = 0.008f;
constexpr float kGroundClearance = 0.1f;
constexpr float kPushRadius = 0.9f;
// A squared distance: 4.9 times 4.9.
constexpr float kCollisionReach2 = 24.01f;
constexpr float kSimulationRange = 100.0f;

// Owned here: installing another dictionary frees this one. The two maxima below belong to it and
// size the arrays of new cloths.
ClothManager::ClothDictionary* g_dictionary = nullptr;
int g_maxPointsPerRow = 0;
int g_maxRows = 0;

// The dictionary is destroyed through the instancer of its metadata class, the counterpart of how
// the XML reader gets its objects.
void FreeDictionary(ClothManager::ClothDictionary* dictionary) {
  if (dictionary == nullptr) return;
  ClothManager::ClothDictionary::GetMetadata()->GetInstancer()->Destroy(dictionary);
}

// A type the simulation cannot run is kept at its index (its number) but matches no pole.
bool CheckType(const ClothManager::ClothProperties& type, int index, const char* file) {
  const char* name = type.Flag.c_str() != nullptr ? type.Flag.c_str() : "";
  // HorizontalSteps starts at 1 because Init divides by it. VerticalSteps may be 0, which gives a
  // cloth of a single row.
  const struct {
    const char* field;
    KIV::int32 value, low, high;
  } ints[] = {{"HorizontalSteps", type.HorizontalSteps, 1, kMaxSteps},
              {"VerticalSteps", type.VerticalSteps, 0, kMaxSteps},
              {"MaxStrips", type.MaxStrips, 0, kMaxStripsLimit},
              {"InitIterations", type.InitIterations, 0, kMaxInitIterations}};
  for (const auto& f : ints) {
    if (f.value < f.low || f.value > f.high) {
      g_clothLog.Error("%s: cloth %d \"%s\": \"%s\" is %d, not %d to %d: the type is refused", file, index, name,
                       f.field, f.value, f.low, f.high);
      return false;
    }
  }
  // Each attach point is tested through the sum of its components: a NaN or an infinity in one of
  // them makes the sum unusable too.
  const struct {
    const char* field;
    float value;
  } reals[] = {{"MaxDistance", type.MaxDistance},     {"LinkReductionFactor", type.LinkReductionFactor},
               {"LinkBreakThreshold", type.LinkBreakThreshold}, {"WindFactor", type.WindFactor},
               {"Gravity", type.Gravity},             {"Damp", type.Damp},
               {"VPrismWidth", type.VPrismWidth},     {"BottomAttachPoint", type.BottomAttachPoint.x + type.BottomAttachPoint.y + type.BottomAttachPoint.z},
               {"TopAttachPoint", type.TopAttachPoint.x + type.TopAttachPoint.y + type.TopAttachPoint.z}};
  for (const auto& f : reals) {
    if (!std::isfinite(f.value) || std::fabs(f.value) > 1e6f) {
      g_clothLog.Error("%s: cloth %d \"%s\": \"%s\" is not a usable number: the type is refused", file, index, name,
                       f.field);
      return false;
    }
  }
  // A damping of 1 or more lets the grid gain energy every step until it leaves the numbers.
  if (type.Damp < 0.0f || type.Damp >= 1.0f) {
    g_clothLog.Error("%s: cloth %d \"%s\": \"Damp\" is %g, not 0 to below 1: the type is refused", file, index, name,
                     type.Damp);
    return false;
  }
  return true;
}

}  // namespace

// ---- the sine of the wind variation

float FastSine(float x) {
  // Infinity and NaN have no place on the circle and would spread into the wind, so they give 0.
  if (!std::isfinite(x)) return 0.0f;
  constexpr float kPi = 3.14159265358979f;
  constexpr float kTwoPi = 6.28318530717959f;
  // To the nearest even multiple of pi, then folded into [-pi/2, pi/2] where the series is short.
  float r = x - kTwoPi * std::nearbyint(x / kTwoPi);
  // The sine is the same on both sides of pi/2, so the far part can be mirrored. For x = 8, taking
  // off one turn leaves 1.717, which folds to 1.425; both have a sine of 0.989.
  if (r > kPi / 2.0f) r = kPi - r;
  if (r < -kPi / 2.0f) r = -kPi - r;
  const float r2 = r * r;
  // Odd Taylor terms up to the 13th power.
  return r * (1.0f + r2 * (-1.0f / 6.0f +
                           r2 * (1.0f / 120.0f +
                                 r2 * (-1.0f / 5040.0f +
                                       r2 * (1.0f / 362880.0f +
                                             r2 * (-1.0f / 39916800.0f + r2 * (1.0f / 6227020800.0f)))))));
}

// ---- records

ClothManager::ClothProperties::ClothProperties(const ClothProperties& other) { *this = other; }

// Copies member by member, and the copy constructor relies on it, so a new field has to be added
// here as well. ResolvedBehaviour is copied as a pointer: both records then refer to the same
// category.
ClothManager::ClothProperties& ClothManager::ClothProperties::operator=(const ClothProperties& other) {
  if (this == &other) return *this;
  Flag = other.Flag;
  InheritPhysicsFrom = other.InheritPhysicsFrom;
  ObjectCollisionBehaviourTypeId = other.ObjectCollisionBehaviourTypeId;
  ResolvedBehaviour = other.ResolvedBehaviour;
  BottomAttachPoint = other.BottomAttachPoint;
  TopAttachPoint = other.TopAttachPoint;
  AttachPoints = other.AttachPoints;
  HorizontalSteps = other.HorizontalSteps;
  VerticalSteps = other.VerticalSteps;
  MaxStrips = other.MaxStrips;
  MaxDistance = other.MaxDistance;
  LinkReductionFactor = other.LinkReductionFactor;
  LinkBreakThreshold = other.LinkBreakThreshold;
  InitIterations = other.InitIterations;
  WindFactor = other.WindFactor;
  Gravity = other.Gravity;
  StrainFactor = other.StrainFactor;
  Damp = other.Damp;
  ForceActivation = other.ForceActivation;
  Appearance = other.Appearance;
  VPrismWidth = other.VPrismWidth;
  Object3dName = other.Object3dName;
  UvStart = other.UvStart;
  GfxSize = other.GfxSize;
  UVTileColoumRow = other.UVTileColoumRow;
  return *this;
}

ClothManager::ClothProperties::~ClothProperties() { AttachPoints.Free(); }

// A type without a resolved behaviour gives 0, which has no bit in common with a pole's mask. That
// is how refused types stay in the list and still hang nowhere.
KIV::uint64 ClothManager::ClothProperties::GetMask() const {
  return ResolvedBehaviour != nullptr ? ResolvedBehaviour->mask : 0;
}

const KIV::Metadata::Enum* GetEnumMetadata(ClothManager::ClothAppearance) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Normal", ClothManager::Normal}, {"Star", ClothManager::Star}, {"VPrism", ClothManager::VPrism}};
  // The 3 is the number of items above and has to grow with them.
  static const KIV::Metadata::Enum s_enum("PhysicsAnimators::ClothManager::ClothAppearance", kItems, 3);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, the member's offset and its size, so that the two cannot name
// different members.
#define CLOTH_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* ClothManager::AttachPointsPair::GetMetadata() {
  using P = AttachPointsPair;
  return DescribeClass<P, 2>({"PhysicsAnimators::ClothManager::AttachPointsPair"}, [](ClassProperties& p) {
    p.Add<CObjectId>("BottomNullObj", CLOTH_MEMBER(P, BottomNullObj));
    p.Add<CObjectId>("TopNullObj", CLOTH_MEMBER(P, TopNullObj));
  });
}

KIV::Metadata::Class* ClothManager::ClothProperties::GetMetadata() {
  using C = ClothProperties;
  // The 24 matches the number of properties added below, so a new property needs both changed. The
  // quoted names are those by which the metadata knows the fields.
  return DescribeClass<C, 24>({"PhysicsAnimators::ClothManager::ClothProperties"}, [](ClassProperties& p) {
    p.Add<GString>("Flag", CLOTH_MEMBER(C, Flag));
    p.Add<CObjectId>("InheritPhysicsFrom", CLOTH_MEMBER(C, InheritPhysicsFrom));
    p.Add<CObjectId>("ObjectCollisionBehaviourTypeId", CLOTH_MEMBER(C, ObjectCollisionBehaviourTypeId));
    p.Add<GVector3>("BottomAttachPoint", CLOTH_MEMBER(C, BottomAttachPoint));
    p.Add<GVector3>("TopAttachPoint", CLOTH_MEMBER(C, TopAttachPoint));
    p.AddArray<AttachPointsPair>("AttachPoints", CLOTH_MEMBER(C, AttachPoints));
    p.Add<GInt>("HorizontalSteps", CLOTH_MEMBER(C, HorizontalSteps));
    p.Add<GInt>("VerticalSteps", CLOTH_MEMBER(C, VerticalSteps));
    p.Add<GInt>("MaxStrips", CLOTH_MEMBER(C, MaxStrips));
    p.Add<GReal>("MaxDistance", CLOTH_MEMBER(C, MaxDistance));
    p.Add<GReal>("LinkReductionFactor", CLOTH_MEMBER(C, LinkReductionFactor));
    p.Add<GReal>("LinkBreakThreshold", CLOTH_MEMBER(C, LinkBreakThreshold));
    p.Add<GInt>("InitIterations", CLOTH_MEMBER(C, InitIterations));
    p.Add<GReal>("WindFactor", CLOTH_MEMBER(C, WindFactor));
    p.Add<GReal>("Gravity", CLOTH_MEMBER(C, Gravity));
    p.Add<GReal>("StrainFactor", CLOTH_MEMBER(C, StrainFactor));
    p.Add<GBool>("ForceActivation", CLOTH_MEMBER(C, ForceActivation));
    p.Add<GReal>("Damp", CLOTH_MEMBER(C, Damp));
    p.AddEnum<ClothAppearance>("Appearance", CLOTH_MEMBER(C, Appearance));
    p.Add<GReal>("VPrismWidth", CLOTH_MEMBER(C, VPrismWidth));
    p.Add<CObjectId>("Object3dName", CLOTH_MEMBER(C, Object3dName));
    p.Add<GVector2>("UvStart", CLOTH_MEMBER(C, UvStart));
    p.Add<GVector2>("GfxSize", CLOTH_MEMBER(C, GfxSize));
    p.Add<GVector2>("UVTileColoumRow", CLOTH_MEMBER(C, UVTileColoumRow));
  });
}

KIV::Metadata::Class* ClothManager::ClothDictionary::GetMetadata() {
  using D = ClothDictionary;
  return DescribeClass<D, 1>({"PhysicsAnimators::ClothManager::ClothDictionary"}, [](ClassProperties& p) {
    p.AddArray<ClothProperties>("Cloth", CLOTH_MEMBER(D, Cloth));
  });
}

#undef CLOTH_MEMBER
#pragma GCC diagnostic pop

// ---- the dictionary

const ClothManager::ClothDictionary* GetClothDictionary() { return g_dictionary; }

// Reads without installing. The result belongs to the caller until it is handed to
// InstallClothDictionary.
ClothManager::ClothDictionary* ReadClothDictionaryFile(const char* fileName) {
  if (fileName == nullptr) return nullptr;
  XmlMetadataReader reader;
  return static_cast<ClothManager::ClothDictionary*>(
      reader.ReadFile(fileName, nullptr, ClothManager::ClothDictionary::GetMetadata()));
}

// Takes ownership of the dictionary, and null removes the current one. Cloths look their type up
// by index on each use, so they hold no pointer into the one freed here.
const ClothManager::ClothDictionary* InstallClothDictionary(ClothManager::ClothDictionary* dictionary,
                                                            const char* source) {
  // Installing the same dictionary again must not free it; its types are then only checked and
  // resolved anew.
  if (dictionary != g_dictionary) FreeDictionary(g_dictionary);
  g_dictionary = dictionary;
  g_maxPointsPerRow = 0;
  g_maxRows = 0;
  if (dictionary == nullptr) return nullptr;
  const char* file = source != nullptr ? source : "";
  for (int i = 0; i < dictionary->Cloth.Count(); ++i) {
    ClothManager::ClothProperties& type = dictionary->Cloth[i];
    // Cleared before the check, so that a refused type cannot keep a behaviour from an earlier
    // installation.
    type.ResolvedBehaviour = nullptr;
    if (!CheckType(type, i, file)) continue;
    const CObjectId& id = type.ObjectCollisionBehaviourTypeId;
    // An empty id is not looked up and counts as unknown.
    type.ResolvedBehaviour = id.IsEmpty() ? nullptr : Physics::CollisionCategoryTable::Find(id);
    if (type.ResolvedBehaviour == nullptr) {
      g_clothLog.Warning("%s: cloth %d \"%s\" names no known collision behaviour type: it joins no poles", file, i,
                         type.Flag.c_str() != nullptr ? type.Flag.c_str() : "");
    }
    // A refused type has been skipped by now and cannot inflate the sizes. Ten horizontal and four
    // vertical steps mean 11 points per row and 5 rows.
    if (type.HorizontalSteps + 1 > g_maxPointsPerRow) g_maxPointsPerRow = type.HorizontalSteps + 1;
    if (type.VerticalSteps + 1 > g_maxRows) g_maxRows = type.VerticalSteps + 1;
  }
  return dictionary;
}

// A failed read installs null, so the earlier dictionary goes as well and no cloths are spawned.
const ClothManager::ClothDictionary* LoadClothDescriptors(const char* fileName) {
  ClothManager::ClothDictionary* read = ReadClothDictionaryFile(fileName);
  if (read == nullptr) {
    g_clothLog.Error("the cloth settings \"%s\" cannot be read: no track shows cloths", fileName != nullptr ? fileName : "");
  }
  return InstallClothDictionary(read, fileName);
}

// Two entries per point, the present position and the previous one. For 11 points per row and 5
// rows that is 110.
int ClothManager::GetPositionCapacity() { return 2 * g_maxPointsPerRow * g_maxRows; }

// An upper bound from the two maxima: with a points per row and b rows there are b(a-1) links
// along the rows, a(b-1) down the columns and 2(a-1)(b-1) diagonals. For 11 and 5 this gives 174,
// while Init needs 150, because it leaves out the pole columns.
int ClothManager::GetLinkCapacity() {
  const int a = g_maxPointsPerRow, b = g_maxRows;
  if (a <= 0 || b <= 0) return 0;
  return a * (b - 1) + (3 * b - 2) * (a - 1);
}

bool ClothManager::AnyTypeMatchesMask(KIV::uint64 mask) {
  if (g_dictionary == nullptr) return false;
  for (const ClothProperties& type : g_dictionary->Cloth) {
    if ((type.GetMask() & mask) != 0) return true;
  }
  return false;
}

// ---- ClothInstance

ClothManager::ClothInstance::ClothInstance() {
  // Sized for the largest type of the dictionary in place now, so that spawning normally allocates
  // nothing.
  m_positions.Resize(GetPositionCapacity());
  m_links.Resize(GetLinkCapacity());
}

// Null when there is no dictionary or the index lies outside it. Callers have to test it, since a
// dictionary may be replaced while cloths exist.
const ClothManager::ClothProperties* ClothManager::ClothInstance::Properties() const {
  if (g_dictionary == nullptr || m_type < 0 || m_type >= g_dictionary->Cloth.Count()) return nullptr;
  return &g_dictionary->Cloth[m_type];
}

// Appends the next link, and does nothing when the array is full. With keepSaved the length comes
// from what the entry held before, so the links have to be added in the same order as at the first
// set-up. In a pinned link the first point is the pole's and the second is the one that moves.
void ClothManager::ClothInstance::AddLink(int row0, int col0, int row1, int col1, bool pinned, bool keepSaved) {
  if (m_linksInUse >= m_links.Count()) return;
  const ClothProperties* type = Properties();
  ClothLink& link = m_links[m_linksInUse++];
  // Doubled because present and previous positions alternate in the array.
  link.first = 2 * (row0 * m_pointsPerRow + col0);
  link.second = 2 * (row1 * m_pointsPerRow + col1);
  link.pinned = pinned;
  if (!keepSaved) {
    const V3 d = ClothSub(m_positions[link.second], m_positions[link.first]);
    // Shortening the length below the laid-out distance puts the cloth under tension: a factor of
    // 0.1 turns a spacing of 0.5 into 0.45.
    link.rest = (1.0f - type->LinkReductionFactor) * std::sqrt(ClothDot(d, d));
  } else {
    link.rest = link.savedRest;
  }
  link.savedRest = link.rest;
  link.broken = false;
}

// Lays a cloth out flat between its poles, links it and lets it settle. SpawnCloth calls it with
// firstTime set; Repair calls it without, to hang the same cloth again with its stored link
// lengths.
void ClothManager::ClothInstance::Init(int type, PoolSlot* poleA, PoolSlot* poleB, int iterations,
                                       const ResolvedAttachPair* pair, bool firstTime) {
  // 1.
  ++m_generation;
  m_type = type;
  m_poleA = poleA;
  m_poleB = poleB;
  m_pair = pair;
  m_active = true;
  // A new cloth rests after settling. Update does not step it until a touch, a hit on a pole or
  // ForceActivation sets this.
  m_activated = false;
  const ClothProperties* properties = Properties();
  if (properties == nullptr) {
    m_active = false;
    return;
  }
  m_pointsPerRow = properties->HorizontalSteps + 1;
  m_rows = properties->VerticalSteps + 1;
  m_linksInUse = 0;
  // A dictionary installed after this instance was made may ask for more room: set-up is the one
  // place that may allocate.
  const int d = m_pointsPerRow, r = m_rows;
  if (m_positions.Count() < 2 * d * r) m_positions.Resize(2 * d * r);
  // The exact number of links: rows, inner columns, then both sets of diagonals. With 11 points
  // per row and 5 rows it is 50 + 36 + 64 = 150.
  const int links = r * (d - 1) + (d > 2 ? (d - 2) * (r - 1) : 0) + (r > 1 && d > 3 ? 2 * (r - 1) * (d - 3) : 0);
  if (m_links.Count() < links) m_links.Resize(links);
  // 2.
  if (pair != nullptr) {
    // Offsets found from named objects are used as they are, the same for both poles.
    m_topA = m_topB = pair->top;
    m_bottomA = m_bottomB = pair->bottom;
  } else {
    auto poleUnits = [](const PoolSlot* pole) -> V3 {
      if (pole == nullptr || pole->object == nullptr) return {};
      const V3 extents = collidables_math::Extents(*pole->object);
      const float* scale = pole->object->GetScale();
      return {extents.x * scale[0], extents.y * scale[1], extents.z * scale[2]};
    };
    const V3 unitsA = poleUnits(poleA), unitsB = poleUnits(poleB);
    // A type's own attach points are fractions of the pole's size. On a pole with a y extent of 2
    // and a scale of 1.5, a value of 0.5 means 1.5.
    m_topA = collidables_math::Mul(properties->TopAttachPoint, unitsA);
    m_bottomA = collidables_math::Mul(properties->BottomAttachPoint, unitsA);
    m_topB = collidables_math::Mul(properties->TopAttachPoint, unitsB);
    m_bottomB = collidables_math::Mul(properties->BottomAttachPoint, unitsB);
  }
  // 3, 4.
  UpdateAttachPoints();
  for (int i = 0; i < r; ++i) {
    const V3 first = GetPoint(i, 0);
    // The two pole columns were placed by UpdateAttachPoints just before; the points between them
    // are spread evenly along each row.
    const V3 step = ClothScale(ClothSub(GetPoint(i, d - 1), first), 1.0f / static_cast<float>(properties->HorizontalSteps));
    for (int j = 1; j < d - 1; ++j) GetPoint(i, j) = ClothAdd(first, ClothScale(step, static_cast<float>(j)));
    // Equal present and previous positions mean the cloth starts at rest.
    for (int j = 0; j < d; ++j) GetPrevious(i, j) = GetPoint(i, j);
  }
  // 5.
  const bool keepSaved = !firstTime;
  m_rowLength = 0.0f;
  for (int i = 0; i < r; ++i) {
    // Started afresh for each row, so the value that remains is the length of the last row.
    m_rowLength = 0.0f;
    for (int j = 0; j <= d - 2; ++j) {
      if (j < d - 2) {
        // The last link of a row is added backwards so that the pole's point comes first there
        // too. With 4 points per row the links are 0-1, 1-2 and 3-2, the outer two pinned. Tear
        // relies on these links coming first, d - 1 to a row.
        AddLink(i, j, i, j + 1, j == 0, keepSaved);
      } else {
        AddLink(i, j + 1, i, j, true, keepSaved);
      }
      m_rowLength += m_links[m_linksInUse - 1].rest;
    }
  }
  m_columnLength = 0.0f;
  if (d != 2) {
    for (int c = 1; c <= d - 2; ++c) {
      m_columnLength = 0.0f;
      for (int i = 0; i <= r - 2; ++i) {
        AddLink(i, c, i + 1, c, false, false);
        m_columnLength += m_links[m_linksInUse - 1].rest;
      }
    }
  }
  if (r != 1) {
    for (int i = 0; i <= r - 2; ++i) {
      // Diagonals join inner columns only, so they leave the pole points alone. They follow the
      // column links, and Tear computes their indexes from that order.
      for (int j = 1; j <= d - 3; ++j) AddLink(i + 1, j, i, j + 1, false, keepSaved);
    }
    // The type at index 1 of the dictionary gets the crossing diagonals as well, so the order of
    // the types in the settings matters. Tear makes the same test.
    if (type == 1) {
      for (int i = 0; i <= r - 2; ++i) {
        for (int j = 1; j <= d - 3; ++j) AddLink(i, j, i + 1, j + 1, false, keepSaved);
      }
    }
  }
  // 6.
  if (firstTime && poleA != nullptr && poleB != nullptr && poleA->body != nullptr && poleB->body != nullptr) {
    KIV::GMatrix ma, mb;
    poleA->body->GetMatrix(ma);
    poleB->body->GetMatrix(mb);
    ClothPlaneThrough(ClothOrigin(ma), ClothOrigin(mb), m_groundNormal, m_groundDistance);
  }
  // 7, 8.
  m_tearColumn = -1;
  // A type's own count wins; 0 leaves it to the caller. Settling runs without wind.
  const int settle = properties->InitIterations != 0 ? properties->InitIterations : iterations;
  for (int k = 0; k < settle; ++k) Step(kSettleStep, V3{});
}

// Hangs a cloth again if it is torn now but was whole when the state was saved; in the other cases
// it stays as it is. Init switches activation off, so it is switched on again afterwards to keep
// the cloth moving.
void ClothManager::ClothInstance::Repair(bool savedTorn) {
  if (savedTorn || !IsTorn() || !m_active) return;
  Init(m_type, m_poleA, m_poleB, 16, m_pair, false);
  m_activated = true;
}

// Ties both edge columns to the present place of the poles. Step does not move these columns, so
// this is what lets the cloth follow a pole that is pushed or turned.
void ClothManager::ClothInstance::UpdateAttachPoints() {
  if (m_poleA == nullptr || m_poleB == nullptr || m_poleA->body == nullptr || m_poleB->body == nullptr) return;
  const ClothProperties* properties = Properties();
  if (properties == nullptr) return;
  KIV::GMatrix ma, mb;
  m_poleA->body->GetMatrix(ma);
  m_poleB->body->GetMatrix(mb);
  const V3 topA = collidables_math::TransformPoint(ma, &m_topA.x);
  const V3 bottomA = collidables_math::TransformPoint(ma, &m_bottomA.x);
  const V3 topB = collidables_math::TransformPoint(mb, &m_topB.x);
  const V3 bottomB = collidables_math::TransformPoint(mb, &m_bottomB.x);
  // 1. Row 0 hangs at the top.
  const int steps = properties->VerticalSteps;
  for (int i = 0; i < m_rows; ++i) {
    // With 4 vertical steps, row 1 sits a quarter of the way down. A single row stays at the top,
    // and the test avoids dividing by zero.
    const float t = steps != 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
    GetPoint(i, 0) = ClothAdd(topA, ClothScale(ClothSub(bottomA, topA), t));
    GetPoint(i, m_pointsPerRow - 1) = ClothAdd(topB, ClothScale(ClothSub(bottomB, topB), t));
  }
  // 2. The ground follows the poles: a top attach point below its pole's origin stands for it.
  const V3 originA = ClothOrigin(ma), originB = ClothOrigin(mb);
  const V3 qa = topA.y < originA.y ? topA : originA;
  const V3 qb = topB.y < originB.y ? topB : originB;
  ClothPlaneThrough(qa, qb, m_groundNormal, m_groundDistance);
}

// Advances the inner points by position Verlet: velocity is not stored but is the difference
// between present and previous position. The links then pull the points back towards their
// lengths.
void ClothManager::ClothInstance::Step(float dt, const V3& wind) {
  const ClothProperties* properties = Properties();
  if (properties == nullptr) return;
  // 1.
  V3 acceleration = ClothScale(wind, properties->WindFactor);
  // Gravity carries its own sign and is added as it stands, so a cloth falls when the setting is
  // negative.
  acceleration.y += properties->Gravity;
  const V3 groundOnly{0.0f, properties->Gravity, 0.0f};
  const float dt2 = dt * dt;
  // 2.
  for (int i = 0; i < m_rows; ++i) {
    for (int j = 1; j < m_pointsPerRow - 1; ++j) {
      V3& p = GetPoint(i, j);
      V3& previous = GetPrevious(i, j);
      const V3* a = &acceleration;
      const float h = ClothDot(m_groundNormal, p) - m_groundDistance;
      if (h < kGroundClearance) {
        // Lifts a point that is too low along the plane's normal: at a height of 0.04 it rises by
        // 0.06. Setting the previous position to the same place stops it, and for this step it
        // feels gravity but no wind.
        p = ClothAdd(p, ClothScale(m_groundNormal, kGroundClearance - h));
        previous = p;
        a = &groundOnly;
      }
      const V3 before = p;
      // Damp is the share of the last movement that is kept, so 0.95 loses a twentieth per step.
      p = ClothAdd(ClothAdd(p, ClothScale(ClothSub(p, previous), properties->Damp)), ClothScale(*a, dt2));
      previous = before;
    }
  }
  // 3. Square-root-free relaxation.
  const int passes = dt > 0.009f ? 2 : 1;
  const int d = m_pointsPerRow;
  for (int pass = 0; pass < passes; ++pass) {
    for (int k = 0; k < m_linksInUse; ++k) {
      const ClothLink& link = m_links[k];
      if (link.broken) continue;
      V3& p1 = m_positions[link.first];
      V3& p2 = m_positions[link.second];
      const V3 delta = ClothSub(p2, p1);
      const float len2 = ClothDot(delta, delta);
      const float rest2 = link.rest * link.rest;
      // Two points on one place with no length to keep: nothing to pull (and 0 / 0 otherwise).
      if (len2 + rest2 <= 0.0f) continue;
      // Stands in for the relative stretch without a square root. For a rest length of 1 and a
      // length of 1.1 it gives 0.095, against an exact 0.091. A link that is too short gives a
      // negative value and pushes its ends apart.
      const float s = (len2 - rest2) / (len2 + rest2);
      if (link.pinned) {
        // A link between the two pole points (a cloth one step wide) moves neither.
        const int column = (link.second / 2) % d;
        if (column == 0 || column == d - 1) continue;
        // The pole cannot give way, so the free point takes the whole correction that other links
        // split in halves.
        p2 = ClothSub(p2, ClothScale(delta, s));
      } else {
        p1 = ClothAdd(p1, ClothScale(delta, s * 0.5f));
        p2 = ClothSub(p2, ClothScale(delta, s * 0.5f));
      }
    }
  }
}

// Pushes the links clear of the vehicle's line from s0 to s1, activates the cloth on contact and
// may tear it. It runs for resting cloths too, since this is how a touch brings them to life.
void ClothManager::ClothInstance::CollideWithSegment(const V3& s0, const V3& s1) {
  const ClothProperties* properties = Properties();
  if (properties == nullptr || m_pointsPerRow < 1) return;
  const V3 vehicleDir = ClothSub(s1, s0);
  // 1, 2. Far from the top edge: nothing to touch.
  {
    const V3& first = GetPoint(0, 0);
    const V3& last = GetPoint(0, m_pointsPerRow - 1);
    float s;
    V3 q1, q2;
    collidables_math::ClosestBetweenSegments(first, ClothSub(last, first), s0, vehicleDir, s, q1, q2);
    const V3 gap = ClothSub(q2, q1);
    // The negated form also returns when the distance is NaN.
    if (!(ClothDot(gap, gap) <= kCollisionReach2)) return;
  }
  // 3.
  for (int k = 0; k < m_linksInUse; ++k) {
    ClothLink& link = m_links[k];
    if (link.broken) continue;
    V3& p1 = m_positions[link.first];
    V3& p2 = m_positions[link.second];
    float s;
    V3 c, v;
    // s tells how far along the link the closest point c lies; v is the matching point on the
    // vehicle's line.
    collidables_math::ClosestBetweenSegments(p1, ClothSub(p2, p1), s0, vehicleDir, s, c, v);
    const V3 away = ClothSub(v, c);
    const float h = std::sqrt(ClothDot(away, away));
    if (!(h < kPushRadius)) continue;
    m_activated = true;
    if (!IsTorn()) {
      const V3 d = ClothSub(p2, p1);
      const float length = std::sqrt(ClothDot(d, d));
      const float rest = link.savedRest;
      // Compares the stretch with the stored rest length: with a rest of 0.5 and a threshold of
      // 0.4 the cloth tears beyond 0.7. Tear refuses column and diagonal links, and those are
      // pushed like any other.
      if (length - rest > rest * properties->LinkBreakThreshold && Tear(k)) continue;
    }
    // A point on the vehicle's line has no direction to go.
    if (!(h > 0.0f)) continue;
    // f is negative, which turns the direction towards the vehicle into a push away from it. At a
    // distance of 0.6 it is -0.5, a push of 0.3, shared by closeness: with s at 0.25, the first
    // point moves 0.225 and the second 0.075. Pole points moved here are put back by
    // UpdateAttachPoints.
    const float f = (h - kPushRadius) / h;
    p1 = ClothAdd(p1, ClothScale(away, f * (1.0f - s)));
    p2 = ClothAdd(p2, ClothScale(away, f * s));
  }
}

// Opens the cloth from top to bottom along one gap between columns. It works from link indexes
// alone, so it has to match the order in which Init adds links. A cloth tears once, and only a
// link along a row can start it.
bool ClothManager::ClothInstance::Tear(int linkIndex) {
  const int d = m_pointsPerRow, r = m_rows;
  if (IsTorn() || d < 2 || linkIndex < 0 || linkIndex >= r * (d - 1)) return false;
  // With 11 points per row, link 23 is in row 2 at gap 3, so links 3, 13, 23 and so on break.
  const int c = linkIndex % (d - 1);
  m_tearColumn = c;
  for (int i = 0; i < r; ++i) m_links[i * (d - 1) + c].broken = true;
  // The gaps next to the poles have no diagonals across them, and neither does a cloth of one row.
  if (c > 0 && c < d - 2 && r > 1) {
    const int firstDiagonals = r * (d - 1) + (d != 2 ? (d - 2) * (r - 1) : 0);
    const int perRow = d - 3;
    for (int i = 0; i <= r - 2; ++i) {
      // With 11 points per row and 5 rows the diagonals start at 86, 8 to a row. For gap 3, row 0
      // breaks link 88, and the crossing set, 32 links later, breaks 120.
      const int k = firstDiagonals + i * perRow + (c - 1);
      if (k < m_linksInUse) m_links[k].broken = true;
      if (m_type == 1) {
        const int k2 = firstDiagonals + (r - 1) * perRow + i * perRow + (c - 1);
        if (k2 < m_linksInUse) m_links[k2].broken = true;
      }
    }
  }
  return true;
}

// Measured from the first point of the top row, which hangs at pole A, and not from the middle of
// the cloth.
float ClothManager::ClothInstance::DistanceTo(const V3& position) const {
  const V3 d = ClothSub(position, m_positions[0]);
  return std::sqrt(ClothDot(d, d));
}

// ---- ClothManager

ClothManager::ClothManager() {
  m_listener = MemNew<ClothListener>(*this);
  m_worldSubscription.SetObserver(m_listener);
  m_processorSubscriptions[0].SetObserver(m_listener);
  m_processorSubscriptions[1].SetObserver(m_listener);
  Resize(kClothCount);
}

// The subscriptions end before the listener is deleted, so that no notification reaches a listener
// already gone.
ClothManager::~ClothManager() {
  m_worldSubscription.UnsubscribeAll();
  m_processorSubscriptions[0].UnsubscribeAll();
  m_processorSubscriptions[1].UnsubscribeAll();
  MemDelete(m_listener);
  m_listener = nullptr;
  for (auto& pairs : m_resolvedPairs) pairs.Free();
  m_resolvedPairs.Free();
  Clear();
}

void ClothManager::Resize(int count) {
  if (count < 0) count = 0;
  m_cloths.Resize(count);
}

// Looks up the named objects of each type's attach pairs and stores their positions under the
// type's index. A pair with either end missing is left out, which moves later pairs down by one.
// Cloths keep pointers into these arrays, and Repair reads them again, so this belongs before the
// first spawn.
void ClothManager::ResolveAttachPairs(const KIV::TManager<KIV::CObject3d>& objects,
                                      const KIV::TManager<KIV::CObject3d>* more) {
  for (auto& pairs : m_resolvedPairs) pairs.Free();
  m_resolvedPairs.Free();
  if (g_dictionary == nullptr) return;
  m_resolvedPairs.Resize(g_dictionary->Cloth.Count());
  auto findIn = [](const KIV::TManager<KIV::CObject3d>* list, const CObjectId& id, V3& position) {
    if (list == nullptr) return false;
    for (int i = 0; i < list->GetSize(); ++i) {
      const KIV::CObject3d* object = list->GetAt(i);
      // The first object of that name wins, and the main list is searched before the second one.
      if (object == nullptr || CObjectId(object->GetName()) != id) continue;
      float m[16];
      object->ComputeWorldMatrix(m);
      // Elements 12 to 14 are the matrix's translation.
      position = {m[12], m[13], m[14]};
      return true;
    }
    return false;
  };
  auto find = [&](const CObjectId& id, V3& position) {
    return !id.IsEmpty() && (findIn(&objects, id, position) || findIn(more, id, position));
  };
  for (int t = 0; t < g_dictionary->Cloth.Count(); ++t) {
    for (const AttachPointsPair& pair : g_dictionary->Cloth[t].AttachPoints) {
      ResolvedAttachPair resolved;
      if (find(pair.TopNullObj, resolved.top) && find(pair.BottomNullObj, resolved.bottom)) {
        m_resolvedPairs[t].PushBack(resolved);
      }
    }
  }
}

// Reuses the first inactive cloth; when all are in use the result is null and the poles stay bare.
ClothManager::ClothInstance* ClothManager::SpawnCloth(int type, PoolSlot* poleA, PoolSlot* poleB, int pairIndex) {
  if (g_dictionary == nullptr || type < 0 || type >= g_dictionary->Cloth.Count()) return nullptr;
  // 1.
  ClothInstance* cloth = nullptr;
  for (ClothInstance& candidate : m_cloths) {
    if (!candidate.IsActive()) {
      cloth = &candidate;
      break;
    }
  }
  if (cloth == nullptr) return nullptr;
  // 2. A count from 10 to 35 that differs from pole to pole.
  int iterations = 10;
  if (poleA != nullptr && poleA->body != nullptr) {
    KIV::GMatrix m;
    poleA->body->GetMatrix(m);
    const float x = m.m[3][0];
    // Converting a NaN or an infinity to an integer is undefined, so such a position keeps the
    // count of 10.
    if (std::isfinite(x)) {
      const float fraction = x - std::floor(x);
      // Floor makes the fraction positive for negative positions too. A pole at x = 12.5 gives
      // 5000, a remainder of 8 and 18 iterations; one at -0.25 gives 7500, 12 and 22. It takes
      // effect for types whose InitIterations is 0.
      iterations = static_cast<int>(10000.0f * fraction) % 26 + 10;
    }
  }
  // 3. An index beyond the resolved pairs hangs the cloth at the type's own attach points.
  const ResolvedAttachPair* pair = nullptr;
  if (type < m_resolvedPairs.Count() && pairIndex >= 0 && pairIndex < m_resolvedPairs[type].Count()) {
    pair = &m_resolvedPairs[type][pairIndex];
  }
  // 4.
  cloth->Init(type, poleA, poleB, iterations, pair, true);
  if (!cloth->IsActive()) return nullptr;
  // Lets Update run again; without a cloth it returns at once.
  m_idle = false;
  return cloth;
}

// Stands for the vehicle by a line slightly above its position, from one length of forward ahead
// to two behind.
void ClothManager::Update(float dt, const V3& position, const V3& forward, const V3& up, const V3& wind) {
  if (m_idle) return;
  const V3 raised = ClothAdd(position, ClothScale(up, 0.3f));
  const V3 s0 = ClothAdd(raised, forward);
  const V3 s1 = ClothSub(raised, ClothScale(forward, 2.0f));
  for (ClothInstance& cloth : m_cloths) {
    if (!cloth.IsActive()) continue;
    // Comes before the activation test, because the contact itself may activate the cloth within
    // this call.
    cloth.CollideWithSegment(s0, s1);
    if (!cloth.IsActive() || !cloth.IsActivated() || !(cloth.DistanceTo(position) < kSimulationRange)) continue;
    // The edges are set before the step, so that the links pull towards where the poles are now
    // and pole points displaced by the collision are corrected.
    cloth.UpdateAttachPoints();
    const V3& p0 = cloth.GetPoint(0, 0);
    // Depends on where the cloth hangs, so cloths in the same wind do not move alike. It stays
    // within 0.3 either way.
    const float gust = 0.3f * FastSine(20.0f * (p0.x + p0.y + p0.z));
    cloth.Step(dt, {wind.x + gust, wind.y + gust, wind.z + gust});
  }
}

// Takes all cloths down but keeps their memory for the next spawns. The listener also forgets its
// poles, so that a later pole cannot join one from before the reset.
void ClothManager::Reset() {
  if (m_listener != nullptr) m_listener->Clear();
  for (ClothInstance& cloth : m_cloths) cloth.Deactivate();
  m_idle = true;
}

void ClothManager::Clear() { m_cloths.Free(); }

// Writes the number of cloths and then one bit for each in list order; RestoreTornStates reads the
// same layout.
void ClothManager::SaveTornStates(NET::BitStream& stream) const {
  stream.WriteUInt16(static_cast<KIV::uint16>(m_cloths.Count()));
  for (const ClothInstance& cloth : m_cloths) stream.WriteBit(cloth.IsTorn());
}

void ClothManager::RestoreTornStates(NET::BitStream& stream) {
  const int count = stream.ReadUInt16();
  if (stream.HasFailed()) return;
  // A stream of more cloths than this manager holds repairs only those that exist.
  for (int i = 0; i < count; ++i) {
    // The bit is read even for a cloth that does not exist here, so that whatever follows in the
    // stream is read from the right place.
    const bool torn = stream.ReadBit();
    if (stream.HasFailed()) return;
    if (i < m_cloths.Count()) m_cloths[i].Repair(torn);
  }
}

// ---- ClothListener

ClothListener::ClothListener(ClothManager& manager) : m_manager(manager) {
  m_poles.Reserve(64);
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_poleHitEvent, ClothManager::kPoleHitEvent);
}

ClothListener::~ClothListener() {
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_poleHitEvent, nullptr);
  m_poles.Free();
}

// Called when a pool slot gets its body. Joins the new pole to an earlier one if a cloth type
// fits, and remembers it for the poles still to come.
void ClothListener::OnObjectBound(CollidablePoolSlot& slot) {
  // 1.
  const ClothManager::ClothDictionary* dictionary = g_dictionary;
  if (dictionary == nullptr || slot.body == nullptr) return;
  // 2. The last matching type wins.
  const KIV::uint64 mask = slot.body->GetBehaviourMask();
  int type = -1;
  for (int t = 0; t < dictionary->Cloth.Count(); ++t) {
    // No break here, so later types override earlier ones. A mask of 0 matches nothing.
    if ((dictionary->Cloth[t].GetMask() & mask) != 0) type = t;
  }
  if (type < 0) return;
  const ClothManager::ClothProperties& properties = dictionary->Cloth[type];
  // 3. The most recent pole of the same kind within reach.
  KIV::GMatrix m;
  slot.body->GetMatrix(m);
  const V3 position = ClothOrigin(m);
  const float reach2 = properties.MaxDistance * properties.MaxDistance;
  for (int i = m_poles.Count() - 1; i >= 0; --i) {
    CollidablePoolSlot* pole = m_poles[i];
    // The whole mask has to be equal, not just share a bit as it does for the type.
    if (pole == nullptr || pole->body == nullptr || pole->body->GetBehaviourMask() != mask) continue;
    KIV::GMatrix other;
    pole->body->GetMatrix(other);
    const V3 d = ClothSub(ClothOrigin(other), position);
    const float distance2 = ClothDot(d, d);
    if (!(distance2 < reach2)) continue;
    // Two poles within 0.01 of each other get no cloth, since it would have no width. The search
    // still ends there and does not go on to an older pole.
    if (distance2 > 0.0001f) {
      const int pairs = properties.AttachPoints.Count();
      // A type without attach pairs still gets one cloth: index 0 finds no resolved pair, and
      // SpawnCloth falls back to the type's own points.
      for (int k = 0; k < (pairs == 0 ? 1 : pairs); ++k) {
        ClothManager::ClothInstance* cloth = m_manager.SpawnCloth(type, &slot, pole, k);
        if (cloth != nullptr && properties.ForceActivation) cloth->SetActivated(true);
      }
    }
    break;
  }
  // 4.
  if (m_poles.Count() == m_poles.Capacity()) m_poles.Reserve(m_poles.Count() * 2 > 16 ? m_poles.Count() * 2 : 16);
  // The pole is kept whether or not a cloth was hung, since the first of a row has no partner yet.
  m_poles.PushBack(&slot);
}

// Cloths hold bare pointers to their slots, so those on this pole have to be switched off before
// the slot is used for something else.
void ClothListener::OnObjectReleased(CollidablePoolSlot& slot) {
  for (int i = 0; i < m_manager.GetClothCount(); ++i) {
    ClothManager::ClothInstance& cloth = m_manager.GetCloth(i);
    if (cloth.GetPoleA() == &slot || cloth.GetPoleB() == &slot) cloth.Deactivate();
  }
  const int at = m_poles.Find(&slot);
  if (at >= 0) m_poles.EraseAt(at);
}

// Starts the cloths hanging on the reported body. A pole may carry one on each side, yet the event
// fires once per call.
void ClothListener::OnWorldObject(Physics::Object* body) {
  if (body == nullptr) return;
  bool raised = false;
  for (int i = 0; i < m_manager.GetClothCount(); ++i) {
    ClothManager::ClothInstance& cloth = m_manager.GetCloth(i);
    if (!cloth.IsActive()) continue;
    const bool onA = cloth.GetPoleA() != nullptr && cloth.GetPoleA()->body == body;
    const bool onB = cloth.GetPoleB() != nullptr && cloth.GetPoleB()->body == body;
    if (!onA && !onB) continue;
    if (!raised) {
      raised = true;
      if (m_poleHitEvent != nullptr) m_poleHitEvent->Fire(nullptr, nullptr);
    }
    cloth.SetActivated(true);
  }
}

// Goes through OnObjectReleased so that the cloths on each pole are switched off too. That call
// removes the pole from the list, which is what ends the loop.
void ClothListener::Clear() {
  while (!m_poles.IsEmpty()) {
    CollidablePoolSlot* slot = m_poles[m_poles.Count() - 1];
    if (slot == nullptr) {
      m_poles.PopBack();
      continue;
    }
    OnObjectReleased(*slot);
  }
}

}  // namespace PhysicsAnimators

// Globals in one source file are initialized from top to bottom, so the pair and the properties
// are described before the dictionary that contains them.
KIV::Metadata::Class* g_pClothAttachPointsPairMetadata = PhysicsAnimators::ClothManager::AttachPointsPair::GetMetadata();
KIV::Metadata::Class* g_pClothPropertiesMetadata = PhysicsAnimators::ClothManager::ClothProperties::GetMetadata();
KIV::Metadata::Class* g_pClothDictionaryMetadata = PhysicsAnimators::ClothManager::ClothDictionary::GetMetadata();
