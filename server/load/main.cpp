// destruct-server-load: many workshop clients at once against running servers, with the figures.
#include "server/load/hostile.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<std::pair<std::string, int>> servers; // host, port: clients take them in turn
    std::string caFile;
    int clients = 1000;
    int seconds = 60;
    int rampSeconds = 10; // clients start one after another over this long, as players would
    bool registerOnly = false;
    // The store may be down for part of the run: "ServerError" answers (status 500) are counted, not
    // errors, as long as requests are served again after the last of them.
    bool outage = false;
    std::string prefix = "loader";
    int slow = 0;      // slow clients trickling header lines all along
    int bombs = 0;     // gzip bodies of 1 GiB sent over the run
    double maxP99 = 0; // ms; above it the run fails (0: no bound)
};

// Totals shared by the client threads. The counters are atomic, and the mutex guards firstError;
// latencies that go into the report are kept per client instead, so timing a request needs no
// lock.
struct Tally {
    std::mutex mutex;
    std::vector<double> latencies; // ms
    std::atomic<long> errors{0};
    std::atomic<long> requests{0};
    std::atomic<long> serverErrors{0};
    // Milliseconds from the start to the last "ServerError" answer and to the last request served.
    std::atomic<long> lastServerErrorMs{-1}, lastServedMs{-1};
    // The common zero of the run: the ramp delays, the deadline and the outage times are all
    // measured from here.
    Clock::time_point start = Clock::now();
    std::string firstError;
};

// Builds a map of 60 records and a closing part after "%". Client 205 at i = 12 writes
// "5/0/120/15/5/0/0/0/100|", and round 6 ends the text with "%2/98". Texts of one client repeat
// every four rounds.
std::string mapText(int client, int round) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += std::to_string(i % 7) + "/0/" + std::to_string(i * 10) + "/" +
                std::to_string(5 + 10 * (i / 10)) + "/" + std::to_string(client % 100) + "/0/0/0/100|";
    return text + "%" + std::to_string(round % 4) + "/98";
}

// Escapes everything but letters and digits, so the "/", "|" and "%" of a map text arrive as
// "%2F", "%7C" and "%25". The loop variable is unsigned because isalnum and the two-digit hex
// format need a non-negative value.
std::string encode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

class Client {
  public:
    Client(const Options& o, int index, Tally& tally)
        : http_(o.servers[static_cast<std::size_t>(index) % o.servers.size()].first,
                o.servers[static_cast<std::size_t>(index) % o.servers.size()].second),
          nick_(o.prefix + std::to_string(index)), index_(index), outage_(o.outage), tally_(tally),
          random_(static_cast<unsigned>(index)) {
        http_.set_ca_cert_path(o.caFile.c_str());
        http_.enable_server_certificate_verification(true);
        http_.set_connection_timeout(10, 0);
        http_.set_read_timeout(60, 0);
        http_.set_keep_alive(true);
        // Each player from its own address, as on the internet: the server's limits per address see
        // one player each.
        http_.set_interface(load::loopbackAddress(1, index));
    }

    bool registerAccount() {
        std::string r =
            post("userstart.php", "Login=" + encode(nick_) + "&Password=loadpass1&Registrate=true");
        // An account that already exists counts as success, so a registration run can be repeated
        // with the same prefix.
        return r == "Registred" || r == "Exist";
    }

    // Logs in once, then repeats rounds of one upload and up to three random reads until the
    // deadline. A failed step is recorded by expect and the loop carries on, which lets a run
    // continue through an outage.
    void run(Clock::time_point until) {
        expect(post("userstart.php", auth() + "&Registrate=false&Device=Android", true).rfind("Logged|", 0) ==
                   0,
               "login");
        int round = 0;
        while (Clock::now() < until) {
            // Rounds cycle through slots 0 to 4, so from the sixth round on uploads replace
            // earlier maps.
            int slot = round % 5;
            expect(post("usercontroller.php", auth() +
                                                  "&Asker=setusersmap&Map=" + encode(mapText(index_, round)) +
                                                  "&Slot=" + std::to_string(slot) + "&Reset=0") == "Sent",
                   "upload");
            // The first five rounds visit each slot once, so each is published a single time.
            if (round < 5)
                expect(post("usercontroller.php", auth() +
                                                      "&Asker=setusersmapavailability&Availability=1&Slot=" +
                                                      std::to_string(slot)) == "Sent",
                       "publish");
            // The deadline is checked again before each read, so slow answers do not stretch the
            // run by a whole round.
            for (int i = 0; i < 3 && Clock::now() < until; ++i) {
                std::string r = post("usercontroller.php",
                                     "Asker=getrandommap3&ID=-1&Slot=" + std::to_string(1 + random_() % 500) +
                                         "&Params=0/0");
                // A map text is long and holds a "%"; a short answer such as "500 ServerError"
                // fails both tests.
                expect(r.find('%') != std::string::npos && r.size() > 50, "random map");
            }
            ++round;
        }
    }

