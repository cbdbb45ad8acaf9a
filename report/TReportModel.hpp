// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ShowReport.hpp"

#include <QAbstractTableModel>
#include <QColor>

// The report's cues as a read-only table, one row a cue, in the CSV's column order. An overrun
// shows its over/under in red. UI thread only.
class TReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColNumber,
        ColTitle,
        ColScheduledStart,
        ColScheduledEnd,
        ColActualStart,
        ColActualEnd,
        ColPaused,
        ColAdded,
        ColPlanned,
        ColActual,
        ColOverUnder,
        ColumnCount
    };
    // The colour of an overrun, here and in the PDF.
    static const QColor kOverrunColour;

    explicit TReportModel(QObject* parent = nullptr);

    void SetReport(quorvane::TShowReport report);
    const quorvane::TShowReport& Report() const { return m_report; }

    // The column's heading, as the CSV names it.
    static QString Heading(int column);
    // The text of one cue's cell.
    static QString CellText(const quorvane::TCueReport& cue, int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    quorvane::TShowReport m_report;
};
