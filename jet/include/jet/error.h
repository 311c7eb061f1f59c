// Errors of the Jet engine: a value-or-error result for every public
// operation, and the exception that the parsing code raises internally.
#pragma once

#include <cassert>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace jet {

// What went wrong, as one line that names the file, the routine or the
// structure being read, and the cause.
class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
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

// The engine's own error kinds. The public entry points catch these and
// only these: anything else (std::out_of_range, a failed assertion) is a
// bug of the engine and is not dressed up as a message for the user.
class JetError : public std::runtime_error {
public:
    explicit JetError(const std::string& what) : std::runtime_error(what) {}
};

// The file contradicts the format (raised by the code that reads pages).
class FormatError : public JetError {
public:
    explicit FormatError(const std::string& what) : JetError(what) {}
};

// The caller asked for something the engine does not do with this file: a
// value that does not fit its column, a table that cannot be written, a
// CSV line that does not match its header. The file is not at fault.
class UsageError : public JetError {
public:
    explicit UsageError(const std::string& what) : JetError(what) {}
};

// The operating system refuses a read or a write.
class IoError : public JetError {
public:
    explicit IoError(const std::string& what) : JetError(what) {}
};

}  // namespace jet
