// The online service's request frame: request texts, signed bodies, and whole exchanges with a
// local HTTP server on 127.0.0.1 that answers good and bad replies.
#include <gtest/gtest.h>
#include <jansson.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/CRN_System.h"
#include "net/OnlineServiceRequest.h"
#include "net/tests/LoopbackServer.h"
#include "online/Stopwatch.h"
#include "raknet/HTTPConnection2.h"
#include "raknet/MessageSigning.h"
#include "raknet/RakString.h"
#include "raknet/TCPInterface.h"

namespace {

using NET::OnlineServiceRequest;
using NetTests::LoopbackServer;
using NetTests::Reply;

// The same key goes to the back-end system and to direct signing calls, so both yield comparable
// hashes.
constexpr const char* kKey = "D0C62A1F74B3E8A0";

// The URL is cut at its first slash: the part before it becomes the Host header, the rest the
// path. Without a slash, as in "mm.host", the path is "/".
TEST(PostRequestText, IsTheRequestLineThreeHeadersAndTheBody) {
  struct Case {
    const char* url;
    const char* body;
    const char* expected;
  };
  const Case cases[] = {
      {"stats.host/customTable/update", "{\"a\":1}",
       "POST /customTable/update HTTP/1.1\r\nHost: stats.host\r\nContent-Type: text/plain; charset=UTF-8\r\n"
       "Content-Length: 7\r\n\r\n{\"a\":1}"},
      {"mm.host/testServer", "",
       "POST /testServer HTTP/1.1\r\nHost: mm.host\r\nContent-Type: text/plain; charset=UTF-8\r\n"
       "Content-Length: 0\r\n\r\n"},
      {"mm.host", "x",
       "POST / HTTP/1.1\r\nHost: mm.host\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: 1\r\n\r\nx"},
      // The length counts bytes, not characters.
      {"127.0.0.1:8080/customTable/search", "\"\xC3\xA9\"",
       "POST /customTable/search HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nContent-Type: text/plain; charset=UTF-8\r\n"
       "Content-Length: 4\r\n\r\n\"\xC3\xA9\""},
      // No host, or a line break that would forge a header line: no request.
      {"/customTable/update", "{}", ""},
      {"", "{}", ""},
      {"stats.host\r\nX-Evil: 1/customTable/update", "{}", ""},
  };
  for (const Case& c : cases) {
    // A refused URL gives an empty string, so emptiness is the sign of failure that callers can
    // test for.
    EXPECT_EQ(RakNet::RakString::FormatForPOST(c.url, OnlineServiceRequest::kContentType, c.body, "").Text(),
              c.expected)
        << c.url;
  }
  // Host and path are passed apart here and joined with a slash, giving the same text as the
  // combined URL.
  EXPECT_EQ(OnlineServiceRequest::FormRequestText("stats.host", "customTable/update", "{}"),
            "POST /customTable/update HTTP/1.1\r\nHost: stats.host\r\nContent-Type: text/plain; charset=UTF-8\r\n"
            "Content-Length: 2\r\n\r\n{}");
}

TEST(Base64Text, PadsAndBreaksLinesAfter76Characters) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // 57 bytes make 57 / 3 x 4 = 76 characters, exactly one full line, which ends with a single line
  // break. One byte more opens a second line with "/w==". Even empty input yields a line break, so
  // the result is never an empty string.
  const Case cases[] = {
      {"", "\r\n"},
      {"f", "Zg==\r\n"},
      {"fo", "Zm8=\r\n"},
      {"foo", "Zm9v\r\n"},
      {"foobar", "Zm9vYmFy\r\n"},
      {std::string(57, '\xFF'), std::string(76, '/') + "\r\n"},
      {std::string(58, '\xFF'), std::string(76, '/') + "\r\n/w==\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RakNet::Base64Encoding(reinterpret_cast<const unsigned char*>(c.input.data()), c.input.size()),
              c.expected)
        << c.input.size() << " bytes";
  }
}

// Computes the expected signature with OpenSSL, independently of the code under test. A SHA-1
// digest of 20 bytes becomes 28 Base64 characters, and the line break that Base64Encoding adds
// brings it to 30.
std::string ExpectedHash(const std::string& key, const std::string& message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), digest, &length);
  EXPECT_EQ(length, 20u);
  // Zero-filled and large enough for the 28 characters and their terminator, so it can be read as
  // a C string.
  unsigned char text[64] = {};
  EVP_EncodeBlock(text, digest, static_cast<int>(length));
  return std::string(reinterpret_cast<char*>(text)) + "\r\n";
}

