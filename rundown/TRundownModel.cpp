// SPDX-License-Identifier: GPL-3.0-or-later

#include "TRundownModel.hpp"

#include "CueTimeText.hpp"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMimeData>
#include <algorithm>
#include <utility>

using namespace quorvane;

namespace {

// The drag format used for moving cues. Its payload is the dragged row's number as decimal text,
// and a drop that lacks this format is refused.
const QString kRowMimeType = QStringLiteral("application/x-quorvane-rundown-row");

// The current cue stands out from across the stage; the next one is marked more quietly.
const QColor kCurrentBackground(0xFF, 0xD8, 0x6E);
// The next cue's background is paler than the current cue's so that the two markings do not
// compete.
const QColor kNextBackground(0xD4, 0xE6, 0xFF);
// Grey text marks a skipped cue and a scheduled start that the schedule computed rather than one
// the cue holds.
const QColor kQuietText(0x80, 0x80, 0x80);

// The view's explicit length is passed on, so the text converts correctly even when the view is
// not null-terminated.
QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The result is UTF-8, which matches the encoding that ToQt reads back.
std::string ToStd(const QString& text) {
    return text.toStdString();
}

// A time on the show's scale, which passes a day after midnight, as the clock shows it.
QString ClockText(std::int64_t showTime) {
    // The time is folded into one day. Adding a day before the second modulo keeps negative times
    // in range, because C++ `%` keeps the sign of the dividend. With 86400 seconds a day, 90000
    // becomes 3600 (01:00) and -60 becomes 86340 (23:59).
    const std::int64_t second = (showTime % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
    return ToQt(TimeOfDayText(static_cast<std::int32_t>(second)));
}

// A value's position here is the integer that EditRole reports for the End Action column and that
// Choice maps back, so reordering this array changes what those indices mean.
constexpr CueEndAction kEndActions[] = {CueEndAction::None, CueEndAction::LoadNext,
                                        CueEndAction::RunNext};
// The same position contract holds for the Counter Mode column: IndexOf gives the index, and
// Choice turns it back into the mode.
constexpr CounterMode kModes[] = {CounterMode::CountDownToZero, CounterMode::CountUpToStart,
                                  CounterMode::CountDownToMin, CounterMode::CountUpToMax};

// A combo box's item index, or the caption of one of `names`.
template <class T, std::size_t N>
std::optional<T> Choice(const QVariant& value, const T (&items)[N], std::string_view (*name)(T)) {
    // A string must equal one caption exactly, case included. A string that matches none is
    // refused and is never reread as a number.
    if (value.typeId() == QMetaType::QString) {
        for (T item : items)
            if (value.toString() == ToQt(name(item)))
                return item;
        return std::nullopt;
    }
    // Any non-string value is read as an item index. For kModes, 3 gives CountUpToMax, while 3 for
    // kEndActions is out of range and gives none.
    bool ok = false;
    const int index = value.toInt(&ok);
    if (!ok || index < 0 || index >= static_cast<int>(N))
        return std::nullopt;
    return items[index];
}

// When the item is not in the array, std::find returns the end, so the result is N, one past the
// last valid index.
template <class T, std::size_t N> int IndexOf(T item, const T (&items)[N]) {
    return static_cast<int>(std::find(items, items + N, item) - items);
}

// Either break character counts, so a bare carriage return cannot slip a second line into a
// one-line field.
bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

// The rows and the offset are captured before watching starts, so the first Refresh compares
// against the state the model was built with.
TRundownModel::TRundownModel(TShowDocument& document, TOperatorRun run, QObject* parent)
    : QAbstractTableModel(parent)
    , m_document(document)
    , m_run(std::move(run)) {
    m_rows = RowsNow();
    m_offset = m_document.Runner().Offset();
    // The lambda holds its own copy of the shared flag, so the flag outlives the model. After
    // destruction it reads false, and the watcher the document keeps does nothing.
    const auto refresh = [this, alive = m_alive] {
        if (*alive)
            Refresh();
    };
    // The runner tells of every change to the show, also when a show is opened or closed; the
    // document's own notice is about its file and undo history, which the table does not show.
    m_document.Runner().Changed.Watch(refresh);
}

// The document still holds the watcher after the model is gone; clearing the flag is what stops it
// from calling Refresh on a destroyed object.
TRundownModel::~TRundownModel() {
    *m_alive = false;
}

// Without an operator wrapper, the edit runs at once; otherwise the work is handed to `m_run`.
void TRundownModel::Run(const std::function<void()>& work) {
    if (m_run)
        m_run(work);
    else
        work();
}

// ---- following the document -------------------------------------------------------------------

std::vector<TRundownModel::TRow> TRundownModel::RowsNow() const {
    // The whole table is rebuilt as plain values, so it can be compared field by field with the
    // previous copy.
    const TShowRunner& runner = m_document.Runner();
    const TShow& show = runner.Show();
    const auto schedule = ScheduleOf(show);
    const auto current = runner.Current();
    const auto next = runner.NextIndex();
    std::vector<TRow> rows(show.Count());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Cue = show.Cues[i];
        rows[i].Slot = schedule[i];
        // A cue past the end of the runner's actual times keeps default actual times, leaving its
        // Actual Start and Actual End cells empty.
        if (i < runner.Actual().size())
            rows[i].Actual = runner.Actual()[i];
        rows[i].Current = current == i;
        rows[i].Next = next == i;
    }
    return rows;
}

// Only the cues are compared here, not the schedule or run state, so a cue whose slot merely
// shifted still counts as the same row. Afterwards `m_rows` always has as many entries as `rows`,
// which Refresh relies on.
void TRundownModel::FollowStructure(const std::vector<TRow>& rows) {
    const std::size_t before = m_rows.size();
    const std::size_t after = rows.size();
    const auto same = [&](std::size_t old, std::size_t now) {
        return m_rows[old].Cue == rows[now].Cue;
    };
    // This counts the leading positions whose cues match in both copies. When every position up to
    // `common` matches, the result is `common` itself, which is the end.
    const auto firstDifference = [&](std::size_t common) {
        std::size_t i = 0;
        while (i < common && same(i, i))
            ++i;
        return i;
    };
    // One more cue means an insert at the first mismatch. For example, old [A,B,C] and new
    // [A,X,B,C] give i = 1, and X is inserted there. If no mismatch is found, i equals the old
    // size, which appends.
    if (after == before + 1) {
        const std::size_t i = firstDifference(before);
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(i), rows[i]);
        endInsertRows();
        return;
    }
    // One cue fewer means a removal at the first mismatch. Old [A,B,C] and new [A,C] give i = 1,
    // so B is removed.
    if (after + 1 == before) {
        const std::size_t i = firstDifference(after);
        beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
        endRemoveRows();
        return;
    }
    // Any other change in count cannot be read as a single step, so the view is reset and loses
    // its selection.
    if (after != before) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // The same number of cues: one cue moved when the cues between where it was and where it
    // is now each moved one place, the other way.
    const std::size_t a = firstDifference(after);
    // When no cue differs, nothing moved and only field changes remain for Refresh to report.
    if (a == after)
        return;
    // `b` is the last differing position. A single differing position (a == b) is an in-place
    // edit, not a move.
    std::size_t b = after - 1;
    while (b > a && same(b, b))
        --b;
    if (a == b)
        return;
    const auto at = [this](std::size_t i) {
        return m_rows.begin() + static_cast<std::ptrdiff_t>(i);
    };
    // A move down means the old cue at `a` is now at `b` and each cue between shifted up one. For
    // old [A,B,C,D] and new [B,C,A,D], a = 0 and b = 2 pass every check.
    bool down = same(a, b);
    for (std::size_t k = a; down && k < b; ++k)
        down = same(k + 1, k);
    // A move up is the mirror case. For old [A,B,C,D] and new [C,A,B,D], the old cue at b = 2 now
    // sits at 0, and cues 0 and 1 each shift down one.
    bool up = same(b, a);
    for (std::size_t k = a + 1; up && k <= b; ++k)
        up = same(k - 1, k);
    // Qt's destination row counts in positions before the move, so moving row a down to b names b
    // + 1. The rotate turns [A,B,C] into [B,C,A]. Any pattern that is neither a move up nor down,
    // such as a swap, falls through to per-row dataChanged in Refresh.
    if (down) {
        beginMoveRows({}, static_cast<int>(a), static_cast<int>(a), {}, static_cast<int>(b + 1));
        std::rotate(at(a), at(a + 1), at(b + 1));
        endMoveRows();
    } else if (up) {
        // Row b goes before row a, and the rotate brings the last element of the range to the
        // front, turning [A,B,C] into [C,A,B].
        beginMoveRows({}, static_cast<int>(b), static_cast<int>(b), {}, static_cast<int>(a));
        std::rotate(at(a), at(b), at(b + 1));
        endMoveRows();
    }
}

