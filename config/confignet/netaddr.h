// The network address block of a component's configuration: an endpoint and
// the transport to reach it over, with dialling and listening.
#ifndef AMBREL_CONFIG_CONFIGNET_NETADDR_H_
#define AMBREL_CONFIG_CONFIGNET_NETADDR_H_

#include <string>
#include <string_view>

#include "config/confignet/socket.h"
#include "platform/errors/error.h"

namespace ambrel::confignet {

// Configuration keys of `NetAddr`'s fields.
inline constexpr std::string_view kEndpointKey = "endpoint";
inline constexpr std::string_view kTransportKey = "transport";

struct NetAddr {
  // The address to reach or listen on, in the transport's form: host:port for
  // the TCP transports, a socket path for "unix".
  std::string Endpoint{};
  // The kind of stream socket: "tcp" (IPv4 or IPv6), "tcp4", "tcp6" or "unix".
  std::string Transport{};

  // Opens a stream connection to `Endpoint` over `Transport`. A host name is
  // resolved and its addresses are tried in turn; an empty host means the
  // local system. The call blocks until connected or refused.
  Result<Conn> Dial() const;

  // Listens on `Endpoint` over `Transport`. An empty TCP host listens on every
  // local address, port 0 on a port the system chooses (see
  // `Listener::Addr`). A Unix-domain socket path must not exist yet: an
  // existing file is never removed to make room.
  Result<Listener> Listen() const;
};

}  // namespace ambrel::confignet

#endif  // AMBREL_CONFIG_CONFIGNET_NETADDR_H_
