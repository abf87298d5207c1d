/*
 * A listening socket bound to port 0 on loopback gets its port from the kernel, and run() then
 * works on its own thread: it polls the listener and the two relayed sockets and copies bytes each
 * way, reading on every pass the atomic flags the test sets. The destructor sets m_stop and joins
 * the thread before it closes the listener, so the thread never polls a closed descriptor.
 */
#include "testsupport/LinkRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace apptest {

namespace {

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// Sends all of `data` (the relay's peers are on loopback and read promptly).
bool sendAll(int fd, const char* data, ssize_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return rather than a SIGPIPE
    // that would end the test program; a partial write loops on.
    const ssize_t w = ::send(fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= w;
  }
  return true;
}

}  // namespace

LinkRelay::LinkRelay(uint16_t peerPort) : m_peerPort(peerPort) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On any failure here m_port stays 0 and no thread starts; the destructor's joinable check
  // covers that.
  if (m_listen < 0) return;
  const int on = 1;
  (void)::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(m_listen, 4) != 0 ||
      ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return;
  m_port = ntohs(a.sin_port);
  m_thread = std::thread([this] { run(); });
}

LinkRelay::~LinkRelay() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) ::close(m_listen);
}

void LinkRelay::run() {
  int client = -1, peer = -1;
  auto closeBoth = [&] {
    if (client >= 0) ::close(client);
    if (peer >= 0) ::close(peer);
    client = peer = -1;
  };
  while (!m_stop) {
    if (m_drop.exchange(false)) closeBoth();
    // poll ignores a negative descriptor, so the slots of a link not yet made cost nothing.
    pollfd p[3] = {{m_listen, POLLIN, 0}, {client, POLLIN, 0}, {peer, POLLIN, 0}};
    // The 10 ms timeout bounds how long a stop or drop waits to be seen; timeouts and errors just
    // go round again.
    if (::poll(p, 3, 10) <= 0) continue;
    if (p[0].revents & POLLIN) {
      const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        closeBoth();  // one program link at a time: a new one replaces the old
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(m_peerPort);
        // When the peer cannot be reached, the program's new connection is closed at once, so it
        // sees its link end.
        if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          client = c;
          peer = s;
        } else {
          ::close(c);
          if (s >= 0) ::close(s);
        }
      }
    }
    char buf[4096];
    if (client >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      // While deaf, the program's bytes are still read but thrown away; zero or an error from recv
      // ends both connections.
      if (n <= 0 || (!m_deaf && !sendAll(peer, buf, n))) closeBoth();
    }
    if (peer >= 0 && (p[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
      if (n <= 0 || (!m_silent && !sendAll(client, buf, n))) closeBoth();
    }
  }
  closeBoth();
}

}  // namespace apptest
