// A deadline for each database round trip: a socket still in use past its deadline is shut down,
// so a database that stops answering (a hung host, a network partition) fails the request instead
// of holding it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace destruct::server {

class QueryWatch {
  public:
    explicit QueryWatch(std::chrono::milliseconds limit);
    ~QueryWatch();
    QueryWatch(const QueryWatch&) = delete;
    QueryWatch& operator=(const QueryWatch&) = delete;

    // Watches fd from now until the Watched is destroyed.
    class Watched {
      public:
        Watched(QueryWatch& watch, int fd);
        ~Watched();
        Watched(const Watched&) = delete;
        Watched& operator=(const Watched&) = delete;

      private:
        QueryWatch& watch_;
        int fd_;
    };

  private:
    void run();

    std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<int, std::chrono::steady_clock::time_point> deadlines_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace destruct::server
