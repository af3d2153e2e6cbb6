#pragma once
// The motion system of an actor instance: play requests become motion instances that start at once
// or wait in a queue; playing instances form layers ordered by priority, each with its weight; every
// update advances them, applies the layer rules, starts queued motions, blends the layers from the
// bind pose into the instance and runs the layer passes (morph weights, repositioning).
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/motion/PlayBackInfo.h"

namespace AnimKit {

class ActorInstance;
class Motion;
class MotionInstance;
class MotionLayerSystem;
class MotionSystem;

class MotionQueue {
 public:
  MCORE_MEMORYOBJECTCATEGORY(309)

  struct Entry {
    MotionInstance* instance = nullptr;
    PlayBackInfo info;
  };

  MotionQueue(ActorInstance* actorInstance, MotionSystem* system) : m_entries(309), m_actorInstance(actorInstance), m_system(system) {}
  ~MotionQueue() { ClearAllEntries(); }
  MotionQueue(const MotionQueue&) = delete;
  MotionQueue& operator=(const MotionQueue&) = delete;

  void AddEntry(MotionInstance* instance, const PlayBackInfo& info) { m_entries.Add(Entry{instance, info}); }
  uint32_t GetNumEntries() const { return m_entries.GetLength(); }
  const Entry& GetEntry(uint32_t i) const { return m_entries[i]; }
  // The queued instance is removed through the motion system, or deleted when it does not hold it.
  void RemoveEntry(uint32_t index);
  void ClearAllEntries();
  // Starts the first entry when the current motion is about to end, or at once when nothing plays.
  void Update();
  bool ShouldStartNext() const;

 private:
  MCore::Array<Entry> m_entries;
  ActorInstance* m_actorInstance;
  MotionSystem* m_system;
};

class MotionSystem {
 public:
  explicit MotionSystem(ActorInstance* actorInstance);
  virtual ~MotionSystem();
  MotionSystem(const MotionSystem&) = delete;
  MotionSystem& operator=(const MotionSystem&) = delete;

  // Null for a null motion; info null plays with the defaults.
  virtual MotionInstance* PlayMotion(Motion* motion, PlayBackInfo* info = nullptr);
  virtual MotionInstance* PlayMotions(Motion* a, Motion* b, Motion* c, Motion* d, PlayBackInfo* infos, PlayBackInfo* info);
  virtual MotionInstance* PlayMotions(Motion* a, Motion* b, Motion* c, PlayBackInfo* infos, PlayBackInfo* info);
  virtual MotionInstance* PlayMotions(Motion* a, Motion* b, PlayBackInfo* infos, PlayBackInfo* info);
  // One instance without motion whose children play the motions, each from its own request
  // (infos may be null); null for count 0.
  virtual MotionInstance* PlayMotions(Motion** motions, PlayBackInfo* infos, uint32_t count, PlayBackInfo* info);
  virtual uint32_t GetType() const = 0;
  virtual const char* GetTypeString() const = 0;
  virtual void Update(float timeDelta, bool updateNodes) = 0;
  // False when the instance is not in the list.
  virtual bool RemoveMotionInstance(MotionInstance* instance);
  virtual MotionInstance* GetMotionInstance() const = 0;
  virtual void StartMotion(MotionInstance* instance, PlayBackInfo* info) = 0;

  MotionInstance* CreateMotionInstance(Motion* motion, PlayBackInfo* info);
  void StopAllMotions();
  void StopAllMotions(const Motion* motion);
  void UpdateQueueAndInstances(float timeDelta);
  uint32_t GetNumMotionInstances() const { return m_motionInstances.GetLength(); }
  MotionInstance* GetMotionInstance(uint32_t i) const { return m_motionInstances[i]; }
  bool IsPlaying() const { return !m_motionInstances.IsEmpty(); }
  ActorInstance* GetActorInstance() const { return m_actorInstance; }
  MotionQueue* GetMotionQueue() const { return m_motionQueue; }

 protected:
  MotionInstance* Queue(MotionInstance* instance, PlayBackInfo* info);

  MCore::Array<MotionInstance*> m_motionInstances;
  ActorInstance* m_actorInstance;
  MotionQueue* m_motionQueue;
};

class LayerPass {
 public:
  explicit LayerPass(MotionLayerSystem* system) : m_system(system) {}
  virtual ~LayerPass() = default;
  virtual uint32_t GetType() const = 0;
  virtual void Process() = 0;
  MotionLayerSystem* GetMotionLayerSystem() const { return m_system; }

 protected:
  MotionLayerSystem* m_system;
};

// The actor instance's morph-target weights from the layers.
class MorphLayerPass : public LayerPass {
 public:
  MCORE_MEMORYOBJECTCATEGORY(301)
  using LayerPass::LayerPass;
  uint32_t GetType() const override { return 1; }
  void Process() override;
};

// Moves the actor instance by the motion-extraction delta of the layers.
class RepositioningLayerPass : public LayerPass {
 public:
  MCORE_MEMORYOBJECTCATEGORY(301)
  using LayerPass::LayerPass;
  uint32_t GetType() const override { return 2; }
  void Process() override;
};

class MotionLayerSystem : public MotionSystem {
 public:
  MCORE_MEMORYOBJECTCATEGORY(301)

  explicit MotionLayerSystem(ActorInstance* actorInstance);
  ~MotionLayerSystem() override;

  uint32_t GetType() const override { return 1; }
  const char* GetTypeString() const override { return "MotionLayerSystem"; }
  void Update(float timeDelta, bool updateNodes) override;
  // The first instance without the mix flag, or null.
  MotionInstance* GetMotionInstance() const override;
  using MotionSystem::GetMotionInstance;
  void StartMotion(MotionInstance* instance, PlayBackInfo* info) override;

  // The first index whose instance has a priority level <= the given one, or -1.
  int32_t FindInsertPos(uint32_t priorityLevel) const;
  // Removes (deleting) the instances below the given one whose motion is of the type; the count.
  uint32_t RemoveLayersOfTypeBelow(MotionInstance* instance, uint32_t motionType);

  void AddLayerPass(LayerPass* pass) { m_layerPasses.Add(pass); }
  void InsertLayerPass(uint32_t index, LayerPass* pass) { m_layerPasses.Insert(index, pass); }
  void RemoveLayerPass(uint32_t index, bool deleteIt);
  void RemoveLayerPass(LayerPass* pass, bool deleteIt);
  void RemoveAllLayerPasses();
  void RemoveRepositioningLayerPass();
  uint32_t GetNumLayerPasses() const { return m_layerPasses.GetLength(); }
  LayerPass* GetLayerPass(uint32_t i) const { return m_layerPasses[i]; }
  RepositioningLayerPass* GetRepositioningLayerPass() const { return m_repositioningPass; }

 private:
  void UpdateLayerRules();
  void BlendLayers();

  MCore::Array<LayerPass*> m_layerPasses;
  RepositioningLayerPass* m_repositioningPass;
};

}  // namespace AnimKit
