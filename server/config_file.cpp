// Config file lines to command-line words, so the command line (read after) wins over the file.
#include "server/config_file.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace destruct::server {
namespace {

// The options that take a value, and the flags, as the command line names them.
const std::vector<std::string> kValueKeys = {"address",
                                             "port",
                                             "cert",
                                             "key",
                                             "self-signed",
                                             "store",
                                             "seed",
                                             "threads",
                                             "hash-threads",
                                             "log-level",
                                             "connections-per-address"};
const std::vector<std::string> kFlagKeys = {"no-seed"};

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool contains(const std::vector<std::string>& keys, const std::string& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

} // namespace

bool storeUrlHasPassword(const std::string& url) {
    if (url.find("password=") != std::string::npos) return true;
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    size_t at = url.find('@', scheme + 3), slash = url.find('/', scheme + 3);
    if (at == std::string::npos || (slash != std::string::npos && slash < at)) return false;
    return url.substr(scheme + 3, at - scheme - 3).find(':') != std::string::npos;
}

bool readConfigFile(const std::string& path, std::vector<std::string>& args, std::string& error) {
    std::ifstream in(path);
    if (!in) return error = "cannot read the config file " + path, false;
    std::vector<std::string> words;
    bool secret = false;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        size_t eq = line.find('=');
        if (eq == std::string::npos) return error = where + "expected key = value", false;
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (contains(kFlagKeys, key)) {
            if (value != "yes" && value != "true") return error = where + key + " takes yes or true", false;
            words.push_back("--" + key);
        } else if (contains(kValueKeys, key)) {
            if (value.empty()) return error = where + key + " needs a value", false;
            words.insert(words.end(), {"--" + key, value});
            secret = secret || (key == "store" && storeUrlHasPassword(value));
        } else {
            return error = where + "unknown key " + key, false;
        }
    }
    struct stat st {};
    if (secret && stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
        return error = path +
                       " holds the store's password and others than its owner may read it (chmod 600 " +
                       path + ", or keep the password in ~/.pgpass)",
               false;
    args.insert(args.end(), words.begin(), words.end());
    return true;
}

} // namespace destruct::server
