// The sealed credential file: owner-only, no secret in the clear, kept across runs, a damaged file survived.
#include "platform/core/log.h"
#include "platform/store/credential_store.h"
#include "support/run_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace destruct::test {
namespace {

// A missing file gives an empty string, in which no secret could ever be found, so the caller
// asserts that the file exists before it searches the contents.
std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CredentialFile, OwnerOnlySealedAndKept) {
    const std::string dir = makeTempDir();
    {
        // The inner scope closes this store before the files are inspected and reopened, so the
        // later loads can only be answered from disk.
        auto store = CredentialStore::openFile(dir);
        EXPECT_STREQ(store->backend(), "file");
        EXPECT_FALSE(store->load("Pass"));
        ASSERT_TRUE(store->save("Pass", "correct horse"));
        ASSERT_TRUE(store->save("Other", "x"));
    }
    for (const char* name : {"credentials.key", "credentials.sealed"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir + "/" + name).c_str(), &st), 0) << name;
        // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
        // group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(contents(dir + "/" + name).find("correct horse"), std::string::npos) << name;
    }
    auto again = CredentialStore::openFile(dir);
    EXPECT_EQ(again->load("Pass").value_or(""), "correct horse");
    again->remove("Pass");
    // `again` is still open here, so the removal must have reached the file during remove() and
    // not wait for the store's destruction.
    EXPECT_FALSE(CredentialStore::openFile(dir)->load("Pass"));
    EXPECT_EQ(CredentialStore::openFile(dir)->load("Other").value_or(""), "x");
}

TEST(CredentialFile, DamagedFileForgetsSecretsAndRecovers) {
    const std::string dir = makeTempDir();
    ASSERT_TRUE(CredentialStore::openFile(dir)->save("Pass", "secret"));
    // The temporary stream closes at the end of the statement, so the damage is on disk before the
    // next open. The key file is left as it was.
    std::ofstream(dir + "/credentials.sealed", std::ios::binary | std::ios::trunc)
        << "garbage that is long enough to open";
    log::setQuiet(true);
    auto store = CredentialStore::openFile(dir);
    EXPECT_FALSE(store->load("Pass"));
    ASSERT_TRUE(store->save("Pass", "fresh"));
    log::setQuiet(false);
    EXPECT_EQ(CredentialStore::openFile(dir)->load("Pass").value_or(""), "fresh");
}

} // namespace
} // namespace destruct::test
