// The condition-action tables: modifiers, applied sets, event selection, nested lists, lookups.
#include <string>

#include "db/conditions/ConditionActions.h"
#include "db/tests/DbTestSupport.h"
#include "kiv/meta/GVariant.h"

namespace db_condition_action_tests {

// Runs sets of modifier actions, guarded by conditions, against typed input values and checks what
// reaches the output. A set comes from XML, is found by its key, and is then either applied as a
// chain of arithmetic steps or searched for an event to select. The outputs are mostly given a
// known start value, because an action that does not apply leaves the output alone. The last tests
// cover nested lists and the lookups of a loaded database.
class ConditionActionTest : public dbtest::DbFolderTest {
 public:
  const DB::ConditionActionSet* LoadSet(const std::string& body) {
    EXPECT_TRUE(Load(m_list, body));
    return DB::FindConditionActionSet(&m_list, CObjectId("S"));
  }
  // Runs one set over an amount and returns the output. The output starts at 0, so a result of 0
  // for a non-zero amount shows that no action applied.
  float Apply(const std::string& items, float amount) {
    DB::ConditionActionList list;
    Load(list, "<Set Key=\"S\">" + items + "</Set>");
    KIV::GVariant input;
    input.SetReal(amount);
    KIV::GVariant output;
    output.SetReal(0.0f);
    DB::ApplyConditionActions(DB::FindConditionActionSet(&list, CObjectId("S")), input, output);
    return output.GetReal();
  }
  DB::ConditionActionList m_list;
};

TEST_F(ConditionActionTest, ActionsChainOnTheirConditions) {
  const char* mul = R"(<Item><Action Modifier="Mul" Value="2"/></Item>)";
  const char* mulFalse = R"(<Item><Action Modifier="Mul" Value="2"/><OrCondition/></Item>)";
  const char* add = R"(<Item><Action Modifier="Add" Value="10"/></Item>)";
  // Each applied action works on the result of the one before it: 100 * 2 = 200, then 200 + 10 =
  // 210.
  EXPECT_FLOAT_EQ(Apply(std::string(mul) + add, 100.0f), 210.0f);
  // An empty OrCondition is false, so the first item is skipped and Add still sees the original
  // amount: 100 + 10 = 110.
  EXPECT_FLOAT_EQ(Apply(std::string(mulFalse) + add, 100.0f), 110.0f);
  EXPECT_FLOAT_EQ(Apply(mulFalse, 100.0f), 0.0f) << "no action applied: the output stays";
  // Only the first condition element of an item is read: the later true one does not count.
  EXPECT_FLOAT_EQ(Apply(R"(<Item><Action Modifier="Mul" Value="2"/><OrCondition/><AndCondition/></Item>)", 5.0f),
                  0.0f);
  // An unknown child element does not hide the action that follows it: 5 - 1.5 = 3.5.
  EXPECT_FLOAT_EQ(Apply(R"(<Item><Unknown/><Action Modifier="Sub" Value="1.5"/></Item>)", 5.0f), 3.5f);
}

TEST_F(ConditionActionTest, ModifiersByInputType) {
  struct Case {
    const char* operation;
    const char* operand;
    KIV::int32 input;
    KIV::int32 expected;  // 99 marks an unchanged output
  };
  // Integer division drops the fraction towards zero, so -10 / 3 is -3. Division by zero and
  // INT32_MIN / -1, whose result does not fit in 32 bits, write nothing. Neither do Event, which
  // is no arithmetic, and an unknown operation such as Pow.
  const Case cases[] = {
      {"Div", "3", 10, 3},          {"Div", "3", -10, -3}, {"Div", "0", 10, 99},
      {"Div", "-1", INT32_MIN, 99}, {"Sub", "4", 1, -3},   {"Event", "X", 1, 99},
      {"Pow", "2", 3, 99},
  };
  for (const Case& c : cases) {
    DB::Modifier modifier;
    modifier.m_Operation = CObjectId(c.operation);
    modifier.m_Operand = c.operand;
    KIV::GVariant input;
    input.SetInt(c.input);
    KIV::GVariant output;
    output.SetInt(99);
    DB::ApplyModifier(modifier, input, output);
    EXPECT_EQ(output.GetInt(), c.expected) << c.operation << " " << c.operand << " " << c.input;
  }
  DB::Modifier div;
  div.m_Operation = CObjectId("Div");
  div.m_Operand = "2";
  KIV::GVariant input;
  // The result takes the type of the input: an unsigned 7 gives an unsigned 3, although the output
  // had no type set beforehand.
  input.SetUInt(7);
  KIV::GVariant output;
  DB::ApplyModifier(div, input, output);
  EXPECT_EQ(output.GetType(), KIV::kVariantUInt);
  EXPECT_EQ(output.GetUInt(), 3u);
  input.SetString("7");
  output.SetInt(1);
  DB::ApplyModifier(div, input, output);
  EXPECT_EQ(output.GetInt(), 1) << "texts are not modified";
}

TEST_F(ConditionActionTest, EventSelectionStopsAtTheFirstHoldingAction) {
  struct Case {
    const char* body;
    const char* expected;
  };
  // In the first set INTRO is held back by its false condition, so WIN is the first action that
  // holds and LAST is not reached. In the second the first holding action is an Add, which ends
  // the search without an event. With CheckAllEvents the search runs to the end: the Add is passed
  // over, LAST overrides WIN, and NO fails its condition.
  const Case cases[] = {
      {R"(<Item><Action Modifier="Event" Value="INTRO"/><OrCondition/></Item>
          <Item><Action Modifier="Event" Value="WIN"/></Item><Item><Action Modifier="Event" Value="LAST"/></Item>)",
       "WIN"},
      {R"(<Item><Action Modifier="Add" Value="1"/></Item><Item><Action Modifier="Event" Value="WIN"/></Item>)", ""},
      {R"(<Properties><Property Key="CheckAllEvents" Value="true"/></Properties>
          <Item><Action Modifier="Event" Value="WIN"/></Item><Item><Action Modifier="Add" Value="1"/></Item>
          <Item><Action Modifier="Event" Value="LAST"/></Item><Item><Action Modifier="Event" Value="NO"/><OrCondition/></Item>)",
       "LAST"},
  };
  for (const Case& c : cases) {
    DB::ConditionActionList list;
    ASSERT_TRUE(Load(list, std::string("<Set Key=\"S\">") + c.body + "</Set>"));
    // The output is left unset, so a search that selects nothing reads back as an empty text.
    KIV::GVariant output;
    DB::SelectEventAction(DB::FindConditionActionSet(&list, CObjectId("S")), output);
    EXPECT_STREQ(output.GetString().c_str(), c.expected) << c.body;
  }
}

