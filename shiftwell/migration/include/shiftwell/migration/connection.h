// A connection to one Access database file over our engine, in the manner
// of an ADO connection: Open with a connection string, a user id and a
// password; Close releases the file. Failures throw ProviderError with the
// provider's number.
//
// A connection for writing works on a copy beside the file (the file's name
// + ".transfer"): Close writes the copy out to disk and puts it in the
// file's place in one rename, Abandon drops it. A crash or kill in between
// leaves the file as it was when the connection opened, never half written.
// A copy that cannot be made whole is not left behind.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "jet/database.h"
#include "platform/file_system.h"

namespace shiftwell::migration {

enum class Access { Read, Write };

inline constexpr char kWorkingCopySuffix[] = ".transfer";

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file the connection string's data source names. The user
    // must be "Admin" with an empty password, as in a database without a
    // workgroup file.
    void Open(platform::FileSystem& fs, std::string_view connectionString,
              std::string_view userId, std::string_view password, Access access);
    // Releases the file; a write connection first puts its work in place.
    void Close();
    // Releases the file; a write connection drops its work.
    void Abandon();

    bool isOpen() const { return database_ != nullptr; }
    jet::Database& database() { return *database_; }
    // The file, as a Windows path ("C:\Inst\Quorvanta.mdb").
    const std::string& file() const { return winPath_; }
    // Whether this connection holds that file (a Windows path) open.
    bool holds(const platform::FileSystem& fs, std::string_view path) const;
    // An engine error's text, naming the file by its Windows path.
    std::string describe(const jet::Error& error) const;

private:
    [[noreturn]] void fail(const std::string& cause) const;
    void makeWorkingCopy();
    void dropWorkingCopy();  // removes the copy, whole or in part
    // Removes the rollback journal beside the file; fail()s when it stays.
    void discardJournalOf(const std::filesystem::path& file);
    void putWorkInPlace();

    std::unique_ptr<jet::Database> database_;
    Access access_ = Access::Read;
    std::string winPath_;
    std::filesystem::path host_;
    std::filesystem::path working_;  // write connections: the copy being worked on
};

}  // namespace shiftwell::migration
