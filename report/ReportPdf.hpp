// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ShowReport.hpp"

#include <QPageSize>
#include <QString>

class QLocale;

namespace quorvane {

// The paper a report is printed on where the operator lives: US Letter in the territories whose
// printers are loaded with it (as the Unicode CLDR lists them: the United States, Canada, Mexico,
// Belize, Chile, Colombia, Costa Rica, Guatemala, Nicaragua, Panama, the Philippines, Puerto Rico,
// El Salvador and Venezuela), A4 everywhere else.
QPageSize ReportPageSize(const QLocale& locale);

// The report as a PDF at `path`: a title with the show's name and day, the cue table (its
// heading on every page, titles cut short to fit the width), the totals, the cues that overran
// most, and a bar a cue of its actual length over its planned one; numbered pages. Returns why
// the file could not be written, empty when it was. Needs a QGuiApplication, for the fonts.
QString WriteReportPdf(const TShowReport& report, const QString& path, const QPageSize& page);

} // namespace quorvane
