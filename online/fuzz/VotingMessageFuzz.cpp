// Hands runs of voting messages to a session's voting module, on the host and on a client.
//
// The first input byte chooses whether this machine hosts; the rest is a run of records, each an
// operation byte and its fields (cut at the end of the input). The operation's low three bits: 0 a
// raw message (a length byte, then the id and body as sent), 1 the host sets up and announces a
// voting, 2-6 an announcement, start, vote, result or late joiner's state made by the messages' own
// writers from the fields that follow, 7 time passes, a player joins or leaves and the module steps.
// Bits 3-4 choose the sender of a message (the host, the other player, a stranger, nobody). Checks
// after every record: a client's live stages and the kept results stay few, every stage's counts match its
// options, no vote names a missing option, the host's counts are its votes, only the session's
// players may vote, and nothing from anyone but the host changes a client's votings.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "net/BitStream.h"
#include "online/fuzz/FuzzMatchMaker.h"
#include "online/session/MessageListener.h"
#include "online/session/OnlineSession.h"
#include "online/session/SessionMessages.h"
#include "online/session/VotingModule.h"

namespace {

using OnlineFuzz::FuzzOwner;
using OnlineFuzz::kHost;
using OnlineFuzz::kOther;
using OnlineFuzz::kStranger;

void VotingFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

// Reads the record's fields; past the input's end every field reads 0.
class Fields {
 public:
  Fields(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_at >= m_size; }
  std::uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
  std::uint32_t U32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(U8()) << (8 * i);
    return value;
  }
  // A voting id: mostly the track vote, so that the messages meet one stage.
  std::uint32_t VotingId() {
    const std::uint8_t pick = U8();
    return pick < 192 ? ONLINE::VotingModule::kTrackVoting : ONLINE::VotingModule::kTrackVoting + pick;
  }
  std::vector<KIV::uint32> Options() {
    std::vector<KIV::uint32> options(U8() % 8);
    for (KIV::uint32& option : options) option = 0xA0 + U8();
    return options;
  }
  const std::uint8_t* Take(std::size_t count) {
    const std::uint8_t* at = m_data + m_at;
    m_at = std::min(m_size, m_at + count);
    return at;
  }
  std::size_t Left() const { return m_size - m_at; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

template <class Record>
void Deliver(NET::MessageListenerTable& table, const Record& record, KIV::uint64 sender) {
  NET::BitStream stream;
  if (!ONLINE::WriteMessage(record, stream)) return;
  stream.AlignWritePosition();
  const std::uint8_t* bytes = stream.GetData();
  const KIV::uint32 count = stream.GetByteLength();
  if (count == 0) return;
  table.Dispatch(bytes[0], bytes + 1, count - 1, sender);
}

// What a client's votings look like, to see that nobody but the host changes them.
std::map<KIV::uint32, std::vector<KIV::uint32>> Snapshot(const ONLINE::VotingModule& votes) {
  std::map<KIV::uint32, std::vector<KIV::uint32>> out;
  for (KIV::uint32 id = ONLINE::VotingModule::kTrackVoting; id < ONLINE::VotingModule::kTrackVoting + 256; ++id) {
    const ONLINE::VotingStage* stage = votes.FindStage(id);
    if (stage == nullptr) continue;
    std::vector<KIV::uint32>& shape = out[id];
    shape.push_back(stage->GetState());
    shape.insert(shape.end(), stage->GetOptions().begin(), stage->GetOptions().end());
    shape.insert(shape.end(), stage->GetCounts().begin(), stage->GetCounts().end());
    for (const auto& [voter, index] : stage->GetVotes()) {
      shape.push_back(static_cast<KIV::uint32>(voter));
      shape.push_back(index);
    }
  }
  return out;
}

void CheckStages(ONLINE::VotingModule& votes, bool host) {
  int live = 0;
  for (KIV::uint32 id = ONLINE::VotingModule::kTrackVoting; id < ONLINE::VotingModule::kTrackVoting + 256; ++id) {
    const ONLINE::VotingStage* stage = votes.FindStage(id);
    if (stage == nullptr) continue;
    ++live;
    const std::size_t options = stage->GetOptions().size();
    VotingFuzzCheck(options <= ONLINE::VotingStage::kNoVote);
    VotingFuzzCheck(stage->GetCounts().size() == options);
    KIV::uint64 counted = 0;
    for (KIV::uint32 count : stage->GetCounts()) counted += count;
    for (const auto& [voter, index] : stage->GetVotes()) {
      VotingFuzzCheck(index < options);
      if (host) VotingFuzzCheck(voter == kHost || voter == kOther);
    }
    if (host) VotingFuzzCheck(counted == stage->GetVotes().size());
    const KIV::uint8 local = stage->GetLocalVote();
    VotingFuzzCheck(local == ONLINE::VotingStage::kNoVote || local < options);
    for (KIV::uint64 voter : stage->GetEligible()) VotingFuzzCheck(voter == kHost || voter == kOther);
    votes.GetWinningOption(id);
  }
  // The host's own votings are its game's to make; a client's come from the host's messages.
  if (!host) VotingFuzzCheck(live <= static_cast<int>(ONLINE::VotingModule::kMaxStages));
  int results = 0;
  for (KIV::uint32 id = 0; id < ONLINE::VotingModule::kTrackVoting + 256; ++id) results += votes.HasResult(id) ? 1 : 0;
  VotingFuzzCheck(results <= static_cast<int>(ONLINE::VotingModule::kMaxResults));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  static NET::MessageListenerTable table;
  static FuzzOwner owner;
  static std::unique_ptr<ONLINE::OnlineSession> session = [] {
    NET::SetMessageListenerTableForTests(&table);
    auto made = std::make_unique<ONLINE::OnlineSession>(&owner);
    NET::SetMessageListenerTableForTests(nullptr);
    made->GetVotingModule()->AttachToSession();
    return made;
  }();
  OnlineFuzz::FuzzMatchMaker& matchMaker = owner.m_matchMaker;
  const bool host = (data[0] & 1) == 0;
  matchMaker.m_host = host;
  ONLINE::VotingModule& votes = *session->GetVotingModule();
  votes.ClearStages();
  votes.ClearResults();
  votes.SetRandomSeed(data[0]);

  const KIV::uint64 senders[4] = {kHost, kOther, kStranger, 0};
  Fields fields(data + 1, size - 1);
  while (!fields.AtEnd()) {
    const std::uint8_t op = fields.U8();
    const KIV::uint64 sender = senders[(op >> 3) & 3];
    const auto before = Snapshot(votes);
    switch (op & 7) {
      case 0: {
        const std::size_t count = std::min<std::size_t>(fields.U8(), fields.Left());
        const std::uint8_t* bytes = fields.Take(count);
        if (count > 0) table.Dispatch(bytes[0], bytes + 1, static_cast<KIV::uint32>(count - 1), sender);
        break;
      }
      case 1: {
        const KIV::uint32 id = fields.VotingId();
        const std::vector<KIV::uint32> options = fields.Options();
        votes.CreateStage(id);
        votes.SetStageOptions(id, options, fields.U8() * 10u, fields.U8() * 10u);
        votes.AnnounceStage(id);
        if ((op & 0x20) != 0) votes.CastVote(id, fields.U8() % 8);
        break;
      }
      case 2: {
        ONLINE::MsgVotingAnnounce message;
        message.m_VotingId = fields.VotingId();
        message.m_AnnounceTime = fields.U32();
        message.m_ClockElapsed = fields.U32();
        Deliver(table, message, sender);
        break;
      }
      case 3: {
        ONLINE::MsgVotingStart message;
        message.m_VotingId = fields.VotingId();
        message.m_VotingTime = fields.U8() * 100u;
        message.m_Options = fields.Options();
        Deliver(table, message, sender);
        break;
      }
      case 4: {
        ONLINE::MsgVotingCast message;
        const std::uint8_t voter = fields.U8();
        message.m_VoterId = voter < 128 ? kOther : voter < 192 ? kHost : kStranger;
        message.m_VotingId = fields.VotingId();
        message.m_OptionIndex = fields.U8();
        Deliver(table, message, sender);
        break;
      }
      case 5: {
        ONLINE::MsgVotingResults message;
        message.m_VotingId = fields.VotingId();
        message.m_WinningIndex = fields.U32();
        Deliver(table, message, sender);
        break;
      }
      case 6: {
        ONLINE::MsgVotingAnnounceSpectator message;
        message.m_VotingId = fields.VotingId();
        message.m_VotingTime = fields.U32();
        message.m_ClockElapsed = fields.U32();
        message.m_Options = fields.Options();
        for (std::size_t i = 0; i < message.m_Options.size(); ++i) message.m_Counts.push_back(fields.U8());
        message.m_HostVote = fields.U8();
        const std::uint8_t voteCount = fields.U8() % 6;
        for (std::uint8_t i = 0; i < voteCount; ++i) message.m_Votes.push_back({fields.U8() < 128 ? kOther : kStranger, fields.U8()});
        Deliver(table, message, sender);
        break;
      }
      default: {
        const std::uint8_t what = fields.U8();
        KIV::uint64 id = (what & 1) != 0 ? kOther : kStranger;
        if ((what & 2) != 0) votes.OnNotifyPointer(session.get(), (what & 4) != 0 ? ONLINE::kNotePlayerAdded : ONLINE::kNotePlayerLost, &id);
        // Time passes on every stage's clocks, then the module steps (the host counts and publishes).
        // As the clocks' own ticks do, the elapsed time wraps at 32 bits.
        const float seconds = static_cast<float>(fields.U8()) * 0.04f;
        for (KIV::uint32 voting = ONLINE::VotingModule::kTrackVoting; voting < ONLINE::VotingModule::kTrackVoting + 256; ++voting) {
          if (ONLINE::VotingStage* stage = votes.FindStage(voting)) {
            stage->GetAnnounceClock().Tick(seconds);
            stage->GetVotingClock().Tick(seconds);
          }
        }
        votes.Update(0.016f);
        break;
      }
    }
    // A client's votings move only on the host's word (its own vote and time passing aside).
    const int kind = op & 7;
    if (!host && sender != kHost && kind != 1 && kind != 7) VotingFuzzCheck(Snapshot(votes) == before);
    CheckStages(votes, host);
  }
  return 0;
}
