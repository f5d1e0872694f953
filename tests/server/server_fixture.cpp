// The test workshop server, its TLS client and the PostgreSQL cluster the tests start.
#include "server/server_fixture.h"

#include "server/certificate.h"
#include "support/run_game.h"
#include "support/test_paths.h"

#include <httplib.h>
#include <pqxx/pqxx>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace destruct::test {

namespace {

// The directory is made on the first call and then kept for the whole process, which gives each
// caller the same path for the same name.
std::string shared(const std::string& name) {
    static std::string dir = makeTempDir();
    return dir + "/" + name;
}

// Both test servers read one certificate, made once.
void certificate(std::string& cert, std::string& key) {
    cert = shared("cert.pem");
    key = shared("key.pem");
    std::string error;
    if (!server::ensureSelfSigned(cert, key, &error)) ADD_FAILURE() << error;
}

// Binds to port 0, reads the port the kernel chose and lets it go again. PostgreSQL needs a number
// before it starts, and keeps it across restarts so that its URLs stay valid. Nothing reserves the
// port once this returns.
int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// initdb and the server refuse to run as root: as root, run them as "nobody".
std::string asClusterUser(const std::string& command) {
    if (geteuid() != 0) return command;
    return "runuser -u nobody -- " + command;
}

// Returns 0 on success. The output is thrown away, so callers give their own reason for a failure.
int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would be invalid for isalnum and would index the
    // digit table below its start. A slash, 0x2F, becomes "%2F", and a space becomes "%20" rather
    // than a plus.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

// Starts the real server program as a child and learns its port from the first line it prints.
// Reading that line is also the wait for startup; if the child ends without printing, the port is
// left as it was.
ServerProgram::ServerProgram(const std::string& dir, const std::string& storeUrl, long fileLimit)
    : dir_(dir) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        int log = open((dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) dup2(log, STDERR_FILENO);
        close(out[0]);
        if (fileLimit > 0) {
            // A write past the limit then fails with an error, as one on a full disk does.
            signal(SIGXFSZ, SIG_IGN);
            // Both the ignored signal and the limit survive exec, so they can be set here in the
            // child without touching the test process.
            rlimit limit{rlim_t(fileLimit), rlim_t(fileLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const std::string bin = destructBinary() + "-server";
        execl(bin.c_str(), bin.c_str(), "--address", "127.0.0.1", "--port", "0", "--self-signed", dir.c_str(),
              "--store", storeUrl.c_str(), "--no-seed", "--threads", "16", "--hash-threads", "2",
              static_cast<char*>(nullptr));
        // Reached only when exec failed. Plain exit would run the test process's exit handlers and
        // flush its copied output buffers a second time.
        _exit(127);
    }
    // While the parent held the write end open, the read below would never see end of file, and a
    // child that died early would hang the test.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[512];
    if (f && std::fgets(line, sizeof line, f)) {
        std::string l(line);
        if (auto at = l.rfind(':'); at != std::string::npos) port_ = std::atoi(l.c_str() + at + 1);
    }
    if (f) std::fclose(f);
}

bool ServerProgram::alive() {
    // With WNOHANG, waitpid returns 0 only while the child still runs. A child that has ended is
    // reaped here, and later calls get an error, which also reads as not alive.
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

// The server gets no chance to clean up, as in a crash. Waiting makes sure it is gone before this
// returns, and resetting the pid turns a second call into a no-op.
void ServerProgram::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string formEncode(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + encode(name) + "=" + encode(value);
    return body;
}

// Builds a repeatable map text: the same arguments give the same bytes. With seed 1, record 0 is
// "1/1/-50/5/1/0/71/0/71|" and record 8 is "2/1/30/15/1/0/71/0/71|"; the third field grows by 10 a
// record, the fourth by 10 every eight records.
std::string mapText(int records, int seed, const std::string& tail) {
    std::string text;
    for (int i = 0; i < records; ++i)
        text += std::to_string((i + seed) % 7) + "/" + std::to_string(seed % 3) + "/" +
                std::to_string(i * 10 - 50) + "/" + std::to_string(5 + 10 * (i / 8)) + "/" +
                std::to_string(seed) + "/0/71/0/71|";
    return text + tail;
}

// The cluster starts on first use and is stopped at process exit; the caller only borrows the
// pointer. A failed start is remembered, so later tests get the same reason at once instead of
// trying again.
Postgres* Postgres::shared(std::string* why) {
    static std::unique_ptr<Postgres> cluster;
    static std::string failure;
    if (!cluster && failure.empty()) cluster = own(&failure);
    if (!cluster && why) *why = failure;
    return cluster.get();
}

std::unique_ptr<Postgres> Postgres::own(std::string* why) {
    auto fail = [why](const std::string& reason) -> std::unique_ptr<Postgres> {
        if (why) *why = reason;
        return nullptr;
    };
    std::string bin = "/usr/lib/postgresql/15/bin";
    if (!std::filesystem::exists(bin + "/initdb") || !std::filesystem::exists(bin + "/pg_ctl"))
        return fail("PostgreSQL 15 is not installed (" + bin + "/initdb); ./dev deps installs it");
    // From here on a failure also runs the destructor, which tries to stop whatever had come up.
    auto pg = std::unique_ptr<Postgres>(new Postgres);
    pg->bin_ = bin;
    pg->dir_ = makeTempDir();
    pg->port_ = freePort();
    // As root, initdb runs as the user nobody, who must own the directory to create the cluster in
    // it.
    if (geteuid() == 0) {
        passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(pg->dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            return fail("running as root, and cannot hand " + pg->dir_ + " to the user nobody");
    }
    std::string data = pg->dir_ + "/data";
    // Trust authentication is why the URLs carry no password. The user named here is the cluster's
    // superuser, which lets freshDatabase() create databases.
    if (run(asClusterUser(bin + "/initdb -D " + data + " -U workshop --auth=trust -E UTF8 --no-sync")) != 0 ||
        !pg->start())
        return fail("could not start PostgreSQL in " + pg->dir_);
    return pg;
}

// Port and data directory are the same on each start, so existing URLs and stored data outlive a
// stop. It waits up to 60 seconds for the server to accept connections; fsync is off because the
// data need not survive a machine crash.
bool Postgres::start() {
    std::string opts = "-c listen_addresses=127.0.0.1 -c unix_socket_directories=" + dir_ + " -p " +
                       std::to_string(port_) + " -c fsync=off -c max_connections=200";
    return run(asClusterUser(bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -t 60 -o '" + opts +
                             "' start")) == 0;
}

// Fast mode cuts off open sessions instead of waiting for them to leave, so a server with pooled
// connections does not hold up the stop.
bool Postgres::stop() {
    return run(asClusterUser(bin_ + "/pg_ctl -D " + dir_ + "/data -m fast -w stop")) == 0;
}

// Suspends or resumes the main process and its direct children, which include the processes
// serving connections. The kernel keeps their sockets open meanwhile, so clients meet silence
// rather than an error. Thawing finds the same processes again, because a stopped process keeps
// its pid and parent.
bool Postgres::freeze(bool frozen) {
    std::ifstream pidFile(dir_ + "/data/postmaster.pid");
    int postmaster = 0;
    if (!(pidFile >> postmaster) || postmaster <= 0) return false;
    std::vector<int> pids{postmaster};
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold spaces, so read from its closing parenthesis.
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        int parent = 0;
        // For "812 (postgres) S 800" and a main process of 800, the parent matches and the leading
        // number, 812, joins the list.
        if (rest >> state >> parent && parent == postmaster) pids.push_back(std::atoi(line.c_str()));
    }
    for (int pid : pids)
        ::kill(pid, frozen ? SIGSTOP : SIGCONT);
    return true;
}

std::string Postgres::url() const {
    return "postgresql://workshop@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

// The counter gives each call a new name within this cluster, so tests do not see each other's
// rows. CREATE DATABASE cannot run inside a transaction block, hence the nontransaction; pqxx
// throws if it fails.
std::string Postgres::freshDatabase() {
    std::string base = "postgresql://workshop@127.0.0.1:" + std::to_string(port_) + "/";
    std::string name = "workshop_" + std::to_string(++databases_);
    pqxx::connection c(base + "postgres");
    pqxx::nontransaction w(c);
    w.exec("CREATE DATABASE " + name);
    return base + name;
}

Postgres::~Postgres() {
    // Immediate mode skips the orderly shutdown that stop() makes, which is acceptable because
    // this cluster is not started again.
    run(asClusterUser(bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate stop"));
}

// The backend is a full PostgreSQL URL, "postgresql" for a new database on the shared cluster, or
// anything else for an SQLite file in the server's own directory. A failed start does not throw:
// tests check server() and print error().
TestServer::TestServer(const std::string& backend, server::LoginLimits limits, bool seeded, int threads,
                       const std::function<void(server::ServerConfig&)>& adjust) {
    dir_ = makeTempDir();
    server::ServerConfig config;
    certificate(config.certFile, config.keyFile);
    cert_ = config.certFile;
    if (backend.rfind("postgresql://", 0) == 0) {
        storeUrl_ = backend;
    } else if (backend == "postgresql") {
        Postgres* pg = Postgres::shared(&error_);
        if (!pg) return;
        storeUrl_ = pg->freshDatabase();
    } else {
        storeUrl_ = "sqlite:" + dir_ + "/workshop.sqlite3";
    }
    config.storeUrl = storeUrl_;
    config.limits = limits;
    // Zero or less keeps the configuration's own thread count.
    if (threads > 0) config.threads = threads;
    if (seeded) config.seedFile = sourcePath("/assets/workshop/seed.json");
    // Runs last so that a test can override any setting above. The certificate path and store URL
    // were copied earlier, so changes to those two do not reach this object's copies.
    if (adjust) adjust(config);
    server_ = server::WorkshopServer::start(config, &error_);
}

// Each call makes its own client and so a new connection. The server's self-signed certificate
// doubles as the trusted authority, which lets verification stay on. Without a reply, the result
// is a default Reply.
Reply TestServer::postRaw(const std::string& script, const std::string& body, const std::string& type) {
    httplib::SSLClient client("127.0.0.1", port());
    client.set_ca_cert_path(cert_.c_str());
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(20, 0);
    auto res = client.Post(("/databaser/" + script).c_str(), body, type.c_str());
    if (!res) return {};
    return {res->status, res->body};
}

Reply TestServer::post(const std::string& script, const Fields& fields) {
    return postRaw(script, formEncode(fields));
}

// Registers and then logs in, since only the login reply carries the id: "Logged|17" gives 17. A
// failed registration is recorded but does not stop the login attempt; a refused login returns -1.
int TestServer::account(const std::string& nick, const std::string& pass) {
    Reply r = post("userstart.php", {{"Login", nick}, {"Password", pass}, {"Registrate", "true"}});
    EXPECT_EQ(r.body, "Registred") << nick;
    r = post("userstart.php",
             {{"Login", nick}, {"Password", pass}, {"Registrate", "false"}, {"Device", "Android"}});
    if (r.body.rfind("Logged|", 0) != 0) return -1;
    return std::stoi(r.body.substr(7));
}

} // namespace destruct::test
