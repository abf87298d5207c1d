// A TCP relay on 127.0.0.1 between the program and a peer (the clock simulator), run on a
// thread of its own, that a test controls: it can drop the link (both connections closed) or
// make the peer go silent (what the peer sends is thrown away, what the program sends still
// reaches it), at any chosen moment of an exchange. A new connection after a drop is relayed
// as usual; silence lasts until speak().
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace apptest {

class LinkRelay {
 public:
  explicit LinkRelay(uint16_t peerPort);
  ~LinkRelay();
  LinkRelay(const LinkRelay&) = delete;
  LinkRelay& operator=(const LinkRelay&) = delete;

  uint16_t port() const { return m_port; }  // where the program connects; 0 when none
  // Closes the connections now relayed (the program sees the link drop).
  void drop() { m_drop = true; }
  // From now on nothing passes either way, until speak().
  void silence() {
    m_deaf = true;
    m_silent = true;
  }
  // From now on the peer's bytes are thrown away (it hears, its answers are lost).
  void loseAnswers() { m_silent = true; }
  void speak() {
    m_deaf = false;
    m_silent = false;
  }

 private:
  void run();

  int m_listen = -1;
  uint16_t m_port = 0;
  uint16_t m_peerPort = 0;
  std::atomic<bool> m_stop{false}, m_drop{false}, m_silent{false}, m_deaf{false};
  std::thread m_thread;
};

}  // namespace apptest
