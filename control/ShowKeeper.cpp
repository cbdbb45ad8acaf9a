// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowKeeper.hpp"

#include "IDialogs.hpp"
#include "Named.hpp"
#include "ShowDocument.hpp"
#include "ShowSchedule.hpp"
#include "ShowSettings.hpp"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <algorithm>

using namespace quorvane;

namespace {

// While a show is open the strip refreshes once a second, so a growing offset is shown even when
// nothing else changes.
constexpr int kRefreshMilliseconds = 1000;

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Paths travel as bytes in the file system's encoding through QFile::decodeName and encodeName,
// unlike cue texts, which ToQt reads as UTF-8.
QString PathText(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// "3 Panel: the future of live events", as the strip and the chooser name a cue.
QString CueText(const TShow& show, std::size_t index) {
    const TCue& cue = show.Cues[index];
    // The text starts with the cue's number as CueNumber gives it for the index. The speaker is
    // added in parentheses only when there is one.
    QString text = QString::number(CueNumber(index)) + QLatin1Char(' ') + ToQt(cue.Title);
    if (!cue.Speaker.empty())
        text += QStringLiteral(" (") + ToQt(cue.Speaker) + QLatin1Char(')');
    return text;
}

} // namespace

TShowKeeper::TShowKeeper(QWidget& window, TShowDocument& document, TShowSettings& settings,
                         IDialogs& dialogs)
    : QObject(&window)
    , m_window(window)
    , m_document(document)
    , m_settings(settings)
    , m_dialogs(dialogs) {
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMilliseconds);
    connect(m_refresh, &QTimer::timeout, this, [this] { UpdateStrip(); });
    // m_alive is owned only by this keeper, so the weak pointer expires when the keeper is
    // destroyed. A notification that comes after that returns at once instead of touching freed
    // members.
    const auto changed = [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        FollowInSettings();
        ShowChanged();
    };
    // Both the document (new, open, close) and its runner (loading cues) report through the same
    // handler.
    m_document.Changed.Watch(changed);
    m_document.Runner().Changed.Watch(changed);
}

TShowKeeper::~TShowKeeper() = default;

// ---- the window's parts -----------------------------------------------------------------------

QWidget* TShowKeeper::BuildStrip(QWidget* parent, int width) {
    m_strip = Named(new QWidget(parent), "ShowStrip");
    m_strip->setAccessibleName(tr("Show"));
    m_strip->resize(width, kStripHeight);
    const int line = kStripHeight / 2;
    const int offsetWidth = width / 3;
    m_current = Named(new QLabel(m_strip), "LaCurrentCue");
    m_current->setGeometry(4, 0, width - offsetWidth - 8, line);
    QFont bold = m_current->font();
    bold.setBold(true);
    m_current->setFont(bold);
    m_offset = Named(new QLabel(m_strip), "LaShowOffset");
    m_offset->setGeometry(width - offsetWidth - 4, 0, offsetWidth, line);
    m_offset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_offset->setFont(bold);
    m_next = Named(new QLabel(m_strip), "LaNextCue");
    m_next->setGeometry(4, line, width - 8, line);
    // The strip stays hidden until ShowChanged sees a show open; UpdateStrip also does nothing
    // until then.
    m_strip->setVisible(m_open);
    UpdateStrip();
    return m_strip;
}

QCheckBox* TShowKeeper::BuildShowCueTitleCheck(QWidget* parent) {
    m_showCueTitle = Named(new QCheckBox(tr("Show Cue Title"), parent), "cbShowCueTitle");
    m_showCueTitle->setToolTip(tr("Show the current cue's title above the time in the display "
                                  "window"));
    m_showCueTitle->setChecked(m_settings.ShowCueTitle);
    m_showCueTitle->setVisible(m_open);
    // The operator's toggle goes straight into the settings, and ShowChanged then works out the
    // display title again and signals it if it changed.
    connect(m_showCueTitle, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.ShowCueTitle = on;
        ShowChanged();
    });
    return m_showCueTitle;
}

bool TShowKeeper::ShowOpen() const {
    return m_open;
}

QString TShowKeeper::DisplayCueTitle() const {
    return m_displayTitle;
}

// ---- the show file ----------------------------------------------------------------------------

