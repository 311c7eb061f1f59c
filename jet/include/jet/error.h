// Errors of the Jet engine: a value-or-error result for every public
// operation, and the exception that the parsing code raises internally.
#pragma once

#include <cassert>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace jet {

// What went wrong: its kind, the file it concerns, and one line that
// names the file, the structure or record concerned, and the cause.
// Callers decide by the kind; the parts let them word their own texts.
enum class ErrorKind {
    Format,      // not a file this engine opens (not Jet, ACE, password, encrypted, Jet 3 for writing)
    Damage,      // the file contradicts its format
    Constraint,  // a record breaks an index: index() names it, value() the key's values
    Io,          // the system refused a read or a write
    Usage,       // the caller asked for what cannot be done (no such table, a value that does not fit)
};

class Error {
public:
    // A usage error without a file.
    explicit Error(std::string message) : cause_(std::move(message)) {}
    // where: the structure or record concerned ("table 'T'"), may be empty.
    Error(ErrorKind kind, std::string file, std::string where, std::string cause)
        : kind_(kind), file_(std::move(file)), where_(std::move(where)), cause_(std::move(cause)) {}

    ErrorKind kind() const { return kind_; }
    const std::string& file() const { return file_; }
    const std::string& where() const { return where_; }
    const std::string& cause() const { return cause_; }
    // Constraint errors: the index and the values of the refused key.
    const std::string& index() const { return index_; }
    const std::string& value() const { return value_; }
    Error& withCause(std::string cause) {
        cause_ = std::move(cause);
        return *this;
    }
    Error& withConstraint(std::string index, std::string value) {
        index_ = std::move(index);
        value_ = std::move(value);
        return *this;
    }
    // "file: where: cause", the parts that are there.
    std::string message() const {
        std::string text = file_;
        for (const std::string* part : {&where_, &cause_}) {
            if (part->empty()) continue;
            if (!text.empty()) text += ": ";
            text += *part;
        }
        return text;
    }

private:
    ErrorKind kind_ = ErrorKind::Usage;
    std::string file_;
    std::string where_;
    std::string cause_;
    std::string index_;
    std::string value_;
};

// Either a T or an Error (like llvm::Expected). Test it before use.
template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

private:
    std::variant<T, Error> state_;
};

// Success or an Error, for operations without a result.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(failed_);
        return error_;
    }

private:
    Error error_{std::string()};
    bool failed_ = false;
};

using Status = Expected<void>;

// The engine's own exceptions, one per kind of Error. The public entry
// points catch these and only these: anything else (std::out_of_range, a
// failed assertion) is a bug of the engine and is not dressed up as a
// message for the user.
class JetError : public std::runtime_error {
public:
    JetError(ErrorKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    ErrorKind kind() const { return kind_; }

private:
    ErrorKind kind_;
};

// The file contradicts the format (raised by the code that reads pages).
class FormatError : public JetError {
public:
    explicit FormatError(const std::string& what) : JetError(ErrorKind::Damage, what) {}
};

// The file is not one this engine opens: not a Jet file, an ACE file, an
// encrypted or password-protected database.
class RefusedFormatError : public JetError {
public:
    explicit RefusedFormatError(const std::string& what) : JetError(ErrorKind::Format, what) {}
};

// The caller asked for something the engine does not do with this file: a
// value that does not fit its column, a table that cannot be written, a
// CSV line that does not match its header. The file is not at fault.
class UsageError : public JetError {
public:
    explicit UsageError(const std::string& what) : JetError(ErrorKind::Usage, what) {}

protected:
    UsageError(ErrorKind kind, const std::string& what) : JetError(kind, what) {}
};

// A record that an index refuses (a unique key already held, a required
// column Null): the index's name and the key's values.
class ConstraintError : public UsageError {
public:
    ConstraintError(const std::string& what, std::string index, std::string value)
        : UsageError(ErrorKind::Constraint, what), index_(std::move(index)), value_(std::move(value)) {}
    const std::string& index() const { return index_; }
    const std::string& value() const { return value_; }

private:
    std::string index_;
    std::string value_;
};

// The operating system refuses a read or a write.
class IoError : public JetError {
public:
    explicit IoError(const std::string& what) : JetError(ErrorKind::Io, what) {}
};

// The Error of an exception raised while working on file; where names the
// structure concerned.
inline Error errorOf(const JetError& e, std::string file, std::string where = {}) {
    Error error(e.kind(), std::move(file), std::move(where), e.what());
    if (const auto* constraint = dynamic_cast<const ConstraintError*>(&e)) {
        error.withConstraint(constraint->index(), constraint->value());
    }
    return error;
}

}  // namespace jet