// Returns a new reference that the caller must release with json_decref. The order of insertion
// matters, as the tests compare the serialized text and its hash byte for byte.
json_t* SampleBody() {
  json_t* body = json_object();
  OnlineServiceRequest::SetText(body, "__devId", "Trelmo");
  OnlineServiceRequest::SetText(body, "__appId", "TrelmoApp");
  // json_object_set_new takes over the reference to the new number, so it needs no release here.
  json_object_set_new(body, "__customTableId", json_integer(57005));
  OnlineServiceRequest::SetText(body, "__key", "Rider \xC3\xA9");
  json_object_set_new(body, "__protocol", json_integer(0));
  json_object_set_new(body, "speed", json_real(1.5));
  return body;
}

TEST(SignedBody, CarriesTheHmacOfItsUnsignedTextAsItsLastMember) {
  json_t* body = SampleBody();
  std::string plain;
  // Taken before signing, since the hash covers the body without its "__hash" member.
  ASSERT_TRUE(OnlineServiceRequest::Serialize(body, plain));
  EXPECT_EQ(plain,
            "{\"__devId\":\"Trelmo\",\"__appId\":\"TrelmoApp\",\"__customTableId\":57005,\"__key\":\"Rider "
            "\xC3\xA9\",\"__protocol\":0,\"speed\":1.5}");
  std::string signed_;
  ASSERT_TRUE(OnlineServiceRequest::SignAndSerialize(body, kKey, signed_));
  const std::string hash = ExpectedHash(kKey, plain);
  // These two checks guard the cut below: 28 characters ending in one '=' and then the two bytes
  // of the line break.
  ASSERT_EQ(hash.size(), 30u);
  ASSERT_EQ(hash[27], '=');
  // Inside a JSON string the line break appears as the four characters \r\n, so the raw one is cut
  // off and the escaped form is added.
  const std::string escaped = hash.substr(0, 28) + "\\r\\n";
  // The closing brace is taken off the unsigned text, the hash member appended and the brace put
  // back. Any other change to the text would make it differ from what was signed.
  EXPECT_EQ(signed_, plain.substr(0, plain.size() - 1) + ",\"__hash\":\"" + escaped + "\"}");
  json_decref(body);
}

