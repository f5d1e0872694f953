// The game's own workshop server: made on first start in the data dir, kept across starts, seeded.
#include "app/workshop_link.h"
#include "platform/store/pref_store.h"
#include "server/embedded.h"
#include "server/server_fixture.h"
#include "support/run_game.h"
#include "support/test_paths.h"
#include "workshop/seed_community.h"
#include "workshop/workshop_endpoint.h"

#include <httplib.h>

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace destruct::test {
namespace {

// Starts the embedded server in a data directory, talks to it over TLS, stops it and starts it
// again to see what lasts: certificate, accounts and seed. The second test drives linkWorkshop,
// which chooses between a configured host and an own server and leaves its choice in the shared
// WorkshopEndpoint::current(). The last test loads the shipped seed file and then a faulty one.
// slurp and ask serve these tests by reading a whole file and posting one query.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Posts to a server the way the game's client does: TLS checked against the one trusted certificate.
std::string ask(const WorkshopEndpoint& at, const std::string& body) {
    auto colon = at.baseUrl.rfind(':');
    httplib::SSLClient client("127.0.0.1", std::stoi(at.baseUrl.substr(colon + 1)));
    client.set_ca_cert_path(at.caFile.c_str());
    client.enable_server_certificate_verification(true);
    auto res = client.Post("/databaser/usercontroller.php", body, "application/x-www-form-urlencoded");
    // A failed connection comes back as text that matches no expected reply, so the failing check
    // prints its cause.
    return res ? res->body : "no reply: " + httplib::to_string(res.error());
}

TEST(EmbeddedWorkshop, StartsOnLoopbackWithItsOwnCertificateAndKeepsItsStore) {
    std::string dir = makeTempDir() + "/data";
    std::string seed = sourcePath("/assets/workshop/seed.json");
    std::string error;
    auto first = server::startEmbedded(dir, seed, &error);
    ASSERT_TRUE(first.server) << error;
    EXPECT_EQ(first.baseUrl.rfind("https://127.0.0.1:", 0), 0u) << first.baseUrl;
    struct stat key {};
    ASSERT_EQ(stat((dir + "/workshop-key.pem").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u) << "the private key is for the owner only";
    // The store holds password hashes: it, its write-ahead log and the data dir are the owner's only.
    for (const char* file : {"", "/workshop.sqlite3", "/workshop.sqlite3-wal", "/workshop.sqlite3-shm"}) {
        // The empty name stands for the data dir itself, which needs 0700 to be entered; the files
        // need 0600. SQLite normally removes the -wal and -shm files when the last connection
        // closes, so this must run while the first server is up.
        struct stat st {};
        ASSERT_EQ(stat((dir + file).c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, *file ? 0600u : 0700u) << dir + file;
    }
    WorkshopEndpoint at{first.baseUrl, first.caFile};
    EXPECT_EQ(ask(at, "Asker=getusersamount"), "28");
    std::string body = formEncode({{"Login", "Keeper"}, {"Password", "secret1"}, {"Registrate", "true"}});
    // Registration goes to userstart.php, while ask posts only to usercontroller.php, hence a
    // client of its own.
    httplib::SSLClient reg("127.0.0.1", first.server->port());
    reg.set_ca_cert_path(at.caFile.c_str());
    reg.enable_server_certificate_verification(true);
    auto res = reg.Post("/databaser/userstart.php", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "Registred");
    std::string cert = slurp(first.caFile);
    // The first server must be gone before the second opens the same directory; the certificate
    // was read beforehand for the comparison.
    first.server.reset();

    auto second = server::startEmbedded(dir, seed, &error);
    ASSERT_TRUE(second.server) << error;
    EXPECT_EQ(slurp(second.caFile), cert) << "the certificate is made once";
    // The port may differ after a restart, so the endpoint is built anew from the second server.
    WorkshopEndpoint again{second.baseUrl, second.caFile};
    EXPECT_EQ(ask(again, "Asker=getusersamount"), "28") << "a store with accounts is not seeded again";
    httplib::SSLClient login("127.0.0.1", second.server->port());
    login.set_ca_cert_path(again.caFile.c_str());
    login.enable_server_certificate_verification(true);
    res = login.Post(
        "/databaser/userstart.php",
        formEncode(
            {{"Login", "Keeper"}, {"Password", "secret1"}, {"Registrate", "false"}, {"Device", "Android"}}),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    // Logging in with the password given before the restart shows that the account was kept in the
    // store.
    EXPECT_EQ(res->body.rfind("Logged|", 0), 0u) << res->body;
}

TEST(EmbeddedWorkshop, TheHostSettingDecidesWhichServerTheClientUses) {
    std::string dir = makeTempDir();
    auto prefs = PrefStore::inMemory();
    // The trailing slash is dropped from the base URL, as the check below expects.
    prefs->setString(kWorkshopHost, "https://workshop.invalid:8443/");
    prefs->setString(kWorkshopCertificate, "/etc/workshop.pem");
    auto none = linkWorkshop(*prefs, dir, sourcePath("/assets"));
    // With a host set, no server of its own is started and the returned pointer is empty.
    EXPECT_FALSE(none);
    EXPECT_EQ(WorkshopEndpoint::current().baseUrl, "https://workshop.invalid:8443");
    EXPECT_EQ(WorkshopEndpoint::current().caFile, "/etc/workshop.pem");

    // The certificate preference stays set; without a host the own server's certificate must still
    // be the one used.
    prefs->remove(kWorkshopHost);
    auto own = linkWorkshop(*prefs, dir, sourcePath("/assets"));
    ASSERT_TRUE(own);
    EXPECT_EQ(WorkshopEndpoint::current().baseUrl, "https://127.0.0.1:" + std::to_string(own->port()));
    EXPECT_EQ(WorkshopEndpoint::current().caFile, dir + "/workshop-cert.pem");
    // Random maps come with their owner and the seed community's votes.
    std::string reply = ask(WorkshopEndpoint::current(), "Asker=getrandommap3&ID=-1&Slot=1&Params=1%2F0");
    EXPECT_NE(reply.find("|-1/"), std::string::npos) << reply;
    // A rating of zero would show as "0%" right after "|-1/", so its absence means that the seeded
    // votes were counted.
    EXPECT_EQ(reply.find("|-1/0%"), std::string::npos)
        << "the best map has a rating: " << reply.substr(0, 40);
    // The endpoint is shared by the whole process, and the server it names stops when own goes out
    // of scope.
    WorkshopEndpoint::current() = {};
}

TEST(SeedCommunity, ShippedSeedHasEnoughPublicMapsAndABrokenOneIsNamed) {
    std::vector<std::string> errors;
    SeedCommunity seed = loadSeedCommunity(sourcePath("/assets/workshop/seed.json"), errors);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    int maps = 0;
    for (const auto& a : seed.accounts)
        for (const auto& m : a.maps)
            maps += m.isPublic ? 1 : 0;
    EXPECT_GE(maps, 25);
    EXPECT_GE(seed.accounts.size(), 3u);

    std::string bad = makeTempDir() + "/seed.json";
    // Three faults, reported in file order: "zero" where the second map's record needs a number,
    // the nickname admin, and a vote by Fine on its own map. The first map is valid and must add
    // no error.
    std::ofstream(bad)
        << R"({"accounts": [{"nickname": "Fine", "maps": [{"slot": 0, "text": "1/0/0/0/0/0/0/0/100|"},
        {"slot": 1, "text": "1/0/zero/0/0/0/0/0/100|"}]}, {"nickname": "admin"}],
        "votes": [{"voter": "Fine", "owner": "Fine", "slot": 0, "value": 1}]})";
    errors.clear();
    loadSeedCommunity(bad, errors);
    // An ASSERT, since the lines below index the list up to 2.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("seed.json: accounts[0].maps[1].text: record 0"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("accounts[1].nickname: Invalid word:admin"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("votes[0]"), std::string::npos) << errors[2];
}

} // namespace
} // namespace destruct::test