  private:
    std::string auth() const { return "Login=" + encode(nick_) + "&Password=loadpass1"; }
    // Raises an atomic to a maximum. A failed exchange reloads seen, and the loop ends once the
    // stored value is at least value: with 700 and 900 arriving together, 900 stays whichever
    // thread goes first.
    static void raise(std::atomic<long>& to, long value) {
        for (long seen = to.load(); seen < value && !to.compare_exchange_weak(seen, value);) {
        }
    }
    // Judges the latest post, whose outcome it reads from last_ and lastWasServerError_, so it has
    // to be called before the next post.
    void expect(bool ok, const char* what) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tally_.start).count();
        if (ok) return raise(tally_.lastServedMs, static_cast<long>(ms));
        if (outage_ && lastWasServerError_) {
            tally_.serverErrors.fetch_add(1);
            return raise(tally_.lastServerErrorMs, static_cast<long>(ms));
        }
        // fetch_add returns the old count, so just one thread sees 0 and writes firstError.
        if (tally_.errors.fetch_add(1) == 0) {
            std::lock_guard lock(tally_.mutex);
            tally_.firstError = std::string(what) + " by " + nick_ + ": " + last_;
        }
    }
    // Sends one request and times it, failed ones included. Status 200 gives the full body;
    // anything else gives last_, with the status or transport error in front, so comparisons such
    // as == "Sent" fail without separate error handling.
    std::string post(const std::string& script, const std::string& body, bool login = false) {
        auto start = Clock::now();
        auto res = http_.Post(("/databaser/" + script).c_str(), body, "application/x-www-form-urlencoded");
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        tally_.requests.fetch_add(1);
        (login ? logins_ : mine_).push_back(ms);
        lastWasServerError_ = res && res->status == 500 && res->body == "ServerError";
        if (!res) {
            last_ = "transport: " + httplib::to_string(res.error());
            return last_;
        }
        // The body is cut to 80 characters to keep the reported first error short.
        last_ = std::to_string(res->status) + " " + res->body.substr(0, 80);
        return res->status == 200 ? res->body : last_;
    }

  public:
    std::vector<double> mine_;   // every request but the login, in ms
    std::vector<double> logins_; // the first login, which checks the password's Argon2 hash

  private:
    httplib::SSLClient http_;
    std::string nick_;
    int index_;
    bool outage_;
    bool lastWasServerError_ = false;
    Tally& tally_;
    std::string last_;
    std::minstd_rand random_;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--register") {
            o.registerOnly = true;
            continue;
        }
        if (a == "--outage") {
            o.outage = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--server") {
            auto colon = v.rfind(':');
            if (colon == std::string::npos) return false;
            o.servers.emplace_back(v.substr(0, colon), std::stoi(v.substr(colon + 1)));
        } else if (a == "--ca") {
            o.caFile = v;
        } else if (a == "--clients") {
            o.clients = std::stoi(v);
        } else if (a == "--seconds") {
            o.seconds = std::stoi(v);
        } else if (a == "--ramp") {
            o.rampSeconds = std::stoi(v);
        } else if (a == "--prefix") {
            o.prefix = v;
        } else if (a == "--slow") {
            o.slow = std::stoi(v);
        } else if (a == "--bombs") {
            o.bombs = std::stoi(v);
        } else if (a == "--max-p99") {
            o.maxP99 = std::stod(v);
        } else {
            return false;
        }
    }
    return !o.servers.empty() && !o.caFile.empty();
}

