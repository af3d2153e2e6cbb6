// Listener lists: the order of notification, and listeners that leave while they are told.
#include <gtest/gtest.h>

#include <string>

#include "genericlib/ListenableObj.h"

namespace {

// Checks the notification order of a listener list and its behaviour when the list changes during
// a walk. Recorders append their letter and the payload value to one shared string, so that string
// shows who was told and in what order. The list works with pointers to the recorders, which are
// declared before it and so outlive it.
struct Payload {
  int value = 0;
};

using List = ListenableObj<Payload>;

class Recorder : public List::Listener {
 public:
  Recorder(std::string& log, char name) : m_log(log), m_name(name) {}
  void OnNotify(const Payload& payload) override {
    m_log += m_name;
    m_log += std::to_string(payload.value);
    // The removal happens inside the list's own Notify call, after this recorder has logged, so a
    // listener that removes itself still appears in that round.
    if (leaveFrom != nullptr) leaveFrom->RemoveListener(leaving);
  }
  List* leaveFrom = nullptr;
  List::Listener* leaving = nullptr;

 private:
  std::string& m_log;
  char m_name;
};

TEST(ListenableObjTest, TellsListenersInTheOrderAdded) {
  std::string log;
  Recorder a(log, 'a'), b(log, 'b'), c(log, 'c');
  List list(2);
  EXPECT_EQ(list.GetRoom(), 2);
  EXPECT_TRUE(list.AddListener(&b));
  EXPECT_TRUE(list.AddListener(&a));
  EXPECT_TRUE(list.AddListener(&c)) << "grows past its room";
  EXPECT_FALSE(list.AddListener(&a)) << "once only";
  EXPECT_FALSE(list.AddListener(nullptr));
  list.Notify(Payload{7});
  EXPECT_EQ(log, "b7a7c7");

  EXPECT_TRUE(list.RemoveListener(&a));
  EXPECT_FALSE(list.RemoveListener(&a));
  log.clear();
  list.Notify(Payload{1});
  EXPECT_EQ(log, "b1c1");
}

TEST(ListenableObjTest, ListenersLeavingDuringTheWalk) {
  struct Case {
    const char* what;
    int leaverIndex;  // which listener removes whom
    int leftIndex;
    const char* first;
    const char* second;
  };
  // Nobody is skipped or told twice when a listener leaves. In the first row b removes itself and
  // c is still told; in the last, a removes c before its turn, so c is missing from the first
  // round already.
  const Case cases[] = {
      {"itself", 1, 1, "a0b0c0", "a0c0"},
      {"an earlier one", 2, 0, "a0b0c0", "b0c0"},
      {"a later one", 0, 2, "a0b0", "a0b0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string log;
    Recorder r[3] = {{log, 'a'}, {log, 'b'}, {log, 'c'}};
    List list;
    for (Recorder& each : r) list.AddListener(&each);
    r[c.leaverIndex].leaveFrom = &list;
    r[c.leaverIndex].leaving = &r[c.leftIndex];
    list.Notify(Payload{});
    EXPECT_EQ(log, c.first);
    r[c.leaverIndex].leaveFrom = nullptr;
    log.clear();
    list.Notify(Payload{});
    EXPECT_EQ(log, c.second);
  }
}

}  // namespace