void TRundownModel::Refresh() {
    // The offset is read with the rows so that the comparison below sees one consistent state of
    // the runner.
    std::vector<TRow> rows = RowsNow();
    const auto offset = m_document.Runner().Offset();
    FollowStructure(rows);
    // Only the first and last differing rows are tracked, and a single dataChanged covers that
    // span across every column, including unchanged rows between them. With rows 2 and 7
    // differing, rows 2 to 7 are repainted.
    std::size_t first = rows.size(), last = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!(m_rows[i] == rows[i]) || (rows[i].Current && offset != m_offset)) {
            first = std::min(first, i);
            last = i;
        }
    m_rows = std::move(rows);
    m_offset = offset;
    // `first` starts at the row count, so an unchanged table, or an empty one, sends no signal.
    if (first <= last && first < m_rows.size())
        emit dataChanged(index(static_cast<int>(first), 0),
                         index(static_cast<int>(last), ColumnCount - 1));
}

// This method only compares the offset and does not rebuild any rows, which keeps it cheap to call
// as time passes.
void TRundownModel::RefreshOffset() {
    const auto offset = m_document.Runner().Offset();
    if (offset == m_offset)
        return;
    m_offset = offset;
    // Only the Over/Under display of rows marked current is reported, because that is the only
    // cell that shows the offset.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Current) {
            const QModelIndex cell = index(static_cast<int>(i), ColOverUnder);
            emit dataChanged(cell, cell, {Qt::DisplayRole});
        }
}

