#include "config/confignet/netaddr.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "config/confignet/sys_error.h"
#include "platform/text/hostport.h"
#include "platform/text/quote.h"

namespace ambrel::confignet {

namespace {

using internal::SysError;

// The address family that a transport name stands for.
std::optional<int> FamilyOf(std::string_view transport) {
  if (transport == "tcp") return AF_UNSPEC;
  if (transport == "tcp4") return AF_INET;
  if (transport == "tcp6") return AF_INET6;
  if (transport == "unix") return AF_UNIX;
  return std::nullopt;
}

Error UnknownNetwork(std::string_view transport) {
  return errors::New("unknown network " + text::Quote(transport));
}

// Every error of an operation names the operation and the address:
// "dial tcp 127.0.0.1:5432: connect: Connection refused".
Error OpError(std::string_view op, const NetAddr& addr, const Error& cause) {
  std::string prefix(op);
  prefix += ' ';
  prefix += addr.Transport;
  prefix += ' ';
  prefix += addr.Endpoint;
  prefix += ": ";
  return errors::Wrapf(prefix, cause);
}

struct AddrInfoFree {
  void operator()(addrinfo* ai) const noexcept { ::freeaddrinfo(ai); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoFree>;

// Resolves host and port for `family`; an empty host means the local system
// when dialling and every local address when listening (`passive`).
Result<AddrInfoList> Resolve(int family, const std::string& host, const std::string& port,
                             bool passive) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = passive ? AI_PASSIVE : 0;
  addrinfo* list = nullptr;
  const char* node = host.empty() ? nullptr : host.c_str();
  const char* service = port.empty() ? "0" : port.c_str();
  int rc = ::getaddrinfo(node, service, &hints, &list);
  if (rc != 0) {
    std::string text = "lookup " + (host.empty() ? port : host) + ": ";
    text += rc == EAI_SYSTEM ? std::system_category().message(errno) : ::gai_strerror(rc);
    return errors::New(std::move(text));
  }
  return AddrInfoList(list);
}

// Connects `fd`. An interrupted connect goes on in the background, so its
// outcome is awaited instead of connecting again.
Error Connect(int fd, const sockaddr* addr, socklen_t len) {
  if (::connect(fd, addr, len) == 0) return Error();
  if (errno != EINTR) return SysError("connect", errno);
  pollfd pfd{fd, POLLOUT, 0};
  while (::poll(&pfd, 1, -1) < 0) {
    if (errno != EINTR) return SysError("poll", errno);
  }
  int soerr = 0;
  socklen_t soerr_len = sizeof soerr;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &soerr_len) != 0) {
    return SysError("getsockopt", errno);
  }
  if (soerr != 0) return SysError("connect", soerr);
  return Error();
}

Result<Conn> OpenAndConnect(int family, const sockaddr* addr, socklen_t len) {
  Conn conn(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!conn.valid()) return SysError("socket", errno);
  if (Error err = Connect(conn.fd(), addr, len)) return err;
  return conn;
}

// The socket address of a Unix-domain path.
Result<std::pair<sockaddr_un, socklen_t>> UnixAddr(std::string_view path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.empty()) return errors::New("missing socket path");
  if (path.find('\0') != std::string_view::npos) {
    return errors::New("socket path holds a NUL byte");
  }
  if (path.size() >= sizeof addr.sun_path) {
    return errors::New("socket path longer than " + std::to_string(sizeof addr.sun_path - 1) +
                       " bytes");
  }
  std::copy(path.begin(), path.end(), addr.sun_path);
  auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return std::pair{addr, len};
}

}  // namespace

