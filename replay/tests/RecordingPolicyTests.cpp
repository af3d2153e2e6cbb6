// Recording policies: frame intervals, changes with the 480-frame refresh, the two combiners, race
// state changes and hard hits, binding twice, and the policies read from XML by class name.
#include <gtest/gtest.h>

#include <vector>

#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "physics/pilot/CollisionInfo.h"
#include "replay/RecordableState.h"
#include "replay/RecordingPolicy.h"
#include "xmllib/tests/XmlTestSupport.h"

using Replay::ComposedPolicy;
using Replay::ConstantFrameRatePolicy;
using Replay::OnChangePolicy;
using Replay::OnImpulsePolicy;
using Replay::RaceEventPolicy;
using Replay::RecordingPolicy;

namespace {

// Asks a policy the way an element does: Update, ShouldRecord, Reset.
bool AskPolicy(RecordingPolicy& policy, KIV::uint32 frame, const Replay::RecordableState* last = nullptr,
               const Replay::RecordableState* candidate = nullptr) {
  // The order matters for policies that remember events: Reset comes after the answer, so a hit or
  // race state change reported before this call counts for this frame and is gone at the next one.
  policy.Update({frame, last, candidate});
  const bool record = policy.ShouldRecord();
  policy.Reset();
  return record;
}

// A policy with a fixed answer that counts how often it was asked.
class FixedPolicy : public RecordingPolicy {
 public:
  // Only ShouldRecord touches m_asked, so the count shows whether a combiner needed this policy's
  // answer. Update and Reset leave both members alone.
  explicit FixedPolicy(bool answer) : m_answer(answer) {}
  void Update(const FrameRecord&) override {}
  bool ShouldRecord() override {
    ++m_asked;
    return m_answer;
  }
  void Reset() override {}
  bool m_answer;
  int m_asked = 0;
};

Physics::CollisionInfo Hit(float impulse) {
  Physics::CollisionInfo info;
  info.impulse = impulse;
  return info;
}

}  // namespace

// A frame is expected when frame - 1 is a multiple of the interval: with 30, frames 1, 31 and 61
// are 0, 30 and 60 frames past the first. An interval of 0 must give an empty list.
TEST(RecordingPolicyTest, ConstantFrameRateRecordsFramesOneAndEveryIntervalAfter) {
  struct Case {
    KIV::uint32 interval;
    std::vector<KIV::uint32> recorded;  // within frames 1 .. 62
  };
  const Case cases[] = {
      {1, {}},  // every frame, checked below
      {30, {1, 31, 61}},
      {0, {}},  // not a valid setting: never records
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    ConstantFrameRatePolicy policy;
    policy.FrameInterval = c.interval;
    std::vector<KIV::uint32> recorded;
    for (KIV::uint32 frame = 1; frame <= 62; ++frame) {
      if (AskPolicy(policy, frame)) recorded.push_back(frame);
    }
    // The row for interval 1 leaves its list empty, just like the row for 0, so it needs its own
    // check. Each frame is added at most once, so 62 entries mean that all the frames were
    // recorded.
    if (c.interval == 1) {
      EXPECT_EQ(recorded.size(), 62u);
    } else {
      EXPECT_EQ(recorded, c.recorded);
    }
  }
}