// ---- reading ----------------------------------------------------------------------------------

int TRundownModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TRundownModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// An end time of day takes precedence over an end timecode, which takes precedence over the
// duration. The text produced here is a form that WithLength accepts.
QString TRundownModel::LengthText(const TCue& cue) {
    if (cue.EndsAt)
        return QStringLiteral("ends ") + ToQt(TimeOfDayText(*cue.EndsAt));
    if (cue.EndsAtTimecode)
        return QStringLiteral("ends TC ") + ToQt(TimecodeText(*cue.EndsAtTimecode));
    return ToQt(DurationText(cue.Duration));
}

// Each successful form clears the other two, so a cue holds exactly one kind of length, and an end
// form sets Duration to 0. Failure returns none and leaves the caller's cue untouched.
std::optional<TCue> TRundownModel::WithLength(TCue cue, const QString& text) {
    QString rest = text.trimmed();
    bool endsAt = false;
    // "@2:30 PM" leaves "2:30 PM". "ends at 14:30" becomes "at 14:30" after trimming, and then
    // "14:30".
    if (rest.startsWith(u'@')) {
        endsAt = true;
        rest = rest.mid(1);
    } else if (rest.startsWith(QStringLiteral("ends"), Qt::CaseInsensitive)) {
        endsAt = true;
        rest = rest.mid(4).trimmed();
        if (rest.startsWith(QStringLiteral("at "), Qt::CaseInsensitive))
            rest = rest.mid(3);
    }
    // "TC" is only recognised after an end marker. A bare "TC 01:00:00:00" falls through to the
    // duration parser and is refused there.
    if (endsAt && rest.startsWith(QStringLiteral("tc"), Qt::CaseInsensitive)) {
        const auto timecode = ParseCueTimecode(ToStd(rest.mid(2)));
        if (!timecode)
            return std::nullopt;
        cue.EndsAtTimecode = *timecode;
        cue.EndsAt.reset();
        cue.Duration = 0;
        return cue;
    }
    if (endsAt) {
        const auto time = ParseTimeOfDay(ToStd(rest));
        if (!time)
            return std::nullopt;
        cue.EndsAt = *time;
        cue.EndsAtTimecode.reset();
        cue.Duration = 0;
        return cue;
    }
    const auto duration = ParseDuration(ToStd(rest));
    if (!duration)
        return std::nullopt;
    cue.Duration = *duration;
    cue.EndsAt.reset();
    cue.EndsAtTimecode.reset();
    return cue;
}

