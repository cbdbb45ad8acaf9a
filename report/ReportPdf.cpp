// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReportPdf.hpp"

#include "ReportText.hpp"
#include "TReportModel.hpp"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <vector>

namespace quorvane {

namespace {

// Every length in the layout is in device dots at this resolution, since the writer is set to it
// and Dots converts millimetres with it: the 15 mm margins come to about 177 dots.
constexpr int kDotsPerInch = 300;
constexpr qreal kMarginMm = 15;
// The table's first point size; FitColumns steps down from it by half a point at a time.
constexpr qreal kBodyPoints = 7.5;
// Below this the table is no longer read comfortably on paper; a narrower page elides more.
constexpr qreal kSmallestPoints = 5.5;
// The width the title column must keep before FitColumns stops shrinking the font: about 354 dots
// at 300 dots an inch.
constexpr qreal kSmallestTitleMm = 30;

QString Tr(const char* text) {
    return QCoreApplication::translate("ReportPdf", text);
}

// Millimetres to dots, at 25.4 mm to the inch: 10 mm is 300 × 10 / 25.4, about 118.1 dots.
qreal Dots(qreal mm) {
    return mm * kDotsPerInch / 25.4;
}

const QColor kRule(0x80, 0x80, 0x80);
const QColor kShade(0xee, 0xee, 0xee);
const QColor kActualBar(0x3a, 0x6e, 0xa5);
const QColor kPlannedBar(0x30, 0x30, 0x30);

// Lays the report out page by page. It runs twice: once without a painter, to count the pages
// that "Page n of m" names, then drawing.
class TReportLayout {
public:
    // The columns are fitted once, here, so both runs of Run lay out with the same widths, line
    // and row heights, and the counting run meets the same page breaks as the drawing run.
    TReportLayout(const TShowReport& report, QPaintDevice& device, QRectF area)
        : m_report(report)
        , m_device(device)
        , m_area(area) {
        m_title.setBold(true);
        m_title.setPointSizeF(14);
        FitColumns();
    }

    // With a null painter every advance of m_y and every page break still happens, so the first
    // run's returned page number is the count the second run prints; `pages` of 0 prints just
    // "Page n". The footer of the last page is written here, since NewPage writes only the footers
    // of the pages it leaves.
    int Run(QPainter* painter, QPdfWriter* writer, int pages) {
        m_painter = painter;
        m_writer = writer;
        m_pages = pages;
        m_page = 1;
        PageTop();
        Table();
        Totals();
        Bars();
        PageFoot();
        return m_page;
    }

private:
    // Column widths from the widest text each holds, the title taking what is left; the font
    // shrinks until the title keeps a useful width.
    void FitColumns() {
        // The sizes tried are 7.5, 7.0, 6.5, 6.0 and 5.5 points: the loop stops at the first one
        // that leaves the title kSmallestTitleMm, and at 5.5 whatever width the title is left, its
        // titles then elided harder.
        for (qreal points = kBodyPoints;; points -= 0.5) {
            m_body = QFont();
            m_body.setPointSizeF(points);
            m_bold = m_body;
            m_bold.setBold(true);
            const QFontMetricsF body(m_body, &m_device);
            const QFontMetricsF bold(m_bold, &m_device);
            // The space on each side of a cell's text: 0.6 of an average character at this size.
            m_pad = body.averageCharWidth() * 0.6;
            qreal fixed = 0;
            for (int column = 0; column < TReportModel::ColumnCount; ++column) {
                if (column == TReportModel::ColTitle)
                    continue;
                // Headings wrap at their spaces, so their widest word counts.
                qreal widest = 0;
                for (const QString& word : TReportModel::Heading(column).split(QLatin1Char(' ')))
                    widest = std::max(widest, bold.horizontalAdvance(word));
                // No timing column is narrower than a signed length of an hour or more, even when
                // every cue's text is shorter.
                widest = std::max(widest, body.horizontalAdvance(QStringLiteral("+00:00:00")));
                for (const TCueReport& cue : m_report.Cues)
                    widest = std::max(widest,
                                      body.horizontalAdvance(TReportModel::CellText(cue, column)));
                // The text's width plus the padding on both sides; the same sum goes into the
                // fixed total that the title's width is taken from.
                m_widths[static_cast<std::size_t>(column)] = widest + 2 * m_pad;
                fixed += widest + 2 * m_pad;
            }
            // The title column takes what the other columns leave of the printable width.
            m_widths[TReportModel::ColTitle] = m_area.width() - fixed;
            if (m_widths[TReportModel::ColTitle] >= Dots(kSmallestTitleMm) ||
                points <= kSmallestPoints)
                break;
        }
        // Line and row heights come from the font the loop settled on; a table row is 1.4 lines
        // tall.
        m_line = QFontMetricsF(m_body, &m_device).height();
        m_row = m_line * 1.4;
    }