bool TShowKeeper::MayDropEdits() {
    // A save under way may yet fail: its answer decides whether anything would be lost.
    m_document.Flush();
    // Flushing first means the outcome of a pending save is in SaveProblem. The box appears only
    // when a show is open, its save failed, and there are edits to undo.
    if (!m_document.IsOpen() || m_document.SaveProblem().empty() || !m_document.CanUndo())
        return true;
    return m_dialogs.Confirm(&m_window, tr("Quorvane"),
                             tr("The edits of the open show are not saved in a file.\n\nClose "
                                "the show and lose them?"));
}

void TShowKeeper::NewShow() {
    if (!MayDropEdits())
        return;
    m_document.New();
}

void TShowKeeper::OpenShow() {
    if (!MayDropEdits())
        return;
    // The chooser starts in the open show's folder; with no file yet, the folder is left to the
    // dialog.
    const QString folder =
        m_document.Path().empty() ? QString() : QFileInfo(PathText(m_document.Path())).path();
    if (const auto path = m_dialogs.OpenShowFileName(&m_window, folder))
        OpenFile(*path);
}

void TShowKeeper::OpenFile(const QString& path) {
    // The document is given the absolute path, so the path that FollowInSettings copies from it
    // does not depend on the working directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (const auto error = m_document.Open(PathBytes(absolute)))
        Warn(ToQt(*error) + tr("\n\nThe file is left as it is."));
}

bool TShowKeeper::SaveShowAs() {
    // When the show has no file yet, "Show.csv" is offered as the name.
    const QString current =
        m_document.Path().empty() ? tr("Show.csv") : PathText(m_document.Path());
    const auto path = m_dialogs.SaveShowFileName(&m_window, current);
    // A cancelled dialog returns false without a warning.
    if (!path)
        return false;
    if (const auto error = m_document.SaveAs(PathBytes(QFileInfo(*path).absoluteFilePath()))) {
        Warn(ToQt(*error));
        return false;
    }
    return true;
}

void TShowKeeper::CloseShow() {
    if (!MayDropEdits())
        return;
    m_document.Close();
}

void TShowKeeper::LoadCue() {
    const TShow& show = m_document.Show();
    // An empty show offers no chooser.
    if (show.Count() == 0)
        return;
    QStringList items;
    for (std::size_t i = 0; i < show.Count(); ++i)
        items << CueText(show, i);
    const auto current = m_document.Runner().Current();
    const auto next = m_document.Runner().NextIndex();
    // The preset is the next cue if there is one, else the current cue, else the first. For
    // example, current 2 and next 3 gives 3; nothing loaded and no next gives 0.
    const int preset = static_cast<int>(next ? *next : current ? *current : 0);
    if (const auto chosen =
            m_dialogs.ChooseItem(&m_window, tr("Load Cue"), tr("Cue:"), items, preset))
        m_document.Runner().Load(static_cast<std::size_t>(*chosen));
}

void TShowKeeper::RestoreFromSettings() {
    if (m_showCueTitle)
        m_showCueTitle->setChecked(m_settings.ShowCueTitle);
    if (m_settings.File.empty())
        return;
    // Opening the show follows it into the settings, which then name no cue until one loads.
    const std::string file = m_settings.File;
    // These copies keep the saved values, because Open's change notification rewrites
    // m_settings.File and CurrentCue before the cue is looked up.
    const int cue = m_settings.CurrentCue;
    if (const auto error = m_document.Open(file)) {
        Warn(ToQt(*error) + tr("\n\nQuorvane starts without a show."));
        // Forgetting the file keeps the next start from trying the same file again.
        m_settings.File.clear();
        m_settings.CurrentCue = 0;
        return;
    }
    // The settings hold a cue number, not an index. A negative number is clamped to 0, and a
    // number with no cue in the show loads nothing.
    if (const auto index =
            m_document.Show().IndexOfNumber(static_cast<std::size_t>(std::max(0, cue))))
        m_document.Runner().Load(*index);
}

void TShowKeeper::Warn(const QString& text) {
    m_dialogs.Warning(&m_window, tr("Quorvane"), text);
}

// ---- following the show -----------------------------------------------------------------------

