// The career's text news: which variants a run picks for its requests, and when the run stops.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "modules/game/TextNewsManagerModule.h"

namespace {

// A filter made of plain text: the id of the evaluator to ask and the operand to hand it. It owns
// both, so the reference and the pointer it returns are good for as long as the filter lives.
class NewsFilter : public TextNews::IFilter {
 public:
  NewsFilter(const char* evaluator, const char* operand) : m_Evaluator(evaluator), m_Operand(operand) {}
  const CObjectId& GetEvaluatorId() const override { return m_Evaluator; }
  const char* GetOperand() const override { return m_Operand.c_str(); }

 private:
  CObjectId m_Evaluator;
  std::string m_Operand;
};

// One wording of a news for one target. The tests use the association number to tie variants
// together: the mail's title and body both carry 1 and are chosen as one news, while the post
// carries 2.
class NewsVariant : public TextNews::IVariant {
 public:
  NewsVariant(const char* id, const char* target, KIV::int32 association) : m_Id(id), m_Target(target), m_Association(association) {}
  const CObjectId& GetVariantId() const override { return m_Id; }
  const CObjectId& GetTargetId() const override { return m_Target; }
  int GetFilterCount() const override { return static_cast<int>(filters.size()); }
  // Null for an index out of range. Otherwise the pointer leads into the vector, so it does not
  // survive a later change of the filters.
  const TextNews::IFilter* GetFilter(int index) const override {
    return index >= 0 && index < GetFilterCount() ? &filters[static_cast<size_t>(index)] : nullptr;
  }
  KIV::int32 GetAssociationId() const override { return m_Association; }
  std::vector<NewsFilter> filters;

 private:
  CObjectId m_Id, m_Target;
  KIV::int32 m_Association;
};

// A news record that the tests fill by hand. It has filters of its own beside those of its
// variants. Holding unique pointers, it cannot be copied, and the tests pass its address, so a
// record must outlive the choices that point to it.
class NewsRecord : public TextNews::ITextNews {
 public:
  NewsRecord(const char* id, const char* sender, KIV::int32 priority) : m_Id(id), m_Sender(sender), m_Priority(priority) {}
  const CObjectId& GetId() const override { return m_Id; }
  const CObjectId& GetSenderId() const override { return m_Sender; }
  KIV::int32 GetPriority() const override { return m_Priority; }
  const TextNews::IVariant* GetVariant(int index) const override {
    return index >= 0 && index < GetVariantCount() ? variants[static_cast<size_t>(index)].get() : nullptr;
  }
  const TextNews::IFilter* GetFilter(int index) const override {
    return index >= 0 && index < GetFilterCount() ? &filters[static_cast<size_t>(index)] : nullptr;
  }
  int GetVariantCount() const override { return static_cast<int>(variants.size()); }
  int GetFilterCount() const override { return static_cast<int>(filters.size()); }
  // Returns the new variant so that a filter can be added in the same statement, as the filter
  // test does.
  NewsVariant& Add(const char* id, const char* target, KIV::int32 association) {
    variants.push_back(std::make_unique<NewsVariant>(id, target, association));
    return *variants.back();
  }
  // Held by pointer so that the reference returned by Add and the pointers kept in choices stay
  // good when the vector grows.
  std::vector<std::unique_ptr<NewsVariant>> variants;
  std::vector<NewsFilter> filters;

