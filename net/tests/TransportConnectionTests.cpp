// Connections between two managers on loopback: handshake, refusals, time-outs, resends, the
// disconnect exchanges and relaying.
#include <gtest/gtest.h>

#include "TransportTestSupport.h"
#include "raknet/SocketSend.h"

namespace NET::test {
namespace {

// Drives two or three managers over loopback under a clock the tests control, so that each
// time-out can be met to the millisecond. Each Side gathers what its manager reports in lists such
// as requests, results, received and disconnects, and the tests judge the outcome by these. Many
// tests connect the sides first and then set a send fault on one socket, so that datagrams for the
// other side's port are lost. Advance and Step give exact times, while Run carries a whole
// exchange through. Connection pointers are taken while the link stands and are not read once its
// end has been reported.
class ConnectionTest : public ManualClockTest {};

TEST_F(ConnectionTest, HandshakeConnectsBothSidesAndCarriesUserAndReplyData) {
  Side a(101);
  Side b(202);
  b.reply = "welcome";
  Connect(a, b, "hello");
  ASSERT_EQ(b.requests.size(), 1u);
  EXPECT_EQ(b.requests[0], "hello");
  ASSERT_EQ(a.results.size(), 1u);
  EXPECT_EQ(a.results[0].peer, 202u);
  EXPECT_EQ(a.results[0].result, kConnectionAccepted);
  EXPECT_TRUE(a.results[0].initiator);
  EXPECT_EQ(a.results[0].data, "welcome");
  ASSERT_EQ(b.results.size(), 1u);
  EXPECT_EQ(b.results[0].peer, 101u);
  EXPECT_FALSE(b.results[0].initiator);
  // Starts as false, so that a true value afterwards can only come from the call.
  bool direct = false;
  EXPECT_EQ(a.manager->GetConnectionState(202, &direct), UGNetConnection::kConnected);
  EXPECT_TRUE(direct);

  BitStream message;
  Fill(message, "ping over ordered");
  EXPECT_TRUE(a.manager->Send(202, message, kChannelOrdered, kSendDefault, kSendDefault, 0));
  Run({&a, &b}, 3);
  ASSERT_EQ(b.received.size(), 1u);
  EXPECT_EQ(b.received[0].sender, 101u);
  EXPECT_EQ(b.received[0].channel, kChannelOrdered);
  EXPECT_EQ(b.received[0].bytes, "ping over ordered");
}

TEST_F(ConnectionTest, RefusedRequestClosesTheInitiatorWithTheResult) {
  Side a(101);
  Side b(202);
  b.answer.code = kConnectionRefused;
  // A return of 2 means that a handshake was started and its outcome will follow in results.
  // Elsewhere in these tests 0 stands for a failed call and 1 for a routed connection, which can
  // be used at once.
  ASSERT_EQ(a.manager->Connect(b.Endpoint(), nullptr, 0), 2);
  Run({&a, &b}, 6);
  ASSERT_EQ(a.results.size(), 1u);
  EXPECT_EQ(a.results[0].result, kConnectionRefused);
  EXPECT_TRUE(a.results[0].initiator);
  EXPECT_EQ(a.manager->ConnectionCount(), 0u);
  EXPECT_EQ(b.manager->ConnectionCount(), 0u);
  // b gave the answer itself, so only the asking side gets a result.
  EXPECT_TRUE(b.results.empty());
}

TEST_F(ConnectionTest, GreetingAtTheConnectionLimitIsAnsweredWithCode4Result4) {
  Side a(101);
  // With a limit of 0, b is full before the first greeting, so it has to answer without keeping a
  // connection.
  Side b(202, /*limit*/ 0);
  ASSERT_EQ(a.manager->Connect(b.Endpoint(), nullptr, 0), 2);
  Run({&a, &b}, 4);
  EXPECT_EQ(b.manager->ConnectionCount(), 0u);
  ASSERT_EQ(a.results.size(), 1u);
  EXPECT_EQ(a.results[0].result, kConnectionLimit);
  // The answer carries b's id, which a could not know from the address it called.
  EXPECT_EQ(a.results[0].peer, 202u);
}

TEST_F(ConnectionTest, UnansweredGreetingIsResent31TimesThenReportsNoAnswer) {
  Side a(101);
  Side b(202);
  RakNet::SendFaults faults;
  // Datagrams are dropped by destination port after a has counted them, so datagramsSent still
  // rises while b hears nothing.
  faults.dropPort = b.peer->GetBoundPort();
  RakNet::SetSendFaults(a.manager->SocketHandle(), faults);
  ASSERT_EQ(a.manager->Connect(b.Endpoint(), nullptr, 0), 2);
  // The peer's id is unknown until it answers, so the connection has to be looked up by address.
  UGNetConnection* connection = a.manager->FindByAddress(b.Endpoint());
  ASSERT_NE(connection, nullptr);
  const KIV::uint32 sentAtStart = connection->GetTotals().datagramsSent;
  EXPECT_EQ(sentAtStart, 1u);
  // 400 ms apart is not enough for a resend ...
  Advance(400);
  a.Step();
  EXPECT_EQ(connection->GetTotals().datagramsSent, 1u);
  // ... 401 ms is.
  for (int i = 0; i < 31; ++i) {
    // The clock stands at 400 ms after the last send, so this one millisecond makes 401 and the
    // step resends. The 400 ms that follow lead up to the next limit without crossing it, and the
    // loop can start again from the same position.
    Advance(1);
    a.Step();
    Advance(400);
    ASSERT_TRUE(a.results.empty()) << "gave up after " << i << " resends";
  }
  // One first greeting and 31 resends make 32 datagrams.
  EXPECT_EQ(connection->GetTotals().datagramsSent, 32u);
  // The 32nd wait of 401 ms ends here, 12832 ms after the start. Instead of another resend the
  // attempt is given up.
  Advance(1);
  a.Step();
  ASSERT_EQ(a.results.size(), 1u);
  EXPECT_EQ(a.results[0].result, kConnectionNoAnswer);
  EXPECT_TRUE(a.results[0].initiator);
  EXPECT_TRUE(b.results.empty());
}

TEST_F(ConnectionTest, ReliablePacketNeverAcknowledgedIsSent21TimesThenTheLinkIsLost) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  // Pings bring the round trip, and with it the resend time-out, down to its floor of 100 ms.
  Run({&a, &b}, 800);
  RakNet::SendFaults faults;
  faults.dropPort = b.peer->GetBoundPort();
  RakNet::SetSendFaults(a.manager->SocketHandle(), faults);
  BitStream message;
  Fill(message, "never arrives");
  ASSERT_TRUE(a.manager->Send(202, message, kChannelReliable, kSendDefault, kSendDefault, 0));
  UGNetConnection* link = a.To(b);
  // Resends made during the 800 warm-up steps must not count, so only the difference is compared.
  const KIV::uint32 resendsBefore = link->Resends();
  KIV::uint32 resends = 0;
  int steps = 0;
  for (; steps < 1000 && a.disconnects.empty(); ++steps) {
    // Read before the step, because the step that reports the loss may also end the link. The
    // value left after the loop is therefore the count just before that last step.
    resends = link->Resends() - resendsBefore;
    Run({&a, &b}, 1);
  }
  ASSERT_EQ(a.disconnects.size(), 1u);
  EXPECT_EQ(a.disconnects[0].peer, 202u);
  // Running out of resends is reported as a lost link, with the same reason as silence. The step
  // limit below tells the two apart.
  EXPECT_EQ(a.disconnects[0].reason, kDisconnectionLost);
  EXPECT_EQ(resends, 20u) << "one first send and 20 resends";
  EXPECT_LT(steps, 900) << "lost by its resends, before b fell silent";
  EXPECT_TRUE(b.received.empty());
}

TEST_F(ConnectionTest, AChannelKeepsFewerThan256PacketsUnacknowledged) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  RakNet::SendFaults faults;
  faults.dropPort = b.peer->GetBoundPort();
  RakNet::SetSendFaults(a.manager->SocketHandle(), faults);
  BitStream message;
  Fill(message, "m");
  // Send accepts all 400 messages although the channel cannot have that many under way. The
  // surplus is queued and not refused.
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(a.manager->Send(202, message, kChannelOrdered, kSendDefault, kSendDefault, 0));
  Run({&a, &b}, 100);
  UGNetConnection* link = a.To(b);
  // With every datagram to b dropped nothing is acknowledged, so the pending count climbs to its
  // limit and stays there: 256 pending and 144 queued make up the 400. The queue is checked with a
  // lower bound, so other waiting packets do not upset the test.
  EXPECT_EQ(link->PendingCount(), 256u);
  EXPECT_GE(link->QueuedCount(), 144u) << "the rest waits for acknowledgements";
  // Once b can be reached again the resends fill the gaps, acknowledgements free the window and
  // the queued rest moves up. All 400 messages must arrive, with none lost or doubled.
  RakNet::ClearSendFaults(a.manager->SocketHandle());
  Run({&a, &b}, 1000);
  EXPECT_EQ(b.received.size(), 400u);
  EXPECT_EQ(link->PendingCount(), 0u);
}

