// The watchdog thread behind each database round trip's deadline.
#include "server/query_watch.h"

#include <sys/socket.h>

namespace destruct::server {

QueryWatch::QueryWatch(std::chrono::milliseconds limit) : limit_(limit), thread_([this] { run(); }) {}

QueryWatch::~QueryWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

QueryWatch::Watched::Watched(QueryWatch& watch, int fd) : watch_(watch), fd_(fd) {
    std::lock_guard lock(watch_.mutex_);
    if (fd_ >= 0) watch_.deadlines_[fd_] = std::chrono::steady_clock::now() + watch_.limit_;
}

QueryWatch::Watched::~Watched() {
    std::lock_guard lock(watch_.mutex_);
    watch_.deadlines_.erase(fd_);
}

void QueryWatch::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(200));
        auto now = std::chrono::steady_clock::now();
        // The socket stays open while it is watched (its connection is in use), so it is still ours;
        // shutting it down makes the client library fail the round trip at once.
        for (auto it = deadlines_.begin(); it != deadlines_.end();) {
            if (it->second > now) {
                ++it;
                continue;
            }
            ::shutdown(it->first, SHUT_RDWR);
            it = deadlines_.erase(it);
        }
    }
}

} // namespace destruct::server
