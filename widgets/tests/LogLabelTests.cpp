// The log label behaviour: entries pushed by "PushLog" in their priority order, replaced in place
// under the same name, the ring of waiting entries growing, and entries entering and leaving slots
// as the slot clips report their animations' ends.
#include <gtest/gtest.h>

#include <string>

#include "genericlib/text/CsvList.h"
#include "widgets/behaviours/LogLabelBehaviour.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"

namespace log_label_tests {

using Widgets::LogLabelBehaviour;

// Drives a LogLabelBehaviour by hand: a comma-separated line becomes the push parameters, Update
// passes the time, and OnFrameLabel plays the part of a slot clip reaching an end label. The
// fields are the texts, then display time, priority, waiting time and name, and those after the
// texts may be left out. The checks read back the queue, the shown entries and the label texts. A
// second entry does not come in while the first is still entering, so the order of updates and
// labels matters in each test.
LogLabelBehaviour::Parameters LogItems(const char* text) { return CsvStringList<128>(text).GetItems(); }

// A page part with two slots, each with a title and a value label.
struct Log {
  // The member initialisers below have run before this body, so root and log are already there to
  // use. Failures are reported with EXPECT because a constructor cannot use gtest's ASSERT macros.
  Log() {
    for (const char* slotName : {"SLOT_0", "SLOT_1"}) {
      auto* slot = new Widgets::Widget(slotName, nullptr);
      EXPECT_TRUE(slot->AddChild(new Widgets::Label("TXT_title", nullptr)));
      EXPECT_TRUE(slot->AddChild(new Widgets::Label("TXT_value", nullptr)));
      EXPECT_TRUE(root.AddChild(slot));
      log->AddSlot(slotName);
    }
    log->AddPathLabelInSlot("TXT_title");
    log->AddPathLabelInSlot("TXT_value");
    // Two texts per entry, matching the two label paths; the third field of a pushed line is
    // therefore its display time.
    log->SetNumberLabelBySlot(2);
    EXPECT_TRUE(root.AddChild(log));
  }
  // A missing slot or label gives "?", so the comparison fails with a readable value instead of
  // following a null pointer.
  CObjectId Title(int slot) {
    Widgets::UIElement* widget = root.FindChild((std::string("SLOT_") + std::to_string(slot)).c_str(), true);
    auto* label = widget != nullptr ? dynamic_cast<Widgets::Label*>(widget->FindChild("TXT_title", true)) : nullptr;
    return label != nullptr ? label->GetText().GetKey() : CObjectId("?");
  }
  // The index is not checked here: assert the queue's count before calling.
  CObjectId QueuedKey(int i) const { return log->GetQueue()[i].texts[0].GetKey(); }
  Widgets::Widget root{"root", nullptr};
  LogLabelBehaviour* log = new LogLabelBehaviour("Log", nullptr);
};

TEST(LogLabelTest, PushedEntriesWaitInPriorityOrderWithTheirDefaults) {
  Log l;
  l.log->PushLog(LogItems("LOW_T,LOW_V"));
  l.log->PushLog(LogItems("HIGH_T,HIGH_V,2.5,5,3"));
  l.log->PushLog(LogItems("SOON_T,SOON_V,1,0,4"));
  l.log->PushLog(LogItems(""));  // nothing
  ASSERT_EQ(l.log->GetQueue().Count(), 3);
  EXPECT_EQ(l.QueuedKey(0), CObjectId("HIGH_T")) << "priority 5 first";
  EXPECT_EQ(l.QueuedKey(1), CObjectId("SOON_T")) << "then the shorter waiting time";
  EXPECT_EQ(l.QueuedKey(2), CObjectId("LOW_T"));
  // Read through this reference before the loop below pushes more: index 2 then belongs to K0, and
  // LOW_T ends up at 11.
  const Widgets::LogEntry& low = l.log->GetQueue()[2];
  EXPECT_EQ(low.displayTime, 1.0f);
  EXPECT_EQ(low.priority, 0);
  EXPECT_EQ(low.waitingTime, 10.0f);
  EXPECT_EQ(low.id, CObjectId(""));
  EXPECT_EQ(l.log->GetQueue()[0].displayTime, 2.5f);
  EXPECT_EQ(l.log->GetQueue()[0].waitingTime, 3.0f);
  // Equal keys keep their order; the ring grows past its first capacity.
  for (int i = 0; i < 9; ++i) l.log->PushLog(LogItems((std::string("K") + std::to_string(i) + ",V,1,0,9").c_str()));
  ASSERT_EQ(l.log->GetQueue().Count(), 12);
  EXPECT_GE(l.log->GetQueue().Capacity(), 12);
  // The nine tie at priority 0 and waiting time 9, so they sit between SOON_T (4) and LOW_T
  // (default 10), at indices 2 to 10.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(l.QueuedKey(2 + i), CObjectId((std::string("K") + std::to_string(i)).c_str())) << i;
  EXPECT_EQ(l.QueuedKey(11), CObjectId("LOW_T")) << "the longest waiting time last";
}

TEST(LogLabelTest, AnEntryPushedAgainUnderItsNameChangesInPlace) {
  Log l;
  l.log->PushLog(LogItems("A_T,A_V,5,0,10,score"));
  l.log->PushLog(LogItems("B_T,B_V,5,1,10"));
  l.log->PushLog(LogItems("A2_T,A2_V,5,0,10,score"));
  ASSERT_EQ(l.log->GetQueue().Count(), 2) << "one entry for the name";
  EXPECT_EQ(l.QueuedKey(0), CObjectId("B_T"));
  EXPECT_EQ(l.QueuedKey(1), CObjectId("A2_T")) << "replaced where it waits, not sorted again";

  // Shown: the new texts reach the labels at once, and the entry does not enter again.
  l.log->Update(0.016f);
  // Ends the entering of B_T, which went first with priority 1; until then the second entry has to
  // wait.
  l.log->OnFrameLabel("FRM_Enter_end");
  for (int i = 0; i < 4; ++i) l.log->Update(0.016f);
  l.log->OnFrameLabel("frm_enter_END");
  ASSERT_EQ(l.log->GetShown().Count(), 2);
  EXPECT_EQ(l.Title(1), CObjectId("A2_T"));
  // The name "score" now matches a shown entry, so nothing is queued.
  l.log->PushLog(LogItems("A3_T,A3_V,7,0,10,score"));
  EXPECT_EQ(l.log->GetShown().Count(), 2);
  EXPECT_EQ(l.log->GetQueue().Count(), 0);
  EXPECT_EQ(l.Title(1), CObjectId("A3_T"));
  EXPECT_EQ(l.log->GetShown()[1].displayTime, 7.0f) << "its display time starts over";
}

TEST(LogLabelTest, EntriesEnterOneAtATimeLeaveWhenShownLongEnoughAndExpireUnseen) {
  Log l;
  // LATE needs its priority of -1: at priority 0 its short waiting time would put it ahead of E1.
  for (const char* items : {"E1,V,0.5,0,10", "E2,V,5,0,11", "E3,V,0.5,0,12", "LATE,V,1,-1,0.2"}) {
    l.log->PushLog(LogItems(items));
  }
  l.log->Update(0.016f);
  EXPECT_EQ(l.log->GetShown().Count(), 1);
  EXPECT_EQ(l.log->GetState(), CObjectId("NewLogEntering"));
  l.log->Update(0.016f);
  EXPECT_EQ(l.log->GetShown().Count(), 1) << "the first slot is still entering";
  l.log->OnFrameLabel("FRM_Enter_end");
  // After the entering ends it takes three updates to come back to Idle; the fourth one lets the
  // next entry in.
  for (int i = 0; i < 3; ++i) l.log->Update(0.016f);
  EXPECT_EQ(l.log->GetState(), CObjectId("Idle"));
  l.log->Update(0.016f);
  EXPECT_EQ(l.log->GetShown().Count(), 2);
  l.log->OnFrameLabel("FRM_Enter_end");
  EXPECT_EQ(l.Title(0), CObjectId("E1"));
  EXPECT_EQ(l.Title(1), CObjectId("E2"));
  // "LATE" waited longer than 0.2 s: gone before a slot freed.
  for (int i = 0; i < 4; ++i) l.log->Update(0.016f);
  // One long step covers E1's whole 0.5 s. LATE has seen ten updates of 0.016 s, 0.16 s in all, so
  // it is this step that takes it past 0.2 s, while E2 has most of its 5 s left.
  l.log->Update(0.5f);
  EXPECT_EQ(l.log->GetState(), CObjectId("RemovingLog")) << "E1's time ran out";
  ASSERT_EQ(l.log->GetQueue().Count(), 1);
  EXPECT_EQ(l.QueuedKey(0), CObjectId("E3"));
  // E1 gives up its slot only when the leaving animation reports its end.
  l.log->OnFrameLabel("FRM_Out_end");
  EXPECT_EQ(l.log->GetShown().Count(), 1);
  EXPECT_EQ(l.Title(0), CObjectId("E2")) << "the slots below moved up";
  for (int i = 0; i < 4; ++i) l.log->Update(0.016f);
  EXPECT_EQ(l.log->GetShown().Count(), 2) << "E3 takes the freed slot";
  EXPECT_EQ(l.log->GetShown()[1].texts[0].GetKey(), CObjectId("E3"));
}

TEST(LogLabelTest, WithoutATargetNothingIsShownButQueuedEntriesExpire) {
  LogLabelBehaviour alone("Log", nullptr);
  alone.AddSlot("SLOT_0");
  // The number of labels is never set here, and one text is read: KEY, then display time 1,
  // priority 0 and waiting time 0.1.
  alone.PushLog(LogItems("KEY,1,0,0.1"));
  alone.Update(0.016f);
  EXPECT_EQ(alone.GetShown().Count(), 0);
  EXPECT_EQ(alone.GetQueue().Count(), 1);
  // 0.016 + 0.2 = 0.216 s, past the 0.1 s the entry may wait.
  alone.Update(0.2f);
  EXPECT_EQ(alone.GetQueue().Count(), 0);
  EXPECT_FALSE(alone.OnFrameLabel("FRM_Enter_end"));
  EXPECT_FALSE(alone.HandleAction(CObjectId("ANY"), Widgets::Behaviour::NoValue(), CObjectId()));
}

}  // namespace log_label_tests