TEST_F(ConnectionTest, TenSecondsOfSilenceLoseTheLink) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  RakNet::SendFaults faults;
  // The fault sits on b's socket this time: a's datagrams still arrive, but a hears nothing back.
  // Only the receiving direction decides whether a holds the link to be alive.
  faults.dropPort = a.peer->GetBoundPort();
  RakNet::SetSendFaults(b.manager->SocketHandle(), faults);
  // The clock moves after each pair of steps, so the last step in this loop runs at 9.4 s and the
  // clock is left at 9.5 s. The second loop steps from 9.5 s up to 10.4 s, and the loss has to
  // show within that span.
  for (int i = 0; i < 95; ++i) {
    a.Step();
    b.Step();
    Advance(100);
  }
  EXPECT_TRUE(a.disconnects.empty()) << "9.5 s";
  for (int i = 0; i < 10 && a.disconnects.empty(); ++i) {
    a.Step();
    b.Step();
    Advance(100);
  }
  ASSERT_EQ(a.disconnects.size(), 1u);
  EXPECT_EQ(a.disconnects[0].reason, kDisconnectionLost);
  EXPECT_EQ(a.manager->ConnectionCount(), 0u);
}

TEST_F(ConnectionTest, DisconnectExchangeClosesBothSides) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  // Without the immediate flag the call returns 2 and the link stays in kDisconnecting until the
  // exchange is finished. Both sides are then told, unlike after an immediate disconnect.
  EXPECT_EQ(a.manager->Disconnect(202, false), 2);
  EXPECT_EQ(a.To(b)->State(), UGNetConnection::kDisconnecting);
  Run({&a, &b}, 100);
  ASSERT_EQ(a.disconnects.size(), 1u);
  EXPECT_EQ(a.disconnects[0].reason, kDisconnectionClosed);
  ASSERT_EQ(b.disconnects.size(), 1u);
  EXPECT_EQ(b.disconnects[0].peer, 101u);
  EXPECT_EQ(b.disconnects[0].reason, kDisconnectionClosed);
  EXPECT_EQ(a.manager->ConnectionCount(), 0u);
  EXPECT_EQ(b.manager->ConnectionCount(), 0u);
}

