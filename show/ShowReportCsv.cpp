// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowReport.hpp"

namespace quorvane {

std::string ReportCsv(const TShowReport&) {
    return std::string("\xEF\xBB\xBF") + kReportCsvHeader + "\r\n";
}

} // namespace quorvane