// The value at rank p, rounded down: ten values at 0.99 give index 8 (0.99 * 9 = 8.91).
// nth_element puts just that rank in place and reorders the caller's vector, whose order carries
// no meaning here. An empty list gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr
            << "usage: destruct-server-load --server HOST:PORT [--server ...] --ca CERT.pem [--clients N]\n"
               "                            [--seconds S] [--ramp S] [--prefix NAME] [--register] "
               "[--outage]\n"
               "                            [--slow N] [--bombs N] [--max-p99 MS]\n";
        return 2;
    }
    // The slow clients' writes meet connections the server has cut.
    std::signal(SIGPIPE, SIG_IGN);
    Tally tally;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < o.clients; ++i)
        clients.push_back(std::make_unique<Client>(o, i, tally));
    std::vector<std::thread> threads;
    auto start = tally.start;
    auto until = start + std::chrono::seconds(o.seconds);
    std::atomic<int> unregistered{0};
    load::HostileFigures hostileFigures;
    auto hostile = std::make_unique<load::Hostile>(o.servers[0].first, o.servers[0].second, o.slow, o.bombs,
                                                   o.seconds, hostileFigures);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto delay = std::chrono::milliseconds(o.rampSeconds * 1000L * static_cast<long>(i) / o.clients);
        threads.emplace_back([&, delay, client = clients[i].get()] {
            std::this_thread::sleep_until(start + delay);
            if (o.registerOnly)
                unregistered += client->registerAccount() ? 0 : 1;
            else
                client->run(until);
        });
    }
    for (auto& t : threads)
        t.join();
    hostile.reset();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (o.registerOnly) {
        std::cout << "registered " << o.clients - unregistered << " of " << o.clients << " accounts in "
                  << elapsed << " s\n";
        return unregistered == 0 ? 0 : 1;
    }
    std::vector<double> all, logins;
    for (auto& c : clients) {
        all.insert(all.end(), c->mine_.begin(), c->mine_.end());
        logins.insert(logins.end(), c->logins_.begin(), c->logins_.end());
    }
    std::printf("logins: p50 %.1f ms, p99 %.1f ms\n", percentile(logins, 0.5), percentile(logins, 0.99));
    all.insert(all.end(), logins.begin(), logins.end());
    std::printf("clients %d, servers %zu, %.1f s: %ld requests, %.0f requests/s, p50 %.1f ms, p99 %.1f ms, "
                "errors %ld\n",
                o.clients, o.servers.size(), elapsed, tally.requests.load(),
                static_cast<double>(tally.requests.load()) / elapsed, percentile(all, 0.5),
                percentile(all, 0.99), tally.errors.load());
    if (tally.errors > 0) std::printf("first error: %s\n", tally.firstError.c_str());
    if (o.slow > 0)
        std::printf("slow clients: %ld connections opened, %ld cut by the server's deadline, %ld refused\n",
                    hostileFigures.slowOpened.load(), hostileFigures.slowCut.load(),
                    hostileFigures.slowRefused.load());
    if (o.bombs > 0)
        std::printf("gzip bombs: %ld refused with 415, %ld answered otherwise, %ld not connected\n",
                    hostileFigures.bombsRefused.load(), hostileFigures.bombsOther.load(),
                    hostileFigures.bombsUnsent.load());
    bool fastEnough = o.maxP99 <= 0 || percentile(all, 0.99) <= o.maxP99;
    if (!fastEnough) std::printf("p99 over the bound of %.0f ms\n", o.maxP99);
    bool bombsRefused = hostileFigures.bombsOther == 0;
    bool recovered = tally.lastServedMs > tally.lastServerErrorMs;
    if (o.outage)
        std::printf("server errors %ld, the last %.1f s in; requests served until %.1f s in%s\n",
                    tally.serverErrors.load(), static_cast<double>(tally.lastServerErrorMs) / 1000,
                    static_cast<double>(tally.lastServedMs) / 1000, recovered ? "" : ": never served again");
    return tally.errors == 0 && recovered && fastEnough && bombsRefused ? 0 : 1;
}