std::optional<QString> TRundownModel::OverUnderText(const TRow& row) const {
    // While the current cue runs, the runner's offset is shown instead of the cue's own length
    // difference. Without an offset the cell stays empty.
    if (row.Current && !row.Actual.End) {
        if (!m_offset)
            return std::nullopt;
        return ToQt(OffsetText(*m_offset)) + u' ' + ToQt(OffsetWord(*m_offset));
    }
    // A finished comparison needs both actual times.
    if (!row.Actual.Start || !row.Actual.End)
        return std::nullopt;
    std::int64_t planned = row.Cue.Duration;
    if (row.Cue.EndsAt) {
        // The length of a cue that ends at a time of day comes from the schedule alone.
        if (!row.Slot)
            return std::nullopt;
        planned = row.Slot->End - row.Slot->Start;
    } else if (row.Cue.EndsAtTimecode) {
        // Without its Start At Timecode, how long the video runs to the end is not known.
        const auto length = TimecodeLength(row.Cue);
        if (!length)
            return std::nullopt;
        planned = *length;
    }
    // For example, a cue started at 600 and ended at 3000, with 2700 planned (45:00), gives over =
    // -300, shown as under.
    const std::int64_t over = *row.Actual.End - *row.Actual.Start - planned;
    const QString word = over > 0   ? QStringLiteral("over")
                         : over < 0 ? QStringLiteral("under")
                                    : QStringLiteral("on time");
    return ToQt(OffsetText(over)) + u' ' + word;
}

