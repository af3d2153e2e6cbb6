#pragma once
// PhysicsAnimators::ClothManager: banners, tapes and nets hanging between pairs of track poles.
//
// The cloth types come from "Data/Physics/ClothSettings.xml" (one dictionary per run, loaded at
// start). When a processor binds a pole body whose behaviour mask matches a type, the listener joins
// it to the most recent matching pole within reach: the cloth is a grid of points, pinned at both
// row ends to the poles, integrated with a Verlet step under gravity and wind, relaxed over its
// distance links without square roots, kept above a ground plane between the poles, pushed by the
// rider's vehicle and torn once when pulled too far. Cloths rest (drawn, not simulated) until
// something touches them.
//
// Every array is sized at construction for the largest type: nothing is allocated while simulating.
// The physics simulation owns the manager, wires its observers and updates it at the end of each
// physics step; everything runs on the logic thread.
#include "collidables/CollidableObjectsProcessor.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "physics/reflection/VehicleObservers.h"

namespace KIV {
class CObject3d;
template <class T>
class TManager;
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV
namespace NET {
class BitStream;
}
namespace Physics {
struct CollisionCategory;
}

namespace PhysicsAnimators {

// A sine good to a few parts in a million over any range (reduced to [-pi/2, pi/2], odd polynomial).
float FastSine(float x);

class ClothListener;

class ClothManager {
 public:
  enum ClothAppearance : KIV::int32 { Normal = 0, Star = 1, VPrism = 2 };

