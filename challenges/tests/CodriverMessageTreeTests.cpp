/*
 * Checks how co-driver message trees are read from XML and evaluated to a message group, and how
 * the pace note list is loaded. Small trees go through one helper that parses a body, builds the
 * tree, evaluates it, deletes it and returns the outcome as text, so a table of bodies and
 * expected words covers the matching rules. The depth limit and the pace note list are tested
 * through named files made with MakeImage. A tree that is returned belongs to the caller, which
 * deletes its root.
 */
#include <gtest/gtest.h>

#include <string>

#include "challenges/CodriverMessageNode.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// <AndCondition/> always holds, <OrCondition/> never does.
constexpr const char* kTrue = "<AndCondition/>";
// An "and" over no conditions holds and an "or" over none fails, so neither constant needs a query
// or a registry entry.
constexpr const char* kFalse = "<OrCondition/>";

class CodriverMessageTreeTest : public xmltest::XmlFolderTest {
 protected:
  // The group the split-time tree of the body yields, "no match" when it does not match, "no tree"
  // when none was made.
  std::string Outcome(const std::string& body) {
    CZL_XmlDoc* doc = Parse("Split.xml", "<SplitTimeList>" + body + "</SplitTimeList>");
    if (doc == nullptr) return "unparsed";
    // Elements are picked by the node name passed here, which is why a body made of <Node> gives
    // "no tree" in the split-time cases.
    CodriverMessageNode* tree = ReadCodriverMessageTree(doc->GetRoot(), kSplitTimeListRoot, kSplitTimeNode, "Split.xml");
    if (tree == nullptr) return "no tree";
    // A tree may match without naming a group. The id then stays empty and is reported as "empty",
    // which keeps it apart from "no match".
    CObjectId out;
    const bool matched = tree->Evaluate(out);
    delete tree;
    if (!matched) return "no match";
    // Group names used in a case must be in this list, otherwise the outcome is "?".
    for (const char* name : {"A", "B", "C", "Outer"}) {
      if (out.EqualsName(name)) return name;
    }
    return out.IsEmpty() ? "empty" : "?";
  }
};

TEST_F(CodriverMessageTreeTest, EvaluationFollowsTheFirstMatchingPathAndTheOutermostGroup) {
  // The two leaves name different groups, so the outcome shows which one was taken.
  const std::string falseLeaf = std::string("<SplitTime messageGroupId='A'>") + kFalse + "</SplitTime>";
  const std::string trueLeaf = std::string("<SplitTime messageGroupId='B'>") + kTrue + "</SplitTime>";
  // Several top-level nodes are not tried in turn like children: with A and B side by side and no
  // conditions, B is expected, while under a common parent the first match wins. Node names match
  // in any letter case.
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

// Builds a single chain, each node inside the one before: two levels give one <Node> within
// another. No node has a condition, so a match runs down to the innermost.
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
  // Each node of the chain has one child, so following the first child counts the depth and shows
  // that no level was cut off.
  for (CodriverMessageNode* node = deep; node != nullptr; node = node->m_Children.Count() ? node->m_Children[0] : nullptr)
    ++levels;
  EXPECT_EQ(levels, 64);
  delete deep;

  // One level too many refuses the whole tree instead of trimming it to 64.
  EXPECT_EQ(LoadCodriverMessageTree("Champ65.xml", kChampionshipRoot, kChampionshipNode), nullptr);
  // The root must be the file's own.
  EXPECT_EQ(LoadCodriverMessageTree("Champ64.xml", kSplitTimeListRoot, kSplitTimeNode), nullptr);
  EXPECT_EQ(LoadCodriverMessageTree("Missing.xml", kChampionshipRoot, kChampionshipNode), nullptr);
  EXPECT_EQ(LoadCodriverMessageTree("", kChampionshipRoot, kChampionshipNode), nullptr);
  EXPECT_EQ(LoadCodriverMessageTree(nullptr, kChampionshipRoot, kChampionshipNode), nullptr);
}

}  // namespace

#include "challenges/CodriverPacenotesList.h"

namespace {

TEST_F(CodriverMessageTreeTest, ThePaceNoteListKeepsItsNotesInFileOrderAndTheFirstSixOfAnElement) {
  // One note more than a record keeps, so N7 must be dropped and N6 end up in the last slot.
  std::string seven;
  for (const char* type : {"N1", "N2", "N3", "N4", "N5", "N6", "N7"}) seven += std::string("<Note type='") + type + "'/>";
  ASSERT_TRUE(MakeImage("Notes.xml",
                        "<Codriver><PACENOTESLIST>"
                        "<Pacenotes distance='100'><Note type='Left3'/><Note type='AVeryLongNoteTypeName'/></Pacenotes>"
                        "<Pacenotes distance=''><Note type='Skipped'/></Pacenotes>"
                        "<Other distance='150'/>"
                        "<Pacenotes distance='200.5'>" + seven + "</Pacenotes>"
                        "<Pacenotes distance='250'/>"
                        "</PACENOTESLIST>"
                        "<CurveFlagList><Flag type='Left3' distance='98'/><Anything type='Right2'/></CurveFlagList>"
                        "<Ignored><Pacenotes distance='1'/></Ignored></Codriver>"));
  CodriverPacenotesList list;
  ASSERT_TRUE(list.Load("Notes.xml"));
  // The elements at 100, 200.5 and 250 remain. The one with an empty distance, the <Other> element
  // and the <Pacenotes> outside the list add nothing.
  ASSERT_EQ(list.AudioNotes.Count(), 3);
  EXPECT_FLOAT_EQ(list.AudioNotes[0]->Distance, 100.0f);
  EXPECT_EQ(list.AudioNotes[0]->NumOfNotes, 2);
  EXPECT_STREQ(list.AudioNotes[0]->Notes[0], "Left3");
  EXPECT_STREQ(list.AudioNotes[0]->Notes[1], "AVeryLongNoteTy");  // 15 characters and the terminator
  EXPECT_FLOAT_EQ(list.AudioNotes[1]->Distance, 200.5f);
  EXPECT_EQ(list.AudioNotes[1]->NumOfNotes, 6);
  EXPECT_STREQ(list.AudioNotes[1]->Notes[5], "N6");
  // An element without notes still makes a record, with a count of zero.
  EXPECT_EQ(list.AudioNotes[2]->NumOfNotes, 0);
  ASSERT_EQ(list.NoteIcons.Count(), 2);
  EXPECT_STREQ(list.NoteIcons[0].PaceNoteType, "Left3");
  EXPECT_FLOAT_EQ(list.NoteIcons[0].Distance, 98.0f);
  EXPECT_STREQ(list.NoteIcons[1].PaceNoteType, "Right2");
  // An icon without a distance is kept and reads as 0, unlike a pace note element whose distance
  // is empty.
  EXPECT_FLOAT_EQ(list.NoteIcons[1].Distance, 0.0f);

  CodriverPacenotesList none;
  EXPECT_FALSE(none.Load("Missing.xml"));
  EXPECT_FALSE(none.Load(""));
  EXPECT_EQ(none.AudioNotes.Count(), 0);
}

}  // namespace