// OpenSSL hashes a key longer than the 64-byte block first, whereas this signing uses just its
// first 64 bytes. The expected value is therefore computed from those 64 of the 80.
TEST(SignedBody, KeyLongerThanABlockIsCutAndNoKeyIsRefused) {
  const std::string longKey(80, 'k');
  unsigned char digest[20];
  const std::string message = "{\"a\":1}";
  ASSERT_TRUE(RakNet::HMAC_SHA1(longKey.data(), longKey.size(), message.data(), message.size(), digest));
  EXPECT_EQ(RakNet::Base64Encoding(digest, 20), ExpectedHash(longKey.substr(0, 64), message));

  json_t* body = SampleBody();
  // Starts out filled, so the check for an empty result proves that a refusal clears the output.
  std::string out = "left over";
  EXPECT_FALSE(OnlineServiceRequest::SignAndSerialize(body, "", out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(json_object_get(body, "__hash"), nullptr) << "the body is left unsigned";
  json_decref(body);
}

TEST(RequestBody, LeavesOutATextThatIsNotUtf8) {
  json_t* body = json_object();
  EXPECT_TRUE(OnlineServiceRequest::SetText(body, "a", "ok"));
  // The byte FF never occurs in UTF-8. SetText reports false and adds nothing, while the rest of
  // the body stays usable; an empty text is valid and is kept.
  EXPECT_FALSE(OnlineServiceRequest::SetText(body, "nick", "bad \xFF\xFE"));
  EXPECT_TRUE(OnlineServiceRequest::SetText(body, "b", ""));
  std::string text;
  ASSERT_TRUE(OnlineServiceRequest::Serialize(body, text));
  EXPECT_EQ(text, "{\"a\":\"ok\",\"b\":\"\"}");
  json_decref(body);
}

TEST(ReplyStatus, OnlyTheStatusLineCounts) {
  struct Case {
    const char* reply;
    OnlineServiceRequest::EReplyCode code;
  };
  // To be recognized, a reply must begin with "HTTP/1.1 ", followed by exactly three digits:
  // "2000" is not read as 200, and a cut-off "20" is no code. The reason phrase may be absent. 201
  // counts as other, so 200 is the only success.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", OnlineServiceRequest::kReplySuccess},
      {"HTTP/1.1 200\r\n\r\n", OnlineServiceRequest::kReplySuccess},
      {"HTTP/1.1 400 Bad Request\r\n\r\n", OnlineServiceRequest::kReplyBadRequest},
      {"HTTP/1.1 404 Not Found\r\n\r\n", OnlineServiceRequest::kReplyNotFound},
      {"HTTP/1.1 500 Internal Server Error\r\n\r\n", OnlineServiceRequest::kReplyServerError},
      // A body quoting a success does not make one.
      {"HTTP/1.1 500 Oops\r\n\r\n{\"echo\":\"HTTP/1.1 200\"}", OnlineServiceRequest::kReplyServerError},
      {"HTTP/1.1 201 Created\r\n\r\n", OnlineServiceRequest::kReplyOther},
      {"HTTP/1.0 200 OK\r\n\r\n", OnlineServiceRequest::kReplyOther},
      {"HTTP/1.1 2000 OK\r\n\r\n", OnlineServiceRequest::kReplyOther},
      {"HTTP/1.1 2x0 OK\r\n\r\n", OnlineServiceRequest::kReplyOther},
      {"garbage HTTP/1.1 200 OK\r\n\r\n", OnlineServiceRequest::kReplyOther},
      {"HTTP/1.1 20", OnlineServiceRequest::kReplyOther},
      {"", OnlineServiceRequest::kReplyOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OnlineServiceRequest::ClassifyReply(c.reply), c.code) << c.reply;
  }
}

// A back-end system with its TCP interface started, as the match-maker's session starts it.
class RequestExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", kKey));
    m_system = RakNet::CRN_System::GetInstance();
    ASSERT_TRUE(m_system->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
    // These two values are global and are what AddIdentity later writes as "__devId" and
    // "__appId".
    SetBackEndDevId("Trelmo");
    SetBackEndAppId("TrelmoApp");
  }
  void TearDown() override {
    RakNet::CRN_System::Destroy();
    // Reset here and not in the test that sets it, so a test that stops early cannot leave the
    // clock standing still for the next one.
    Stopwatch::UseManualClock(false);
  }
  // Polls once per 5 ms until the request ends (at most 5 s of wall time).
  static OnlineServiceRequest::EPoll Finish(OnlineServiceRequest& request) {
    // Measured on the system's steady clock, because a test may have put Stopwatch on manual time.
    // When the limit passes, kRunning is returned and the caller's check fails instead of hanging.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    OnlineServiceRequest::EPoll state = request.Poll();
    while (state == OnlineServiceRequest::kRunning && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      state = request.Poll();
    }
    return state;
  }
  // Borrowed from CRN_System and valid only until Destroy; a system created later is not picked up
  // here.
  RakNet::CRN_System* m_system = nullptr;
};

TEST_F(RequestExchange, SignedUpdateReachesTheServerByteForByteAndItsReplyIsRead) {
  // The declared length has to match the body exactly: {"CustomTableRows":[1,2]} is 25 bytes.
  LoopbackServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 25\r\n\r\n{\"CustomTableRows\":[1,2]}"));
  json_t* body = json_object();
  // Added first, so the identity leads the body, as the check on the received text expects.
  OnlineServiceRequest::AddIdentity(body);
  json_object_set_new(body, "__customTableId", json_integer(12));
  std::string text;
  ASSERT_TRUE(OnlineServiceRequest::SignAndSerialize(body, m_system->GetSigningKey(), text));
  // The text is complete by now and does not depend on the JSON object any more.
  json_decref(body);

  OnlineServiceRequest request;
  ASSERT_TRUE(request.Transmit(server.Host().c_str(), "customTable/update", text,
                               OnlineServiceRequest::kStatsUpdateTimeout));
  EXPECT_EQ(Finish(request), OnlineServiceRequest::kSucceeded);
  EXPECT_EQ(request.GetReplyCode(), OnlineServiceRequest::kReplySuccess);
  // Yields a new reference, or null if the body does not parse; the caller releases it.
  json_t* reply = request.ParseReplyBody();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(json_array_size(json_object_get(reply, "CustomTableRows")), 2u);
  json_decref(reply);

  const std::vector<std::string> received = server.Requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], OnlineServiceRequest::FormRequestText(server.Host().c_str(), "customTable/update", text));
  // Checks the order on the wire: identity, then the table, and the hash last.
  EXPECT_NE(received[0].find("\"__devId\":\"Trelmo\",\"__appId\":\"TrelmoApp\",\"__customTableId\":12,\"__hash\":\""),
            std::string::npos);
  EXPECT_EQ(received[0].find(kKey), std::string::npos) << "the key itself is never sent";
}