QVariant TRundownModel::DisplayText(const TRow& row, int column, std::size_t index) const {
    const TCue& cue = row.Cue;
    switch (column) {
    case ColNumber: {
        // The markers follow the number so that current and next can be told apart without colour.
        QString number = QString::number(CueNumber(index));
        if (row.Current)
            number += QStringLiteral(" \u25CF now");
        else if (row.Next)
            number += QStringLiteral(" \u25B6 next");
        return number;
    }
    case ColTitle:
        return ToQt(cue.Title);
    case ColSpeaker:
        return ToQt(cue.Speaker);
    case ColLength:
        return LengthText(cue);
    case ColWarning:
        return cue.Warning ? ToQt(DurationText(*cue.Warning)) : QString();
    case ColMode:
        return ToQt(CounterModeCaption(cue.Mode));
    case ColScheduledStart:
        if (cue.ScheduledStart)
            return ToQt(TimeOfDayText(*cue.ScheduledStart));
        // Without its own start, the cue shows the schedule's computed start. The first cue
        // without a slot has nothing to follow and stays blank.
        if (row.Slot)
            return ClockText(row.Slot->Start);
        return index > 0 ? QStringLiteral("follows") : QString();
    case ColEndAction:
        return ToQt(CueEndActionName(cue.EndAction));
    case ColNotes: {
        // One line in the table; the whole note is in the tooltip and the editor.
        QString notes = ToQt(cue.Notes);
        // Only line feeds are replaced; Edit stores breaks typed in the table as line feeds.
        notes.replace(u'\n', QStringLiteral(" \u21B5 "));
        return notes;
    }
    case ColActualStart:
        return row.Actual.Start ? ClockText(*row.Actual.Start) : QString();
    case ColActualEnd:
        return row.Actual.End ? ClockText(*row.Actual.End) : QString();
    case ColOverUnder:
        return OverUnderText(row).value_or(QString());
    case ColEndsAtTimecode:
        return cue.EndsAtTimecode ? ToQt(TimecodeText(*cue.EndsAtTimecode)) : QString();
    case ColStartAtTimecode:
        return cue.StartAtTimecode ? ToQt(TimecodeText(*cue.StartAtTimecode)) : QString();
    default:
        return {};
    }
}

QVariant TRundownModel::ToolTip(const TRow& row, int column, std::size_t index) const {
    const TCue& cue = row.Cue;
    switch (column) {
    case ColNumber:
        if (row.Current)
            return tr("Cue %1, the current cue").arg(CueNumber(index));
        if (row.Next)
            return tr("Cue %1, the next cue").arg(CueNumber(index));
        if (cue.Skip)
            return tr("Cue %1, skipped").arg(CueNumber(index));
        return tr("Cue %1").arg(CueNumber(index));
    case ColScheduledStart:
        if (cue.ScheduledStart)
            return tr("Starts at %1 by its own schedule")
                .arg(ToQt(TimeOfDayText(*cue.ScheduledStart)));
        if (index == 0)
            return tr("No scheduled start: the show has no schedule");
        // Every cue after the first that has no start of its own follows its predecessor, named
        // here by that cue's number.
        return tr("Follows cue %1, the cue before: starts when it ends").arg(CueNumber(index - 1));
    case ColNotes:
        return ToQt(cue.Notes);
    case ColOverUnder:
        if (row.Current && !row.Actual.End)
            return tr("How far the show runs behind or ahead of its schedule");
        return tr("The cue's actual length against its planned length");
    default:
        // Columns without a per-cell tooltip fall back to the column's header tooltip.
        return headerData(column, Qt::Horizontal, Qt::ToolTipRole);
    }
}

QVariant TRundownModel::data(const QModelIndex& index, int role) const {
    // Indexes out of range give an empty value instead of reading past `m_rows`.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const auto i = static_cast<std::size_t>(index.row());
    const TRow& row = m_rows[i];
    const TCue& cue = row.Cue;
    const int column = index.column();
    // A start the schedule computed is shown in grey italics, set apart from one the operator
    // entered.
    const bool derivedStart = column == ColScheduledStart && !cue.ScheduledStart;
    switch (role) {
    case Qt::DisplayRole:
        if (column == ColSkip)
            return {};
        return DisplayText(row, column, i);
    // The editor receives the stored form, not the displayed one. For example, a computed start
    // gives empty text, so committing the editor unchanged keeps the cue following instead of
    // fixing it to a time.
    case Qt::EditRole:
        switch (column) {
        case ColWarning:
            return cue.Warning ? ToQt(DurationText(*cue.Warning)) : QString();
        case ColScheduledStart:
            return cue.ScheduledStart ? ToQt(TimeOfDayText(*cue.ScheduledStart)) : QString();
        case ColMode:
            // Counter Mode and End Action give an array index, which Choice reads back in Edit.
            return IndexOf(cue.Mode, kModes);
        case ColEndAction:
            return IndexOf(cue.EndAction, kEndActions);
        case ColNotes:
            return ToQt(cue.Notes);
        case ColSkip:
            return cue.Skip;
        default:
            // Other columns edit their display text; the Length text reads back through
            // WithLength.
            return DisplayText(row, column, i);
        }
    case Qt::CheckStateRole:
        if (column == ColSkip)
            return cue.Skip ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        if (row.Current)
            return QBrush(kCurrentBackground);
        if (row.Next)
            return QBrush(kNextBackground);
        return {};
    case Qt::ForegroundRole:
        if (cue.Skip || derivedStart)
            return QBrush(kQuietText);
        return {};
    case Qt::FontRole:
        if (row.Current || derivedStart) {
            QFont font;
            font.setBold(row.Current);
            font.setItalic(derivedStart);
            return font;
        }
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return ToolTip(row, column, i);
    case Qt::AccessibleTextRole:
        // The number cell reads out its tooltip, so a screen reader says "current" or "next"
        // rather than the symbols.
        if (column == ColNumber)
            return ToolTip(row, column, i);
        if (column == ColSkip)
            return cue.Skip ? tr("Skipped") : tr("Not skipped");
        return DisplayText(row, column, i);
    default:
        return {};
    }
}

