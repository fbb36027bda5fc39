#include "platform/sql/testing/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ambrel::sql::testing {

namespace {

// The codes that open a client's first packets.
constexpr std::uint32_t kProtocol3 = 3 << 16;
constexpr std::uint32_t kCancelRequest = 80877102;
constexpr std::uint32_t kSslRequest = 80877103;
constexpr std::uint32_t kGssRequest = 80877104;
// Far more than any start-up packet that a test sends.
constexpr std::uint32_t kMaxPacket = 10000;

std::uint32_t ReadUint32(const char* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return ntohl(value);
}

void AppendUint32(std::string& out, std::uint32_t value) {
  const std::uint32_t wire = htonl(value);
  out.append(reinterpret_cast<const char*>(&wire), sizeof wire);
}

void AppendMessage(std::string& out, char type, std::string_view body) {
  out += type;
  AppendUint32(out, static_cast<std::uint32_t>(body.size() + 4));
  out += body;
}

// What a server sends once it has read a session's start-up packet: no
// password wanted, the settings libpq reads, a backend key for cancel
// requests, and ready for queries.
std::string SessionStart() {
  std::string out;
  std::string body;
  AppendUint32(body, 0);
  AppendMessage(out, 'R', body);  // AuthenticationOk
  const char* const settings[][2] = {{"server_version", "15.0"},
                                     {"server_encoding", "UTF8"},
                                     {"client_encoding", "UTF8"},
                                     {"standard_conforming_strings", "on"},
                                     {"integer_datetimes", "on"}};
  for (const auto& setting : settings) {
    body.assign(setting[0]).append(1, '\0').append(setting[1]).append(1, '\0');
    AppendMessage(out, 'S', body);  // ParameterStatus
  }
  body.clear();
  AppendUint32(body, 4242);       // process id
  AppendUint32(body, 2424);       // secret key
  AppendMessage(out, 'K', body);  // BackendKeyData
  AppendMessage(out, 'Z', "I");   // ReadyForQuery, idle
  return out;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Error SystemError(const char* what) {
  return errors::New(std::string("silent server: ") + what + ": " + std::strerror(errno));
}

}  // namespace

struct SilentServer::Peer {
  int fd;
  bool started = false;  // past its start-up packet
  std::string in;        // start-up bytes not yet taken
};

SilentServer::SilentServer(const std::string& address_text, const std::string& port_text) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  int port = -1;
  const auto [end, ec] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (ec != std::errc() || end != port_text.data() + port_text.size() || port < 0 || port > 65535) {
    err_ = errors::New("silent server: not a port: " + port_text);
    return;
  }
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address_text.c_str(), &address.sin_addr) != 1) {
    err_ = errors::New("silent server: not an IPv4 address: " + address_text);
    return;
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) {
    err_ = SystemError("socket");
    return;
  }
  // A given port may still have connections of an earlier stand-in in
  // TIME_WAIT, which SO_REUSEADDR lets the bind pass over; a port that
  // another socket listens on is refused all the same.
  const int reuse = 1;
  socklen_t size = sizeof address;
  if (::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
      ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    err_ = SystemError("listen");
    return;
  }
  port_ = std::to_string(ntohs(address.sin_port));
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    err_ = SystemError("eventfd");
    return;
  }
  try {
    thread_ = std::thread(&SilentServer::Serve, this);
  } catch (const std::exception& e) {
    err_ = errors::New(std::string("silent server: no thread: ") + e.what());
  }
}

SilentServer::~SilentServer() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
    thread_.join();
  }
  if (wake_fd_ >= 0) ::close(wake_fd_);
  if (listener_ >= 0) ::close(listener_);
  // Only now, with the serving thread gone, are the held requests let go.
  for (int fd : held_) ::close(fd);
}

void SilentServer::Serve() {
  std::vector<Peer> peers;
  std::vector<pollfd> fds;
  for (;;) {
    fds.assign({{listener_, POLLIN, 0}, {wake_fd_, POLLIN, 0}});
    for (const Peer& peer : peers) fds.push_back({peer.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    // Backwards, so that taking a peer out moves none that is still to come.
    for (std::size_t i = peers.size(); i-- > 0;) {
      if (fds[i + 2].revents == 0) continue;
      const Next next = Take(peers[i]);
      if (next == Next::kKeep) continue;
      if (next == Next::kClose) {
        ::close(peers[i].fd);
      } else {
        held_.push_back(peers[i].fd);
      }
      peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if ((fds[0].revents & POLLIN) != 0) {
      // Non-blocking, so that no peer can hold the serving thread (and so
      // the destructor, which joins it) in a read or a send.
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) peers.push_back(Peer{fd, false, {}});
    }
  }
  for (const Peer& peer : peers) ::close(peer.fd);
}

SilentServer::Next SilentServer::Take(Peer& peer) {
  char buffer[4096];
  const ssize_t n = ::read(peer.fd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Next::kKeep;
  if (n <= 0) return Next::kClose;
  if (peer.started) return Next::kKeep;  // a query: never answered
  peer.in.append(buffer, static_cast<std::size_t>(n));
  // Each start-up packet: its length (itself included), a code, the rest.
  while (peer.in.size() >= 8) {
    const std::uint32_t length = ReadUint32(peer.in.data());
    if (length < 8 || length > kMaxPacket) return Next::kClose;
    if (peer.in.size() < length) return Next::kKeep;
    const std::uint32_t code = ReadUint32(peer.in.data() + 4);
    peer.in.erase(0, length);
    switch (code) {
      case kSslRequest:
      case kGssRequest:
        if (!WriteAll(peer.fd, "N")) return Next::kClose;
        break;
      case kCancelRequest:
        cancel_requests_.fetch_add(1);
        return Next::kHold;
      case kProtocol3:
        peer.started = true;
        peer.in.clear();
        return WriteAll(peer.fd, SessionStart()) ? Next::kKeep : Next::kClose;
      default:
        return Next::kClose;
    }
  }
  return Next::kKeep;
}

}  // namespace ambrel::sql::testing
