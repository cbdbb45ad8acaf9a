// SPDX-License-Identifier: GPL-3.0-or-later

#include "TReportModel.hpp"

#include "ReportText.hpp"

using namespace quorvane;

const QColor TReportModel::kOverrunColour = QColor(0xc0, 0x10, 0x10);

TReportModel::TReportModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// Resetting tells every attached view to drop what it holds of the old rows before the new
// report's cues are counted again. The report is taken by value and moved into the model.
void TReportModel::SetReport(TShowReport report) {
    beginResetModel();
    m_report = std::move(report);
    endResetModel();
}

// Static, so a heading can be read without a model. Any number outside the Column enum,
// ColumnCount included, gets an empty string.
QString TReportModel::Heading(int column) {
    switch (column) {
    case ColNumber:
        return tr("Number");
    case ColTitle:
        return tr("Title");
    case ColScheduledStart:
        return tr("Scheduled Start");
    case ColScheduledEnd:
        return tr("Scheduled End");
    case ColActualStart:
        return tr("Actual Start");
    case ColActualEnd:
        return tr("Actual End");
    case ColPaused:
        return tr("Paused");
    case ColAdded:
        return tr("Added");
    case ColPlanned:
        return tr("Planned");
    case ColActual:
        return tr("Actual");
    case ColOverUnder:
        return tr("Over/Under");
    default:
        return {};
    }
}

// Static and shared by the display and accessible roles. Like Heading, an unknown column yields an
// empty string.
QString TReportModel::CellText(const TCueReport& cue, int column) {
    switch (column) {
    case ColNumber:
        return QString::number(cue.Number);
    case ColTitle:
        return QString::fromStdString(cue.Title);
    case ColScheduledStart:
        return ReportClockText(cue.ScheduledStart);
    case ColScheduledEnd:
        return ReportClockText(cue.ScheduledEnd);
    case ColActualStart:
        return ReportClockText(cue.ActualStart);
    case ColActualEnd:
        return ReportClockText(cue.ActualEnd);
    case ColPaused:
        return ReportDurationText(cue.Paused);
    // Minutes taken away leave a negative sum, which needs its sign.
    case ColAdded:
        return ReportSignedText(cue.Added);
    case ColPlanned:
        return ReportDurationText(cue.Planned);
    case ColActual:
        return ReportDurationText(cue.Actual);
    case ColOverUnder:
        return ReportSignedText(cue.OverUnder);
    default:
        return {};
    }
}

int TReportModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent would be a cell asking for children, so it gets none.
    return parent.isValid() ? 0 : static_cast<int>(m_report.Cues.size());
}

int TReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TReportModel::data(const QModelIndex& index, int role) const {
    // Asking for a row past the last cue gives an empty value instead of indexing past the vector.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TCueReport& cue = m_report.Cues[static_cast<std::size_t>(index.row())];
    // A cue with no over/under value, or one of exactly zero, never counts as overrun. +30 is
    // overrun; -15 and an empty value are not.
    const bool overran = cue.OverUnder && *cue.OverUnder > 0;
    switch (role) {
    case Qt::DisplayRole:
        return CellText(cue, index.column());
    case Qt::ForegroundRole:
        // Only the Actual and Over/Under cells turn red; the rest of an overrun row keeps the
        // view's colour.
        if (overran && (index.column() == ColOverUnder || index.column() == ColActual))
            return kOverrunColour;
        return {};
    case Qt::TextAlignmentRole:
        // Titles read from the left; the numbers and times sit to the right so their digits line
        // up down a column.
        if (index.column() == ColTitle)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::AccessibleTextRole: {
        // A screen reader hears the heading with the value, and the colour's meaning in words.
        QString text =
            Heading(index.column()) + QStringLiteral(": ") + CellText(cue, index.column());
        // For a zero or missing over/under only the heading and cell text are read out. A positive
        // value adds ", overran" and a negative one adds ", finished early".
        if (index.column() == ColOverUnder && cue.OverUnder && *cue.OverUnder != 0)
            text += *cue.OverUnder > 0 ? tr(", overran") : tr(", finished early");
        return text;
    }
    default:
        return {};
    }
}

QVariant TReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only display text has a heading. Vertical sections get nothing from the model, so the rows
    // carry no heading text.
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return Heading(section);
    return {};
}
