// SPDX-License-Identifier: GPL-3.0-or-later

#include "ErrorText.hpp"

QString ErrorBoxText(const std::string& message) {
    QString text = QString::fromStdString(message);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Code units compare, so "Disk full" gains a stop, while "Done." or a trailing newline stays
    // unchanged.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}
