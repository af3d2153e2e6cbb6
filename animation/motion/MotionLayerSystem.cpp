/*
 * Turns play requests into motion instances and, on each layer update, into one pose, a set of
 * morph weights and a movement of the actor instance. A request passes through Queue, which either
 * starts the instance or leaves it paused in the motion queue until the current motion nears its
 * end. Playing instances share one list sorted by falling priority, with index 0 as the top layer,
 * so blending and the passes walk it from the last index to the first. The list owns its instances
 * and the queue owns those still waiting; StartMotion moves one from the queue's care to the list.
 * Stopping only begins a fade, and the layer rules delete the instance in a later step.
 */
#include "animation/motion/MotionLayerSystem.h"

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/Pose.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/Motion.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/PMorphMotion.h"

namespace AnimKit {

// --- Queue -------------------------------------------------------------------------------------

void MotionQueue::RemoveEntry(uint32_t index) {
  // The pointer is saved first because removing the entry destroys the only copy the queue has. A
  // waiting instance is normally not in the system's list, so RemoveMotionInstance returns false
  // and the queue deletes it here; when it returns true, it has already deleted the instance.
  MotionInstance* instance = m_entries[index].instance;
  m_entries.Remove(index);
  if (!m_system->RemoveMotionInstance(instance)) {
    delete instance;
  }
}

void MotionQueue::ClearAllEntries() {
  while (!m_entries.IsEmpty()) {
    RemoveEntry(0);
  }
  m_entries.Free();
}

// The current motion is the top layer that does not mix. With only mixing layers playing there is
// none, so the queue waits until such a layer appears or the list is empty.
bool MotionQueue::ShouldStartNext() const {
  const MotionInstance* c = m_system->GetMotionInstance();
  if (!c || m_entries.IsEmpty()) {
    return false;
  }
  // The next motion starts early enough for its fade-in and the current fade-out to fit before the
  // end. With a blend-in of 0.3 and a blend-out of 0.2 the overlap is 0.5, so a maximum play time
  // of 2.0 lets the next one start from 1.5.
  const float overlap = m_entries[0].info.blendInTime + c->GetBlendOutTime();
  const bool counted = c->GetMaxLoops() != MotionInstance::kLoopForever;
  if (c->IsStopping() || (counted && c->GetNumLoops() >= c->GetMaxLoops())) {
    return true;
  }
  if (c->GetMaxPlayTime() > 0.0f &&
      (c->GetCurrentTime() >= c->GetMaxPlayTime() || c->GetCurrentTime() >= c->GetMaxPlayTime() - overlap)) {
    return true;
  }
  // Only the last loop counts: with 3 loops allowed, the completed count must be 2. For a clip end
  // of 2.0 and an overlap of 0.5, the next motion then starts from time 1.5. Endless motions do
  // not get here with a true result.
  return counted && c->GetNumLoops() + 1 == c->GetMaxLoops() && c->GetCurrentTime() >= c->GetClipEndTime() - overlap;
}

void MotionQueue::Update() {
  if (m_entries.IsEmpty() || (m_system->IsPlaying() && !ShouldStartNext())) {
    return;
  }
  // Copied before removal, because StartMotion receives a pointer to the info and the array slot
  // is gone by then. At most one entry starts per call.
  Entry entry = m_entries[0];
  m_entries.Remove(0);
  m_system->StartMotion(entry.instance, &entry.info);
}

// --- Motion system -----------------------------------------------------------------------------

MotionSystem::MotionSystem(ActorInstance* actorInstance)
    : m_motionInstances(301), m_actorInstance(actorInstance), m_motionQueue(new MotionQueue(actorInstance, this)) {}

// Each instance leaves the list before it is deleted. The queue goes last: its destructor calls
// back into RemoveMotionInstance, which finds the list empty, so the queue deletes its waiting
// instances itself.
MotionSystem::~MotionSystem() {
  while (!m_motionInstances.IsEmpty()) {
    MotionInstance* m = m_motionInstances.GetLast();
    m_motionInstances.RemoveLast();
    delete m;
  }
  m_motionInstances.Free();
  delete m_motionQueue;
}

// Needs a non-null info. The new instance is in neither the list nor the queue yet, so the caller
// must pass it on to Queue or StartMotion, or delete it.
MotionInstance* MotionSystem::CreateMotionInstance(Motion* motion, PlayBackInfo* info) {
  MotionInstance* instance = new MotionInstance(motion, m_actorInstance, info->startNodeIndex);
  instance->InitFromPlayBackInfo(*info, true);
  return instance;
}

MotionInstance* MotionSystem::Queue(MotionInstance* instance, PlayBackInfo* info) {
  if (info->playNow) {
    StartMotion(instance, info);
    return instance;
  }
  // The entry stores its own copy of the info, so the caller's record need not outlive this call.
  // StartMotion later undoes the pause and the inactive state set below.
  m_motionQueue->AddEntry(instance, *info);
  instance->Pause();
  instance->SetIsActive(false);
  NotifyEventManager([&](EventManager* e) { e->OnQueueMotionInstance(instance, info); });
  return instance;
}

MotionInstance* MotionSystem::PlayMotion(Motion* motion, PlayBackInfo* info) {
  if (!motion) {
    return nullptr;
  }
  PlayBackInfo defaults;
  if (!info) {
    info = &defaults;
  }
  // Handlers are told before the mix rule below is applied, and before any instance exists.
  NotifyEventManager([&](EventManager* e) { e->OnPlayMotion(motion, info); });
  // An additive layer always mixes.
  if (info->blendMode == PlayBackInfo::BLENDMODE_ADDITIVE && info->mix == 0) {
    // Written into the caller's record when one was given, and done before CreateMotionInstance
    // reads it. A layer marked as mixing is not taken as the queue's current motion and does not
    // overwrite the layers below it.
    info->mix = 1;
  }
  return Queue(CreateMotionInstance(motion, info), info);
}

MotionInstance* MotionSystem::PlayMotions(Motion** motions, PlayBackInfo* infos, uint32_t count, PlayBackInfo* info) {
  if (count == 0) {
    return nullptr;
  }
  PlayBackInfo defaults;
  if (!info) {
    info = &defaults;
  }
  if (info->blendMode == PlayBackInfo::BLENDMODE_ADDITIVE && info->mix == 0) {
    info->mix = 1;
  }
  // The parent has no motion of its own, so StartMotion creates no links for it and BlendLayers
  // takes its pose from the children.
  MotionInstance* instance = CreateMotionInstance(nullptr, info);
  for (uint32_t i = 0; i < count; ++i) {
    instance->GetSubMotions().AddMotion(motions[i], infos ? &infos[i] : nullptr, -1);
  }
  return Queue(instance, info);
}

MotionInstance* MotionSystem::PlayMotions(Motion* a, Motion* b, Motion* c, Motion* d, PlayBackInfo* infos, PlayBackInfo* info) {
  // When infos is not null it must hold one record per motion, here four, since the general
  // overload indexes it up to the count.
  Motion* motions[4] = {a, b, c, d};
  return PlayMotions(motions, infos, 4, info);
}

MotionInstance* MotionSystem::PlayMotions(Motion* a, Motion* b, Motion* c, PlayBackInfo* infos, PlayBackInfo* info) {
  Motion* motions[3] = {a, b, c};
  return PlayMotions(motions, infos, 3, info);
}

MotionInstance* MotionSystem::PlayMotions(Motion* a, Motion* b, PlayBackInfo* infos, PlayBackInfo* info) {
  Motion* motions[2] = {a, b};
  return PlayMotions(motions, infos, 2, info);
}

bool MotionSystem::RemoveMotionInstance(MotionInstance* instance) {
  if (!m_motionInstances.RemoveValue(instance)) {
    return false;
  }
  delete instance;
  return true;
}

// Begins the fade-out of the playing instances with their own blend-out times; they stay in the
// list until UpdateLayerRules removes them. Queued entries are untouched and can still start.
void MotionSystem::StopAllMotions() {
  for (MotionInstance* m : m_motionInstances) {
    m->Stop();
  }
}

void MotionSystem::StopAllMotions(const Motion* motion) {
  for (MotionInstance* m : m_motionInstances) {
    // Compared by ID, so another Motion object with the same ID matches too. A null argument stops
    // nothing, and neither does an instance that only has children.
    if (m->GetMotion() && motion && m->GetMotion()->GetID() == motion->GetID()) {
      m->Stop();
    }
  }
}

// The queue runs first here, so a motion it starts already receives this time step; in the layer
// system's Update it gets its first step on the next call.
void MotionSystem::UpdateQueueAndInstances(float timeDelta) {
  m_motionQueue->Update();
  for (uint32_t i = 0; i < m_motionInstances.GetLength(); ++i) {
    m_motionInstances[i]->Update(timeDelta);
  }
}

// --- Layer system ------------------------------------------------------------------------------

MotionLayerSystem::MotionLayerSystem(ActorInstance* actorInstance)
    : MotionSystem(actorInstance), m_layerPasses(301), m_repositioningPass(new RepositioningLayerPass(this)) {
  // The layer pass list owns what it holds, as the destructor deletes the passes left in it.
  m_layerPasses.Add(new MorphLayerPass(this));
}

MotionLayerSystem::~MotionLayerSystem() {
  RemoveAllLayerPasses();
  RemoveRepositioningLayerPass();
}

MotionInstance* MotionLayerSystem::GetMotionInstance() const {
  for (MotionInstance* m : m_motionInstances) {
    if (!m->IsMixing()) {
      return m;
    }
  }
  return nullptr;
}

// Keeps the list sorted by falling priority and puts a newcomer above its equals. With priorities
// 5, 3, 3, 1 a new 3 goes to index 1; a new 0 finds no place, and the -1 makes StartMotion append
// it at the bottom.
int32_t MotionLayerSystem::FindInsertPos(uint32_t priorityLevel) const {
  for (uint32_t i = 0; i < m_motionInstances.GetLength(); ++i) {
    if (m_motionInstances[i]->GetPriorityLevel() <= priorityLevel) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void MotionLayerSystem::StartMotion(MotionInstance* instance, PlayBackInfo* info) {
  if (instance->GetMotion()) {
    instance->GetMotion()->CreateMotionLinks(m_actorInstance->GetActor(), instance);
  }
  const int32_t pos = FindInsertPos(instance->GetPriorityLevel());
  if (pos < 0) {
    m_motionInstances.Add(instance);
  } else {
    m_motionInstances.Insert(static_cast<uint32_t>(pos), instance);
  }
  NotifyEventManager([&](EventManager* e) { e->OnStartMotionInstance(instance, info); });
  instance->UnPause();
  instance->SetIsActive(true);
  // Set last, so the fade towards the target weight begins on an instance that is listed, unpaused
  // and active.
  instance->SetWeight(info->targetWeight, info->blendInTime);
}

uint32_t MotionLayerSystem::RemoveLayersOfTypeBelow(MotionInstance* instance, uint32_t motionType) {
  uint32_t removed = 0;
  // Walks up from the bottom and stops at the given instance. Removing at i shifts only entries
  // already visited, so none is skipped. An instance that is not in the list would let the walk
  // cover every layer.
  for (uint32_t i = m_motionInstances.GetLength(); i-- > 0;) {
    MotionInstance* m = m_motionInstances[i];
    if (m == instance) {
      break;
    }
    if (m->GetMotion() && m->GetMotion()->GetType() == motionType) {
      m_motionInstances.Remove(i);
      delete m;
      ++removed;
    }
  }
  return removed;
}

void MotionLayerSystem::Update(float timeDelta, bool updateNodes) {
  for (uint32_t i = 0; i < m_motionInstances.GetLength(); ++i) {
    m_motionInstances[i]->Update(timeDelta);
  }
  // The rules run after the clocks have advanced, so they see this step's loops and weights. The
  // queue follows, so a motion the rules have just stopped can be succeeded in the same update,
  // and the new layer is there for the blend.
  UpdateLayerRules();
  m_motionQueue->Update();
  // Without node updates only the pose is left out; clocks, rules, morph weights and repositioning
  // still go on.
  if (updateNodes) {
    BlendLayers();
  }
  for (LayerPass* pass : m_layerPasses) {
    pass->Process();
  }
  if (m_repositioningPass) {
    m_repositioningPass->Process();
  }
}

void MotionLayerSystem::UpdateLayerRules() {
  for (uint32_t i = 0; i < m_motionInstances.GetLength();) {
    MotionInstance* m = m_motionInstances[i];
    if (!m->IsStopping()) {
      const bool ended = m->HasEnded();
      const bool freezes = m->HasFlag(MotionInstance::FLAG_FREEZEATLASTFRAME);
      if (m->HasFlag(MotionInstance::FLAG_BLENDOUTBEFOREENDED)) {
        if (ended) {
          // The motion has already ended, so there is no playing time left to fade over.
          m->Stop(0.0f);
        } else if (m->GetMaxLoops() != MotionInstance::kLoopForever && m->GetNumLoops() + 1 == m->GetMaxLoops() &&
                   m->GetBlendOutTime() >= m->GetTimeRemaining() && !freezes) {
          // The fade ends when the rest of the last loop has played at speed 1.
          m->Stop(m->GetTimeRemaining());
        }
      } else if (ended && !freezes) {
        m->Stop();
      }
      if (ended) {
        NotifyEventManager([&](EventManager* e) { e->OnMaxLoopsReached(m); });
      }
      // A maximum of 0 means no limit. The total play time is compared here, while the queue's
      // early start looks at the current time.
      if (m->GetMaxPlayTime() > 0.0f && m->GetTotalPlayTime() >= m->GetMaxPlayTime()) {
        NotifyEventManager([&](EventManager* e) { e->OnMaxPlayTimeReached(m); });
        m->Stop();
      }
    }
    // Removal and overwriting wait until the weight has settled, so lower layers stay visible
    // through a fade-in and a stopped layer lives through its fade-out.
    if (m->IsBlending()) {
      ++i;
      continue;
    }
    if (m->GetWeight() <= 0.0f) {
      if (m->HasFlag(MotionInstance::FLAG_DELETEONZEROWEIGHT) || m->IsStopping()) {
        RemoveMotionInstance(m);
        // The index stays as it is, because the next layer has moved into this slot.
        continue;
      }
    } else if (m->GetWeight() >= 1.0f && !m->IsMixing() && m->GetBlendMode() != PlayBackInfo::BLENDMODE_ADDITIVE &&
               m->HasFlag(MotionInstance::FLAG_CANOVERWRITE)) {
      // A settled layer at full weight hides what lies below, so those layers can go. An instance
      // without a motion counts as covering everything; a motion that does not overwrite all lower
      // layers removes only those of its own type.
      if (!m->GetMotion() || m->GetMotion()->OverwritesAllLowerLayers()) {
        while (m_motionInstances.GetLength() > i + 1) {
          MotionInstance* below = m_motionInstances.GetLast();
          m_motionInstances.RemoveLast();
          delete below;
        }
      } else {
        RemoveLayersOfTypeBelow(m, m->GetMotion()->GetType());
      }
    }
    ++i;
  }
}

void MotionLayerSystem::BlendLayers() {
  ActorInstance* ai = m_actorInstance;
  const MCore::Array<uint16_t>& enabled = ai->GetEnabledNodes();
  TransformData& data = ai->GetTransformData();
  const Transform* bind = data.GetBindTransforms();
  if (m_motionInstances.IsEmpty()) {
    // Nothing plays: the bind pose, without touching the actor's shared scratch poses.
    Transform* local = data.GetLocalTransforms();
    for (uint16_t n : enabled) {
      local[n] = bind[n];
    }
    return;
  }
  Actor* actor = ai->GetActor();
  // Both scratch poses belong to the actor and are shared by its instances, so two instances of
  // one actor must not blend at the same time.
  Pose& accumulated = actor->GetScratchPose(0);
  Pose& motionPose = actor->GetScratchPose(1);
  const uint32_t numNodes = actor->GetNumNodes();
  accumulated.SetNumTransforms(numNodes, false);
  motionPose.SetNumTransforms(numNodes, false);
  for (uint16_t n : enabled) {
    accumulated.GetTransform(n) = bind[n];
  }
  // Starts at the lowest priority, so each higher layer is blended over the result so far. That
  // result is also the input pose of the motion or the children.
  for (uint32_t i = m_motionInstances.GetLength(); i-- > 0;) {
    MotionInstance* m = m_motionInstances[i];
    if (!m->IsActive() || m->GetWeight() < 0.001f) {
      continue;
    }
    if (m->GetSubMotions().GetNumMotionInstances() > 0) {
      m->GetSubMotions().BlendPoses(accumulated, motionPose);
    } else if (m->GetMotion()) {
      m->GetMotion()->Update(&accumulated, &motionPose, m);
    } else {
      continue;
    }
    accumulated.BlendMotionInstance(motionPose, m->GetWeight(), m);
  }
  accumulated.ApplyToActorInstance(ai);
  ai->ApplyTrajectoryNode();
}

void MotionLayerSystem::RemoveLayerPass(uint32_t index, bool deleteIt) {
  LayerPass* pass = m_layerPasses[index];
  m_layerPasses.Remove(index);
  if (deleteIt) {
    delete pass;
  }
}

void MotionLayerSystem::RemoveLayerPass(LayerPass* pass, bool deleteIt) {
  const int32_t i = m_layerPasses.Find(pass);
  if (i >= 0) {
    // With deleteIt false the pass goes back to the caller, who then owns it. A pass that is not
    // in the list is left alone, whatever deleteIt says.
    RemoveLayerPass(static_cast<uint32_t>(i), deleteIt);
  }
}

void MotionLayerSystem::RemoveAllLayerPasses() {
  for (LayerPass* pass : m_layerPasses) {
    delete pass;
  }
  m_layerPasses.Free();
}

void MotionLayerSystem::RemoveRepositioningLayerPass() {
  delete m_repositioningPass;
  // The null lets Update skip repositioning and makes a second call harmless.
  m_repositioningPass = nullptr;
}

// --- Passes ------------------------------------------------------------------------------------

void MorphLayerPass::Process() {
  ActorInstance* ai = m_system->GetActorInstance();
  const MorphSetup* setup = ai->GetActor()->GetMorphSetup(ai->GetLODLevel());
  if (!setup) {
    return;
  }
  MorphSetupInstance& weights = ai->GetMorphSetupInstance();
  const auto forEachEntry = [&](auto call) {
    for (uint32_t t = 0; t < setup->GetNumMorphTargets(); ++t) {
      MorphSetupInstance::MorphTarget* entry = weights.FindMorphTargetByID(setup->GetMorphTarget(t)->GetNameID());
      if (entry && !entry->isInManualMode) {
        call(*entry);
      }
    }
  };
  // Weights are rebuilt from zero on each run, as the layers accumulate into them. Entries in
  // manual mode are left out here and below, so values set by hand survive.
  forEachEntry([](MorphSetupInstance::MorphTarget& e) { e.weight = 0.0f; });
  for (uint32_t i = m_system->GetNumMotionInstances(); i-- > 0;) {
    const MotionInstance* m = m_system->GetMotionInstance(i);
    const float w = m->GetWeight();
    if (!m->GetMotion() || m->GetMotion()->GetType() != PMorphMotion::TYPE_ID) {
      // A layer without morph data still covers those below it: at weight 0.25 a morph weight of
      // 0.8 drops to 0.6.
      forEachEntry([w](MorphSetupInstance::MorphTarget& e) { e.weight *= 1.0f - w; });
      continue;
    }
    const PMorphMotion* motion = static_cast<const PMorphMotion*>(m->GetMotion());
    const float time = m->GetCurrentTime();
    for (uint32_t t = 0; t < setup->GetNumMorphTargets(); ++t) {
      const PMorphTarget* target = setup->GetMorphTarget(t);
      MorphSetupInstance::MorphTarget* e = weights.FindMorphTargetByID(target->GetNameID());
      if (!e || e->isInManualMode) {
        continue;
      }
      float f = 0.0f;
      if (target->GetPhonemeSets() == 0) {
        const int32_t sub = motion->FindSubMotionByTargetId(target->GetNameID());
        if (sub < 0) {
          // A mixing layer without data for this target feeds back the present weight, so the
          // blend below changes nothing; a layer that does not mix pulls it towards zero.
          f = m->IsMixing() ? e->weight : 0.0f;
        } else {
          const PMorphSubMotion* s = motion->GetSubMotion(static_cast<uint32_t>(sub));
          f = s->GetNumKeys() > 0 ? s->SampleWeight(time) : s->GetPoseWeight();
        }
      } else if (motion->HasPhonemeSubMotions()) {
        // The average of the keyed submotions whose phoneme set shares a flag with the target's.
        float sum = 0.0f;
        uint32_t count = 0;
        for (uint32_t k = 0; k < motion->GetNumSubMotions(); ++k) {
          const PMorphSubMotion* s = motion->GetSubMotion(k);
          if (s->GetNumKeys() > 0 && (s->GetPhonemeSet() & target->GetPhonemeSets()) != 0) {
            sum += s->SampleWeight(time);
            ++count;
          }
        }
        // Samples of 0.2 and 0.6 give 0.4. With no matching submotion the result is 0, which also
        // avoids a division by zero.
        f = count ? sum / static_cast<float>(count) : 0.0f;
      }
      // For example, a present weight of 0.8, a layer weight of 0.25 and a sample of 0.4 give 0.6
      // + 0.1 = 0.7.
      e->weight = (1.0f - w) * e->weight + w * f;
    }
  }
}

void RepositioningLayerPass::Process() {
  ActorInstance* ai = m_system->GetActorInstance();
  const Actor* actor = ai->GetActor();
  const int32_t extraction = actor->GetMotionExtractionNodeIndex();
  if (extraction < 0 || actor->GetTrajectoryNodeIndex() < 0 || !m_system->IsPlaying()) {
    return;
  }
  // The bind transform of the extraction node is the reference against which additive deltas are
  // applied.
  const Transform& reference = ai->GetTransformData().GetBindTransforms()[extraction];
  Transform delta;
  bool first = true;
  for (uint32_t i = m_system->GetNumMotionInstances(); i-- > 0;) {
    MotionInstance* m = m_system->GetMotionInstance(i);
    Transform e;
    if (!m->ExtractMotion(e)) {
      continue;
    }
    // The lowest layer that yields a delta is blended even when it is additive, since there is
    // nothing below to add to. Layers without a delta do not use up this first place.
    if (first || m->GetBlendMode() != PlayBackInfo::BLENDMODE_ADDITIVE) {
      delta.Blend(e, m->GetWeight());
    } else {
      delta.ApplyAdditive(e, reference, m->GetWeight());
    }
    first = false;
  }
  ai->ApplyMotionExtractionDelta(delta);
}

}  // namespace AnimKit
