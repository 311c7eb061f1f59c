#include "shiftwell/migration/connection.h"

#include <system_error>

#include "jet/rollback_journal.h"
#include "platform/durable_replace.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/migration/connection_strings.h"
#include "shiftwell/migration/provider_errors.h"

namespace shiftwell::migration {

namespace {

// A host path as the engine takes paths: UTF-8.
std::string engineText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

Connection::~Connection() {
    if (isOpen()) Abandon();
}

void Connection::Open(platform::FileSystem& fs, std::string_view connectionString,
                      std::string_view userId, std::string_view password, Access access) {
    if (isOpen()) Abandon();
    if (!platform::equalsNoCase(userId, "Admin") || !password.empty()) {
        throw ProviderError(EngineFailure::NotAValidAccount,
                            "Connection.Open: not a valid account name or password for user '" +
                                std::string(userId) + "'");
    }
    const std::optional<std::string> source = dataSourceOf(connectionString);
    if (!source || source->empty()) {
        throw ProviderError(EngineFailure::CannotOpenFile,
                            "Connection.Open: the connection string names no data source");
    }
    access_ = access;
    try {
        winPath_ = fs.fullPathText(*source);
    } catch (const platform::VbError& error) {
        winPath_ = *source;
        fail(error.what());
    }
    const std::optional<std::filesystem::path> host = fs.findHost(winPath_);
    if (!host || !fs.isFile(winPath_)) fail("could not find the file");
    host_ = *host;

    std::filesystem::path opened = host_;
    if (access == Access::Write) {
        makeWorkingCopy();
        opened = working_;
    }
    auto database = jet::Database::open(
        engineText(opened), access == Access::Write ? jet::OpenMode::ReadWrite : jet::OpenMode::ReadOnly);
    if (!database) {
        const std::string message = describe(database.error());
        dropWorkingCopy();
        throw ProviderError(EngineFailure::CannotOpenFile, message);
    }
    database_ = std::move(*database);
}

// A copy that could not be made whole (a full disk, a file size limit) is
// removed at once: part of a database is no use to anyone, and it would
// keep the space that was short.
//
// A rollback journal that an interrupted commit left beside an earlier
// working copy belongs to that copy: undone onto the new one, it would
// bring back its pages. It goes first, and then the earlier copy itself
// (copy_file's overwrite_existing is no help: MinGW's libstdc++ takes any
// two files of one volume for the same file and refuses the copy).
void Connection::makeWorkingCopy() {
    working_ = host_;
    working_ += kWorkingCopySuffix;
    discardJournalOf(working_);
    std::error_code ec;
    std::filesystem::remove(working_, ec);
    if (!ec) std::filesystem::copy_file(host_, working_, ec);
    if (ec) {
        dropWorkingCopy();
        fail("cannot make the working copy: " + ec.message());
    }
}

void Connection::dropWorkingCopy() {
    if (working_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(working_, ignored);
    (void)jet::discardRollbackJournal(engineText(working_));
    working_.clear();
}

void Connection::discardJournalOf(const std::filesystem::path& file) {
    const jet::Status discarded = jet::discardRollbackJournal(engineText(file));
    if (!discarded) fail(discarded.error().cause());
}

void Connection::Close() {
    if (!isOpen()) return;
    if (access_ == Access::Write) {
        putWorkInPlace();
    }
    database_.reset();
    working_.clear();
}

void Connection::putWorkInPlace() {
    const jet::Status closed = database_->close();
    if (!closed) {
        const std::string message = describe(closed.error());
        Abandon();
        throw ProviderError(EngineFailure::WriteFailed, message);
    }
    database_.reset();
    std::string cause;
    if (!platform::replaceDurably(working_, host_, cause)) {
        Abandon();
        throw ProviderError(EngineFailure::WriteFailed,
                            winPath_ + ": Connection.Close: cannot put the work in place: " + cause);
    }
}

void Connection::Abandon() {
    database_.reset();
    dropWorkingCopy();
}

bool Connection::holds(const platform::FileSystem& fs, std::string_view path) const {
    if (!isOpen()) return false;
    try {
        return platform::equalsNoCase(fs.fullPathText(path), winPath_);
    } catch (const platform::VbError&) {
        return false;
    }
}

std::string Connection::describe(const jet::Error& error) const {
    // The engine names the file it opened (the working copy of a write
    // connection); the operator knows the database by its Windows path.
    std::string message = winPath_;
    for (const std::string* part : {&error.where(), &error.cause()}) {
        if (!part->empty()) message += ": " + *part;
    }
    return message;
}

void Connection::fail(const std::string& cause) const {
    throw ProviderError(EngineFailure::CannotOpenFile,
                        winPath_ + ": Connection.Open: " + cause);
}

}  // namespace shiftwell::migration
