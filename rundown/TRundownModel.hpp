// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ShowDocument.hpp"

#include <QAbstractTableModel>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The open show as a table, one row a cue, for the rundown window. Every edit made through the
// table goes to the show document, so that it is saved at once and can be undone; text that
// does not read as the column's value is refused, the cue unchanged, and Refused says why.
//
// The table holds a copy of what it shows and follows the document by comparing: an edit that
// inserts, removes or moves one cue reaches the view as that row inserted, removed or moved, so
// that the selection stays on the same cue; any other change is the rows that differ.
//
// The Length column holds a cue's duration or the time of day it ends at. Its text is a
// duration ("1:02:03", "45:00", "90s", "10m", "1h30m", plain seconds) or, for a cue that ends
// at a time of day, that time after "ends" or "@" ("ends 14:30", "@2:30 PM"); a cue that counts
// down to a timecode shows "ends TC" and the timecode, which reads back the same. The Ends At TC
// and Start At TC columns hold a cue's timecodes, "01:00:00:00"; they come last, after the
// columns the table always had.
//
// UI thread only. The document must outlive the model's watching of it: the watchers do nothing
// once the model is gone, but the document keeps them.
class TRundownModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColNumber,
        ColTitle,
        ColSpeaker,
        ColLength,
        ColWarning,
        ColMode,
        ColScheduledStart,
        ColEndAction,
        ColSkip,
        ColNotes,
        ColActualStart,
        ColActualEnd,
        ColOverUnder,
        ColEndsAtTimecode,
        ColStartAtTimecode,
        ColumnCount
    };

    using TOperatorRun = std::function<void(const std::function<void()>&)>;

    // `run` wraps every edit the table makes, as the operator's actions are wrapped elsewhere.
    explicit TRundownModel(quorvane::TShowDocument& document, TOperatorRun run = {},
                           QObject* parent = nullptr);
    ~TRundownModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // One cue dragged to another place among the others.
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Reads the show again and tells the view what differs.
    void Refresh();
    // Reads only the running cue's offset, which moves while the time passes; repaints its cell
    // when it changed.
    void RefreshOffset();
    // The offset last read, for the window's own line.
    std::optional<std::int64_t> Offset() const { return m_offset; }

    // Where a cue dropped before the row `dropRow` ends up, as TShowDocument::Move takes it;
    // a drop past the last row is -1. None for a drop that leaves the cue where it is.
    static std::optional<std::size_t> DropTarget(std::size_t from, int dropRow, std::size_t count);

    // The Length column's text for a cue, and the cue with `text` read into it; none for text
    // that is neither a duration nor "ends" with a time of day or "TC" and a timecode.
    static QString LengthText(const quorvane::TCue& cue);
    static std::optional<quorvane::TCue> WithLength(quorvane::TCue cue, const QString& text);

signals:
    // Text typed into a cell was refused; the message says what the column takes.
    void Refused(const QString& message);

private:
    // What one row shows, kept so that a change can be told from the last one.
    struct TRow {
        quorvane::TCue Cue;
        std::optional<quorvane::TCueSlot> Slot;
        quorvane::TActualTimes Actual;
        bool Current = false;
        bool Next = false;

        bool operator==(const TRow&) const = default;
    };

    std::vector<TRow> RowsNow() const;
    void FollowStructure(const std::vector<TRow>& rows);
    QVariant DisplayText(const TRow& row, int column, std::size_t index) const;
    QVariant ToolTip(const TRow& row, int column, std::size_t index) const;
    std::optional<QString> OverUnderText(const TRow& row) const;
    bool Edit(std::size_t index, int column, const QVariant& value);
    void Run(const std::function<void()>& work);

    quorvane::TShowDocument& m_document;
    TOperatorRun m_run;
    std::vector<TRow> m_rows;
    std::optional<std::int64_t> m_offset;
    // Set false when the model goes, for the watchers the document keeps.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
