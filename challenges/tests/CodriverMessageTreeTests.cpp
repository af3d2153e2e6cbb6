#include <gtest/gtest.h>

#include <string>

#include "challenges/CodriverMessageNode.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// <AndCondition/> always holds, <OrCondition/> never does.
constexpr const char* kTrue = "<AndCondition/>";
constexpr const char* kFalse = "<OrCondition/>";

class CodriverMessageTreeTest : public xmltest::XmlFolderTest {
 protected:
  // The group the split-time tree of the body yields, "no match" when it does not match, "no tree"
  // when none was made.
  std::string Outcome(const std::string& body) {
    CZL_XmlDoc* doc = Parse("Split.xml", "<SplitTimeList>" + body + "</SplitTimeList>");
    if (doc == nullptr) return "unparsed";
    CodriverMessageNode* tree = ReadCodriverMessageTree(doc->GetRoot(), kSplitTimeListRoot, kSplitTimeNode, "Split.xml");
    if (tree == nullptr) return "no tree";
    CObjectId out;
    const bool matched = tree->Evaluate(out);
    delete tree;
    if (!matched) return "no match";
    for (const char* name : {"A", "B", "C", "Outer"}) {
      if (out.EqualsName(name)) return name;
    }
    return out.IsEmpty() ? "empty" : "?";
  }
};

TEST_F(CodriverMessageTreeTest, EvaluationFollowsTheFirstMatchingPathAndTheOutermostGroup) {
  const std::string falseLeaf = std::string("<SplitTime messageGroupId='A'>") + kFalse + "</SplitTime>";
  const std::string trueLeaf = std::string("<SplitTime messageGroupId='B'>") + kTrue + "</SplitTime>";
  struct Tree {
    std::string body;
    const char* expected;
  } trees[] = {
      {"<SplitTime messageGroupId='A'/>", "A"},
      {"<SplitTime/>", "empty"},
      {falseLeaf, "no match"},
      {"<SplitTime messageGroupId='A'/><SplitTime messageGroupId='B'/>", "B"},
      {"<splittime><SPLITTIME messageGroupId='C'/></splittime>", "C"},
      // With children it matches only through one of them, the first that does.
      {"<SplitTime messageGroupId='Outer'>" + falseLeaf + "</SplitTime>", "no match"},
      {"<SplitTime>" + falseLeaf + trueLeaf + "<SplitTime messageGroupId='C'/></SplitTime>", "B"},
      // The outer node's group replaces the one of the child that matched.
      {"<SplitTime messageGroupId='Outer'>" + trueLeaf + "</SplitTime>", "Outer"},
      // A false condition on the node stops it before its children.
      {std::string("<SplitTime>") + kFalse + trueLeaf + "</SplitTime>", "no match"},
      // Of two conditions the last one counts.
      {std::string("<SplitTime messageGroupId='A'>") + kFalse + kTrue + "</SplitTime>", "A"},
      {"<Node messageGroupId='A'/>", "no tree"},
      {"", "no tree"},
  };
  for (const Tree& tree : trees) EXPECT_EQ(Outcome(tree.body), tree.expected) << tree.body;
}

std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<Node messageGroupId='A'>";
  for (int i = 0; i < levels; ++i) text += "</Node>";
  return text;
}

TEST_F(CodriverMessageTreeTest, TreesDeeperThanSixtyFourLevelsAreRefusedAndTheOthersReadFromTheirFile) {
  ASSERT_TRUE(MakeImage("Champ64.xml", "<CodriverRallyChampionship>" + Nested(64) + "</CodriverRallyChampionship>"));
  ASSERT_TRUE(MakeImage("Champ65.xml", "<CodriverRallyChampionship>" + Nested(65) + "</CodriverRallyChampionship>"));
  CodriverMessageNode* deep = LoadCodriverMessageTree("Champ64.xml", kChampionshipRoot, kChampionshipNode);
  ASSERT_NE(deep, nullptr);
  CObjectId out;
  EXPECT_TRUE(deep->Evaluate(out));
  EXPECT_TRUE(out.EqualsName("A"));
  int levels = 0;
  for (CodriverMessageNode* node = deep; node != nullptr; node = node->m_Children.Count() ? node->m_Children[0] : nullptr)
    ++levels;
  EXPECT_EQ(levels, 64);
  delete deep;

  EXPECT_EQ(LoadCodriverMessageTree("Champ65.xml", kChampionshipRoot, kChampionshipNode), nullptr);
  // The root must be the file's own.
  EXPECT_EQ(LoadCodriverMessageTree("Champ64.xml", kSplitTimeListRoot, kSplitTimeNode), nullptr);
  EXPECT_EQ(LoadCodriverMessageTree("Missing.xml", kChampionshipRoot, kChampionshipNode), nullptr);
  EXPECT_EQ(LoadCodriverMessageTree("", kChampionshipRoot, kChampionshipNode), nullptr);
  EXPECT_EQ(LoadCodriverMessageTree(nullptr, kChampionshipRoot, kChampionshipNode), nullptr);
}

}  // namespace