void TShowKeeper::FollowInSettings() {
    const TShowRunner& runner = m_document.Runner();
    // While no show has ever been open and the settings name nothing, the settings stay untouched.
    // Once a show has been open, closing it writes an empty file and cue 0.
    if (m_document.IsOpen() || !m_settings.File.empty() || m_settings.CurrentCue != 0) {
        m_settings.File = m_document.IsOpen() ? m_document.Path() : std::string();
        // The number is stored rather than the index, which matches the lookup that
        // RestoreFromSettings makes.
        m_settings.CurrentCue =
            runner.Current() ? static_cast<int>(CueNumber(*runner.Current())) : 0;
    }
}

void TShowKeeper::ShowChanged() {
    const TShowRunner& runner = m_document.Runner();
    const bool open = m_document.IsOpen();
    // Visibility, the refresh timer and ShowOpenChanged change only when the show goes from closed
    // to open or back.
    if (open != m_open) {
        m_open = open;
        if (m_strip)
            m_strip->setVisible(open);
        if (m_showCueTitle)
            m_showCueTitle->setVisible(open);
        if (open)
            m_refresh->start();
        else
            m_refresh->stop();
        emit ShowOpenChanged(open);
    }
    QString title;
    // The title stays empty when no show is open, when "Show Cue Title" is unchecked, or when no
    // cue is loaded.
    if (open && m_settings.ShowCueTitle && runner.Current())
        title = ToQt(runner.Show().Cues[*runner.Current()].Title);
    // The signal fires only when the title really changes, not on every runner notification.
    if (title != m_displayTitle) {
        m_displayTitle = title;
        emit DisplayCueTitleChanged(title);
    }
    UpdateStrip();
}

void TShowKeeper::UpdateStrip() {
    // Once a second the timer can call this before the strip is built or after the show closes;
    // both cases return here.
    if (!m_strip || !m_open)
        return;
    TShowRunner& runner = m_document.Runner();
    const TShow& show = runner.Show();
    // The text is cut to the label's width. The full text goes into the tooltip only when it was
    // cut, and the accessible name always gets the full text. An unchanged label is not set again.
    const auto elided = [](QLabel* label, const QString& text) {
        const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
        if (label->text() != shown)
            label->setText(shown);
        label->setToolTip(shown == text ? QString() : text);
        label->setAccessibleName(text);
    };
    const auto current = runner.Current();
    const auto next = runner.NextIndex();
    elided(m_current, tr("Now: %1").arg(current ? CueText(show, *current) : tr("no cue")));
    // A log that cannot be written is said here, in red, for as long as it lasts: a box would
    // take the keys from the operator in the middle of a show, and the timer runs on anyway.
    const QString logProblem = ToQt(m_document.LogProblem());
    if (logProblem.isEmpty())
        elided(m_next, tr("Next: %1").arg(next ? CueText(show, *next) : tr("none")));
    else
        elided(m_next, tr("Show log not written: %1").arg(logProblem));
    // The dynamic property records whether the red style is on, so the style sheet is set only
    // when the log problem starts or ends, not on each refresh.
    if (m_next->property("logProblem").toBool() != !logProblem.isEmpty()) {
        m_next->setProperty("logProblem", !logProblem.isEmpty());
        m_next->setStyleSheet(logProblem.isEmpty() ? QString() : QStringLiteral("color: #C00000;"));
    }
    QString offset;
    // Without an offset the text is empty, so the offset label shrinks to nothing and the current
    // cue gets the whole top line.
    if (const auto value = runner.Offset())
        offset =
            ToQt(OffsetText(*value)) + QLatin1Char(' ') + ToQt(std::string(OffsetWord(*value)));
    if (m_offset->text() != offset) {
        m_offset->setText(offset);
        // The offset takes the room its text needs; the current cue's title what is left.
        const int width = m_strip->width();
        // For example, on a 600-wide strip with a 60-pixel offset text: needed 68, the offset goes
        // at x 528, and the current label becomes 524 wide.
        const int needed =
            offset.isEmpty() ? 0 : m_offset->fontMetrics().horizontalAdvance(offset) + 8;
        m_offset->setGeometry(width - needed - 4, 0, needed, m_offset->height());
        m_current->resize(width - needed - 8, m_current->height());
        // The current cue is elided again because its label's width has just changed.
        elided(m_current, tr("Now: %1").arg(current ? CueText(show, *current) : tr("no cue")));
    }
    // With no offset, a screen reader hears "No schedule" instead of an empty label.
    m_offset->setAccessibleName(offset.isEmpty() ? tr("No schedule") : offset);
}
