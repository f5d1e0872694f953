// The store's tables as both back ends create them, one migration step per schema version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace destruct::server {

// Step i brings a store from version i to version i + 1. Written in the SQL that SQLite and
// PostgreSQL both accept; "SERIAL_ID" is replaced by each back end's auto-numbered key.
inline const std::vector<std::string_view>& schemaSteps() {
    static const std::vector<std::string_view> steps = {
        R"(CREATE TABLE accounts (
             id SERIAL_ID,
             nickname TEXT NOT NULL UNIQUE,
             pass_hash TEXT NOT NULL,
             created BIGINT NOT NULL);
           CREATE TABLE maps (
             owner BIGINT NOT NULL REFERENCES accounts(id),
             slot INTEGER NOT NULL CHECK (slot BETWEEN 0 AND 4),
             text TEXT NOT NULL,
             public INTEGER NOT NULL DEFAULT 0,
             published BIGINT NOT NULL,
             rating INTEGER NOT NULL DEFAULT 0,
             PRIMARY KEY (owner, slot));
           CREATE INDEX maps_public ON maps (public, published);
           CREATE INDEX maps_rated ON maps (public, rating);
           CREATE TABLE votes (
             voter BIGINT NOT NULL REFERENCES accounts(id),
             owner BIGINT NOT NULL,
             slot INTEGER NOT NULL,
             value INTEGER NOT NULL CHECK (value IN (-1, 1)),
             PRIMARY KEY (voter, owner, slot),
             FOREIGN KEY (owner, slot) REFERENCES maps (owner, slot) ON DELETE CASCADE);
           CREATE INDEX votes_map ON votes (owner, slot);
           CREATE TABLE login_failures (
             key TEXT NOT NULL,
             at BIGINT NOT NULL);
           CREATE INDEX login_failures_key ON login_failures (key, at);)",
        // Login tries are counted before they are checked (at Unix milliseconds), each with an id so that
        // a right one can be taken back; "folded" is the look-alike form of the nickname (filled in by the
        // back end for accounts made before), unique among accounts.
        R"(DROP TABLE login_failures;
           CREATE TABLE login_attempts (
             id SERIAL_ID,
             key TEXT NOT NULL,
             at BIGINT NOT NULL);
           CREATE INDEX login_attempts_key ON login_attempts (key, at);
           ALTER TABLE accounts ADD COLUMN folded TEXT;
           CREATE UNIQUE INDEX accounts_folded ON accounts (folded);)",
    };
    return steps;
}

// Migration step `version` in a back end's SQL: "SERIAL_ID" becomes serialId, its auto-numbered key.
inline std::string schemaStep(std::size_t version, std::string_view serialId) {
    std::string step(schemaSteps()[version]);
    for (std::size_t at; (at = step.find("SERIAL_ID")) != std::string::npos;)
        step.replace(at, 9, serialId);
    return step;
}

// The queries both back ends prepare, with PostgreSQL's placeholders "$1".."$n" (SQLite binds them by
// name).
namespace sql {
// Taken when either the nickname or its folded form is.
inline constexpr const char* kCreateAccount = "INSERT INTO accounts (nickname, pass_hash, created, folded) "
                                              "VALUES ($1, $2, $3, $4) ON CONFLICT DO NOTHING RETURNING id";
inline constexpr const char* kFoldedTaken = "SELECT 1 FROM accounts WHERE folded = $1";
inline constexpr const char* kUnfolded = "SELECT id, nickname FROM accounts WHERE folded IS NULL";
inline constexpr const char* kSetFolded = "UPDATE accounts SET folded = $2 WHERE id = $1";
inline constexpr const char* kFindAccount =
    "SELECT id, nickname, pass_hash FROM accounts WHERE nickname = $1";
inline constexpr const char* kAccountCount = "SELECT COUNT(*) FROM accounts";
inline constexpr const char* kSlot = "SELECT text, public, (SELECT COALESCE(SUM(value), 0) FROM votes v "
                                     "WHERE v.owner = m.owner AND v.slot = m.slot) "
                                     "FROM maps m WHERE owner = $1 AND slot = $2";
inline constexpr const char* kAvailability = "SELECT slot, public FROM maps WHERE owner = $1";
inline constexpr const char* kUpsertSlot =
    "INSERT INTO maps (owner, slot, text, public, published) VALUES ($1, $2, $3, 0, $4) "
    "ON CONFLICT (owner, slot) DO UPDATE SET text = excluded.text";
inline constexpr const char* kDeleteSlot = "DELETE FROM maps WHERE owner = $1 AND slot = $2";
inline constexpr const char* kDeleteVotes = "DELETE FROM votes WHERE owner = $1 AND slot = $2";
inline constexpr const char* kResetRating = "UPDATE maps SET rating = 0 WHERE owner = $1 AND slot = $2";
inline constexpr const char* kSetPublic =
    "UPDATE maps SET public = $3, published = CASE WHEN public = 0 AND $3 = 1 THEN $4 ELSE published END "
    "WHERE owner = $1 AND slot = $2";
inline constexpr const char* kPublicCount = "SELECT COUNT(*) FROM maps WHERE public = 1";
inline constexpr const char* kVote = "INSERT INTO votes (voter, owner, slot, value) VALUES ($1, $2, $3, $4) "
                                     "ON CONFLICT (voter, owner, slot) DO UPDATE SET value = excluded.value";
// The map's total, kept with it so that the random-map filters need not add up votes.
inline constexpr const char* kRecount = "UPDATE maps SET rating = (SELECT COALESCE(SUM(value), 0) FROM votes "
                                        "v WHERE v.owner = $1 AND v.slot = $2) "
                                        "WHERE owner = $1 AND slot = $2";
inline constexpr const char* kMapOwner =
    "SELECT owner FROM maps WHERE owner = $1 AND slot = $2 AND public = 1";
// PostgreSQL: holds the map's row, so that two votes on it recount one after the other.
inline constexpr const char* kMapOwnerLocked =
    "SELECT owner FROM maps WHERE owner = $1 AND slot = $2 AND public = 1 FOR UPDATE";
inline constexpr const char* kAttemptsSince =
    "SELECT COUNT(*), COALESCE(MAX(at), 0) FROM login_attempts WHERE key = $1 AND at >= $2";
inline constexpr const char* kAddAttempt =
    "INSERT INTO login_attempts (key, at) VALUES ($1, $2) RETURNING id";
inline constexpr const char* kForgetAttempt = "DELETE FROM login_attempts WHERE id = $1";
inline constexpr const char* kForgetKey = "DELETE FROM login_attempts WHERE key = $1";
inline constexpr const char* kForgetAttemptsBefore = "DELETE FROM login_attempts WHERE at < $1";
// PostgreSQL: one counter's turn, so that two processes cannot both count a key under its limit.
inline constexpr const char* kLockKey = "SELECT pg_advisory_xact_lock(7316002, hashtext($1))";

// One public map as the random-map reply shows it, with the asker $3's own vote (NULL: none).
inline constexpr const char* kFetchMap =
    "SELECT a.nickname, m.text, m.rating, "
    "(SELECT value FROM votes v WHERE v.voter = $3 AND v.owner = m.owner AND v.slot = m.slot) "
    "FROM maps m JOIN accounts a ON a.id = m.owner WHERE m.owner = $1 AND m.slot = $2";
} // namespace sql

} // namespace destruct::server