QVariant TRundownModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers keep Qt's default row numbering.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        switch (section) {
        case ColNumber:
            return tr("#");
        case ColTitle:
            return tr("Title");
        case ColSpeaker:
            return tr("Speaker");
        case ColLength:
            return tr("Length");
        case ColWarning:
            return tr("Warning");
        case ColMode:
            return tr("Counter Mode");
        case ColScheduledStart:
            return tr("Scheduled Start");
        case ColEndAction:
            return tr("End Action");
        case ColSkip:
            return tr("Skip");
        case ColNotes:
            return tr("Notes");
        case ColActualStart:
            return tr("Actual Start");
        case ColActualEnd:
            return tr("Actual End");
        case ColOverUnder:
            return tr("Over/Under");
        case ColEndsAtTimecode:
            return tr("Ends At TC");
        case ColStartAtTimecode:
            return tr("Start At TC");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case ColNumber:
            return tr("The cue's number; the current cue and the next one are marked");
        case ColTitle:
            return tr("One line, at most %1 characters").arg(kLongestCueTitle);
        case ColLength:
            return tr("How long the cue counts: a duration such as 45:00, 1:02:03, 90s, 10m or "
                      "1h30m; or, for a cue that counts down to a time of day, \"ends\" or \"@\" "
                      "and that time, such as \"ends 14:30\" or \"@2:30 PM\"; or, for a cue that "
                      "counts down to a timecode, \"ends TC\" and the timecode, such as "
                      "\"ends TC 01:00:00:00\"");
        case ColWarning:
            return tr("How long before the end the warning comes, as a duration; empty for none");
        case ColMode:
            return tr("How the timer counts this cue");
        case ColScheduledStart:
            return tr("The time of day the cue is planned to start, such as 14:30 or 2:30 PM; "
                      "empty: it follows the cue before it (shown in grey)");
        case ColEndAction:
            return tr("What the timer does when the cue's count ends");
        case ColSkip:
            return tr("A skipped cue is never run and takes no time in the schedule");
        case ColActualStart:
            return tr("When the cue really started");
        case ColActualEnd:
            return tr("When the cue really ended");
        case ColOverUnder:
            return tr("A finished cue: how much longer (+) or shorter (\u2212) it ran than "
                      "planned. The current cue: how far the show runs behind or ahead");
        case ColEndsAtTimecode:
            return tr("The timecode of the incoming video that the cue counts down to, such as "
                      "01:00:00:00; it takes the place of the length. Empty for none");
        case ColStartAtTimecode:
            return tr("The cue loads and runs itself when the incoming timecode passes this one, "
                      "such as 01:00:00:00. Empty for none");
        default:
            return {};
        }
    }
    return {};
}