TEST_F(ConnectionTest, UnansweredDisconnectRequestIsResentFourTimesThenCloses) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  RakNet::SendFaults faults;
  faults.dropPort = b.peer->GetBoundPort();
  RakNet::SetSendFaults(a.manager->SocketHandle(), faults);
  UGNetConnection* link = a.To(b);
  const KIV::uint32 sent = link->GetTotals().datagramsSent;
  ASSERT_EQ(a.manager->Disconnect(202, false), 2);
  // Only a is stepped, each time 201 ms after its last send, which is just past the resend time.
  // The four rounds give four resends and must not close the link yet.
  for (int i = 0; i < 4; ++i) {
    Advance(201);
    a.Step();
    ASSERT_TRUE(a.disconnects.empty());
  }
  // The first request and four resends make 5 datagrams.
  EXPECT_EQ(link->GetTotals().datagramsSent - sent, 5u);
  // The fifth wait ends 1005 ms after the request. The link closes with kDisconnectionClosed and
  // not as lost, because a itself asked for the end.
  Advance(201);
  a.Step();
  ASSERT_EQ(a.disconnects.size(), 1u);
  EXPECT_EQ(a.disconnects[0].reason, kDisconnectionClosed);
}

TEST_F(ConnectionTest, ImmediateDisconnectSendsOneControlPacketAndNeverWaits) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  UGNetConnection* link = a.To(b);
  const KIV::uint32 sent = link->GetTotals().datagramsSent;
  // With the immediate flag the call returns 1 and the link is closed on return. One datagram
  // still goes out at once, so that b learns of it without waiting for its silence time-out.
  EXPECT_EQ(a.manager->Disconnect(202, true), 1);
  EXPECT_EQ(link->State(), UGNetConnection::kClosed);
  EXPECT_EQ(link->GetTotals().datagramsSent - sent, 1u);
  Run({&a, &b}, 3);
  EXPECT_TRUE(a.disconnects.empty()) << "the side that closes is not told";
  EXPECT_EQ(a.manager->ConnectionCount(), 0u);
  ASSERT_EQ(b.disconnects.size(), 1u);
  EXPECT_EQ(b.disconnects[0].reason, kDisconnectionClosed);
}