 private:
  CObjectId m_Id, m_Sender;
  KIV::int32 m_Priority;
};

// Accepts the operands it was told of; counts how often it is asked.
class OperandEvaluator : public TextNews::IFilterEvaluator {
 public:
  // The counter belongs to the test, not to the evaluator. The evaluator itself is handed to the
  // manager, and the test can still read the count without holding on to it.
  OperandEvaluator(const char* id, std::vector<std::string> accepted, int* asked = nullptr)
      : m_Id(id), m_Accepted(std::move(accepted)), m_pAsked(asked) {}
  const CObjectId& GetId() const override { return m_Id; }
  // Needed by the factory function below, which receives its key as an object id while the
  // constructor takes text.
  void SetId(const CObjectId& id) { m_Id = id; }
  bool EvaluateText(const char* value) override {
    // Counted before the comparison, so a refusal counts as a question too.
    if (m_pAsked != nullptr) ++*m_pAsked;
    for (const std::string& accepted : m_Accepted) {
      if (accepted == value) return true;
    }
    return false;
  }
  // A fixed answer: true for 3 and false for any other number. The bool question is not
  // overridden, so the base class answers it, and the tests expect false there.
  bool EvaluateInt(KIV::int32 value) override { return value == 3; }

 private:
  CObjectId m_Id;
  std::vector<std::string> m_Accepted;
  int* m_pAsked;
};

// Admits every news that has a variant for the target.
class AnyNewsOfTarget : public TextNews::ITargetMatcher {
 public:
  bool Matches(const CObjectId& target, const TextNews::ITextNews* news) const override {
    // The null test sits in the loop condition, so a missing news simply matches nothing.
    for (int i = 0; news != nullptr && i < news->GetVariantCount(); ++i) {
      if (news->GetVariant(i)->GetTargetId() == target) return true;
    }
    return false;
  }
};

// One request for each target, all sharing one matcher. The requests keep only its address, so the
// matcher must live until the run is over; the tests declare it as a local variable before the
// call.
std::vector<DefaultTextNewsManagerModule::Request> NewsRequestsFor(std::initializer_list<const char*> targets,
                                                               const TextNews::ITargetMatcher& matcher) {
  std::vector<DefaultTextNewsManagerModule::Request> requests;
  for (const char* target : targets) requests.push_back({CObjectId(target), &matcher});
  return requests;
}

// The first choice made for the target, or null if the run did not serve it. The result points
// into the given vector. Callers that use it directly check the number of choices first.
const DefaultTextNewsManagerModule::Choice* NewsChoiceOf(const std::vector<DefaultTextNewsManagerModule::Choice>& out,
                                                     const char* target) {
  for (const auto& choice : out) {
    if (choice.target == CObjectId(target)) return &choice;
  }
  return nullptr;
}

}  // namespace

TEST(TextNewsManagerTest, ARunAskingForMoreNewsThanThereAreGroupsStopsWhenTheGroupsRunOut) {
  NewsRecord mail("NEWS_MAIL", "SENDER_TEAM", 1);
  mail.Add("VAR_MAIL_TITLE", "MAIL_TITLE", 1);
  mail.Add("VAR_MAIL_BODY", "MAIL_BODY", 1);
  NewsRecord post("NEWS_POST", "SENDER_FAN", 1);
  post.Add("VAR_POST", "POST_TEXT", 2);
  AnyNewsOfTarget matcher;
  DefaultTextNewsManagerModule manager;
  std::vector<DefaultTextNewsManagerModule::Choice> out;
  KIV::int32 seed = 7;
  // Five requests meet two groups. The mail serves its title and its body, the post serves its
  // text, and nothing is left for PAPER and RADIO. The run has to end there with three choices
  // instead of waiting for five. The final false keeps the used variants for the next run.
  manager.GenerateNews(out, {&mail, &post}, NewsRequestsFor({"MAIL_TITLE", "MAIL_BODY", "POST_TEXT", "PAPER", "RADIO"}, matcher),
                       seed, false);
  // Two groups: the mail's two targets are one news, the post another; the two other requests find none.
  ASSERT_EQ(out.size(), 3u);
  ASSERT_NE(NewsChoiceOf(out, "MAIL_TITLE"), nullptr);
  EXPECT_EQ(NewsChoiceOf(out, "MAIL_TITLE")->variant->GetVariantId(), CObjectId("VAR_MAIL_TITLE"));
  EXPECT_EQ(NewsChoiceOf(out, "MAIL_BODY")->news, &mail);
  EXPECT_EQ(NewsChoiceOf(out, "POST_TEXT")->news, &post);
  EXPECT_FALSE(manager.WantsMoreNews()) << "the run is cleared once it is over";
  // Variants are counted, not news: two from the mail and one from the post.
  EXPECT_EQ(manager.GetUsedVariantCount(), 3);
  EXPECT_NE(seed, 7) << "the caller's seed is advanced";
}

