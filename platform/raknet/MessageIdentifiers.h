#pragma once
// The first byte of every packet the peer hands its owner: what happened, or which plug-in message
// it is. The numbering is this layer's own; nothing outside the program reads it.
#include <cstdint>

namespace RakNet {

enum DefaultMessageIDTypes : uint8_t {
  ID_CONNECTION_REQUEST_ACCEPTED = 1,  // our request was accepted
  ID_CONNECTION_ATTEMPT_FAILED,        // every attempt went unanswered
  ID_ALREADY_CONNECTED,                // the other side already holds a connection from us
  ID_NO_FREE_INCOMING_CONNECTIONS,     // the other side accepts no more connections
  ID_NEW_INCOMING_CONNECTION,          // a remote system connected to us
  ID_DISCONNECTION_NOTIFICATION,       // the other side closed the connection
  ID_CONNECTION_LOST,                  // nothing heard from a connected system for the time-out
  // NAT punch-through, between the clients and the punch-through server.
  ID_NAT_PUNCHTHROUGH_REQUEST,         // client -> server: open a path to this GUID
  ID_NAT_CONNECT_AT,                   // server -> both clients: punch towards this address
  ID_NAT_TARGET_NOT_CONNECTED,         // server -> client: the GUID is not known to the server
  ID_NAT_PUNCH,                        // client -> client: the punch datagram itself
  ID_NAT_PUNCHTHROUGH_FAILED,          // to the owner: no path to the GUID
  ID_NAT_PUNCHTHROUGH_SUCCEEDED,       // to the owner: the GUID answered at the packet's address
  // Fully connected mesh: the verified join.
  ID_FCM2_VERIFIED_JOIN_START,         // host -> joiner: connect to these participants
  ID_FCM2_VERIFIED_JOIN_CAPABLE,       // joiner -> host: connected to all of them
  ID_FCM2_VERIFIED_JOIN_ACCEPTED,      // host -> joiner: you are a participant
  ID_FCM2_VERIFIED_JOIN_REJECTED,      // host -> joiner: you are not
  ID_USER_PACKET_ENUM = 64,            // the owners' own messages start here
};

enum PacketPriority { IMMEDIATE_PRIORITY, HIGH_PRIORITY, MEDIUM_PRIORITY, LOW_PRIORITY };
enum PacketReliability { UNRELIABLE, UNRELIABLE_SEQUENCED, RELIABLE, RELIABLE_ORDERED, RELIABLE_SEQUENCED };

}  // namespace RakNet