TEST(RecordingPolicyTest, OnChangeRecordsChangesMissingStatesAndTheRefreshFrames) {
  // Each block starts with its size word, 9 in little-endian order: 4 bytes for the word itself
  // and 5 of payload, 1 to 5. The last three bytes of the array lie outside the sample.
  KIV::uint8 blockA[12] = {9, 0, 0, 0, 1, 2, 3, 4, 5}, blockB[12] = {9, 0, 0, 0, 1, 2, 3, 4, 5};
  Replay::RawDataState a, b;
  a.SetData(blockA, sizeof(blockA));
  b.SetData(blockB, sizeof(blockB));
  OnChangePolicy policy;
  // The two samples are equal, so only the frame number can make the policy record. Frames 1 and
  // 481 lie 480 apart and are refresh frames; their neighbours 2 and 480 are not. The later checks
  // use frame 480 so that a refresh cannot explain their answer.
  EXPECT_TRUE(AskPolicy(policy, 481, &a, &b));
  EXPECT_FALSE(AskPolicy(policy, 480, &a, &b));
  EXPECT_FALSE(AskPolicy(policy, 2, &a, &b));
  EXPECT_TRUE(AskPolicy(policy, 1, &a, &b));
  EXPECT_TRUE(AskPolicy(policy, 480, nullptr, &b));  // nothing stored yet
  EXPECT_TRUE(AskPolicy(policy, 480, &a, nullptr));
  // Index 6 is the third payload byte, within the 9 bytes that count. SetData is not called again,
  // so the expected answer relies on the state reading this array itself.
  blockB[6] = 42;
  EXPECT_TRUE(AskPolicy(policy, 480, &a, &b));
}

TEST(RecordingPolicyTest, CombinersAskTheSecondPolicyOnlyWhenTheFirstDoesNotDecide) {
  struct Case {
    bool useOr;
    bool first;
    bool second;
    bool answer;
    int secondAsked;
  };
  // In the two rows where the second policy is not asked, its answer is the opposite of the
  // expected one, so a combiner that returned it by mistake would fail on the answer as well as on
  // the count.
  const Case cases[] = {
      {true, true, false, true, 0}, {true, false, true, true, 1},   {true, false, false, false, 1},
      {false, false, true, false, 0}, {false, true, true, true, 1}, {false, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.useOr ? "or " : "and ") << c.first << c.second);
    // New policies for each row start the count at 0 again.
    FixedPolicy first(c.first), second(c.second);
    Replay::PolicyOr orOperator;
    Replay::PolicyAnd andOperator;
    // The two operators are unrelated siblings, so the conditional needs one side cast to their
    // base; the other then converts to it, and the reference binds to the chosen object.
    Replay::PolicyOperator& op = c.useOr ? static_cast<Replay::PolicyOperator&>(orOperator) : andOperator;
    EXPECT_EQ(op.Combine(first, second), c.answer);
    EXPECT_EQ(second.m_asked, c.secondAsked);
  }
}

TEST(RecordingPolicyTest, AnOrOfASeenHitRecordsWithoutAskingTheOtherPolicy) {
  // The parts are made with MemNew because the composed policy owns them; objects on the stack
  // could not be handed to it.
  auto* composed = MemNew<ComposedPolicy>();
  auto* impulse = MemNew<OnImpulsePolicy>();
  impulse->ImpulseThreshold = 100.0f;
  auto* other = MemNew<FixedPolicy>(false);
  composed->m_pOperator = MemNew<Replay::PolicyOr>();
  composed->m_pFirst = impulse;
  composed->m_pSecond = other;
  // The hit arrives before the frame's Update, as a collision between two frames would, and must
  // survive it.
  impulse->OnCollision(Hit(150.0f));
  composed->Update({5, nullptr, nullptr});
  EXPECT_TRUE(composed->ShouldRecord());
  EXPECT_EQ(other->m_asked, 0);
  composed->Reset();
  // The Reset of the composed policy has reached its first member: the hit is forgotten, so the Or
  // now has to ask the second policy, whose count goes from 0 to 1.
  EXPECT_FALSE(composed->ShouldRecord());
  EXPECT_EQ(other->m_asked, 1);
  MemDelete(composed);  // deletes its three members
}

TEST(RecordingPolicyTest, OnImpulseCountsOnlyImpulsesAboveTheThreshold) {
  OnImpulsePolicy policy;
  policy.ImpulseThreshold = 250.0f;
  // An impulse equal to the threshold does not count; the comparison is strict.
  policy.OnCollision(Hit(250.0f));
  EXPECT_FALSE(AskPolicy(policy, 1));
  policy.OnCollision(Hit(250.01f));
  EXPECT_TRUE(AskPolicy(policy, 2));
  EXPECT_FALSE(AskPolicy(policy, 3));  // the hit was forgotten at the Reset of the frame that saw it
  // A race without a local human vehicle gives nothing to listen to.
  racetest::TestRace race;
  policy.Bind(&race);
  EXPECT_FALSE(policy.IsSubscribed());
}

