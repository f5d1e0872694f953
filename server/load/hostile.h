// The hostile side of a load run: slow clients that trickle header lines from many addresses, and
// decompression bombs, both over TLS, while the game's clients are served.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace load {

struct HostileFigures {
    std::atomic<long> slowOpened{0}, slowCut{0}, slowRefused{0};
    std::atomic<long> bombsRefused{0}, bombsOther{0}, bombsUnsent{0}; // unsent: no connection was made
};

class Hostile {
  public:
    // slow connections kept open (reopened when the server cuts them) and `bombs` gzip bodies of
    // 1 GiB sent evenly over `seconds`, against host:port.
    Hostile(std::string host, int port, int slow, int bombs, int seconds, HostileFigures& figures);
    ~Hostile();
    Hostile(const Hostile&) = delete;
    Hostile& operator=(const Hostile&) = delete;

  private:
    // Connections first, first + step, ... below slow.
    void trickle(int first, int step, int slow, int seconds);
    void bomb(int bombs, int seconds);

    std::string host_;
    int port_;
    HostileFigures& figures_;
    std::vector<std::thread> threads_;
};

// The loopback address of client `index` in block `block` (127.block.x.y): every client of a run
// comes from its own address, as players do.
std::string loopbackAddress(int block, int index);

} // namespace load