TEST(TextNewsManagerTest, ARunStopsOnceItServedAsManyTargetsAsRequested) {
  NewsRecord a("NEWS_A", "S", 0), b("NEWS_B", "S", 0), c("NEWS_C", "S", 0);
  a.Add("VAR_A", "SLOT_A", 1);
  b.Add("VAR_B", "SLOT_B", 2);
  c.Add("VAR_C", "SLOT_C", 3);
  AnyNewsOfTarget matcher;
  // One request admits one news only; the run makes one news and leaves the other groups alone.
  DefaultTextNewsManagerModule manager;
  std::vector<DefaultTextNewsManagerModule::Choice> out;
  KIV::int32 seed = 11;
  // All three news are offered, but the matcher admits a news only if it has a variant for a
  // requested target, which leaves the second one.
  manager.GenerateNews(out, {&a, &b, &c}, NewsRequestsFor({"SLOT_B"}, matcher), seed, false);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].target, CObjectId("SLOT_B"));
}

TEST(TextNewsManagerTest, RunsPreferUnusedVariantsAndRepeatOnlyOnceEveryCandidateWasShown) {
  NewsRecord news("NEWS_WIN", "SENDER_TEAM", 0);
  news.Add("VAR_WIN_1", "HEADLINE", 1);
  news.Add("VAR_WIN_2", "HEADLINE", 1);
  AnyNewsOfTarget matcher;
  DefaultTextNewsManagerModule manager;
  KIV::int32 seed = 3;
  std::vector<CObjectId> shown;
  // Trace: run 0 shows one variant, run 1 the other. Run 2 finds both used and starts over, and
  // run 3 takes the one that run 2 left. The seed decides which comes first, so the test compares
  // within each pair and says nothing about runs 1 and 2. The seed is carried from run to run.
  for (int run = 0; run < 4; ++run) {
    std::vector<DefaultTextNewsManagerModule::Choice> out;
    manager.GenerateNews(out, {&news}, NewsRequestsFor({"HEADLINE"}, matcher), seed, false);
    ASSERT_EQ(out.size(), 1u) << "run " << run;
    shown.push_back(out[0].variant->GetVariantId());
  }
  EXPECT_NE(shown[0], shown[1]) << "the second run takes the variant not shown yet";
  EXPECT_NE(shown[2], shown[3]) << "after both were shown the list starts over";
  // A run told to forget leaves nothing used.
  std::vector<DefaultTextNewsManagerModule::Choice> out;
  // With true the run still picks its news, but afterwards the record of used variants is empty,
  // including what the four runs before had added.
  manager.GenerateNews(out, {&news}, NewsRequestsFor({"HEADLINE"}, matcher), seed, true);
  EXPECT_EQ(manager.GetUsedVariantCount(), 0);
}