TEST_F(ConnectionTest, UrgentPacketsOfAnUnreliableChannelGoStaleAfter400ms) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  UGNetConnection* link = a.To(b);
  BitStream message;
  Fill(message, "urgent");
  // The rate budget of the interval is used up, so the packet waits.
  link->Rate().OnSent(4000, 25);
  ASSERT_TRUE(a.manager->Send(202, message, kChannelUnreliable, kSendDefault, kSendUrgent, 0));
  EXPECT_EQ(link->QueuedCount(), 1u);
  // Only the link is updated and the manager is not stepped, so the packet ages in the queue
  // without being sent. At exactly 400 ms it is kept, and one millisecond more drops it.
  Advance(400);
  link->Update();
  EXPECT_EQ(link->QueuedCount(), 1u);
  Advance(1);
  link->Update();
  EXPECT_EQ(link->QueuedCount(), 0u);
  EXPECT_EQ(link->StaleDrops(), 1u);
  // On a reliable channel the same wait drops nothing.
  link->Rate().OnSent(4000, 25);
  ASSERT_TRUE(a.manager->Send(202, message, kChannelReliable, kSendDefault, kSendUrgent, 0));
  Advance(1000);
  link->Update();
  // The count is still the 1 from the unreliable packet, even after 1000 ms, well past the 400 ms
  // limit.
  EXPECT_EQ(link->StaleDrops(), 1u);
}

TEST_F(ConnectionTest, ConnectWithUserDataPastThePayloadLengthFails) {
  Side a(101);
  Side b(202);
  std::string big(1014, 'u');
  BitStream data;
  data.WriteBytes(big.data(), static_cast<KIV::uint32>(big.size()));
  // The head takes 10 bytes, so 1014 bytes of user data would need 1024, one more than fits. The
  // call fails with 0 and b sees no request at all.
  EXPECT_EQ(a.manager->Connect(b.Endpoint(), &data, 0), 0);
  Run({&a, &b}, 3);
  EXPECT_TRUE(b.requests.empty());
  EXPECT_EQ(b.manager->ConnectionCount(), 0u);
  // 1013 bytes with the 10-byte head is the largest payload.
  std::string fits(1013, 'u');
  BitStream ok;
  ok.WriteBytes(fits.data(), static_cast<KIV::uint32>(fits.size()));
  Side c(303);
  EXPECT_EQ(a.manager->Connect(c.Endpoint(), &ok, 0), 2);
  Run({&a, &c}, 6);
  ASSERT_EQ(c.requests.size(), 1u);
  EXPECT_EQ(c.requests[0], fits);
}

// Three peers in a line: a - r - z; a and z reach each other only through r.
class RelayTest : public ConnectionTest {};