Result<Conn> NetAddr::Dial() const {
  std::optional<int> family = FamilyOf(Transport);
  if (!family) return OpError("dial", *this, UnknownNetwork(Transport));

  if (*family == AF_UNIX) {
    auto [un, err] = UnixAddr(Endpoint);
    if (err) return OpError("dial", *this, err);
    auto [conn, cerr] =
        OpenAndConnect(AF_UNIX, reinterpret_cast<const sockaddr*>(&un.first), un.second);
    if (cerr) return OpError("dial", *this, cerr);
    return std::move(conn);
  }

  auto [hostport, err] = text::SplitHostPort(Endpoint);
  if (err) return OpError("dial", *this, err);
  auto [list, rerr] = Resolve(*family, hostport.first, hostport.second, /*passive=*/false);
  if (rerr) return OpError("dial", *this, rerr);
  // Try each address in turn; the first failure is the one reported, since
  // later addresses are only fallbacks.
  Error first;
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    auto [conn, cerr] = OpenAndConnect(ai->ai_family, ai->ai_addr, ai->ai_addrlen);
    if (!cerr) return std::move(conn);
    if (!first) first = cerr;
  }
  if (!first) first = errors::New("no suitable address found");
  return OpError("dial", *this, first);
}

namespace {

// Binds a listening TCP socket to one resolved address. An IPv6 socket of
// "tcp" also accepts IPv4 (so an empty host covers both families); one of
// "tcp6" stays IPv6 only.
Result<Conn> ListenOn(const addrinfo& ai, bool v6only) {
  Conn sock(::socket(ai.ai_family, SOCK_STREAM | SOCK_CLOEXEC, ai.ai_protocol));
  if (!sock.valid()) return SysError("socket", errno);
  int on = 1;
  if (::setsockopt(sock.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    return SysError("setsockopt", errno);
  }
  if (ai.ai_family == AF_INET6) {
    int only = v6only ? 1 : 0;
    if (::setsockopt(sock.fd(), IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) != 0) {
      return SysError("setsockopt", errno);
    }
  }
  if (::bind(sock.fd(), ai.ai_addr, ai.ai_addrlen) != 0) return SysError("bind", errno);
  if (::listen(sock.fd(), SOMAXCONN) != 0) return SysError("listen", errno);
  return sock;
}

}  // namespace

Result<Listener> NetAddr::Listen() const {
  std::optional<int> family = FamilyOf(Transport);
  if (!family) return OpError("listen", *this, UnknownNetwork(Transport));

  if (*family == AF_UNIX) {
    auto [un, err] = UnixAddr(Endpoint);
    if (err) return OpError("listen", *this, err);
    Conn sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock.valid()) return OpError("listen", *this, SysError("socket", errno));
    // bind fails on an existing path; that file is never removed to make room.
    if (::bind(sock.fd(), reinterpret_cast<const sockaddr*>(&un.first), un.second) != 0) {
      return OpError("listen", *this, SysError("bind", errno));
    }
    struct stat st {};
    if (::lstat(Endpoint.c_str(), &st) != 0) {
      return OpError("listen", *this, SysError("stat", errno));
    }
    // From here on the listener owns the socket file and removes it on failure.
    Listener listener(sock.Release(), Endpoint, st.st_dev, st.st_ino);
    if (::listen(listener.fd(), SOMAXCONN) != 0) {
      return OpError("listen", *this, SysError("listen", errno));
    }
    return listener;
  }

  auto [hostport, err] = text::SplitHostPort(Endpoint);
  if (err) return OpError("listen", *this, err);
  auto [list, rerr] = Resolve(*family, hostport.first, hostport.second, /*passive=*/true);
  if (rerr) return OpError("listen", *this, rerr);
  // For the wildcard address of "tcp", one dual-stack IPv6 socket covers both
  // families; where IPv6 is unavailable the IPv4 wildcard follows.
  std::vector<const addrinfo*> candidates;
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) candidates.push_back(ai);
  if (*family == AF_UNSPEC && hostport.first.empty()) {
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const addrinfo* ai) { return ai->ai_family == AF_INET6; });
  }
  Error first;
  for (const addrinfo* ai : candidates) {
    auto [sock, lerr] = ListenOn(*ai, *family == AF_INET6);
    if (!lerr) return Listener(sock.Release(), std::string(), 0, 0);
    if (!first) first = lerr;
  }
  if (!first) first = errors::New("no suitable address found");
  return OpError("listen", *this, first);
}

}  // namespace ambrel::confignet
