// Layered data: contents read from XML and applied onto reflected records, collection merging,
// blending, and the layer manager's chains, path keys, resets and document cache.
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "gamelibs/data/LayeredData.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace layered_data_tests {

using KIV::Metadata::Class;
using KIV::Metadata::Property;
using LayeredData::DataContent;
using LayeredData::DataLayer;
using LayeredData::DataManager;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define TEST_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

// A record identified by its name.
struct Item {
  GString name;
  // The defaults of -1 let a test tell a member that was never written from one that was set.
  GReal speed = -1.0f;
  GInt level = -1;
  static Class* GetMetadata();
};

Class* Item::GetMetadata() {
  // constinit makes the flag ready before any code runs, so the metadata may also be asked for
  // while other statics are being initialised.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Item> s_instancer;
  static Class s_class(sizeof(Item), nullptr, 0, "layered_data_tests::Item", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[3];
  // True for the call that does the building. The tables are filled once and later calls return
  // the same class object.
  if (build.First()) {
    // The last argument marks the identifier property. It is set for Name, so collections of Item
    // are merged by name.
    MakeProperty<GString>(s_properties[0], "Name", TEST_MEMBER(Item, name), true);
    MakeProperty<GReal>(s_properties[1], "Speed", TEST_MEMBER(Item, speed), false);
    MakeProperty<GInt>(s_properties[2], "Level", TEST_MEMBER(Item, level), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

// A record without identifier: collections of it merge by position.
struct Slot {
  GInt value = -1;
  GInt other = -1;
  static Class* GetMetadata();
};

Class* Slot::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Slot> s_instancer;
  static Class s_class(sizeof(Slot), nullptr, 0, "layered_data_tests::Slot", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[2];
  if (build.First()) {
    // No property is marked as identifier, and this is what makes collections of Slot merge by
    // position.
    MakeProperty<GInt>(s_properties[0], "Value", TEST_MEMBER(Slot, value), false);
    MakeProperty<GInt>(s_properties[1], "Other", TEST_MEMBER(Slot, other), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

struct Settings {
  GReal fog = 0.0f;
  GReal haze = 0.0f;
  GInt lights = 0;
  KIV::CGrowableArray<GInt> values;
  KIV::CGrowableArray<GReal> curve;
  // These pointers are owned: the destructor destroys every item, so the items must come from the
  // Item instancer, as they do in NewItem. The slots below are held by value and need no such
  // care.
  KIV::CGrowableArray<Item*> items;
  KIV::CGrowableArray<Slot> slots;
  Settings() = default;
  // A copy would hold the same item pointers, and both destructors would destroy them.
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  ~Settings() {
    for (Item* item : items) Item::GetMetadata()->GetInstancer()->Destroy(item);
  }
  static Class* GetMetadata();
};

Class* Settings::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Settings> s_instancer;
  static Class s_class(sizeof(Settings), nullptr, 0, "layered_data_tests::Settings", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[7];
  if (build.First()) {
    Property* p = s_properties;
    // The order of these lines sets the property indices that the tests use as plain numbers: Fog
    // is 0, Lights is 2 and Item is 5. A new property belongs at the end, with the array size
    // above raised to match.
    MakeProperty<GReal>(*p++, "Fog", TEST_MEMBER(Settings, fog), false);
    MakeProperty<GReal>(*p++, "Haze", TEST_MEMBER(Settings, haze), false);
    MakeProperty<GInt>(*p++, "Lights", TEST_MEMBER(Settings, lights), false);
    MakeArrayProperty<GInt>(*p++, "Values", TEST_MEMBER(Settings, values), false);
    MakeArrayProperty<GReal>(*p++, "Curve", TEST_MEMBER(Settings, curve), false);
    // Named after the repeated XML element, hence Item and not the plural of the member.
    MakeArrayProperty<Item*>(*p++, "Item", TEST_MEMBER(Settings, items), false);
    MakeArrayProperty<Slot>(*p++, "Slot", TEST_MEMBER(Settings, slots), false);
    // The count comes from how far p has moved, so it follows the lines above, but the array has
    // to be large enough for them.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

#undef TEST_MEMBER
#pragma GCC diagnostic pop

Item* NewItem(const char* name, float speed, int level) {
  // Created through the metadata because ~Settings destroys its items the same way.
  Item* item = static_cast<Item*>(Item::GetMetadata()->CreateInstance());
  item->name = name;
  item->speed = speed;
  item->level = level;
  return item;
}

class LayeredDataTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // Many documents here carry values as element text, as in <Lights>4</Lights>, and not just as
    // attributes.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }

  // A content of Settings read from the text (written to name so that external files resolve).
  bool Read(DataContent& content, const std::string& text, const std::string& name = "Data/Read.xml") {
    // The name also sets the folder against which an ExternalFile attribute is resolved.
    CZL_XmlDoc* doc = Parse(name, text);
    if (doc == nullptr) return false;
    // The class has to be set before reading, since it decides which names are known and how many
    // slots there are.
    content.SetClass(Settings::GetMetadata());
    return content.ReadXml(doc->GetRoot(), nullptr);
  }
};

TEST_F(LayeredDataTest, PlainPropertiesTakeAttributesThenJoinedChildTexts) {
  DataContent content;
  ASSERT_TRUE(Read(content,
                   "<Settings Fog=\"0.5\" Lights=\"3\" Unknown=\"9\">"
                   "<Lights>4</Lights><Lights>5</Lights>"
                   "<Values>7</Values><Values></Values><Values>8</Values>"
                   "<Curve>;2.5</Curve></Settings>"));
  int index = -1;
  content.FindProperty("Lights", &index, nullptr);
  // The child texts replace the attribute: the 3 is gone and is not joined in front. The attribute
  // Unknown matches no property and does not make the read fail.
  EXPECT_STREQ(content.GetValueText(index), "4;5");
  content.FindProperty("Values", &index, nullptr);
  // The empty child keeps its place in the joined text.
  EXPECT_STREQ(content.GetValueText(index), "7;;8");
  content.FindProperty("Haze", &index, nullptr);
  // Null means the document never mentioned the property, and that is why Apply leaves the old
  // value of haze alone below.
  EXPECT_EQ(content.GetValueText(index), nullptr);

  Settings settings;
  settings.haze = 9.0f;
  // Three elements are there before Apply, the last with a value found nowhere in the document, so
  // that kept elements can be told from written ones.
  settings.values.PushBack(0);
  settings.values.PushBack(0);
  settings.values.PushBack(42);
  DataContent::CollectionMergeMode mode = DataContent::eMergeByIds;
  ASSERT_EQ(content.Apply(&settings, &mode), &settings);
  EXPECT_FLOAT_EQ(settings.fog, 0.5f);
  EXPECT_FLOAT_EQ(settings.haze, 9.0f);  // not mentioned: kept
  EXPECT_EQ(settings.lights, 5);         // a single member takes each item in turn
  // "7;;8": three elements, the empty item gives no token, so 8 lands in element 1 and 2 keeps 42.
  ASSERT_EQ(settings.values.Count(), 3);
  EXPECT_EQ(settings.values[0], 7);
  EXPECT_EQ(settings.values[1], 8);
  EXPECT_EQ(settings.values[2], 42);
  // ";2.5": two elements, the value in element 0.
  ASSERT_EQ(settings.curve.Count(), 2);
  EXPECT_FLOAT_EQ(settings.curve[0], 2.5f);
}

// A list longer than any single value buffer is joined whole and every item is applied.
TEST_F(LayeredDataTest, LongChildListsJoinWhole) {
  std::string xml = "<Settings>";
  std::string expected;
  for (int i = 0; i < 700; ++i) {
    const std::string item = std::to_string(i) + ".25";
    xml += "<Curve>" + item + "</Curve>";
    // The separator goes between items and not in front of the first, as in the joined text of the
    // content.
    expected += (i > 0 ? ";" : "") + item;
  }
  DataContent content;
  ASSERT_TRUE(Read(content, xml + "</Settings>"));
  int index = -1;
  content.FindProperty("Curve", &index, nullptr);
  // Makes sure the list is long enough to prove something: 4090 characters of numbers and 699
  // separators make 4789.
  ASSERT_GT(expected.size(), 4096u);
  EXPECT_EQ(std::string(content.GetValueText(index)), expected);
  Settings settings;
  // A null mode is accepted where the caller has no collection mode to give.
  ASSERT_EQ(content.Apply(&settings, nullptr), &settings);
  ASSERT_EQ(settings.curve.Count(), 700);
  // Quarters are exact in float, so the last value of 699.25 also comes through without rounding.
  EXPECT_FLOAT_EQ(settings.curve[0], 0.25f);
  EXPECT_FLOAT_EQ(settings.curve[699], 699.25f);
}

TEST_F(LayeredDataTest, NamesAndTextsThroughTheSetters) {
  DataContent content(Settings::GetMetadata());
  // Starts at -2 so that the -1 expected after the failed lookup must have been written by
  // FindProperty.
  int index = -2;
  bool isRecord = false;
  EXPECT_EQ(content.FindProperty("Item", &index, &isRecord), Settings::GetMetadata()->GetPropertyByIndex(5));
  EXPECT_EQ(index, 5);
  EXPECT_TRUE(isRecord);
  EXPECT_EQ(content.FindProperty("item", &index, nullptr), nullptr);  // exact case
  EXPECT_EQ(index, -1);
  // Item is a record property and takes no plain text. Unknown names are refused in the same way,
  // with false.
  EXPECT_FALSE(content.SetValueTextByName("Item", "x"));
  EXPECT_FALSE(content.SetValueTextByName("Nothing", "x"));
  EXPECT_TRUE(content.SetValueTextByName("Fog", "2"));
  // Without a target, Apply creates the object itself, and the caller has to destroy it.
  Settings* created = static_cast<Settings*>(content.Apply(nullptr, nullptr));
  ASSERT_NE(created, nullptr);
  EXPECT_FLOAT_EQ(created->fog, 2.0f);
  Settings::GetMetadata()->GetInstancer()->Destroy(created);
  content.Clear();
  // Clear drops the texts but keeps the class, so the seven slots remain.
  EXPECT_EQ(content.GetValueText(0), nullptr);
  EXPECT_EQ(content.GetSlotCount(), 7);
}

TEST_F(LayeredDataTest, FullReplaceRebuildsTheCollection) {
  DataContent content;
  ASSERT_TRUE(Read(content, "<Settings><Item Name=\"X\" Speed=\"1\"/><Item Name=\"Y\"/></Settings>"));
  Settings settings;
  // Four old items, more than the two in the document, all with 5 as speed and level, so that
  // anything left over would be seen.
  for (const char* name : {"A", "B", "C", "D"}) settings.items.PushBack(NewItem(name, 5.0f, 5));
  DataContent::CollectionMergeMode mode = DataContent::eFullReplace;
  content.Apply(&settings, &mode);
  ASSERT_EQ(settings.items.Count(), 2);
  EXPECT_STREQ(settings.items[0]->name.c_str(), "X");
  EXPECT_FLOAT_EQ(settings.items[0]->speed, 1.0f);
  // The document gives X no level, so it has the default of Item and not the 5 of the item that
  // stood in this place.
  EXPECT_EQ(settings.items[0]->level, -1);  // built from scratch
  EXPECT_STREQ(settings.items[1]->name.c_str(), "Y");
}

TEST_F(LayeredDataTest, MergeByIdsChangesInPlaceAndAppendsUnknownIds) {
  DataContent content;
  ASSERT_TRUE(Read(content,
                   "<Settings><Item Name=\"C\" Level=\"30\"/><Item Name=\"A\" Level=\"10\"/>"
                   "<Item Name=\"D\" Speed=\"4\"/></Settings>"));
  Settings settings;
  for (const char* name : {"A", "B", "C"}) settings.items.PushBack(NewItem(name, 5.0f, 5));
  // Kept to show that the merge changes the existing object instead of putting a new one in its
  // place.
  Item* first = settings.items[0];
  DataContent::CollectionMergeMode mode = DataContent::eMergeByIds;
  content.Apply(&settings, &mode);
  // The document order C, A, D does not reorder the collection: A and C are changed where they
  // stand, B stays as it was, and D has no match and goes to the end.
  ASSERT_EQ(settings.items.Count(), 4);
  EXPECT_EQ(settings.items[0], first);
  EXPECT_EQ(settings.items[0]->level, 10);
  // Level was given for A but speed was not, so the old speed stays.
  EXPECT_FLOAT_EQ(settings.items[0]->speed, 5.0f);
  EXPECT_EQ(settings.items[1]->level, 5);
  EXPECT_EQ(settings.items[2]->level, 30);
  EXPECT_STREQ(settings.items[3]->name.c_str(), "D");
  EXPECT_FLOAT_EQ(settings.items[3]->speed, 4.0f);
}

TEST_F(LayeredDataTest, MergeByIdsWritesTheLastRecordOfARepeatedId) {
  DataContent content;
  ASSERT_TRUE(Read(content, "<Settings><Item Name=\"A\" Level=\"10\"/><Item Name=\"B\" Level=\"20\"/></Settings>"));
  Settings settings;
  for (const char* name : {"A", "B", "A", "C", "B"}) settings.items.PushBack(NewItem(name, 5.0f, 5));
  DataContent::CollectionMergeMode mode = DataContent::eMergeByIds;
  content.Apply(&settings, &mode);
  ASSERT_EQ(settings.items.Count(), 5);
  // A stands at 0 and 2 and B at 1 and 4. The later one of each takes the new level, the earlier
  // one keeps 5, and nothing is appended.
  const int levels[] = {5, 5, 10, 5, 20};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(settings.items[i]->level, levels[i]) << i;
}

TEST_F(LayeredDataTest, RecordsWithoutIdentifierMergeByPosition) {
  DataContent content;
  ASSERT_TRUE(Read(content, "<Settings><Slot Value=\"1\"/><Slot Value=\"2\"/></Settings>"));
  DataContent::CollectionMergeMode mode = DataContent::eMergeByIds;
  Settings five;
  five.slots.Resize(5);
  // Marks each slot in a member that the document does not mention, to show that merged slots keep
  // what was not given.
  for (Slot& slot : five.slots) slot.other = 7;
  content.Apply(&five, &mode);
  ASSERT_EQ(five.slots.Count(), 5);
  EXPECT_EQ(five.slots[0].value, 1);
  EXPECT_EQ(five.slots[1].value, 2);
  EXPECT_EQ(five.slots[1].other, 7);
  // Slots beyond the two records of the document are neither removed nor changed.
  EXPECT_EQ(five.slots[2].value, -1);
  Settings empty;
  // The same content on an empty collection has to add the slots it needs.
  content.Apply(&empty, &mode);
  ASSERT_EQ(empty.slots.Count(), 2);
  EXPECT_EQ(empty.slots[1].value, 2);
}

TEST_F(LayeredDataTest, BlendMovesFloatsTowardsTheirTargetsExceptInfinity) {
  DataContent content(Settings::GetMetadata());
  content.SetValueTextByName("Fog", "10");
  content.SetValueTextByName("Haze", "inf");
  content.SetValueTextByName("Curve", "4;8");
  Settings settings;
  settings.fog = 2.0f;
  settings.haze = 1.0f;
  // The infinite start value in the curve is the reverse of Haze, whose target is infinite.
  // Neither side may be blended, since the arithmetic would give infinity or NaN.
  settings.curve.PushBack(std::numeric_limits<float>::infinity());
  settings.curve.PushBack(0.0f);
  LayeredData::ContentBlender blender;
  // Takes the start values from the settings and the targets from the content, so the settings
  // have to be filled in before this call. Blend is then given just the fraction.
  blender.Capture(content, &settings);
  // One each for Fog and Haze and two for the curve. The pairs with an infinity are counted
  // although Blend leaves them alone.
  EXPECT_EQ(blender.GetFloatCount(), 4);
  blender.Blend(0.0f);
  EXPECT_FLOAT_EQ(settings.fog, 2.0f);
  EXPECT_FLOAT_EQ(settings.curve[1], 0.0f);
  blender.Blend(0.5f);
  // Halfway from 2 to 10: 2 + 0.5 * 8 = 6.
  EXPECT_FLOAT_EQ(settings.fog, 6.0f);
  blender.Blend(1.0f);
  EXPECT_FLOAT_EQ(settings.fog, 10.0f);
  EXPECT_FLOAT_EQ(settings.curve[1], 8.0f);
  EXPECT_FLOAT_EQ(settings.haze, 1.0f);
  EXPECT_TRUE(std::isinf(settings.curve[0]));
}

TEST_F(LayeredDataTest, ExternalFilesAreReadRelativeToTheIncludingDocument) {
  // The including document is Data/Read.xml, so Sub/Part.xml resolves to this path.
  Write("Data/Sub/Part.xml", "<Settings Fog=\"3\"/>");
  DataContent content;
  ASSERT_TRUE(Read(content, "<Settings ExternalFile=\"Sub/Part.xml\" Fog=\"1\"/>"));
  EXPECT_STREQ(content.GetExternalFileName().c_str(), "Sub/Part.xml");
  // The external file stands in for the element, so its 3 is used and not the 1 given beside the
  // reference.
  EXPECT_STREQ(content.GetValueText(0), "3");
  // A missing file: the element itself is read.
  DataContent missing;
  ASSERT_TRUE(Read(missing, "<Settings ExternalFile=\"Sub/None.xml\" Fog=\"1\"/>", "Data/Other.xml"));
  // The name is kept just when the file was really read, so an empty name tells that the element
  // itself was used.
  EXPECT_TRUE(missing.GetExternalFileName().IsEmpty());
  EXPECT_STREQ(missing.GetValueText(0), "1");
}

TEST_F(LayeredDataTest, ExternalFileCyclesStop) {
  // A file naming itself, and two that name each other: each is read once.
  DataContent self;
  ASSERT_TRUE(Read(self, "<Settings ExternalFile=\"Self.xml\" Fog=\"1\"/>", "Data/Self.xml"));
  EXPECT_STREQ(self.GetValueText(0), "1");
  Write("Data/B.xml", "<Settings ExternalFile=\"A.xml\" Fog=\"2\"/>");
  DataContent pair;
  ASSERT_TRUE(Read(pair, "<Settings ExternalFile=\"B.xml\" Fog=\"1\"/>", "Data/A.xml"));
  // A leads to B, whose value is used; the reference from B back to A is not followed again.
  EXPECT_STREQ(pair.GetValueText(0), "2");
  // A long chain stops after the deepest level allowed.
  for (int i = 0; i < 40; ++i) {
    Write("Data/C" + std::to_string(i) + ".xml",
          "<Settings ExternalFile=\"C" + std::to_string(i + 1) + ".xml\" Lights=\"" + std::to_string(i) + "\"/>");
  }
  DataContent chain;
  ASSERT_TRUE(Read(chain, "<Settings ExternalFile=\"C0.xml\"/>", "Data/Start.xml"));
  // With Start.xml as level 1, file Ci is level i + 2, and its Lights value is i. The deepest file
  // read therefore gives the limit minus 2. The limit has to fall within the 40 files, or the
  // chain would end by itself first.
  EXPECT_STREQ(chain.GetValueText(2), std::to_string(DataContent::kMaxExternalDepth - 2).c_str());
}

// --- the manager

class LayerManagerTest : public LayeredDataTest {
 protected:
  // Every layout written here asks for merging by identifier, which is why items of a parent layer
  // survive in the manager tests.
  void WriteLayout(const std::string& layers) {
    Write("Data/Layout.xml", "<LayerConfig><ApplyDataOptions CollectionMergeMode=\"eMergeByIds\"/>" + layers +
                                 "</LayerConfig>");
  }
  DataManager m_manager;
};

TEST_F(LayerManagerTest, ChildLayerOverridesItsParent) {
  WriteLayout("<Layer Name=\"Default\" File=\"Data/Base.xml\"/><Layer Name=\"Track\" Parent=\"Default\" File=\"Data/Track.xml\"/>");
  Write("Data/Base.xml", "<Settings Fog=\"1\" Haze=\"2\"><Item Name=\"A\" Level=\"1\"/></Settings>");
  Write("Data/Track.xml", "<Settings Haze=\"5\"><Item Name=\"A\" Speed=\"3\"/><Item Name=\"B\"/></Settings>");
  ASSERT_TRUE(m_manager.LoadLayers("Data/Layout.xml", false));
  ASSERT_EQ(m_manager.GetLayerCount(), 2);
  // With no target the manager creates the record, applies the parent Default and then Track on
  // top of it.
  Settings* settings =
      static_cast<Settings*>(m_manager.ApplyLayerByName(CObjectId("Track"), Settings::GetMetadata(), nullptr));
  ASSERT_NE(settings, nullptr);
  EXPECT_FLOAT_EQ(settings->fog, 1.0f);
  EXPECT_FLOAT_EQ(settings->haze, 5.0f);
  ASSERT_EQ(settings->items.Count(), 2);
  // A takes its level from Base.xml and its speed from Track.xml, so the two layers meet in one
  // item. B exists in Track.xml alone and is appended.
  EXPECT_EQ(settings->items[0]->level, 1);
  EXPECT_FLOAT_EQ(settings->items[0]->speed, 3.0f);
  // The layer remembers the object it was last applied to, so this pointer must not be used once
  // the settings are destroyed below.
  EXPECT_EQ(m_manager.GetLayer(1)->m_resolvedData, settings);
  EXPECT_EQ(m_manager.ApplyLayerByName(CObjectId("None"), Settings::GetMetadata(), nullptr), nullptr);
  Settings::GetMetadata()->GetInstancer()->Destroy(settings);
}

TEST_F(LayerManagerTest, LayoutFailuresAndParentLinks) {
  // The failed load leaves the manager usable for the next one.
  EXPECT_FALSE(m_manager.LoadLayers("Data/Missing.xml", false));
  // Two layers of one name: the first is found; a parent cycle is cut so the layer is a root.
  WriteLayout("<Layer Name=\"A\" Parent=\"B\" File=\"a.xml\"/><Layer Name=\"B\" Parent=\"A\" File=\"b.xml\"/>"
              "<Layer Name=\"A\" File=\"other.xml\"/><Layer Name=\"S\" Parent=\"S\"/><Layer Name=\"C\" Parent=\"A\"/>");
  ASSERT_TRUE(m_manager.LoadLayers("Data/Layout.xml", false));
  ASSERT_EQ(m_manager.GetLayerCount(), 5);
  DataLayer* a = m_manager.GetLayer(0);
  EXPECT_EQ(m_manager.FindLayer(CObjectId("A")), a);
  // The first link of the cycle stays. B naming A would close it, so B is the one that becomes a
  // root, and S, which names itself, is cut in the same way.
  EXPECT_EQ(a->m_parent, m_manager.GetLayer(1));
  EXPECT_EQ(m_manager.GetLayer(1)->m_parent, nullptr);
  EXPECT_EQ(m_manager.GetLayer(3)->m_parent, nullptr);
  // Parent names are looked up like FindLayer does it, so C hangs on the first A and not on the
  // second.
  EXPECT_EQ(m_manager.GetLayer(4)->m_parent, a);
  Settings settings;
  // C has no file, and a.xml and b.xml were never written. The chain is still walked to its end
  // and the given object comes back.
  EXPECT_EQ(m_manager.ApplyLayer(m_manager.GetLayer(4), Settings::GetMetadata(), &settings), &settings);
}

TEST_F(LayerManagerTest, KeysResolveUpperCasedAndResetRereads) {
  WriteLayout("<Layer Name=\"Track\" File=\"Env/[envfilename].xml\"/>");
  // Written in upper case because that is how the manager resolves the path of a layer file.
  Write("DATA/ENV/ONE.XML", "<Settings Fog=\"1\" Lights=\"1\"/>");
  Write("DATA/ENV/TWO.XML", "<Settings Fog=\"2\"/>");
  m_manager.SetBasePath("Data");
  // Key names match without regard to case: this one fills [envfilename] in the layer's file name.
  m_manager.AddPathKey("EnvFileName", "One");
  LayeredData::Path path("Env/[envfilename].xml");
  ASSERT_TRUE(m_manager.ResolvePath(path));
  EXPECT_STREQ(path.c_str(), "DATA\\ENV\\ONE.XML");
  ASSERT_TRUE(m_manager.LoadLayers("Layout.xml", false));

  Settings first;
  m_manager.ApplyLayerByName(CObjectId("Track"), Settings::GetMetadata(), &first);
  EXPECT_FLOAT_EQ(first.fog, 1.0f);
  // Adding a key that already exists replaces its value, but a layer that is already loaded does
  // not notice.
  m_manager.AddPathKey("EnvFileName", "Two");
  Settings cached;
  m_manager.ApplyLayerByName(CObjectId("Track"), Settings::GetMetadata(), &cached);
  EXPECT_FLOAT_EQ(cached.fog, 1.0f);  // loaded content reused without a reset
  m_manager.Reset();
  EXPECT_EQ(m_manager.GetDocumentCount(), 0);
  Settings second;
  m_manager.ApplyLayerByName(CObjectId("Track"), Settings::GetMetadata(), &second);
  EXPECT_FLOAT_EQ(second.fog, 2.0f);
  // Lights was given in ONE.XML alone, so the 0 shows that Reset threw away the old content and
  // not just the documents.
  EXPECT_EQ(second.lights, 0);

  // A kept content survives the reset and is read again over.
  m_manager.GetLayer(0)->m_keepContent = true;
  // Back to ONE.XML first, so that the kept content holds a Lights value which TWO.XML cannot
  // supply.
  m_manager.AddPathKey("EnvFileName", "One");
  m_manager.Reset();
  Settings third;
  m_manager.ApplyLayerByName(CObjectId("Track"), Settings::GetMetadata(), &third);
  EXPECT_FLOAT_EQ(third.fog, 1.0f);
  EXPECT_EQ(third.lights, 1);
  m_manager.AddPathKey("EnvFileName", "Two");
  m_manager.Reset();
  Settings fourth;
  m_manager.ApplyLayerByName(CObjectId("Track"), Settings::GetMetadata(), &fourth);
  EXPECT_FLOAT_EQ(fourth.fog, 2.0f);
  EXPECT_EQ(fourth.lights, 1);  // kept from the earlier read
}

TEST_F(LayerManagerTest, AddedLayersRegisterTheirFilesAndLoadPending) {
  Write("DATA/ADDED.XML", "<Settings Fog=\"4\"/>");
  DataLayer* layer = new DataLayer();
  layer->m_name = CObjectId("Added");
  layer->m_file = "Data/Added.xml";
  // No Apply call supplies a class here, so the content needs it before the layer is loaded.
  layer->m_content.SetClass(Settings::GetMetadata());
  ASSERT_EQ(m_manager.AddLayer(layer), layer);
  // AddLayer registers the file of the layer, and the comparison ignores both case and the kind of
  // slash.
  EXPECT_TRUE(m_manager.IsFileRegistered("data\\added.XML"));
  // False for a file that is already known; a new name gives true.
  EXPECT_FALSE(m_manager.RegisterFile("DATA\\Added.xml"));
  EXPECT_TRUE(m_manager.RegisterFile("Data/Other.xml"));
  EXPECT_TRUE(m_manager.LoadPendingLayers());
  EXPECT_TRUE(layer->m_loaded);
  EXPECT_STREQ(layer->m_content.GetValueText(0), "4");
  // The return value tells whether anything was loaded, and after the first call nothing is left
  // pending.
  EXPECT_FALSE(m_manager.LoadPendingLayers());
}

TEST_F(LayerManagerTest, OverlongPathsAreRefused) {
  WriteLayout("<Layer Name=\"Long\" File=\"[LONG].xml\"/>");
  // Succeeds although the layer's path can never be resolved, because keys are filled in when a
  // layer is read and not when the layout is.
  ASSERT_TRUE(m_manager.LoadLayers("Data/Layout.xml", false));
  // The key expands to 300 characters, too long for a path. The layer must stay unloaded instead
  // of being read from a shortened name.
  m_manager.AddPathKey("LONG", std::string(300, 'x').c_str());
  Settings settings;
  m_manager.ApplyLayerByName(CObjectId("Long"), Settings::GetMetadata(), &settings);
  EXPECT_FALSE(m_manager.GetLayer(0)->m_loaded);
}

}  // namespace layered_data_tests

namespace layered_track_path_tests {

TEST(LayerManagerTrackPath, TrackKeyDropsOneTrailingSeparator) {
  // The template brings its own separator after [Track], so a trailing one in the track path would
  // be doubled. The path without one gives the same result. Slashes inside the track path stay as
  // they are, and just the letters are upper-cased.
  struct Case {
    const char* path;
    const char* resolved;  // of "[Track]\\Afx.xml"
  } cases[] = {
      {"Tracks\\SampleTrack\\", "TRACKS\\SAMPLETRACK\\AFX.XML"},
      {"Tracks/SampleTrack/", "TRACKS/SAMPLETRACK\\AFX.XML"},
      {"Tracks\\SampleTrack", "TRACKS\\SAMPLETRACK\\AFX.XML"},
  };
  for (const Case& c : cases) {
    LayeredData::DataManager manager;
    manager.SetTrackPath(c.path);
    // The separator is dropped for the key alone; the stored track path still has it.
    EXPECT_STREQ(manager.GetTrackPath().c_str(), c.path) << "kept as given";
    LayeredData::Path path("[Track]\\Afx.xml");
    ASSERT_TRUE(manager.ResolvePath(path)) << c.path;
    EXPECT_STREQ(path.c_str(), c.resolved) << c.path;
  }
  LayeredData::DataManager manager;
  // Just an address to compare; the manager hands the context pointer back as it was given.
  int context = 0;
  manager.SetContext(&context);
  manager.SetFlags(1);
  EXPECT_EQ(manager.GetContext(), &context);
  EXPECT_EQ(manager.GetFlags(), 1u);
}

}  // namespace layered_track_path_tests