TEST_F(RelayTest, DestinationRelayAndBroadcastRelay) {
  Side a(101);
  Side r(202);
  Side z(303);
  Connect(a, r);
  Connect(z, r);
  BitStream message;
  // Mode 1: a asks r to pass it on to z; z hears it from a.
  Fill(message, "to z via r");
  // The last argument names the peer that relays. The first still names the final receiver, and 0
  // there means everybody.
  ASSERT_TRUE(a.manager->Send(303, message, kChannelReliable, kSendDefault, kSendDefault, 202));
  Run({&a, &r, &z}, 6);
  ASSERT_EQ(z.received.size(), 1u);
  EXPECT_EQ(z.received[0].sender, 101u);
  EXPECT_EQ(z.received[0].bytes, "to z via r");
  EXPECT_TRUE(r.received.empty()) << "r only passes it on";
  // Mode 2: r takes it itself and passes it to everybody else.
  Fill(message, "everybody");
  ASSERT_TRUE(a.manager->Send(0, message, kChannelReliable, kSendDefault, kSendDefault, 202));
  Run({&a, &r, &z}, 6);
  ASSERT_EQ(r.received.size(), 1u);
  EXPECT_EQ(r.received[0].sender, 101u);
  ASSERT_EQ(z.received.size(), 2u);
  EXPECT_EQ(z.received[1].sender, 101u);
  EXPECT_EQ(z.received[1].bytes, "everybody");
  EXPECT_EQ(a.received.size(), 0u) << "never back to the sender";
}

TEST_F(RelayTest, RoutedConnectionReachesItsPeerThroughTheMesh) {
  Side a(101);
  Side r(202);
  Side z(303);
  Connect(a, r);
  Connect(z, r);
  // The route callback supplies the next hop for a packet. The end points send everything by way
  // of r, while r hands each packet straight to its destination.
  a.route = [](KIV::uint64, KIV::uint64, KIV::uint64, RouteInfo& info) { info.nextHop = 202; };
  z.route = [](KIV::uint64, KIV::uint64, KIV::uint64, RouteInfo& info) { info.nextHop = 202; };
  r.route = [](KIV::uint64 destination, KIV::uint64, KIV::uint64, RouteInfo& info) { info.nextHop = destination; };
  // A routed connection is made from an id without an address, and the call returns 1 with no
  // handshake. Both ends therefore have to set it up themselves before data can pass in both
  // directions.
  ASSERT_EQ(a.manager->Connect(UGNetAddress(303, 0, 0), nullptr, 2), 1);
  ASSERT_EQ(z.manager->Connect(UGNetAddress(101, 0, 0), nullptr, 2), 1);
  BitStream message;
  Fill(message, "routed");
  ASSERT_TRUE(a.manager->Send(303, message, kChannelOrdered, kSendDefault, kSendDefault, 0));
  Run({&a, &r, &z}, 8);
  ASSERT_EQ(z.received.size(), 1u);
  EXPECT_EQ(z.received[0].sender, 101u);
  EXPECT_EQ(z.received[0].bytes, "routed");
  EXPECT_TRUE(r.received.empty());
  // z's acknowledgement came back the same way: nothing is left to resend.
  EXPECT_EQ(a.manager->FindById(303)->PendingCount(), 0u);
}

TEST_F(RelayTest, ARoutedPeerTriesADirectConnectionAndKeepsTheRouteUntilItStands) {
  Side a(101);
  Side r(202);
  Side z(303);
  Connect(a, r);
  Connect(z, r);
  a.route = [](KIV::uint64, KIV::uint64, KIV::uint64, RouteInfo& info) { info.nextHop = 202; };
  z.route = [](KIV::uint64, KIV::uint64, KIV::uint64, RouteInfo& info) { info.nextHop = 202; };
  r.route = [](KIV::uint64 destination, KIV::uint64, KIV::uint64, RouteInfo& info) { info.nextHop = destination; };
  ASSERT_EQ(a.manager->Connect(UGNetAddress(303, 0, 0), nullptr, 2), 1);
  ASSERT_EQ(z.manager->Connect(UGNetAddress(101, 0, 0), nullptr, 2), 1);
  // The handshake goes straight to z's address although the connection is still routed.
  ASSERT_EQ(a.manager->Connect(z.Address(), nullptr, 1), 2);
  Run({&a, &r, &z}, 8);
  // The first result belongs to the connection with r and the second to the direct handshake with
  // z. Setting up the routed connection added none.
  ASSERT_EQ(a.results.size(), 2u);
  EXPECT_EQ(a.results[1].peer, 303u);
  EXPECT_EQ(a.results[1].result, kConnectionAccepted);
  // The connection keeps its peer id and only stops being routed, on the side that was called as
  // well.
  EXPECT_FALSE(a.To(z)->IsRouted());
  EXPECT_FALSE(z.To(a)->IsRouted());
  EXPECT_EQ(z.To(a)->State(), UGNetConnection::kConnected);
}

}  // namespace
}  // namespace NET::test
