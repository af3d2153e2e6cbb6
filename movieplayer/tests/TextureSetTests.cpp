// Texture library sets: a set's libraries, textures and nested sets loaded into a texture manager
// and released again, by content package; and the texture reference of the bitmap widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiv/meta/Accessor.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "movieplayer/textures/TextureRef.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/textures/TextureManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

const CObjectId kContent("SETS_TEST_CONTENT");
const CObjectId kOther("SETS_TEST_OTHER");

class TextureSetTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    UI::TextureManager::SetTextureFolder("");
    Dds("T/A.dds");
    Dds("T/B.dds");
    Dds("T/Pics/Pics00.dds");
    Write("T/Pics.lib", "TXT1\nNumTex\n1\nNumSpr\n1\nszSprite Pics_Logo\niTexNr 0\naiX 0 15\naiY 0 7\nbRot 0\nbSkinned 0\nEndStruct\n");
    sets = TextureLibrarySets::GetInstance();
    ASSERT_NE(sets, nullptr);
  }
  void TearDown() override {
    sets->UnloadContent(kContent);
    sets->UnloadContent(kOther);
    manager.UnloadAll();
    xmltest::XmlFolderTest::TearDown();
  }
  static void Dds(const std::string& name) {
    KIV::DdsInfo info;
    info.width = 16;
    info.height = 8;
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds(info, bytes, 0);
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  // The sets file made the way the game ships it (its image) and read into the content.
  bool LoadSets(const std::string& body, const CObjectId& content = kContent) {
    if (!MakeImage("Sets.xml", "<TextureLibrarySets>" + body + "</TextureLibrarySets>")) return false;
    return sets->LoadContent("Sets.xml", content, nullptr);
  }
  // The references the manager holds of a texture or sprite (0 when it holds none).
  int Count(const char* id) {
    UI::SpriteEntry* entry = manager.FindSprite(CObjectId(id));
    if (entry == nullptr) return 0;
    const int count = entry->GetCount() - 1;
    manager.ReleaseTexture(CObjectId(id));
    return count;
  }

  TextureLibrarySets* sets = nullptr;
  UI::TextureManager manager{nullptr, "Sets", nullptr};
};

