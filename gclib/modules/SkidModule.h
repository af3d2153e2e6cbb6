#pragma once
// GraphicModule::SkidModule: the tyre tracks, skid marks and furrows the bikes leave on the ground.
// Its configuration gives one "Furrow" record per mark type, keyed on a surface effect. When the race
// is loaded BuildSkidMarks makes, per participant and mark type of the race's surfaces, a skid set
// with one strip per wheel; the strips' objects go to the world and KIV_SyncSkidManager brings their
// vertex data up to date at every synchronisation point. A joining vehicle's "FXBehaviour" takes its
// participant's sets as its trail effects and lays the marks from its wheel contacts.
//
//   <Module ClassId="0xD02F7EC0CCFAD20B" Name="SkidModule" m_MaxQuadHigh="128" m_MaxQuadLow="16">
//     <Furrows Key="Mud" Type="Furrow" WidthMultiplier="1.5" VTile="0.5" ReferenceObject="" DefaultTexture="Furrow"/>
//   </Module>
#include <memory>
#include <vector>

#include "gamelib/race/ParticipantId.h"
#include "gclib/behaviours/EffectBehaviour.h"
#include "gclib/modules/GraphicModule.h"
#include "genericlib/CObjectId.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/threads/ThreadSync.h"

class IGraphicResourceSource;
class SkidTrail;
class CZL_BaseVehicle;

namespace KIV {
class CManagerBase;
class CObject3d;
class CThreadManager;
class CWorld;
template <class T>
class TManager;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GraphicModule {

class SkidModule;

// One mark type: drawn on the surface effect Key; Type "Furrow" digs a furrow, any other a skid mark.
struct Furrow {
  CObjectId Key{""};
  CObjectId Type{""};
  float WidthMultiplier = 1.0f;
  float VTile = 1.0f;
  CObjectId ReferenceObject{""};
  KIV::GChar DefaultTexture[260] = {};
  static KIV::Metadata::Class* GetMetadata();
};

// The strips the synchronisation point brings up to date: staged points to the vertex lists, then
// the lists swapped. A render-side object: it writes only the strips' overlays (vertex lists, drawn
// list, sphere, shown flag), which only the render and the world's next update read, and the skid
// module and sets let a held render finish before they touch the strips.
class KIV_SyncSkidManager : public KIV::ThreadSync {
 public:
  explicit KIV_SyncSkidManager(SkidModule* owner) : m_pOwner(owner) { SetRunsWithRender(true); }
  ~KIV_SyncSkidManager() override;
  void RunPhaseOne() override;
  void RunPhaseTwo() override {}
  bool Synchronize() override;

  void AddStrip(SkidTrail* strip);
  // The last strip takes the removed one's place.
  void RemoveStrip(SkidTrail* strip);
  void Clear();
  int GetStripCount() const { return m_Strips.Count(); }
  SkidTrail* GetStrip(int i) const { return m_Strips[i]; }
  void Disown() { m_pOwner = nullptr; }
  // Points written into the strips' vertex lists so far.
  KIV::uint64 GetWrittenPoints() const { return m_uiWritten; }
  // The strips with work left are mostly those given points again in the next frame: asks for the lines
  // their staging writes. Only hints.
  void PrefetchListedStrips() const;

 private:
  SkidModule* m_pOwner;  // told when the thread manager destroys the command first
  KIV::uint64 m_uiWritten = 0;
  KIV::CGrowableArray<SkidTrail*> m_Strips;
  // The strips given points or requests since they last had nothing to flush or commit: only they
  // can have work (most strips of a race lay nothing in a frame).
  KIV::CGrowableArray<SkidTrail*> m_Work;
};

// One participant's marks of one type, one strip per wheel; a trail effect of the vehicle's effect
// behaviour. Every strip keeps the times (ms) of its newest points in a ring as long as its vertices,
// so a rewound race takes back what was laid after the time it went back to.
class SkidSet : public GCLib::TrailEffect {
 public:
  static constexpr KIV::int32 kEmptyTime = static_cast<KIV::int32>(0x80000000u);

  struct Strip {
    SkidTrail* trail = nullptr;  // owned
    std::vector<KIV::int32> times;
    int write = 0;
    bool ended = true;  // the wheel's ribbon is closed
  };

  SkidSet(const Furrow& furrow);
  ~SkidSet() override;
  SkidSet(const SkidSet&) = delete;
  SkidSet& operator=(const SkidSet&) = delete;

  void EmitCap(int wheel, const GCLib::TrailEdges& edges, float distance, float time) override;
  void AddSegment(int wheel, const GCLib::TrailEdges& edges, float weight, float distance, float time) override;
  void EndWheel(int wheel) override;
  void Refresh(float time) override;
  void Reset() override { ResetStrips(); }

  // Appends a strip (taken over); its time ring is sized to its vertices, every slot empty.
  void AddStrip(SkidTrail* trail);
  // Four points of one quad; the time goes into the next four slots unless older than the newest.
  void AddQuad(int strip, const float positions[4][3], const float colours[4][4], KIV::int32 timeMs);
  // Two points; the time goes into the next two slots.
  void AddPoints(int strip, const float positions[2][3], const float texCoords[2][2], const float colours[2][4],
                 const float tangent[3], KIV::int32 timeMs);
  // Every point newer than the time goes; with none older left the strip is reset.
  void RewindTo(int strip, KIV::int32 timeMs);
  void ResetStrips();
  void ReleaseStrips();

