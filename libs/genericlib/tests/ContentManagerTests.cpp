// The content list of installed content packages: which package file stands in for a data path.
#include <gtest/gtest.h>

#include <thread>

#include "genericlib/modules/GenericDataContentManager.h"

namespace content_manager_tests {

// Each test gets a fresh fixture from gtest, so the manager starts with no packages and nothing
// recorded in one test shows up in another.
class ContentManagerTest : public ::testing::Test {
 protected:
  GenericDataContentManager manager;
  const CObjectId first{"PackageOne"};
  const CObjectId second{"PackageTwo"};

  // Gives back whatever path the manager wrote, found or not, so a test can also check that a miss
  // hands the asked path through. The flag is optional for tests that care about the text alone.
  std::string Resolve(const char* path, bool* found = nullptr) {
    GenericDataContentManager::PathText out;
    const bool ok = manager.Resolve(path, out);
    if (found != nullptr) *found = ok;
    return out.c_str();
  }
};

TEST_F(ContentManagerTest, PackageFilesStandInForDataFiles) {
  manager.LoadPackage("DLC/One/Content/Data/Tracks/T1.xml", first, nullptr);
  manager.LoadPackage("DLC\\One\\Content\\Data\\Bikes.xml", first, nullptr);
  bool found = false;
  EXPECT_EQ(Resolve("Data/Tracks/T1.xml", &found), "DLC/One/Content/Data/Tracks/T1.xml");
  EXPECT_TRUE(found);
  EXPECT_EQ(Resolve("Data\\Tracks\\T1.xml"), "DLC/One/Content/Data/Tracks/T1.xml") << "'\\' counts as '/'";
  EXPECT_EQ(Resolve("Data/Bikes.xml"), "DLC\\One\\Content\\Data\\Bikes.xml") << "the full path as it was given";
  EXPECT_EQ(Resolve("Data\\Other\\X.xml", &found), "Data\\Other\\X.xml") << "unchanged, backslashes included";
  EXPECT_FALSE(found);
  EXPECT_EQ(Resolve("DATA/Tracks/T1.xml", &found), "DATA/Tracks/T1.xml") << "relative paths are case-sensitive";
  EXPECT_FALSE(found);
}

TEST_F(ContentManagerTest, GreatestPathIgnoringCaseWins) {
  // Whichever order the packages come in, the greater full path wins, compared ignoring case.
  for (bool reversed : {false, true}) {
    // A manager of its own for each round. Swapping the ids gives the winning path to PackageOne
    // in the first round and to PackageTwo in the second, so the id cannot be what decides.
    GenericDataContentManager m;
    const CObjectId& a = reversed ? second : first;
    const CObjectId& b = reversed ? first : second;
    m.LoadPackage("dlc/b/Content/Data/Menu.xml", a, nullptr);
    m.LoadPackage("DLC/A/Content/Data/Menu.xml", b, nullptr);
    GenericDataContentManager::PathText out;
    EXPECT_TRUE(m.Resolve("Data/Menu.xml", out));
    EXPECT_STREQ(out.c_str(), "dlc/b/Content/Data/Menu.xml");
  }
}

TEST_F(ContentManagerTest, WhatIsNotRecorded) {
  manager.LoadPackage("DLC/One/Data/Menu.xml", first, nullptr);
  // Nothing follows "/Content/", so there is no relative path to record, yet the call still makes
  // the package known.
  manager.LoadPackage("DLC/One/Content/", first, nullptr);
  EXPECT_EQ(manager.GetPackageCount(), 1) << "the package is known, its files are not";
  // Starts as true so that the check below proves the lookup itself reported a miss.
  bool found = true;
  Resolve("Data/Menu.xml", &found);
  EXPECT_FALSE(found);
  Resolve("", &found);
  EXPECT_FALSE(found);
  // A second file of the same relative path in one package is ignored.
  manager.LoadPackage("DLC/One/Content/Data/Menu.xml", first, nullptr);
  // This path is the greater one ('E' after 'C'), yet the earlier file stays: the greatest path
  // decides between packages, not within one.
  manager.LoadPackage("DLC/One/Extra/Content/Data/Menu.xml", first, nullptr);
  EXPECT_EQ(Resolve("Data/Menu.xml"), "DLC/One/Content/Data/Menu.xml");
  // Only the first "/Content/" counts.
  manager.LoadPackage("DLC/Two/Content/Sub/Content/Data/A.xml", second, nullptr);
  EXPECT_EQ(Resolve("Sub/Content/Data/A.xml"), "DLC/Two/Content/Sub/Content/Data/A.xml");
}

TEST_F(ContentManagerTest, RemovedPackagesProvideNothing) {
  manager.LoadPackage("DLC/One/Content/Data/A.xml", first, nullptr);
  manager.LoadPackage("DLC/Two/Content/Data/A.xml", second, nullptr);
  // "DLC/Two" beats "DLC/One" since 'T' comes after 'O'. The beaten file is kept, and removing the
  // winner brings it back.
  EXPECT_EQ(Resolve("Data/A.xml"), "DLC/Two/Content/Data/A.xml");
  manager.RemovePackage(second);
  EXPECT_EQ(Resolve("Data/A.xml"), "DLC/One/Content/Data/A.xml");
  manager.RemovePackage(first);
  bool found = true;
  EXPECT_EQ(Resolve("Data/A.xml", &found), "Data/A.xml");
  EXPECT_FALSE(found);
  manager.RemovePackage(first);  // absent: nothing
  EXPECT_EQ(manager.GetPackageCount(), 0);
}

// Packages reported from one thread while files are resolved on another.
TEST_F(ContentManagerTest, ReportsAndLookupsFromTwoThreads) {
  std::thread reporter([this] {
    for (int i = 0; i < 500; ++i) {
      const std::string path = "DLC/One/Content/Data/F" + std::to_string(i) + ".xml";
      manager.LoadPackage(path.c_str(), first, nullptr);
    }
  });
  int hits = 0;
  for (int i = 0; i < 500; ++i) {
    bool found = false;
    // Asks for F0 to F49 ten times over. How many are found depends on how far the other thread
    // has come, so the count of hits has an upper bound and no exact value.
    Resolve(("Data/F" + std::to_string(i % 50) + ".xml").c_str(), &found);
    hits += found ? 1 : 0;
  }
  // After the join all 500 reports are in, which makes F499 certain to be found. The thread must
  // also be joined before its object is destroyed, or the program terminates.
  reporter.join();
  EXPECT_EQ(Resolve("Data/F499.xml"), "DLC/One/Content/Data/F499.xml");
  EXPECT_LE(hits, 500);
}

TEST(ContentManagerSingleton, OneInstance) {
  GenericDataContentManager* instance = GenericDataContentManager::GetInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(GenericDataContentManager::GetInstance(), instance);
}

}  // namespace content_manager_tests
