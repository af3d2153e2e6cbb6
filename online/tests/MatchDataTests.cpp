// The match description: built from the registry's "MatchData" record, assigned by key, merged with
// a table, and read by key.
#include <gtest/gtest.h>

#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "net/BitStream.h"
#include "online/MatchData.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// The two records differ on purpose. GameMode starts as 4294967295, which is 0xFFFFFFFF and means
// "not set"; CreateMatchData lacks Laps and has an Extra that MatchData does not know, so a merge
// can be seen to skip in both directions.
constexpr const char* kOnline = R"(<?xml version="1.0"?>
<root>
  <element key="MatchData" type="struct">
    <attribute key="MaxPlayers" type="int" value="12"/>
    <element key="GameMode" type="uint" value="4294967295"/>
    <element key="Laps" type="uint" value="3"/>
    <element key="Mode" type="struct">
      <element key="Inner" type="int" value="-4"/>
    </element>
  </element>
  <element key="CreateMatchData" type="struct">
    <attribute key="MaxPlayers" type="int" value="8"/>
    <element key="GameMode" type="uint" value="1"/>
    <element key="Extra" type="int" value="99"/>
    <element key="Mode" type="struct"><element key="Inner" type="int" value="5"/></element>
  </element>
</root>
)";

class MatchDataTest : public xmltest::XmlFolderTest {
 public:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The registry must be empty before the first MatchData is made, since the record is read from
    // Online.xml only when it is asked for. A record left by another test would be used in place
    // of this text.
    NamedXmlDataRegistry::GetInstance().Clear();
    ASSERT_TRUE(MakeImage("Data/Online.xml", kOnline));
  }
  void TearDown() override {
    NamedXmlDataRegistry::GetInstance().Clear();
    xmltest::XmlFolderTest::TearDown();
  }
};

TEST_F(MatchDataTest, StartsAsTheMatchDataRecord) {
  ONLINE::MatchData match;
  EXPECT_TRUE(NamedXmlDataRegistry::GetInstance().Contains("MatchData")) << "the file was read on demand";
  EXPECT_EQ(match.m_ValueA, 2);
  EXPECT_EQ(match.m_ValueB, 0);
  EXPECT_EQ(match.m_InProgress, 0);
  // The children are GameMode, Laps and Mode. MaxPlayers is an attribute and is not counted here;
  // it is found through FindAttribute.
  ASSERT_EQ(match.GetRoot().children.Count(), 3);
  EXPECT_EQ(match.GetIntValue("Laps"), 3);
  EXPECT_EQ(match.GetIntValue("NoSuchKey", -7), -7);
  EXPECT_FALSE(match.IsSetIntElement("GameMode")) << "all ones means not set";
  EXPECT_TRUE(match.IsSetIntElement("Laps"));
  EXPECT_FALSE(match.IsSetIntElement("Mode")) << "a structure holds no value";
  EXPECT_FALSE(match.IsSetIntElement("NoSuchKey"));
  ASSERT_NE(match.GetRoot().FindAttribute("MaxPlayers"), nullptr);
}

TEST_F(MatchDataTest, AssignCopiesValuesByKeyAndKeepsTheShape) {
  ONLINE::MatchData source;
  source.m_ValueA = 5;
  source.m_ValueB = 6;
  source.m_InProgress = 1;
  source.FindElement("Laps")->value.SetUInt(7);
  source.FindElement("Mode")->children[0].value.SetInt(11);
  KVElement extra;
  extra.name = "Extra";
  extra.value.SetInt(1);
  // The extra element exists in the source only. Assign matches by key and keeps the target's own
  // tree, so the element has no counterpart and is dropped.
  source.GetRoot().children.PushBack(extra);

  ONLINE::MatchData target;
  target.Assign(source);
  EXPECT_EQ(target.m_ValueA, 5);
  EXPECT_EQ(target.m_ValueB, 6);
  EXPECT_EQ(target.m_InProgress, 1);
  EXPECT_EQ(target.GetIntValue("Laps"), 7);
  EXPECT_EQ(target.FindElement("Mode")->children[0].value.GetInt(), 11);
  EXPECT_EQ(target.GetRoot().children.Count(), 3) << "no element is added";
  EXPECT_EQ(target.FindElement("Extra"), nullptr);
  // Assigning a match to itself must not lose values, as it would if the target were emptied
  // before copying.
  target.Assign(target);
  EXPECT_EQ(target.GetIntValue("Laps"), 7);
}