// Editable columns are the ones Edit handles, plus Skip, which is checkable. Number, Actual Start,
// Actual End and Over/Under stay read-only.
Qt::ItemFlags TRundownModel::flags(const QModelIndex& index) const {
    // Cues are dropped between rows, never onto one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    switch (index.column()) {
    case ColSkip:
        flags |= Qt::ItemIsUserCheckable;
        break;
    case ColTitle:
    case ColSpeaker:
    case ColLength:
    case ColWarning:
    case ColMode:
    case ColScheduledStart:
    case ColEndAction:
    case ColNotes:
    case ColEndsAtTimecode:
    case ColStartAtTimecode:
        flags |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return flags;
}

// ---- editing ----------------------------------------------------------------------------------

bool TRundownModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const int column = index.column();
    // The check box may only change Skip, and every other change must come as EditRole. Skip also
    // accepts EditRole with a bool.
    if (role == Qt::CheckStateRole ? column != ColSkip : role != Qt::EditRole)
        return false;
    return Edit(static_cast<std::size_t>(index.row()), column, value);
}

bool TRundownModel::Edit(std::size_t index, int column, const QVariant& value) {
    // The row's cue is copied, so a refused edit leaves both the table and the document unchanged.
    const QString text = value.toString();
    std::optional<TCue> cue = m_rows[index].Cue;
    QString refusal;
    switch (column) {
    case ColTitle:
        if (HasLineBreak(text))
            refusal = tr("A title is one line.");
        else if (static_cast<std::size_t>(text.toUcs4().size()) > kLongestCueTitle)
            refusal = tr("A title holds at most %1 characters.").arg(kLongestCueTitle);
        else
            cue->Title = ToStd(text);
        break;
    case ColSpeaker:
        if (HasLineBreak(text))
            refusal = tr("A speaker's name is one line.");
        else
            cue->Speaker = ToStd(text.trimmed());
        break;
    case ColLength:
        // On failure `cue` becomes empty. It is not used afterwards, because a refusal returns
        // first.
        cue = WithLength(std::move(*cue), text);
        if (!cue)
            refusal = tr("\"%1\" is no length: give a duration such as 45:00, 90s, 10m or 1h30m "
                         "(at most 99:59:59), \"ends\" and a time of day such as "
                         "\"ends 14:30\", or \"ends TC\" and a timecode such as "
                         "\"ends TC 01:00:00:00\".")
                          .arg(text);
        break;
    case ColWarning:
        if (text.trimmed().isEmpty()) {
            cue->Warning.reset();
        } else if (const auto warning = ParseDuration(ToStd(text))) {
            cue->Warning = *warning;
        } else {
            refusal = tr("\"%1\" is no warning time: give a duration such as 2:00, 90s or 5m, or "
                         "nothing for no warning.")
                          .arg(text);
        }
        break;
    case ColMode:
        if (const auto mode = Choice(value, kModes, &CounterModeCaption))
            cue->Mode = *mode;
        else
            refusal = tr("\"%1\" is no counter mode.").arg(text);
        break;
    case ColScheduledStart:
        if (text.trimmed().isEmpty()) {
            cue->ScheduledStart.reset();
        } else if (const auto start = ParseTimeOfDay(ToStd(text))) {
            cue->ScheduledStart = *start;
        } else {
            refusal = tr("\"%1\" is no time of day: give one such as 14:30 or 2:30 PM, or nothing "
                         "for a cue that follows the cue before.")
                          .arg(text);
        }
        break;
    case ColEndAction:
        if (const auto action = Choice(value, kEndActions, &CueEndActionName))
            cue->EndAction = *action;
        else
            refusal = tr("\"%1\" is no end action.").arg(text);
        break;
    case ColSkip:
        // The check box sends Qt::Checked or Qt::Unchecked as an integer, while an editor may send
        // a bool.
        cue->Skip = value.typeId() == QMetaType::Bool
                        ? value.toBool()
                        : value.toInt() == static_cast<int>(Qt::Checked);
        break;
    case ColEndsAtTimecode:
    case ColStartAtTimecode: {
        std::optional<TTimecode>& field =
            column == ColEndsAtTimecode ? cue->EndsAtTimecode : cue->StartAtTimecode;
        if (text.trimmed().isEmpty()) {
            field.reset();
        } else if (const auto timecode = ParseCueTimecode(ToStd(text))) {
            field = *timecode;
            // The cue counts down to the timecode now, as an Ends At takes the place of the
            // duration.
            if (column == ColEndsAtTimecode) {
                // Setting an end timecode clears Duration and any end time of day, as WithLength
                // does for "ends TC".
                cue->Duration = 0;
                cue->EndsAt.reset();
            }
        } else {
            refusal = tr("\"%1\" is no timecode: give one such as 01:00:00:00 (hours, minutes, "
                         "seconds and frames 0 to 29), or nothing for none.")
                          .arg(text);
        }
        break;
    }
    case ColNotes: {
        QString notes = text;
        // Windows breaks are converted before lone carriage returns. In the other order, "\r\n"
        // would become two line feeds.
        notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        notes.replace(u'\r', u'\n');
        cue->Notes = ToStd(notes);
        break;
    }
    default:
        return false;
    }
    // A refusal is reported through the signal and nothing reaches the document.
    if (!refusal.isEmpty()) {
        emit Refused(refusal);
        return false;
    }
    // The whole cue goes to the document; `m_rows` changes only when the document's change notice
    // reaches Refresh.
    Run([this, index, &cue] { m_document.Replace(index, std::move(*cue)); });
    return true;
}

