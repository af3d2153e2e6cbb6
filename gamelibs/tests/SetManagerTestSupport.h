/*
 * Builds the fixture for tests of resource sets. SetUp writes two XML files into the test folder,
 * loads the resource list into a real resource manager, reads the set file by reflection and hands
 * its data to a SetManager together with a WorkingThread. Apply requests a set; Settle waits for
 * the worker and then runs the engine's sync point, so results are checked after Settle.
 */
#pragma once
// A set manager over a real graphic resource manager and a started worker, in a temporary game
// folder with a small resource list and set file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/ResourceSet.h"
#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "gamelibs/tests/PoolTestSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "kiv/threads/ThreadManager.h"

namespace settest {

using namespace ResourceManagement;

// Broken points at Data/missing.bin, a file this fixture does not write, which gives tests a
// resource whose load can fail.
const char* const kSetTestList = R"(<Resources MaxFilesNumber="32">
  <Resource Type="Crowd"/>
  <Resource Type="Cached"/>
  <Resource Type="Limited"/>
  <Resource Type="Zero"/>
  <Resource Type="Texture" Params="TextureName"/>
  <Resource Type="Rider" Params="RiderId"><Resource Type="Helmet" Params="RiderId=[RiderId]"/></Resource>
  <Resource Type="Helmet" Params="RiderId"/>
  <Resource Type="Broken" CommandId="LoadFiles"><File Path="Data/missing.bin" Label="X"/></Resource>
</Resources>)";

// Multiplicity is either a fixed count such as 2 or a range such as 0..4. Crowd is listed in all
// four sets with different counts, so a change of set can alter how many are wanted.
const char* const kSetTestSets = R"(<SetData>
  <ResourceSet Id="Menu">
    <Resource Type="Crowd" Multiplicity="2"/>
    <Resource Type="Texture" Multiplicity="0..4"/>
    <Resource Type="Cached" Multiplicity="0..2" RemoveBehaviour="Cache"/>
    <Resource Type="Limited" Multiplicity="0..1"/>
    <Resource Type="Zero" Multiplicity="0" RemoveBehaviour="Cache"/>
    <Resource Type="Rider" Multiplicity="0..8"/><Resource Type="Helmet" Multiplicity="0..8"/>
    <Resource Type="Broken" Multiplicity="0..1"/>
  </ResourceSet>
  <ResourceSet Id="Race"><Resource Type="Crowd" Multiplicity="3"/></ResourceSet>
  <ResourceSet Id="Loose"><Resource Type="Crowd" Multiplicity="0..3"/></ResourceSet>
  <ResourceSet Id="Other"><Resource Type="Crowd" Multiplicity="0..1"/></ResourceSet>
  <Operation From="Race" To="Race" Operator="union"/>
  <Operation From="Menu" To="Race" Operator="relative_complement"/>
</SetData>)";

class SetManagerTest : public pooltest::PoolFolderTest {
 public:
  void SetUp() override {
    PoolFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/List.xml", kSetTestList));
    ASSERT_TRUE(MakeImage("Data/Sets.xml", kSetTestSets));
    ASSERT_TRUE(m_resources.Init("Data/List.xml", &m_engine));
    XmlMetadataReader reader;
    // The cast is valid only because the metadata handed to the reader belongs to the same type.
    auto* data = static_cast<SetMetadata*>(reader.ReadFile("Data/Sets.xml", nullptr, SetMetadata::GetMetadata()));
    ASSERT_NE(data, nullptr);
    m_worker = std::make_unique<WorkingThread>();
    // The manager is given the worker as a raw pointer in InitFromData. The worker is therefore
    // created before that call, and TearDown resets the manager first.
    m_sets = std::make_unique<SetManager>();
    ASSERT_TRUE(m_sets->InitFromData(data, &m_resources, m_worker.get()));
    ASSERT_TRUE(m_worker->IsStarted());
  }
  void TearDown() override {
    m_sets.reset();
    m_worker.reset();
    PoolFolderTest::TearDown();
  }
  // Waits until the worker ran everything queued, then runs the synchronisation point.
  void Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An empty queue alone does not show that the last job has finished, hence the second
    // condition. After 20 seconds the assertion fails instead of hanging the run, and it leaves
    // Settle before the sync point.
    while (m_worker->GetQueuedCount() > 0 || m_worker->IsBusy()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_engine.GetThreadManager()->RunSyncPoint();
  }
  // The callback comes before the synchronous flag here, while ApplySetData takes them the other
  // way round.
  bool Apply(const char* set, ResourceRequestList requests = {}, WorkingThread::ResultFunctor* callback = nullptr,
             bool synchronous = false) {
    return m_sets->ApplySetData(CObjectId(set), requests, synchronous, callback);
  }
  // Without a key the parameter stays empty. Request("Rider", "RiderId", "R1") asks for a Rider
  // whose RiderId attribute is R1.
  static ResourceRequest Request(const char* type, const char* key = nullptr, const char* value = nullptr) {
    ResourceRequest request;
    request.typeId = CObjectId(type);
    if (key != nullptr) request.param.SetAttribute(CObjectId(key), value);
    return request;
  }
  std::vector<CObjectId> Ids(const char* type) {
    std::vector<CObjectId> ids;
    m_sets->GetResourcesOfType(CObjectId(type), ids);
    return ids;
  }

  // Members are destroyed in reverse order, so the engine outlives the resource manager that was
  // initialised with its address.
  KIV::CEngine m_engine;
  GraphicResourceManagerBase m_resources;
  std::unique_ptr<WorkingThread> m_worker;
  std::unique_ptr<SetManager> m_sets;
};

}  // namespace settest