TEST_F(ConditionActionTest, NestedListsContextsAndOverprints) {
  DB::ConditionActionContextList contexts;
  ASSERT_TRUE(Load(contexts, R"(<Context Key="RACE"><ConditionAction Key="A">
      <Properties><Property Key="P" Value="1"/><Other/><Property Key="Q" Value="2"/></Properties></ConditionAction>
      <ConditionAction Key="B"/><Properties><Property Key="C" Value="x"/></Properties></Context>)"));
  const DB::ConditionActionContext* context = contexts.Find(CObjectId("RACE"));
  ASSERT_NE(context, nullptr);
  // The Properties element beside the two actions belongs to the context itself and is not counted
  // as an item.
  ASSERT_EQ(context->m_Items.Count(), 2);
  // The unknown element between P and Q is skipped without ending the list.
  EXPECT_EQ(DB::CountRecords(context->m_Items[0]->m_Properties), 2);
  EXPECT_STREQ(context->m_Items[0]->m_Properties.FindProperty(CObjectId("Q"))->m_Value.c_str(), "2");
  EXPECT_EQ(context->m_Properties.GetPackages().Count(), 1);
  // Nested lists file their records under one fixed package id, so code that walks their packages
  // has to look there.
  EXPECT_NE(context->m_Properties.GetPackages().Find(DB::NestedListPackageId()), nullptr);

  DB::OverprintConfigurationListGroup overprints;
  ASSERT_TRUE(Load(overprints, R"(<OverprintConfigurationList Key="HUD"><OverprintConfiguration>
      <viewname>Lap</viewname><Action>Show</Action><LayerGroup>Top</LayerGroup>
      <ValueList><Value><type>int</type><Value>3</Value><Value>4</Value></Value></ValueList>
      </OverprintConfiguration></OverprintConfigurationList>)"));
  const DB::OverprintConfigurationList* hud = overprints.Find(CObjectId("HUD"));
  ASSERT_NE(hud, nullptr);
  ASSERT_EQ(hud->m_Configurations.Count(), 1);
  const DB::OverprintConfiguration& configuration = *hud->m_Configurations[0];
  EXPECT_EQ(configuration.m_ViewName, CObjectId("Lap"));
  EXPECT_EQ(configuration.m_LayerGroup, CObjectId("Top"));
  // The outer Value is the record and the inner ones are its fields. Of the two inner values the
  // first, 3, is kept.
  ASSERT_EQ(DB::CountRecords(configuration.m_Values), 1);
  EXPECT_STREQ(configuration.m_Values.GetAt(0)->m_Value.c_str(), "3");
  EXPECT_STREQ(configuration.m_Values.GetAt(0)->m_Type.c_str(), "int");
}

TEST_F(ConditionActionTest, TheDatabaseLooksTheTablesUp) {
  // Before a database exists the evaluation gives 0 instead of failing, the same answer as for an
  // unknown set further down.
  EXPECT_FLOAT_EQ(DB::EvaluateXPConditionAction(CObjectId("XP"), 100.0f), 0.0f);
  WriteTable("Data/DB/MyZE/DB_XPConditionActions.xml", R"(<Set Key="XP">
      <Item><Action Modifier="Mul" Value="2"/></Item><Item><Action Modifier="Add" Value="10"/></Item></Set>)");
  WriteTable("Data/DB/DB_CutSceneQueryCondition.xml", R"(<Set Key="CS"/>)");
  WriteTable("Data/DB/MyZE/DB_XPConditionActionContexts.xml", R"(<Context Key="CTX"/>)");
  WriteTable("Data/DB/DB_OverprintConfigurationList.xml", R"(<OverprintConfigurationList Key="HUD"/>)");
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  EXPECT_FLOAT_EQ(DB::EvaluateXPConditionAction(CObjectId("XP"), 100.0f), 210.0f);
  EXPECT_FLOAT_EQ(DB::EvaluateXPConditionAction(CObjectId("NONE"), 100.0f), 0.0f);
  EXPECT_NE(DB::FindCutSceneQueryCondition(CObjectId("CS")), nullptr);
  // XP is a key of another table; each lookup searches its own table only.
  EXPECT_EQ(DB::FindCutSceneQueryCondition(CObjectId("XP")), nullptr);
  EXPECT_NE(DB::FindConditionActionContext(CObjectId("CTX")), nullptr);
  EXPECT_NE(DB::FindOverprintConfiguration(CObjectId("HUD")), nullptr);
}

}  // namespace db_condition_action_tests