TEST(TextNewsManagerTest, TheSameSeedDataAndUsedVariantsGiveTheSameNews) {
  NewsRecord a("NEWS_A", "S", 2), b("NEWS_B", "S", 2);
  for (const char* id : {"VAR_A1", "VAR_A2", "VAR_A3"}) a.Add(id, "SLOT_1", 1);
  for (const char* id : {"VAR_B1", "VAR_B2"}) b.Add(id, "SLOT_2", 2);
  // Lets the second news serve the first slot as well, so that slot has four candidates from two
  // records and the outcome really depends on the seed.
  b.Add("VAR_B3", "SLOT_1", 1);
  AnyNewsOfTarget matcher;
  // Each call builds its own manager, so no variant is marked as used at the start. The seed is
  // taken by value and its advanced copy is returned with the picks, so the comparison below
  // covers the generator's end state as well.
  auto runOnce = [&](KIV::int32 seed) {
    DefaultTextNewsManagerModule manager;
    std::vector<DefaultTextNewsManagerModule::Choice> out;
    manager.GenerateNews(out, {&a, &b}, NewsRequestsFor({"SLOT_1", "SLOT_2"}, matcher), seed, false);
    std::vector<CObjectId> picked;
    for (const auto& choice : out) picked.push_back(choice.variant->GetVariantId());
    return std::make_pair(picked, seed);
  };
  const auto first = runOnce(1234);
  EXPECT_EQ(first, runOnce(1234));
  EXPECT_EQ(first.first.size(), 2u);
}

TEST(TextNewsManagerTest, FiltersDecideTheCandidatesAndAVariantWithoutFiltersAlwaysIsOne) {
  NewsRecord news("NEWS_RACE", "SENDER_PRESS", 0);
  news.Add("VAR_FREE", "SLOT_FREE", 1);
  news.Add("VAR_WON", "SLOT_RESULT", 2).filters.push_back({"EVAL_LAST_RESULT", "WON"});
  news.Add("VAR_LOST", "SLOT_RESULT", 2).filters.push_back({"EVAL_LAST_RESULT", "LOST"});
  // A filter naming no evaluator passes.
  news.Add("VAR_UNJUDGED", "SLOT_OTHER", 3).filters.push_back({"EVAL_NOBODY", "X"});
  AnyNewsOfTarget matcher;
  DefaultTextNewsManagerModule manager;
  // Accepts WON and nothing else, so the variant with the operand LOST drops out and its slot has
  // one candidate left. The manager takes over the evaluator, which the test does not free.
  manager.AddEvaluator(MemNew<OperandEvaluator>("EVAL_LAST_RESULT", std::vector<std::string>{"WON"}));
  std::vector<DefaultTextNewsManagerModule::Choice> out;
  KIV::int32 seed = 5;
  manager.GenerateNews(out, {&news}, NewsRequestsFor({"SLOT_FREE", "SLOT_RESULT", "SLOT_OTHER"}, matcher), seed, false);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(NewsChoiceOf(out, "SLOT_RESULT")->variant->GetVariantId(), CObjectId("VAR_WON"));
  EXPECT_EQ(NewsChoiceOf(out, "SLOT_FREE")->variant->GetVariantId(), CObjectId("VAR_FREE"));
  EXPECT_EQ(NewsChoiceOf(out, "SLOT_OTHER")->variant->GetVariantId(), CObjectId("VAR_UNJUDGED"));
}

TEST(TextNewsManagerTest, AFilterListStopsAtTheFirstRefusalAndTheLastEvaluatorOfAnIdCounts) {
  int askedFirst = 0, askedSecond = 0;
  DefaultTextNewsManagerModule manager;
  // Two evaluators share one id and disagree on both operands, so each expectation below shows
  // whose answer was used.
  manager.AddEvaluator(MemNew<OperandEvaluator>("EVAL", std::vector<std::string>{"YES"}, &askedFirst));
  manager.AddEvaluator(MemNew<OperandEvaluator>("EVAL", std::vector<std::string>{"NO"}, &askedSecond));
  NewsRecord news("N", "S", 0);
  // Trace: for NO the first evaluator refuses and the second accepts, which passes. For YES the
  // second refuses, and the list fails there. The third filter is not reached, so the first
  // evaluator was asked twice. Its count also shows that it is asked even though its answer is
  // overruled.
  news.filters = {{"EVAL", "NO"}, {"EVAL", "YES"}, {"EVAL", "NO"}};
  // "NO": refused by the first evaluator, accepted by the second, which counts; "YES" the other way.
  EXPECT_FALSE(manager.PassesFilters(&news));
  EXPECT_EQ(askedFirst, 2) << "the walk stops at the second filter";
  news.filters = {{"EVAL", "NO"}};
  EXPECT_TRUE(manager.PassesFilters(&news));
  news.filters.clear();
  EXPECT_TRUE(manager.PassesFilters(&news));
  // A missing news passes, just like one without filters. The cast gives the null pointer the type
  // of a news.
  EXPECT_TRUE(manager.PassesFilters(static_cast<const TextNews::ITextNews*>(nullptr)));
  // The typed tests go to the first evaluator of the id; an unknown id answers false.
  EXPECT_TRUE(manager.TestFilter(CObjectId("EVAL"), "YES"));
  EXPECT_FALSE(manager.TestFilter(CObjectId("EVAL"), "NO"));
  EXPECT_TRUE(manager.TestValue(CObjectId("EVAL"), 3));
  EXPECT_FALSE(manager.TestValue(CObjectId("NOBODY"), 3));
  EXPECT_FALSE(manager.TestBool(CObjectId("EVAL"), true)) << "a test the evaluator does not answer is false";
}