// ---- dragging ---------------------------------------------------------------------------------

Qt::DropActions TRundownModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions TRundownModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList TRundownModel::mimeTypes() const {
    return {kRowMimeType};
}

// Only the first index's row is carried, so a multiple selection drags a single cue. Qt's drag
// machinery takes ownership of the returned object.
QMimeData* TRundownModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(kRowMimeType, QByteArray::number(indexes.front().row()));
    return data;
}

std::optional<std::size_t> TRundownModel::DropTarget(std::size_t from, int dropRow,
                                                     std::size_t count) {
    // A source row past the end gives none. This is the only upper bound check on a row that
    // arrives through a drop.
    if (from >= count)
        return std::nullopt;
    // A negative row or one past the end means a drop after the last cue.
    const std::size_t before =
        dropRow < 0 ? count : std::min(static_cast<std::size_t>(dropRow), count);
    // Taking the cue out first closes up the rows after it.
    const std::size_t to = before > from ? before - 1 : before;
    // With count 5 and from 1, dropping before row 4 gives 3. Dropping before row 1 or row 2
    // leaves the cue at 1, so the result is none.
    if (to == from)
        return std::nullopt;
    return to;
}

bool TRundownModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
    // Anything other than a move carrying this model's row format is refused.
    if (action != Qt::MoveAction || !data || !data->hasFormat(kRowMimeType))
        return false;
    bool ok = false;
    const int from = data->data(kRowMimeType).toInt(&ok);
    if (!ok || from < 0)
        return false;
    // A drop onto a row, where the view offers one, puts the cue before it.
    const int before = row >= 0 ? row : parent.isValid() ? parent.row() : -1;
    const auto to = DropTarget(static_cast<std::size_t>(from), before, m_rows.size());
    if (!to)
        return false;
    // The view removes nothing after a move drop: the model has no removeRows, and the rows
    // move only through the document.
    Run([this, from, to] { m_document.Move(static_cast<std::size_t>(from), *to); });
    // Returning true tells the view the drop was accepted; the rows themselves move when Refresh
    // follows the document.
    return true;
}