TEST(RecordingPolicyTest, RaceStateChangeBetweenTwoFramesIsRecordedOnce) {
  racetest::TestRace race;
  RaceEventPolicy policy;
  policy.RaceState = ERaceState_RaceStarted;
  policy.Bind(&race);
  policy.Bind(&race);  // the replay-rewind pair binds twice
  // A second observer entry would deliver each notice twice and could leave one behind after the
  // policy is gone.
  EXPECT_EQ(race.GetObserverCount(), 1);

  // Binding alone does not count as a state change.
  EXPECT_FALSE(AskPolicy(policy, 10));
  race.Notify(RaceEventPolicy::kRaceStateChanged, ERaceState_RaceStarted);
  EXPECT_TRUE(AskPolicy(policy, 11));
  EXPECT_FALSE(AskPolicy(policy, 12));

  // Other states, other codes and other senders do not count.
  race.Notify(RaceEventPolicy::kRaceStateChanged, ERaceState_RaceFinished);
  race.Notify(227, ERaceState_RaceStarted);
  IObject other;
  // The policy is added by hand so that the notice does reach it; it has to be turned down because
  // its sender is not the bound race.
  other.AddObserver(&policy);
  other.Notify(RaceEventPolicy::kRaceStateChanged, ERaceState_RaceStarted);
  // Nothing was reset since the three notices, so this one question covers them all: a policy that
  // accepted one of them would record here.
  EXPECT_FALSE(AskPolicy(policy, 13));
}

TEST(RecordingPolicyTest, APolicyDestroyedFirstLeavesTheRaceObservers) {
  racetest::TestRace race;
  {
    // The inner scope ends the policy while the race still lives, so its destructor has to take it
    // off the observer list.
    RaceEventPolicy policy;
    policy.Bind(&race);
    EXPECT_EQ(race.GetObserverCount(), 1);
  }
  EXPECT_EQ(race.GetObserverCount(), 0);
  // With the list empty this notice must reach nobody; an entry left behind would lead to a
  // destroyed policy.
  race.Notify(RaceEventPolicy::kRaceStateChanged, ERaceState_RaceStarted);
}

