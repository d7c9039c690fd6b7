#pragma once
// Errors raised by the runtime services and the toolkit. Each carries what
// failed in words a user can act on; handlers decide by kind().

#include <stdexcept>
#include <string>

namespace trevnik::platform {

enum class ErrorKind {
    TypeMismatch,   // text that is not a number where a number was needed
    NoSuchControl,  // a control name that the form does not have
    FileIo,         // a file operation failed; the message names path and reason
    FileBusy,       // another program held the file for longer than was waited;
                    // the same operation may well succeed a moment later
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message)
        : std::runtime_error(message), m_kind(kind) {}

    ErrorKind kind() const noexcept { return m_kind; }

private:
    ErrorKind m_kind;
};

}  // namespace trevnik::platform