TEST_F(TextureSetTest, ASetLoadsItsLibrariesTexturesAndNestedSetsAndReleasesThem) {
  ASSERT_TRUE(LoadSets(R"(
    <TextureLibrarySet key="Menu">
      <TextureLib key="T/Pics.lib"/><Texture key="T/A.dds"/><TextureLibrarySet key="Nested"/>
      <texture/><Other key="T/B.dds"/>
    </TextureLibrarySet>
    <textureLIBRARYset key="Nested"><Texture key="T/B.dds"/></textureLIBRARYset>
    <Ignored key="Menu"/>)"));
  TextureLibraryList list;
  ASSERT_TRUE(sets->FindList(kContent, CObjectId("Menu"), &list));
  ASSERT_EQ(list.TextureList.Count(), 2);
  EXPECT_STREQ(list.TextureList[0].c_str(), "T/Pics.lib");
  EXPECT_STREQ(list.TextureList[1].c_str(), "T/A.dds");
  EXPECT_EQ(list.TextureSetList.Count(), 1);

  EXPECT_TRUE(sets->LoadLibrariesForTexture(&manager, CObjectId("Menu")));
  // The library's sprite, the single texture and the nested set's texture, once each.
  EXPECT_EQ(Count("Pics_Logo"), 1);
  EXPECT_EQ(Count("T/A.dds"), 1);
  EXPECT_EQ(Count("T/B.dds"), 1);
  EXPECT_TRUE(sets->UnloadLibrariesForTexture(&manager, CObjectId("Menu")));
  EXPECT_EQ(Count("Pics_Logo"), 0);
  EXPECT_EQ(Count("T/A.dds"), 0);
  EXPECT_EQ(Count("T/B.dds"), 0);
  // An unknown set loads nothing.
  EXPECT_FALSE(sets->LoadLibrariesForTexture(&manager, CObjectId("Unknown")));
}

TEST_F(TextureSetTest, SetsThatNestEachOtherStopAtTheFiftyFirstCall) {
  ASSERT_TRUE(LoadSets(R"(
    <TextureLibrarySet key="A"><Texture key="T/A.dds"/><TextureLibrarySet key="B"/></TextureLibrarySet>
    <TextureLibrarySet key="B"><Texture key="T/B.dds"/><TextureLibrarySet key="A"/></TextureLibrarySet>)"));
  EXPECT_TRUE(sets->LoadLibrariesForTexture(&manager, CObjectId("A")));
  // Calls 1, 3 ... 49 are A's, 2, 4 ... 50 B's; the 51st loads nothing.
  EXPECT_EQ(Count("T/A.dds"), 25);
  EXPECT_EQ(Count("T/B.dds"), 25);
  // The next descent starts afresh.
  EXPECT_TRUE(sets->UnloadLibrariesForTexture(&manager, CObjectId("A")));
  EXPECT_EQ(Count("T/A.dds"), 0);
  EXPECT_EQ(Count("T/B.dds"), 0);
}

TEST_F(TextureSetTest, SetsThatNestSeveralOthersInACycleEndAfterABoundedNumberOfCalls) {
  // Each A nests A and B: counted by levels alone the calls would double at every level.
  ASSERT_TRUE(LoadSets(R"(
    <TextureLibrarySet key="A"><Texture key="T/A.dds"/><TextureLibrarySet key="A"/><TextureLibrarySet key="B"/></TextureLibrarySet>
    <TextureLibrarySet key="B"><Texture key="T/B.dds"/><TextureLibrarySet key="A"/></TextureLibrarySet>)"));
  EXPECT_TRUE(sets->LoadLibrariesForTexture(&manager, CObjectId("A")));
  const int loads = Count("T/A.dds") + Count("T/B.dds");
  EXPECT_GT(loads, TextureLibrarySets::kMaxNesting);
  EXPECT_LT(loads, TextureLibrarySets::kMaxCallsPerDescent);
  // The same bound holds for the release, which so gives back what the load took.
  EXPECT_TRUE(sets->UnloadLibrariesForTexture(&manager, CObjectId("A")));
  EXPECT_EQ(Count("T/A.dds") + Count("T/B.dds"), 0);
}

TEST_F(TextureSetTest, ContentsAddTheirDefinitionsAndGoWithoutReleasingAnything) {
  ASSERT_TRUE(LoadSets(R"(<TextureLibrarySet key="Menu"><Texture key="T/A.dds"/></TextureLibrarySet>)"));
  ASSERT_TRUE(LoadSets(R"(<TextureLibrarySet key="Menu"><Texture key="T/B.dds"/></TextureLibrarySet>)", kOther));
  EXPECT_TRUE(sets->LoadLibrariesForTexture(&manager, CObjectId("Menu")));
  EXPECT_EQ(Count("T/A.dds"), 1);
  EXPECT_EQ(Count("T/B.dds"), 1);
  sets->UnloadContent(kOther);
  EXPECT_EQ(Count("T/B.dds"), 1);  // still loaded, released by name only
  EXPECT_TRUE(sets->UnloadLibrariesForTexture(&manager, CObjectId("Menu")));
  EXPECT_EQ(Count("T/A.dds"), 0);
  EXPECT_EQ(Count("T/B.dds"), 1);
  manager.ReleaseTexture(CObjectId("T/B.dds"));
}

TEST_F(TextureSetTest, AFileReplacesItsContentsSetsAndABadOneChangesNothing) {
  ASSERT_TRUE(LoadSets(R"(
    <TextureLibrarySet key="Menu"><Texture key="T/A.dds"/></TextureLibrarySet>
    <TextureLibrarySet key="Menu"><Texture key="T/B.dds"/></TextureLibrarySet>
    <TextureLibrarySet><Texture key="T/A.dds"/></TextureLibrarySet>
    <TextureLibrarySet key="Gone"/>)"));
  TextureLibraryList list;
  ASSERT_TRUE(sets->FindList(kContent, CObjectId("Menu"), &list));
  ASSERT_EQ(list.TextureList.Count(), 1);
  EXPECT_STREQ(list.TextureList[0].c_str(), "T/B.dds");  // the later definition
  EXPECT_TRUE(sets->FindList(kContent, CObjectId(), nullptr));  // no key: the empty name
  // A key too long for a set name is skipped, not cut into another name.
  ASSERT_TRUE(LoadSets("<TextureLibrarySet key=\"" + std::string(64, 'k') + "\"/>" +
                   "<TextureLibrarySet key=\"Menu\"><Texture key=\"T/A.dds\"/></TextureLibrarySet>"));
  EXPECT_FALSE(sets->FindList(kContent, CObjectId("Gone"), nullptr));  // the content was replaced
  EXPECT_FALSE(sets->FindList(kContent, CObjectId(std::string(63, 'k').c_str()), nullptr));
  // Unreadable files leave the sets as they were.
  EXPECT_FALSE(sets->LoadContent("Missing.xml", kContent, nullptr));
  Write("Bad.xml", "<TextureLibrarySets><TextureLibrarySet key=");
  EXPECT_FALSE(sets->LoadContent("Bad.xml", kContent, nullptr));
  EXPECT_TRUE(sets->FindList(kContent, CObjectId("Menu"), nullptr));
  // The content handler's face does the same.
  IDataContentList* handler = sets;
  handler->RemovePackage(kContent);
  EXPECT_FALSE(sets->FindList(kContent, CObjectId("Menu"), nullptr));
}

TEST_F(TextureSetTest, TheSetsArePublishedUnderTheirRegistryName) {
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetInstance()->GetEntry(
      TextureLibrarySets::kRegistryName);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, static_cast<void*>(sets));
  EXPECT_EQ(entry->m_pClass, TextureLibrarySets::GetMetadata());

  // The contents and their sets are reflected maps: a metadata reader sees each content by its
  // identifier and the sets it defines.
  ASSERT_TRUE(LoadSets("<TextureLibrarySet key=\"One\"><Texture key=\"T\\A.dds\"/></TextureLibrarySet>"
                       "<TextureLibrarySet key=\"Two\"/>"));
  const KIV::Metadata::Property* contents = TextureLibrarySets::GetMetadata()->GetProperty("LibrarySets");
  ASSERT_NE(contents, nullptr);
  using ContentEntry = KIV::MapArray<CObjectId, TextureLibrarySet, CObjectIdLess>::Entry;
  const ContentEntry* found = nullptr;
  for (int i = 0; i < contents->GetCount(sets); ++i) {
    const auto* e = static_cast<const ContentEntry*>(contents->GetAccessor()->GetPointer(sets, i));
    if (e != nullptr && e->key == kContent) found = e;
  }
  ASSERT_NE(found, nullptr);
  const KIV::Metadata::Property* inner = TextureLibrarySet::GetMetadata()->GetProperty("Set");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetCount(&found->value), 2);
  const auto* one = static_cast<const KIV::MapArray<CObjectId, TextureLibraryList, CObjectIdLess>::Entry*>(
      inner->GetAccessor()->GetPointer(const_cast<TextureLibrarySet*>(&found->value), 0));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->value.TextureList.Count(), 1);
}

TEST_F(TextureSetTest, ATextureReferenceHoldsOneTextureAtATime) {
  ASSERT_TRUE(manager.LoadTexture("T/A.dds", 4, false));
  ASSERT_TRUE(manager.LoadTexture("T/B.dds", 4, false));
  {
    TextureRef ref;
    ref.Set(CObjectId("T/A.dds"));  // no manager yet: only the identifier
    EXPECT_EQ(ref.Resolve(), nullptr);
    ref.SetManager(&manager);
    ref.Set(CObjectId("T/A.dds"));
    ASSERT_NE(ref.GetEntry(), nullptr);
    EXPECT_EQ(Count("T/A.dds"), 2);
    // The identifier it holds changes nothing.
    ref.Set(CObjectId("T/A.dds"));
    EXPECT_EQ(Count("T/A.dds"), 2);
    ref.Set(CObjectId("T/B.dds"));
    EXPECT_EQ(Count("T/A.dds"), 1);
    EXPECT_EQ(Count("T/B.dds"), 2);
    // The empty identifier lets the old texture go and holds nothing.
    ref.Set(CObjectId());
    EXPECT_EQ(ref.GetEntry(), nullptr);
    EXPECT_EQ(ref.Resolve(), nullptr);
    EXPECT_EQ(Count("T/B.dds"), 1);
    // An unknown texture is not pending: nothing loads it.
    ref.Set(CObjectId("T/Never.dds"));
    EXPECT_FALSE(ref.IsPending());
    ref.Set(CObjectId("T/A.dds"));
    EXPECT_EQ(ref.Resolve(), ref.GetEntry());
  }
  // The reference goes with its owner.
  EXPECT_EQ(Count("T/A.dds"), 1);
}

}  // namespace