  struct AttachPointsPair {
    CObjectId BottomNullObj;
    CObjectId TopNullObj;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct ClothProperties {
    KIV::TString<char> Flag;
    CObjectId InheritPhysicsFrom;
    CObjectId ObjectCollisionBehaviourTypeId;
    const Physics::CollisionCategory* ResolvedBehaviour = nullptr;  // set by the loader
    KIV::GVector3 BottomAttachPoint;
    KIV::GVector3 TopAttachPoint;
    KIV::CGrowableArray<AttachPointsPair> AttachPoints;
    KIV::int32 HorizontalSteps = 0;
    KIV::int32 VerticalSteps = 0;
    KIV::int32 MaxStrips = 64;
    float MaxDistance = 0.0f;
    float LinkReductionFactor = 0.9f;
    float LinkBreakThreshold = 0.12f;
    KIV::int32 InitIterations = 0;
    float WindFactor = 0.5f;
    float Gravity = -9.8f;
    float StrainFactor = 0.0f;
    float Damp = 0.9f;
    bool ForceActivation = false;
    ClothAppearance Appearance = Normal;
    float VPrismWidth = 0.1f;
    CObjectId Object3dName;
    KIV::GVector2 UvStart;
    KIV::GVector2 GfxSize{1.0f, 1.0f};
    KIV::GVector2 UVTileColoumRow{1.0f, 1.0f};

    ClothProperties() = default;
    ClothProperties(const ClothProperties& other);
    ClothProperties& operator=(const ClothProperties& other);
    ~ClothProperties();

    // The resolved behaviour's mask; 0 when unresolved or refused at load.
    KIV::uint64 GetMask() const;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct ClothDictionary {
    KIV::CGrowableArray<ClothProperties> Cloth;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct ClothLink {
    KIV::int32 first = 0;   // index into the position array, counting vectors
    KIV::int32 second = 0;
    float rest = 0.0f;
    float savedRest = 0.0f;
    bool pinned = false;
    bool broken = false;
  };

  struct ResolvedAttachPair {
    KIV::GVector3 top;
    KIV::GVector3 bottom;
  };

  using PoolSlot = CollidablePoolSlot;

  class ClothInstance {
   public:
    ClothInstance();

    void Init(int type, PoolSlot* poleA, PoolSlot* poleB, int iterations, const ResolvedAttachPair* pair,
              bool firstTime);
    void Repair(bool savedTorn);
    void UpdateAttachPoints();
    void Step(float dt, const KIV::GVector3& wind);
    void CollideWithSegment(const KIV::GVector3& s0, const KIV::GVector3& s1);
    bool Tear(int linkIndex);
    float DistanceTo(const KIV::GVector3& position) const;
    void Deactivate() { m_active = false; }
    void Activate() {
      if (m_active) m_activated = true;
    }

    bool IsActive() const { return m_active; }
    bool IsActivated() const { return m_activated; }
    bool IsTorn() const { return m_tearColumn != -1; }
    int GetType() const { return m_type; }
    KIV::uint32 GetGeneration() const { return m_generation; }
    int GetPointsPerRow() const { return m_pointsPerRow; }
    int GetRows() const { return m_rows; }
    int GetLinksInUse() const { return m_linksInUse; }
    int GetTearColumn() const { return m_tearColumn; }
    float GetRowLength() const { return m_rowLength; }
    float GetColumnLength() const { return m_columnLength; }
    PoolSlot* GetPoleA() const { return m_poleA; }
    PoolSlot* GetPoleB() const { return m_poleB; }
    const KIV::GVector3& GetGroundNormal() const { return m_groundNormal; }
    float GetGroundDistance() const { return m_groundDistance; }
    // Point k of row i and column j is k = i * points per row + j.
    const KIV::GVector3& GetPoint(int row, int column) const { return m_positions[2 * (row * m_pointsPerRow + column)]; }
    KIV::GVector3& GetPoint(int row, int column) { return m_positions[2 * (row * m_pointsPerRow + column)]; }
    const KIV::GVector3& GetPrevious(int row, int column) const {
      return m_positions[2 * (row * m_pointsPerRow + column) + 1];
    }
    KIV::GVector3& GetPrevious(int row, int column) { return m_positions[2 * (row * m_pointsPerRow + column) + 1]; }
    const KIV::CGrowableArray<KIV::GVector3>& GetPositions() const { return m_positions; }
    const KIV::CGrowableArray<ClothLink>& GetLinks() const { return m_links; }
    void SetActivated(bool activated) { m_activated = activated; }

   private:
    friend class ClothManager;
    const ClothProperties* Properties() const;
    void AddLink(int row0, int col0, int row1, int col1, bool pinned, bool keepSaved);

    PoolSlot* m_poleA = nullptr;
    PoolSlot* m_poleB = nullptr;
    bool m_active = false;
    bool m_activated = false;
    KIV::uint32 m_generation = 0;
    KIV::CGrowableArray<KIV::GVector3> m_positions;
    KIV::CGrowableArray<ClothLink> m_links;
    int m_type = -1;
    const ResolvedAttachPair* m_pair = nullptr;
    int m_pointsPerRow = 0;
    int m_rows = 0;
    int m_linksInUse = 0;
    KIV::GVector3 m_groundNormal{0.0f, 1.0f, 0.0f};
    float m_groundDistance = 0.0f;
    int m_tearColumn = -1;
    KIV::GVector3 m_topA, m_bottomA, m_topB, m_bottomB;  // in pole space
    float m_rowLength = 0.0f;
    float m_columnLength = 0.0f;
  };

  static constexpr int kClothCount = 64;
  static constexpr const char* kPoleHitEvent = "Race/ClothPoleHit";

  ClothManager();
  ~ClothManager();
  ClothManager(const ClothManager&) = delete;
  ClothManager& operator=(const ClothManager&) = delete;

  void Resize(int count);
  // For every type and attach pair whose two null objects are among the objects (of either list),
  // their positions.
  void ResolveAttachPairs(const KIV::TManager<KIV::CObject3d>& objects,
                          const KIV::TManager<KIV::CObject3d>* more = nullptr);
  ClothInstance* SpawnCloth(int type, PoolSlot* poleA, PoolSlot* poleB, int pairIndex);
  // End of a physics step: the vehicle's position and its forward (z) and up (y) axes.
  void Update(float dt, const KIV::GVector3& position, const KIV::GVector3& forward, const KIV::GVector3& up,
              const KIV::GVector3& wind);
  void Reset();
  void Clear();
  void SaveTornStates(NET::BitStream& stream) const;
  void RestoreTornStates(NET::BitStream& stream);
  static bool AnyTypeMatchesMask(KIV::uint64 mask);

  bool IsIdle() const { return m_idle; }
  int GetClothCount() const { return m_cloths.Count(); }
  ClothInstance& GetCloth(int index) { return m_cloths[index]; }
  const ClothInstance& GetCloth(int index) const { return m_cloths[index]; }
  const KIV::CGrowableArray<ClothInstance>& GetCloths() const { return m_cloths; }
  ClothListener& GetListener() { return *m_listener; }
  SubscriberHelper<WorldObserver>& GetWorldSubscription() { return m_worldSubscription; }
  SubscriberHelper<ProcessorObserver>& GetProcessorSubscription(int index) { return m_processorSubscriptions[index]; }
  int GetResolvedPairCount(int type) const {
    return type >= 0 && type < m_resolvedPairs.Count() ? m_resolvedPairs[type].Count() : 0;
  }

  // Point and link capacity of every cloth, from the largest type of the loaded dictionary.
  static int GetPositionCapacity();
  static int GetLinkCapacity();

 private:
  KIV::CGrowableArray<ClothInstance> m_cloths;
  ClothListener* m_listener = nullptr;  // owned
  SubscriberHelper<WorldObserver> m_worldSubscription;
  SubscriberHelper<ProcessorObserver> m_processorSubscriptions[2];
  bool m_idle = true;
  KIV::CGrowableArray<KIV::CGrowableArray<ResolvedAttachPair>> m_resolvedPairs;
};

const KIV::Metadata::Enum* GetEnumMetadata(ClothManager::ClothAppearance);

class ClothListener : public WorldObserver, public ProcessorObserver {
 public:
  explicit ClothListener(ClothManager& manager);
  ~ClothListener() override;
  ClothListener(const ClothListener&) = delete;
  ClothListener& operator=(const ClothListener&) = delete;

  void OnObjectHit(Physics::Object* body) override { OnWorldObject(body); }
  void OnWorldObject(Physics::Object* body);
  void OnObjectBound(CollidablePoolSlot& slot) override;
  void OnObjectReleased(CollidablePoolSlot& slot) override;
  void Clear();

  const KIV::CGrowableArray<CollidablePoolSlot*>& GetPoles() const { return m_poles; }

 private:
  KIV::CGrowableArray<CollidablePoolSlot*> m_poles;
  ClothManager& m_manager;
  EventRegistry::EventNode* m_poleHitEvent = nullptr;
};

// The current dictionary (null until one is loaded).
const ClothManager::ClothDictionary* GetClothDictionary();
// Reads the file, resolves the behaviour types, sets the capacities and makes the result the current
// dictionary (the old one is freed). Types that cannot be simulated are kept in place (their index
// is their number) but refused: they match no pole. Null (and no dictionary) when unreadable.
const ClothManager::ClothDictionary* LoadClothDescriptors(const char* fileName);
// Makes a dictionary read elsewhere the current one (owned from now on; null unloads).
const ClothManager::ClothDictionary* InstallClothDictionary(ClothManager::ClothDictionary* dictionary,
                                                            const char* source);
ClothManager::ClothDictionary* ReadClothDictionaryFile(const char* fileName);

}  // namespace PhysicsAnimators