  int GetStripCount() const { return static_cast<int>(m_Strips.size()); }
  const Strip& GetStrip(int i) const { return m_Strips[static_cast<size_t>(i)]; }
  SkidTrail* GetTrail(int i) const { return m_Strips[static_cast<size_t>(i)].trail; }
  bool IsFurrow() const { return !m_bSlide; }
  float GetVTile() const { return m_fLengthFactor; }

 private:
  void StoreTimes(Strip& strip, int slots, KIV::int32 timeMs);
  std::vector<Strip> m_Strips;
};

class SkidModule : public IGraphicModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kSkidModule;
  static constexpr const char* kBehaviourName = "FXBehaviour";
  // The most quads a strip holds (its vertices are allocated at once).
  static constexpr KIV::int32 kMaxQuads = 4096;

  struct Config {
    KIV::CGrowableArray<Furrow> Furrows;
    KIV::int32 m_MaxQuadHigh = 128;
    KIV::int32 m_MaxQuadLow = 16;
    ~Config() { Furrows.Free(); }
    static KIV::Metadata::Class* GetMetadata();
  };

  // What the race tells the module of each participant.
  struct ParticipantEntry {
    ParticipantId participant;
    int wheels = 2;
    bool localPlayer = false;
  };

  struct SkidParticipant {
    ParticipantId participant;
    CObjectId key{""};
    GCLib::EffectBehaviour* behaviour = nullptr;  // not owned
    std::vector<std::unique_ptr<SkidSet>> sets;
    GCLib::TrailEffectTable table;  // the sets as the behaviour's effect table
    ~SkidParticipant() { table.Free(); }
  };

  // threads: where the synchronisation command goes (null: the strips are brought up to date by
  // whoever calls Synchronise).
  explicit SkidModule(KIV::CThreadManager* threads = nullptr);
  ~SkidModule() override;

  void OnNotify(const HandleParams& params) override;
  bool IsReady() const override { return true; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void LoadConfig(CZL_XmlElement* element) override;
  // Asks ahead for the strips about to be given points; now and then the log hears how far the tracks
  // have grown.
  void Update(float time, float deltaTime) override;

  // surfaces: the surface effects of the race's ground (empty-name entries are skipped). items: the
  // objects the strips take their material from. transferNow: the world takes the strips' objects at
  // once (else by its queue), and takes the last build's out the same way.
  void BuildSkidMarks(const std::vector<KIV::uint64>& surfaces, const std::vector<ParticipantEntry>& participants,
                      IGraphicResourceSource* source, const KIV::TManager<KIV::CObject3d>* items, KIV::CWorld* world,
                      bool transferNow);
  // The vehicle's "FXBehaviour" takes its participant's sets.
  void BindVehicle(CZL_BaseVehicle* vehicle);
  // A leaving vehicle's behaviour lets go of the sets; its marks stay on the ground.
  void UnbindVehicle(const CZL_BaseVehicle* vehicle);
  // The participants whose key is the component's identifier give up their strips; the marks laid stay
  // on the ground, listed for the world, until the next build takes them out.
  void ReleaseKey(KIV::uint64 key);

  const KIV::CGrowableArray<Furrow>& GetFurrows() const { return m_Furrows; }
  KIV::int32 GetHighQuads() const { return m_iHighQuads; }
  KIV::int32 GetLowQuads() const { return m_iLowQuads; }
  int GetParticipantCount() const { return static_cast<int>(m_Participants.size()); }
  SkidParticipant& GetParticipant(int i) { return *m_Participants[static_cast<size_t>(i)]; }
  KIV_SyncSkidManager* GetSyncCommand() const { return m_pSync; }
  // Where the command goes when the marks are built (only before it is registered).
  void SetThreadManager(KIV::CThreadManager* threads) {
    if (m_pSync == nullptr || m_pSync->GetThreadManager() == nullptr) m_pThreads = threads;
  }
  KIV::TManager<KIV::CObject3d>* GetObjectList() const { return m_pObjects.get(); }
  // Every strip's staged points to its vertices and its lists swapped (the command's work).
  void Synchronise();

  static void Register();

 private:
  friend class KIV_SyncSkidManager;
  class SharedLoads;
  void BuildFurrow(const Furrow& furrow, const std::vector<ParticipantEntry>& participants,
                   IGraphicResourceSource* source, const KIV::TManager<KIV::CObject3d>* items);
  void ReleaseParticipant(SkidParticipant& participant);
  // The listed strip objects into the world (remove: out of it), at once or by its queue.
  void MoveObjects(KIV::CWorld* world, bool remove, bool now);

  KIV::CGrowableArray<Furrow> m_Furrows;
  KIV::int32 m_iHighQuads = 128;
  KIV::int32 m_iLowQuads = 16;
  KIV::CThreadManager* m_pThreads = nullptr;
  KIV_SyncSkidManager* m_pSync = nullptr;
  std::vector<std::unique_ptr<SkidParticipant>> m_Participants;
  std::unique_ptr<KIV::TManager<KIV::CObject3d>> m_pObjects;
  // The source the strips of a build are set up from (they keep it): the build's own.
  std::unique_ptr<SharedLoads> m_pShared;
  KIV::uint32 m_uFrames = 0;
};

}  // namespace GraphicModule