TEST(TextNewsManagerTest, CandidatesAreOrderedByPriorityAndOneWithoutNewsStaysWhereItIs) {
  // Two records share priority 5, to show that equal ones keep the order in which they came in.
  NewsRecord low("L", "S", 1), mid("M", "S", 5), high("H", "S", 9), mid2("M2", "S", 5);
  NewsVariant v("V", "T", 0);
  using Candidate = DefaultTextNewsManagerModule::Candidate;
  struct Case {
    std::vector<const NewsRecord*> in;
    std::vector<const NewsRecord*> expected;
  };
  const Case cases[] = {
      {{&low, &mid, &high, &mid2}, {&high, &mid, &mid2, &low}},
      // A candidate without news splits the list: each part is ordered on its own.
      {{&low, &high, nullptr, &mid, &high}, {&high, &low, nullptr, &high, &mid}},
      {{nullptr, &low, &high}, {nullptr, &high, &low}},
  };
  // Second row by priority: 1, 9, none, 5, 9 becomes 9, 1, none, 9, 5. The 9 at the end moves to
  // the front of its own part but does not cross the entry without news. All candidates share one
  // variant, since only the news decides the order.
  for (const Case& c : cases) {
    std::vector<Candidate> candidates;
    for (const NewsRecord* news : c.in) candidates.push_back(Candidate{&v, news});
    DefaultTextNewsManagerModule::OrderCandidates(candidates);
    ASSERT_EQ(candidates.size(), c.expected.size());
    for (size_t i = 0; i < candidates.size(); ++i) EXPECT_EQ(candidates[i].news, c.expected[i]) << "at " << i;
  }
}