    QFontMetricsF Metrics(const QFont& font) const { return QFontMetricsF(font, &m_device); }

    // The footer goes on the page being left; only the drawing run has a writer to start a new
    // page on, while both runs count the page and lay out the header, which resets m_y and
    // m_bottom.
    void NewPage() {
        PageFoot();
        if (m_painter)
            m_writer->newPage();
        ++m_page;
        PageTop();
    }
    // Whether `height` more still ends above m_bottom, which keeps the page number's lines free.
    bool Fits(qreal height) const { return m_y + height <= m_bottom; }

    void Text(const QRectF& box, int flags, const QString& text, const QFont& font,
              const QColor& colour = Qt::black) {
        // The counting run lays text out without drawing it.
        if (!m_painter)
            return;
        m_painter->setFont(font);
        m_painter->setPen(colour);
        m_painter->drawText(box, flags, text);
    }

    // The show's name and day on every page.
    void PageTop() {
        // Each page starts at the top of the printable area; m_bottom keeps two lines at its foot,
        // the last of them holding the footer.
        m_y = 0;
        m_bottom = m_area.height() - m_line * 2;
        const QString name =
            m_report.ShowName.empty()
                ? Tr("Show report")
                : Tr("%1 \u2014 show report").arg(QString::fromStdString(m_report.ShowName));
        const qreal titleHeight = Metrics(m_title).height();
        Text(QRectF(0, m_y, m_area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
             Metrics(m_title).elidedText(name, Qt::ElideRight, m_area.width()), m_title);
        m_y += titleHeight;
        // The day is printed as stored, followed by the locale's long form of it in brackets when
        // it parses as an ISO date; text that does not parse is printed alone.
        const QDate date = QDate::fromString(QString::fromStdString(m_report.Day), Qt::ISODate);
        const QString day =
            date.isValid()
                ? QStringLiteral("%1 (%2)").arg(QString::fromStdString(m_report.Day),
                                                QLocale().toString(date, QLocale::LongFormat))
                : QString::fromStdString(m_report.Day);
        Text(QRectF(0, m_y, m_area.width(), m_line), Qt::AlignLeft | Qt::AlignVCenter, day, m_body);
        // The day's line and a blank one before the table.
        m_y += m_line * 2;
    }

    void PageFoot() {
        const QString text =
            m_pages > 0 ? Tr("Page %1 of %2").arg(m_page).arg(m_pages) : Tr("Page %1").arg(m_page);
        Text(QRectF(0, m_area.height() - m_line, m_area.width(), m_line), Qt::AlignCenter, text,
             m_body);
    }

    void TableHeading() {
        // Two lines high plus padding, with room for a heading that wraps once at a space; bottom
        // alignment sets one-line headings on the rule beneath.
        const qreal height = m_line * 2 + m_pad;
        if (m_painter)
            m_painter->fillRect(QRectF(0, m_y, m_area.width(), height), kShade);
        qreal x = 0;
        for (int column = 0; column < TReportModel::ColumnCount; ++column) {
            const qreal width = m_widths[static_cast<std::size_t>(column)];
            const int align = column == TReportModel::ColTitle ? Qt::AlignLeft : Qt::AlignRight;
            Text(QRectF(x + m_pad, m_y, width - 2 * m_pad, height),
                 align | Qt::AlignBottom | Qt::TextWordWrap, TReportModel::Heading(column), m_bold);
            x += width;
        }
        m_y += height;
        Rule();
    }

    void Rule() {
        if (m_painter) {
            m_painter->setPen(QPen(kRule, Dots(0.2)));
            m_painter->drawLine(QPointF(0, m_y), QPointF(m_area.width(), m_y));
        }
    }

    void Table() {
        // With no cues a single line stands in for the table, and no heading is drawn.
        if (m_report.Cues.empty()) {
            Text(QRectF(0, m_y, m_area.width(), m_row), Qt::AlignLeft | Qt::AlignVCenter,
                 Tr("No cue ran on this day."), m_body);
            m_y += m_row;
            return;
        }
        TableHeading();
        const QFontMetricsF body = Metrics(m_body);
        for (std::size_t index = 0; index < m_report.Cues.size(); ++index) {
            // A row that would cross m_bottom goes to a new page, which starts with the table's
            // heading again.
            if (!Fits(m_row)) {
                NewPage();
                TableHeading();
            }
            const TCueReport& cue = m_report.Cues[index];
            // Rows 1, 3, 5 and so on are shaded, counting from 0.
            if (m_painter && index % 2 == 1)
                m_painter->fillRect(QRectF(0, m_y, m_area.width(), m_row), kShade);
            // Only a known, positive over/under is an overrun; an unknown value, or one on time or
            // under, leaves the row black.
            const bool overran = cue.OverUnder && *cue.OverUnder > 0;
            qreal x = 0;
            for (int column = 0; column < TReportModel::ColumnCount; ++column) {
                const qreal width = m_widths[static_cast<std::size_t>(column)];
                QString text = TReportModel::CellText(cue, column);
                int align = Qt::AlignRight;
                if (column == TReportModel::ColTitle) {
                    // Only the title is elided: FitColumns made every other column as wide as its
                    // widest text.
                    text = body.elidedText(text, Qt::ElideRight, width - 2 * m_pad);
                    align = Qt::AlignLeft;
                }
                const bool red = overran && (column == TReportModel::ColOverUnder ||
                                             column == TReportModel::ColActual);
                Text(QRectF(x + m_pad, m_y, width - 2 * m_pad, m_row), align | Qt::AlignVCenter,
                     text, m_body, red ? TReportModel::kOverrunColour : QColor(Qt::black));
                x += width;
            }
            m_y += m_row;
        }
        // A rule under the last row closes the table.
        Rule();
    }

    void Totals() {
        QStringList lines;
        lines << Tr("Planned: %1").arg(ReportDurationText(m_report.Planned))
              << Tr("Actual: %1").arg(ReportDurationText(m_report.Actual))
              << Tr("Over/Under: %1").arg(ReportSignedText(m_report.OverUnder));
        QStringList overran;
        // MostOverrun holds indexes into Cues; one past the end is skipped, not printed.
        for (std::size_t index : m_report.MostOverrun) {
            if (index >= m_report.Cues.size())
                continue;
            const TCueReport& cue = m_report.Cues[index];
            overran << Tr("%1. %2 %3")
                           .arg(QString::number(cue.Number), QString::fromStdString(cue.Title),
                                ReportSignedText(cue.OverUnder));
        }
        if (!overran.isEmpty())
            lines << Tr("Most overrun:") << overran;
        // A blank line between the table and the totals.
        m_y += m_line;
        const QFontMetricsF body = Metrics(m_body);
        for (int i = 0; i < lines.size(); ++i) {
            // Each line checks for room on its own, so the overrun list can carry on over a page
            // break.
            if (!Fits(m_line * 1.3))
                NewPage();
            // The first three lines, planned, actual and over/under, are bold and the overrun list
            // plain; the over/under line is red only when the show's total over/under is positive.
            Text(QRectF(0, m_y, m_area.width(), m_line * 1.3), Qt::AlignLeft | Qt::AlignVCenter,
                 body.elidedText(lines[i], Qt::ElideRight, m_area.width()), i < 3 ? m_bold : m_body,
                 i == 2 && m_report.OverUnder > 0 ? TReportModel::kOverrunColour
                                                  : QColor(Qt::black));
            m_y += m_line * 1.3;
        }
    }

    // A bar a cue: its actual length filled (red for an overrun), its planned one outlined over it.
    void Bars() {
        // The longest planned or actual length spans the whole bar width; unknown lengths count as
        // 0, and when none is positive no chart is drawn at all, heading included.
        std::int64_t longest = 0;
        for (const TCueReport& cue : m_report.Cues)
            longest = std::max({longest, cue.Planned.value_or(0), cue.Actual.value_or(0)});
        if (longest <= 0)
            return;
        const qreal row = m_line * 1.25;
        const auto heading = [this, row] {
            Text(QRectF(0, m_y, m_area.width(), row), Qt::AlignLeft | Qt::AlignVCenter,
                 Tr("Planned (outline) against actual (filled) length; overruns in red"), m_bold);
            m_y += row;
        };
        m_y += m_line;
        // Room for the heading and two bars, so the heading does not stand alone at the foot of a
        // page.
        if (!Fits(row * 3))
            NewPage();
        heading();
        const QFontMetricsF body = Metrics(m_body);
        // The labels take 55 mm, about 650 dots, or a third of the width when that is narrower.
        const qreal labelWidth = std::min(Dots(55), m_area.width() / 3);
        const qreal barsWidth = m_area.width() - labelWidth - m_pad;
        // Dots per unit of length: with the longest at 600 and 1200 dots for the bars, scale is 2
        // and a cue of 300 gets a 600-dot bar.
        const qreal scale = barsWidth / static_cast<qreal>(longest);
        for (const TCueReport& cue : m_report.Cues) {
            if (!Fits(row)) {
                NewPage();
                heading();
            }
            const QString label = QStringLiteral("%1. %2").arg(QString::number(cue.Number),
                                                               QString::fromStdString(cue.Title));
            Text(QRectF(0, m_y, labelWidth - m_pad, row), Qt::AlignLeft | Qt::AlignVCenter,
                 body.elidedText(label, Qt::ElideRight, labelWidth - m_pad), m_body);
            if (m_painter) {
                // The bar is 70% of the row high, with 15% of the row above and below it.
                const qreal top = m_y + row * 0.15;
                const qreal height = row * 0.7;
                // The filled actual bar is drawn first and the planned outline over it, so an
                // outline shows the plan whether the cue ran longer or shorter.
                if (cue.Actual && *cue.Actual > 0) {
                    const bool overran = cue.OverUnder && *cue.OverUnder > 0;
                    m_painter->fillRect(
                        QRectF(labelWidth, top, static_cast<qreal>(*cue.Actual) * scale, height),
                        overran ? TReportModel::kOverrunColour : kActualBar);
                }
                if (cue.Planned && *cue.Planned > 0) {
                    m_painter->setPen(QPen(kPlannedBar, Dots(0.3)));
                    // No brush, so the outline's rectangle does not cover the filled bar beneath
                    // it.
                    m_painter->setBrush(Qt::NoBrush);
                    m_painter->drawRect(
                        QRectF(labelWidth, top, static_cast<qreal>(*cue.Planned) * scale, height));
                }
            }
            m_y += row;
        }
    }

    const TShowReport& m_report;
    QPaintDevice& m_device;
    const QRectF m_area;
    QFont m_title, m_body, m_bold;
    std::array<qreal, TReportModel::ColumnCount> m_widths{};
    qreal m_pad = 0, m_line = 0, m_row = 0, m_y = 0, m_bottom = 0;
    QPainter* m_painter = nullptr;
    QPdfWriter* m_writer = nullptr;
    int m_page = 1, m_pages = 0;
};

} // namespace

// The locale's territory is looked up in this list; Letter for a match, A4 for every other
// territory.
QPageSize ReportPageSize(const QLocale& locale) {
    static constexpr std::array kLetter = {
        QLocale::UnitedStates, QLocale::Canada,   QLocale::Mexico,      QLocale::Belize,
        QLocale::Chile,        QLocale::Colombia, QLocale::CostaRica,   QLocale::Guatemala,
        QLocale::Nicaragua,    QLocale::Panama,   QLocale::Philippines, QLocale::PuertoRico,
        QLocale::ElSalvador,   QLocale::Venezuela};
    const bool letter =
        std::find(kLetter.begin(), kLetter.end(), locale.territory()) != kLetter.end();
    return QPageSize(letter ? QPageSize::Letter : QPageSize::A4);
}

QString WriteReportPdf(const TShowReport& report, const QString& path, const QPageSize& page) {
    QPdfWriter writer(path);
    writer.setResolution(kDotsPerInch);
    writer.setPageSize(page);
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                          QPageLayout::Millimeter);
    writer.setCreator(QStringLiteral("Quorvane"));
    writer.setTitle(
        Tr("%1 \u2014 show report %2")
            .arg(QString::fromStdString(report.ShowName), QString::fromStdString(report.Day)));
    // The layout works in the printable area's own coordinates, 0,0 at its top-left corner inside
    // the margins, in dots at the writer's resolution.
    const QRect area = writer.pageLayout().paintRectPixels(kDotsPerInch);
    TReportLayout layout(report, writer, QRectF(0, 0, area.width(), area.height()));
    // The counting run comes before the painter begins on the writer, so it draws nothing and only
    // returns the page count.
    const int pages = layout.Run(nullptr, nullptr, 0);
    QPainter painter;
    // When the painter cannot begin, nothing is drawn and the error text names the path.
    if (!painter.begin(&writer))
        return Tr("The report could not be written to %1.").arg(path);
    layout.Run(&painter, &writer, pages);
    if (!painter.end())
        return Tr("The report could not be written to %1.").arg(path);
    // The writer says nothing of a disk that filled up on the way.
    if (QFileInfo(path).size() <= 0)
        return Tr("The report could not be written to %1.").arg(path);
    return {};
}

} // namespace quorvane