TEST_F(MatchDataTest, TakeValuesMergesATableByKey) {
  ONLINE::MatchData match;
  NamedXmlDataRegistry::Element& table = NamedXmlDataRegistry::GetInstance().Get("CreateMatchData");
  // The merge reaches nested elements and attributes too: Inner goes from -4 to 5 and MaxPlayers
  // from 12 to 8.
  match.TakeValues(table);
  EXPECT_EQ(match.GetIntValue("GameMode"), 1);
  EXPECT_TRUE(match.IsSetIntElement("GameMode"));
  EXPECT_EQ(match.GetIntValue("Laps"), 3) << "a key the table lacks keeps its value";
  EXPECT_EQ(match.FindElement("Mode")->children[0].value.GetInt(), 5);
  EXPECT_EQ(match.FindElement("Extra"), nullptr);
  EXPECT_EQ(match.GetRoot().FindAttribute("MaxPlayers")->value.GetInt(), 8);
}

// Elements are sent without their keys being compared, so both sides need a tree of the same
// shape. The test changes the kinds of several values, which shows that the kind travels with each
// value and replaces the one in the reader's tree.
TEST_F(MatchDataTest, TravelsValueByValueBetweenTwoTreesOfTheSameShape) {
  ONLINE::MatchData sent;
  sent.m_ValueA = -3;
  sent.m_ValueB = 77;
  sent.m_InProgress = 1;
  sent.FindElement("GameMode")->value.SetUInt(4);
  sent.FindElement("Laps")->value.SetUInt64(0x1234567890ull);  // a kind may change on the way
  KVElement& inner = sent.FindElement("Mode")->children[0];
  inner.value.SetString("Motocross");
  sent.FindElement("Mode")->value.SetDouble(2.5);
  sent.GetRoot().value.SetReal(-1.25f);

  NET::BitStream stream;
  ASSERT_TRUE(sent.Write(stream));
  ONLINE::MatchData got;
  // The reader works on the bytes of the written stream, so that stream has to outlive it.
  const NET::BitStream reader = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
  ASSERT_TRUE(got.Read(reader));
  EXPECT_EQ(got.m_ValueA, -3);
  EXPECT_EQ(got.m_ValueB, 77);
  EXPECT_EQ(got.m_InProgress, 1);
  EXPECT_EQ(got.FindElement("GameMode")->value.GetUInt(), 4u);
  EXPECT_EQ(got.FindElement("Laps")->value.GetUInt64(), 0x1234567890ull);
  EXPECT_STREQ(got.FindElement("Mode")->children[0].value.GetString().c_str(), "Motocross");
  EXPECT_EQ(got.FindElement("Mode")->value.GetDouble(), 2.5);
  EXPECT_EQ(got.GetRoot().value.GetReal(), -1.25f);
  EXPECT_EQ(got.GetRoot().children.Count(), 3);

  // Cut anywhere, or with a tag that disagrees with its bytes, the record changes nothing.
  const KIV::uint32 whole = stream.GetByteLength();
  // The cuts fall on the last byte, in the middle and right at the start. In each case the target
  // keeps its defaults, 2 for m_ValueA and 3 for Laps, so a reader must not store values until the
  // whole record has been read.
  for (KIV::uint32 cut : {whole - 1, whole / 2, 5u}) {
    ONLINE::MatchData target;
    const NET::BitStream shorter = NET::BitStream::BitStreamOnBuffer(stream.GetData(), cut);
    EXPECT_FALSE(target.Read(shorter)) << cut;
    EXPECT_EQ(target.m_ValueA, 2) << cut;
    EXPECT_EQ(target.GetIntValue("Laps"), 3) << cut;
    EXPECT_FALSE(target.IsSetIntElement("GameMode")) << cut;
  }

  // A text longer than the reader's 128 bytes is not sent.
  sent.FindElement("Mode")->children[0].value.SetString(std::string(128, 'x').c_str());
  NET::BitStream tooLong;
  EXPECT_FALSE(sent.Write(tooLong));
}

class MatchDataNoFileTest : public xmltest::XmlFolderTest {
 public:
  void TearDown() override {
    NamedXmlDataRegistry::GetInstance().Clear();
    xmltest::XmlFolderTest::TearDown();
  }
};

TEST_F(MatchDataNoFileTest, WithoutTheFileTheTreeIsEmpty) {
  // No Online.xml is made in this fixture. Clearing the registry makes sure that no record from an
  // earlier test stands in for the missing file.
  NamedXmlDataRegistry::GetInstance().Clear();
  ONLINE::MatchData match;
  EXPECT_TRUE(match.GetRoot().children.IsEmpty());
  EXPECT_EQ(match.GetIntValue("Laps", 3), 3);
}

}  // namespace