// Bad replies end the request with a failure: never a crash, never a wait past its time-out.
TEST_F(RequestExchange, BadRepliesFail) {
  struct Case {
    const char* name;
    // Called with the socket and the request's text. Returning true closes the connection, false
    // leaves it open.
    LoopbackServer::Answer answer;
    OnlineServiceRequest::EReplyCode code;
    bool body;  // the body parses as JSON
  };
  // Ten bytes above the limit, so the reply is refused for its size even though its status line
  // says 200.
  const std::string big(RakNet::HTTPConnection2::kMaxReplyBytes + 10, ' ');
  // The code and the body are judged separately: a 500 may still carry JSON, and a 200 may carry
  // none. A reply that is incomplete, oversized or badly framed counts as other despite its 200,
  // such as the one that promises 100 bytes and closes after 19. Repeated member names make the
  // body unreadable but leave the exchange a success.
  const Case cases[] = {
      {"server error", Reply("HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\n{}"), OnlineServiceRequest::kReplyServerError,
       true},
      {"not found", Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"), OnlineServiceRequest::kReplyNotFound,
       false},
      {"malformed status line", Reply("HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\n{}"), OnlineServiceRequest::kReplyOther,
       true},
      {"not http at all", Reply("hello\r\n\r\n"), OnlineServiceRequest::kReplyOther, false},
      {"truncated body", Reply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"CustomTableRows\":"),
       OnlineServiceRequest::kReplyOther, false},
      {"closed inside the header", Reply("HTTP/1.1 200 OK\r\nContent-Len"), OnlineServiceRequest::kReplyOther, false},
      {"chunked body", Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n"),
       OnlineServiceRequest::kReplyOther, false},
      {"bad Content-Length", Reply("HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n{}"), OnlineServiceRequest::kReplyOther,
       false},
      {"over-long declared", Reply("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n{}"),
       OnlineServiceRequest::kReplyOther, false},
      {"over-long sent", Reply("HTTP/1.1 200 OK\r\n\r\n" + big), OnlineServiceRequest::kReplyOther, false},
      {"over-long header", Reply("HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'x')),
       OnlineServiceRequest::kReplyOther, false},
      {"closed without a reply", [](int, const std::string&) { return true; }, OnlineServiceRequest::kReplyOther,
       false},
      {"success, body not JSON", Reply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"),
       OnlineServiceRequest::kReplySuccess, false},
      {"success, duplicate members", Reply("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n{\"a\":1,\"a\":2}"),
       OnlineServiceRequest::kReplySuccess, false},
  };
  for (const Case& c : cases) {
    // Each row gets its own server and request, so nothing left from one bad reply can reach the
    // next.
    LoopbackServer server(c.answer);
    OnlineServiceRequest request;
    ASSERT_TRUE(request.Transmit(server.Host().c_str(), "customTable/search", "{}",
                                 OnlineServiceRequest::kLeaderboardReadTimeout));
    const OnlineServiceRequest::EPoll state = Finish(request);
    // kSucceeded goes with kReplySuccess alone. It says nothing about the body, so callers must
    // still check ParseReplyBody for null.
    EXPECT_EQ(state, c.code == OnlineServiceRequest::kReplySuccess ? OnlineServiceRequest::kSucceeded
                                                                    : OnlineServiceRequest::kFailed)
        << c.name;
    EXPECT_EQ(request.GetReplyCode(), c.code) << c.name;
    json_t* reply = request.ParseReplyBody();
    EXPECT_EQ(reply != nullptr, c.body) << c.name;
    if (reply != nullptr) json_decref(reply);
  }
}

TEST_F(RequestExchange, ReplyEndedByTheServerClosingIsComplete) {
  // With no Content-Length the body runs until the server closes, so the close marks its end.
  // After a declared length, a close that comes too early is a failure.
  LoopbackServer server(Reply("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"ok\":true}"));
  OnlineServiceRequest request;
  ASSERT_TRUE(request.Transmit(server.Host().c_str(), "customTable/search", "{}",
                               OnlineServiceRequest::kLeaderboardReadTimeout));
  EXPECT_EQ(Finish(request), OnlineServiceRequest::kSucceeded);
  json_t* reply = request.ParseReplyBody();
  ASSERT_NE(reply, nullptr);
  EXPECT_TRUE(json_is_true(json_object_get(reply, "ok")));
  json_decref(reply);
}

