// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace quorvane {

// The answer to a remote request as an HTTP status, with why it was refused: 200 done, 400 bad
// arguments, 401 PIN missing or wrong, 403 refused, 404 no such address or command, 409 the
// operator's control is disabled, 429 too many.
struct TRemoteAnswer {
    int Status = 200;
    QString Error;
};

} // namespace quorvane
