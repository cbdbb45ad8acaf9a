// SPDX-License-Identifier: GPL-3.0-or-later

#include "EIniFileError.hpp"

#include <system_error>

namespace quorvane {

namespace {

// Turns a POSIX error number into the C library's text for it, through the portable generic
// category, so the message does not depend on the platform's own category.
std::string SystemText(int errorCode) {
    return std::generic_category().message(errorCode);
}

std::string MessageFor(EIniFileError::Operation operation, const std::string& path,
                       const std::string& reason) {
    // Only Open reads as "open"; the other operation, Create, is worded "create".
    const char* verb = operation == EIniFileError::Operation::Open ? "open" : "create";
    return std::string("Cannot ") + verb + " file \"" + path + "\". " + reason;
}

} // namespace

// Delegates so that the message and the fields are built in one place, then replaces the 0 that
// the other constructor stored. For Open, "a.ini" and ENOENT, the message reads "Cannot open file
// "a.ini". " followed by the system's text, and ErrorCode returns ENOENT.
EIniFileError::EIniFileError(Operation operation, const std::string& path, int errorCode)
    : EIniFileError(operation, path, SystemText(errorCode)) {
    m_errorCode = errorCode;
}

EIniFileError::EIniFileError(Operation operation, const std::string& path,
                             const std::string& reason)
    : std::runtime_error(MessageFor(operation, path, reason))
    , m_operation(operation)
    , m_path(path)
    , m_errorCode(0)
    , m_systemErrorText(reason) {}

} // namespace quorvane
