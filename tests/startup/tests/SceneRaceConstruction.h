/*
 * Wires a race factory to one worker, three build steps and two destroy steps, and gives it the
 * track world out of a pooled scene pack. The constructor must run first, since it registers the
 * steps; Build then fills fresh race data, sets its priority and hands it to the factory. The pack
 * is loaded on the first request for the world and its handle is kept until the resource object
 * dies.
 */
#pragma once
// A race built by the race construction's steps over the resource worker, as the game runs them on a
// track's scene: the scene pack is loaded through the graphic resource pool, as the track resource does.

#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "renderlib/WorldScene.h"

namespace startuptest {

class TrackSceneResources : public RaceConstruction::IRaceResourceManager {
 public:
  explicit TrackSceneResources(KIV::CEngine* engine) : m_engine(engine) { m_pool.Init(engine, 8); }
  ~TrackSceneResources() override {
    // Runs before m_pool is destroyed, so the handle can still be given back.
    if (m_handle != ResourceManagement::ResourcesManager::kInvalidHandle) m_pool.ReleaseResource(m_handle);
  }
  KIV::CEngine* GetEngine() override { return m_engine; }
  void ReleaseResource(const CObjectId&) override {}
  KIV::CPVSWorld* AcquireTrackWorld(const char* sceneFile) override {
    // One object serves one scene: once a handle is held, sceneFile is not looked at again.
    if (m_handle == ResourceManagement::ResourcesManager::kInvalidHandle) {
      m_handle = m_pool.GetOrLoadPack(sceneFile, true, false);
    }
    KIV::CResourcePack* pack = m_pool.AcquireResource(m_handle);
    auto* world = dynamic_cast<KIV::CPVSWorld*>(pack);
    // The caller gets null here and could not release the pack itself, so the acquired reference
    // is dropped now.
    if (world == nullptr) KIV::SafeRelease(pack);
    return world;
  }

 private:
  KIV::CEngine* m_engine;
  ResourceManagement::ResourcesManager m_pool;
  KIV::uint64 m_handle = ResourceManagement::ResourcesManager::kInvalidHandle;
};

struct SceneRaceConstruction {
  explicit SceneRaceConstruction(KIV::CEngine& engine) : resources(&engine) {
    factory.SetWorker(&worker);
    factory.AddBuildStep(&loading);
    factory.AddBuildStep(&transfer);
    factory.AddBuildStep(&setup);
    factory.AddDestroyStep(&restore);
    factory.AddDestroyStep(&destroy);
  }
  RaceConstruction::RaceData* Build(CAbsRaceSettings& settings) {
    auto* data = MemNew<RaceConstruction::RaceData>();
    factory.SetupRaceData(RenderLib::WorldSelection(), settings, &resources, CObjectId(), data);
    data->m_iPriority = 200;
    factory.Build(data);
    return data;
  }

  // Members die in reverse order, so the factory goes before the steps, resources and worker whose
  // addresses it was given.
  WorkingThread worker;
  TrackSceneResources resources;
  Ze_LoadingStep loading;
  RaceConstruction::TransferStep transfer;
  Ze_SetupStep setup;
  Ze_RestorePhysicsPositionStep restore;
  RaceConstruction::DestroyStep destroy;
  RaceConstruction::RaceFactory factory;
};

}  // namespace startuptest