namespace {
// A data source reduced to what the manager's set-up and the collecting of news need: a list of
// records, their contexts and two evaluator records. The remaining questions are answered with
// null or an emptied list.
struct TextNewsTestProxy : public TextNews::IDataProxy {
  std::vector<const TextNews::ITextNews*> news;
  const TextNews::ITextNews* FindNews(const CObjectId&) const override { return nullptr; }
  const TextNews::ITextNews* GetNewsAt(int index) const override {
    return index >= 0 && index < GetNewsCount() ? news[static_cast<size_t>(index)] : nullptr;
  }
  int GetNewsCount() const override { return static_cast<int>(news.size()); }
  // The context follows from the sender: the team's news belong to CTX_MAIL, anything else to
  // CTX_WEB, a null record included.
  CObjectId FindContextOfNews(const TextNews::ITextNews* record) const override {
    return record != nullptr && record->GetSenderId() == CObjectId("SENDER_TEAM") ? CObjectId("CTX_MAIL") : CObjectId("CTX_WEB");
  }
  const TextLib::TextEntry* GetVariantText(const CObjectId&) const override { return nullptr; }
  void GetVariantParameters(const CObjectId&, KIV::CGrowableArray<CObjectId>& out) const override { out.Clear(); }
  void GetFilterEvaluatorIds(KIV::CGrowableArray<CObjectId>& out) const override {
    out.Clear();
    out.PushBack(CObjectId("EVAL_KNOWN"));
    out.PushBack(CObjectId("EVAL_ODD"));
  }
  // Names a class for each evaluator record. The test registers a factory for the first class but
  // none for the second, so one of the two records cannot be turned into an evaluator.
  CObjectId GetFilterEvaluatorType(const CObjectId& evaluator) const override {
    return evaluator == CObjectId("EVAL_KNOWN") ? CObjectId("AcceptYesEvaluator") : CObjectId("NoSuchEvaluator");
  }
  void GetParameterIds(KIV::CGrowableArray<CObjectId>& out) const override { out.Clear(); }
  CObjectId GetParameterResolverType(const CObjectId&) const override { return CObjectId(); }
  const char* GetParameterValue(const CObjectId&) const override { return nullptr; }
};

// The factory that the test registers for its evaluator class. The evaluator must take on the key
// it is given, because the filters look it up by that id; the id passed to the constructor is just
// a placeholder until then.
TextNews::IFilterEvaluator* MakeAcceptYesEvaluator(const CObjectId& key) {
  auto* evaluator = MemNew<OperandEvaluator>("", std::vector<std::string>{"YES"});
  evaluator->SetId(key);
  return evaluator;
}
}  // namespace

TEST(TextNewsManagerTest, TheProxysEvaluatorsOfKnownClassesAreMadeAndNewsCollectedBySenderOfAContext) {
  // Registered before Initialise, which needs the factory to create the proxy's evaluators. The
  // registration is static and not tied to a manager, so it is taken back at the end of the test
  // to keep it out of others.
  DefaultTextNewsManagerModule::RegisterEvaluatorClass(CObjectId("AcceptYesEvaluator"), &MakeAcceptYesEvaluator);
  NewsRecord mail1("MAIL_1", "SENDER_TEAM", 0), mail2("MAIL_2", "SENDER_TEAM", 0), refused("MAIL_3", "SENDER_TEAM", 0);
  NewsRecord post("POST_1", "SENDER_FAN", 0);
  // The evaluator accepts YES only, so this record must be missing from the collected news
  // although its sender and context fit. The first mail has no filter and passes unasked.
  refused.filters.push_back({"EVAL_KNOWN", "NO"});
  mail2.filters.push_back({"EVAL_KNOWN", "YES"});
  TextNewsTestProxy proxy;
  proxy.news = {&mail1, &post, &refused, &mail2};
  DefaultTextNewsManagerModule manager;
  manager.Initialise(&proxy);
  EXPECT_EQ(manager.GetEvaluatorCount(), 1) << "the record of an unknown class is skipped";
  std::vector<DefaultTextNewsManagerModule::SenderNews> out;
  manager.CollectNews(out, CObjectId("CTX_MAIL"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].sender, CObjectId("SENDER_TEAM"));
  // The collected news keep the proxy's order, with the post and the refused mail left out between
  // the two.
  EXPECT_EQ(out[0].news, (std::vector<const TextNews::ITextNews*>{&mail1, &mail2}));
  // The vector from the first call is passed in again. Two senders afterwards, not three entries,
  // show that its former content is replaced and not added to.
  manager.CollectNews(out, CObjectId());
  ASSERT_EQ(out.size(), 2u) << "the null context takes every context";
  EXPECT_EQ(out[1].sender, CObjectId("SENDER_FAN"));
  // Shutdown drops the evaluators that Initialise created, so the count goes back from 1 to 0.
  manager.Shutdown();
  EXPECT_EQ(manager.GetEvaluatorCount(), 0);
  DefaultTextNewsManagerModule::UnregisterEvaluatorClass(CObjectId("AcceptYesEvaluator"));
}