TEST(RecordingPolicyTest, PolicyClassesCarryTheirIdentifiersAndKeys) {
  struct Case {
    const KIV::Metadata::Class* cls;
    const char* name;
    const char* id;
    const KIV::Metadata::Class* parent;
    const char* key;
    bool creatable;
  };
  const KIV::Metadata::Class* policy = RecordingPolicy::GetMetadata();
  const KIV::Metadata::Class* op = Replay::PolicyOperator::GetMetadata();
  // The two base classes have no parent and no instancer, while the concrete ones can be created
  // by name. The type key is made from the name without its namespace.
  const Case cases[] = {
      {policy, "Replay::RecordingPolicy", "RecordingPolicy", nullptr, "ClassID", false},
      {op, "Replay::PolicyOperator", "PolicyOperator", nullptr, "ClassID", false},
      {Replay::PolicyOr::GetMetadata(), "Replay::PolicyOr", "PolicyOr", op, "ClassID", true},
      {Replay::PolicyAnd::GetMetadata(), "Replay::PolicyAnd", "PolicyAnd", op, "ClassID", true},
      {ComposedPolicy::GetMetadata(), "Replay::ComposedPolicy", "ComposedPolicy", policy, "SecondPolicy", true},
      {ConstantFrameRatePolicy::GetMetadata(), "Replay::ConstantFrameRatePolicy", "ConstantFrameRatePolicy", policy,
       "FrameInterval", true},
      {OnChangePolicy::GetMetadata(), "Replay::OnChangePolicy", "OnChangePolicy", policy, "ClassID", true},
      {RaceEventPolicy::GetMetadata(), "Replay::RaceEventPolicy", "RaceEventPolicy", policy, "RaceState", true},
      {OnImpulsePolicy::GetMetadata(), "Replay::OnImpulsePolicy", "OnImpulsePolicy", policy, "ImpulseThreshold",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    EXPECT_EQ(c.cls->GetTypeKey(), CObjectId(c.id).ToUInt64());
    EXPECT_EQ(c.cls->GetParent(), c.parent);
    EXPECT_NE(c.cls->GetProperty(c.key), nullptr);
    EXPECT_EQ(c.cls->GetInstancer() != nullptr, c.creatable);
  }
  EXPECT_EQ(OnImpulsePolicy::GetStaticClassID(), CObjectId("OnImpulsePolicy").ToUInt64());
}

class PolicyFileTest : public xmltest::XmlFolderTest {};

TEST_F(PolicyFileTest, AComposedPolicyIsBuiltFromItsClassNames) {
  ASSERT_TRUE(MakeImage("Policy.xml", R"(<?xml version="1.0"?>
<Policy ClassID="ComposedPolicy">
  <PolicyOperator ClassID="PolicyAnd"/>
  <FirstPolicy ClassID="ConstantFrameRatePolicy" FrameInterval="4"/>
  <SecondPolicy ClassID="ComposedPolicy">
    <PolicyOperator ClassID="PolicyOr"/>
    <FirstPolicy ClassID="RaceEventPolicy" RaceState="ERaceState_RaceFinished"/>
    <SecondPolicy ClassID="OnImpulsePolicy" ImpulseThreshold="320.5"/>
  </SecondPolicy>
</Policy>
)"));
  XmlMetadataReader reader;
  // The static_cast checks nothing at run time, so the class identifier is compared before the
  // members are relied on. The nested policies are checked with dynamic_cast instead.
  auto* composed = static_cast<ComposedPolicy*>(reader.ReadFile("Policy.xml", nullptr, RecordingPolicy::GetMetadata()));
  ASSERT_NE(composed, nullptr);
  EXPECT_EQ(composed->GetClassID(), ComposedPolicy::GetStaticClassID());
  ASSERT_NE(composed->m_pOperator, nullptr);
  EXPECT_EQ(composed->m_pOperator->GetClassID(), Replay::PolicyAnd::GetStaticClassID());
  auto* every4 = dynamic_cast<ConstantFrameRatePolicy*>(composed->m_pFirst);
  ASSERT_NE(every4, nullptr);
  EXPECT_EQ(every4->FrameInterval, 4u);
  auto* inner = dynamic_cast<ComposedPolicy*>(composed->m_pSecond);
  ASSERT_NE(inner, nullptr);
  auto* finished = dynamic_cast<RaceEventPolicy*>(inner->m_pFirst);
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(finished->RaceState, ERaceState_RaceFinished);
  auto* impulse = dynamic_cast<OnImpulsePolicy*>(inner->m_pSecond);
  ASSERT_NE(impulse, nullptr);
  EXPECT_FLOAT_EQ(impulse->ImpulseThreshold, 320.5f);

  // Every fourth frame and a hit in it.
  impulse->OnCollision(Hit(400.0f));
  // An interval of 4 records frames 1, 5, 9 and so on. At frame 4 the first policy says no, and
  // the And refuses despite the hit.
  EXPECT_FALSE(AskPolicy(*composed, 4));
  // The hit is reported again because the question at frame 4 ended with a Reset. At frame 5 the
  // interval agrees, and the inner Or is satisfied by 400 against the threshold of 320.5, with no
  // race state change.
  impulse->OnCollision(Hit(400.0f));
  EXPECT_TRUE(AskPolicy(*composed, 5));
  // The reader built this tree through the metadata, so it is given back through the instancer of
  // its class.
  ComposedPolicy::GetMetadata()->GetInstancer()->Destroy(composed);
}