TEST_F(RequestExchange, NoServerOrNoHostFails) {
  // A port nobody listens on: bind one and close it again.
  unsigned short port = 0;
  {
    LoopbackServer gone(Reply(""));
    port = static_cast<unsigned short>(std::stoi(gone.Host().substr(10)));
  }
  OnlineServiceRequest refused;
  // Transmit succeeds although nobody listens; the refused connection only shows up when the
  // request is polled.
  ASSERT_TRUE(refused.Transmit(("127.0.0.1:" + std::to_string(port)).c_str(), "customTable/update", "{}",
                               OnlineServiceRequest::kStatsUpdateTimeout));
  EXPECT_EQ(Finish(refused), OnlineServiceRequest::kFailed);
  EXPECT_EQ(refused.GetReplyCode(), OnlineServiceRequest::kReplyOther);

  OnlineServiceRequest noHost;
  // Without a host no request text can be formed, so Transmit itself fails and nothing is left
  // pending.
  EXPECT_FALSE(noHost.Transmit("", "customTable/update", "{}", OnlineServiceRequest::kStatsUpdateTimeout));
  EXPECT_FALSE(noHost.IsPending());
}

TEST_F(RequestExchange, SilentServerEndsByTheOwnersTimeOutAndFreesTheConnection) {
  // From here on the request's time-out moves only when the test advances the clock.
  Stopwatch::UseManualClock(true);
  // The first connection is held open without a word; later ones are answered.
  std::atomic<int> calls{0};
  LoopbackServer server([&](int s, const std::string&) {
    // Leaves the socket open and unanswered, so the client sees neither data nor a close.
    if (calls++ == 0) return false;
    LoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    return true;
  });
  // This limit belongs to the connection, apart from the request's own time-out. It is what ends
  // an exchange whose request has already given up; otherwise the next request would stay stuck
  // behind it.
  m_system->GetHTTPConnection()->SetExchangeLimitMs(300);
  OnlineServiceRequest silent;
  ASSERT_TRUE(silent.Transmit(server.Host().c_str(), "customTable/update", "{\"n\":1}",
                              OnlineServiceRequest::kStatsUpdateTimeout));
  // About 100 ms of real time pass, yet the request keeps running because its own clock stands
  // still.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(silent.Poll(), OnlineServiceRequest::kRunning);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Advanced by exactly the time-out, so reaching the limit already counts as expired.
  Stopwatch::AdvanceManualClock(OnlineServiceRequest::kStatsUpdateTimeout);
  EXPECT_EQ(silent.Poll(), OnlineServiceRequest::kFailed);

  // The connection gives the silent exchange up by its own limit; the next request gets through.
  OnlineServiceRequest next;
  ASSERT_TRUE(next.Transmit(server.Host().c_str(), "customTable/update", "{\"n\":2}",
                            OnlineServiceRequest::kStatsUpdateTimeout));
  EXPECT_EQ(Finish(next), OnlineServiceRequest::kSucceeded);
}

TEST_F(RequestExchange, ARequestSkipsTheReplyToAnotherAndWaitsForItsOwn) {
  // Both requests go to the same address and get identical replies, so neither the address nor the
  // reply's content can tell whose it is.
  LoopbackServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  OnlineServiceRequest first, second;
  ASSERT_TRUE(first.Transmit(server.Host().c_str(), "customTable/update", "{\"n\":1}",
                             OnlineServiceRequest::kStatsUpdateTimeout));
  ASSERT_TRUE(second.Transmit(server.Host().c_str(), "customTable/update", "{\"n\":2}",
                              OnlineServiceRequest::kStatsUpdateTimeout));
  // Only the second polls: the first reply is the oldest and is not its own.
  EXPECT_EQ(Finish(second), OnlineServiceRequest::kSucceeded);
  EXPECT_EQ(server.Requests().size(), 2u);
  // A poll may look past a reply that belongs to another request but must leave it in place until
  // its owner asks.
  EXPECT_EQ(first.Poll(), OnlineServiceRequest::kSucceeded) << "its reply waited for it, not lost to the other's poll";
}

TEST_F(RequestExchange, DestroyingTheSystemAbandonsAPendingRequest) {
  // Never answers and never closes, which keeps the request pending until the system is destroyed.
  LoopbackServer server([](int, const std::string&) { return false; });
  OnlineServiceRequest request;
  ASSERT_TRUE(request.Transmit(server.Host().c_str(), "customTable/update", "{}",
                               OnlineServiceRequest::kStatsUpdateTimeout));
  EXPECT_EQ(request.Poll(), OnlineServiceRequest::kRunning);
  RakNet::CRN_System::Destroy();
  // The request outlives the system it was sent through, so polling must notice that the system is
  // gone and fail rather than reach into it.
  EXPECT_EQ(request.Poll(), OnlineServiceRequest::kFailed);
  ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", kKey));  // for TearDown
}

}  // namespace
