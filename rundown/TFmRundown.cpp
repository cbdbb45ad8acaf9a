// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFmRundown.hpp"

#include "ShowDocument.hpp"
#include "ShowSchedule.hpp"
#include "TRundownDelegate.hpp"
#include "TRundownModel.hpp"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

using namespace quorvane;

namespace {

// Sets the object name and hands back the same pointer, so a widget can be named and stored within
// one member initialiser. The name is what lookups by object name find.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A string_view need not end in a null, so the length is passed explicitly rather than letting Qt
// search for the end.
QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The description serves both as the tooltip and as what a screen reader gives for the button.
QPushButton* Button(const QString& caption, const QString& description, const char* name,
                    QWidget* parent) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setAccessibleDescription(description);
    button->setToolTip(description);
    return button;
}

// What Add and Insert put into the show: a cue the operator then names and times.
TCue NewCue() {
    // The duration here is 5 * 60 = 300, in whatever unit TCue keeps its Duration.
    TCue cue;
    cue.Title = "New Cue";
    cue.Duration = 5 * 60;
    return cue;
}

} // namespace

// Members start in their declaration order, so m_run is already holding the moved-in runner when
// the model is given it. runOperator itself is empty by then.
TFmRundown::TFmRundown(TShowDocument& document, TOperatorRun runOperator, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_document(document)
    , m_run(std::move(runOperator))
    , m_model(Named(new TRundownModel(document, m_run, this), "RundownModel"))
    , tblRundown(Named(new QTableView(this), "tblRundown"))
    , btRundownAdd(
          Button(tr("&Add"), tr("Add a new cue at the end of the show"), "btRundownAdd", this))
    , btRundownInsert(Button(tr("&Insert"), tr("Insert a new cue before the selected cue"),
                             "btRundownInsert", this))
    , btRundownDuplicate(Button(tr("D&uplicate"), tr("Put a copy of the selected cue after it"),
                                "btRundownDuplicate", this))
    , btRundownDelete(Button(tr("&Delete"), tr("Delete the selected cue"), "btRundownDelete", this))
    , btRundownMoveUp(Button(tr("Move &Up"), tr("Move the selected cue one place earlier"),
                             "btRundownMoveUp", this))
    , btRundownMoveDown(Button(tr("Move Do&wn"), tr("Move the selected cue one place later"),
                               "btRundownMoveDown", this))
    , btRundownUndo(
          Button(tr("Undo"), tr("Undo the last edit of the show (Ctrl+Z)"), "btRundownUndo", this))
    , btRundownRedo(
          Button(tr("Redo"), tr("Redo the edit undone last (Ctrl+Shift+Z)"), "btRundownRedo", this))
    , btRundownPrevious(Named(new QPushButton(this), "btRundownPrevious"))
    , btRundownLoad(
          Button(tr("&Load"), tr("Load the selected cue into the timer"), "btRundownLoad", this))
    , btRundownNext(Named(new QPushButton(this), "btRundownNext"))
    , btRundownRunNext(Named(new QPushButton(this), "btRundownRunNext"))
    , btRundownSaveAs(Button(tr("Save Show &As..."), tr("Save the show to another file"),
                             "btRundownSaveAs", this))
    , actRundownUndo(Named(new QAction(tr("Undo"), this), "actRundownUndo"))
    , actRundownRedo(Named(new QAction(tr("Redo"), this), "actRundownRedo"))
    , lblRundownShow(Named(new QLabel(this), "lblRundownShow"))
    , lblRundownOffset(Named(new QLabel(this), "lblRundownOffset"))
    , lblRundownSaveProblem(Named(new QLabel(this), "lblRundownSaveProblem"))
    , lblRundownMessage(Named(new QLabel(this), "lblRundownMessage"))
    , m_offsetTimer(Named(new QTimer(this), "RundownOffsetTimer")) {
    setWindowTitle(tr("Rundown"));
    resize(1100, 600);

    tblRundown->setModel(m_model);
    // The delegate is parented to the table, so it goes when the table goes.
    tblRundown->setItemDelegate(new TRundownDelegate(tblRundown));
    tblRundown->setAccessibleName(tr("Rundown"));
    tblRundown->setAccessibleDescription(
        tr("The show's cues in order. Double-click a cue to load it; F2 or typing edits the "
           "selected cell; drag a cue to move it"));
    // Whole rows and at most one of them: SelectedCue reads the first selected row as the cue.
    tblRundown->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblRundown->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click loads the cue, so it cannot also start editing.
    tblRundown->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::SelectedClicked);
    tblRundown->setDragEnabled(true);
    tblRundown->setAcceptDrops(true);
    // Drags only reorder rows within this table. The drop is handed to the model as a move, and
    // rowsMoved then refreshes the buttons.
    tblRundown->setDragDropMode(QAbstractItemView::InternalMove);
    tblRundown->setDefaultDropAction(Qt::MoveAction);
    // A drop between rows places the cue there instead of writing over the row it lands on.
    tblRundown->setDragDropOverwriteMode(false);
    tblRundown->setDropIndicatorShown(true);
    tblRundown->verticalHeader()->hide();
    tblRundown->setWordWrap(false);
    QHeaderView* header = tblRundown->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    // Columns not listed keep the header's default width.
    const std::pair<int, int> widths[] = {{TRundownModel::ColNumber, 80},
                                          {TRundownModel::ColTitle, 220},
                                          {TRundownModel::ColSpeaker, 120},
                                          {TRundownModel::ColLength, 110},
                                          {TRundownModel::ColWarning, 70},
                                          {TRundownModel::ColMode, 170},
                                          {TRundownModel::ColScheduledStart, 110},
                                          {TRundownModel::ColEndAction, 90},
                                          {TRundownModel::ColSkip, 40},
                                          {TRundownModel::ColNotes, 200},
                                          {TRundownModel::ColActualStart, 90},
                                          {TRundownModel::ColActualEnd, 90},
                                          {TRundownModel::ColOverUnder, 120},
                                          {TRundownModel::ColEndsAtTimecode, 100},
                                          {TRundownModel::ColStartAtTimecode, 100}};
    for (const auto& [column, width] : widths)
        header->resizeSection(column, width);

    // Previous, Next and Run Next take their caption, enabled state and hint from the runner's
    // commands and follow them as those commands change.
    BindCommand(btRundownPrevious, document.Runner().actPrevious);
    BindCommand(btRundownNext, document.Runner().actNext);
    BindCommand(btRundownRunNext, document.Runner().actRunNext);

    lblRundownSaveProblem->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    lblRundownSaveProblem->setWordWrap(true);
    lblRundownSaveProblem->setAccessibleName(tr("Save problem"));
    lblRundownMessage->setWordWrap(true);
    lblRundownMessage->setAccessibleName(tr("Rundown message"));
    lblRundownOffset->setAccessibleName(tr("Schedule offset"));
    lblRundownShow->setAccessibleName(tr("Show file"));

    // The window's actions make Ctrl+Z and Ctrl+Shift+Z work wherever the focus is in this window,
    // beside the buttons.
    actRundownUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actRundownRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    for (QAction* action : {actRundownUndo, actRundownRedo}) {
        // WindowShortcut keeps the keys to this window, so another window's Ctrl+Z is left alone.
        // addAction is what makes the shortcut live.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    auto* editButtons = new QHBoxLayout;
    for (QPushButton* b : {btRundownAdd, btRundownInsert, btRundownDuplicate, btRundownDelete,
                           btRundownMoveUp, btRundownMoveDown, btRundownUndo, btRundownRedo})
        editButtons->addWidget(b);
    editButtons->addStretch();
    for (QPushButton* b : {btRundownPrevious, btRundownLoad, btRundownNext, btRundownRunNext})
        editButtons->addWidget(b);
    auto* showLine = new QHBoxLayout;
    showLine->addWidget(lblRundownShow);
    showLine->addWidget(lblRundownOffset);
    showLine->addStretch();
    showLine->addWidget(btRundownSaveAs);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(editButtons);
    layout->addWidget(tblRundown, 1);
    layout->addWidget(lblRundownMessage);
    layout->addWidget(lblRundownSaveProblem);
    layout->addLayout(showLine);

    // Wraps an action that needs a cue: with no row selected a click does nothing, otherwise the
    // action runs through Operate with the cue's index.
    const auto selected = [this](auto act) {
        return [this, act] {
            if (const auto cue = SelectedCue())
                Operate([&] { act(*cue); });
        };
    };
    // Count() is one past the last cue, so a show of 3 cues gets its new cue at index 3.
    connect(btRundownAdd, &QPushButton::clicked, this,
            [this] { InsertCue(m_document.Show().Count()); });
    // Without a selection, Insert puts the new cue first.
    connect(btRundownInsert, &QPushButton::clicked, this,
            [this] { InsertCue(SelectedCue().value_or(0)); });
    connect(btRundownDuplicate, &QPushButton::clicked, this, selected([this](std::size_t cue) {
                // The copy lands right after the original, and the selection moves to the copy.
                if (m_document.Duplicate(cue))
                    SelectCue(cue + 1);
            }));
    connect(btRundownDelete, &QPushButton::clicked, this, selected([this](std::size_t cue) {
                // The selection stays at the same place, or moves to the new last cue when the
                // last one went. Deleting index 4 of 5 leaves 4 cues and selects 3; an emptied
                // show selects nothing.
                if (m_document.Delete(cue) && m_document.Show().Count() > 0)
                    SelectCue(std::min(cue, m_document.Show().Count() - 1));
            }));
    connect(btRundownMoveUp, &QPushButton::clicked, this, selected([this](std::size_t cue) {
                // The cue > 0 test comes first because cue - 1 on an unsigned 0 would wrap to the
                // largest index.
                if (cue > 0 && m_document.Move(cue, cue - 1))
                    SelectCue(cue - 1);
            }));
    connect(btRundownMoveDown, &QPushButton::clicked, this, selected([this](std::size_t cue) {
                // There is no upper bound check here: for the last cue the document's Move
                // decides, and SelectCue ignores an index past the rows.
                if (m_document.Move(cue, cue + 1))
                    SelectCue(cue + 1);
            }));
    connect(btRundownLoad, &QPushButton::clicked, this,
            selected([this](std::size_t cue) { m_document.Runner().Load(cue); }));
    // The same undo and redo serve both the buttons and the shortcut actions.
    const auto undo = [this] { Operate([this] { m_document.Undo(); }); };
    const auto redo = [this] { Operate([this] { m_document.Redo(); }); };
    connect(btRundownUndo, &QPushButton::clicked, this, undo);
    connect(actRundownUndo, &QAction::triggered, this, undo);
    connect(btRundownRedo, &QPushButton::clicked, this, redo);
    connect(actRundownRedo, &QAction::triggered, this, redo);
    connect(btRundownSaveAs, &QPushButton::clicked, this, &TFmRundown::SaveAsRequested);
    connect(tblRundown, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click on empty table space gives an invalid index and loads nothing.
        if (index.isValid())
            Operate([&] { m_document.Runner().Load(static_cast<std::size_t>(index.row())); });
    });
    // A value the model will not take shows its reason in the message line. The next landed edit
    // clears it.
    connect(m_model, &TRundownModel::Refused, this, &TFmRundown::ShowMessage);
    // Move Up/Down depend on the selected position and the cue count, so the buttons are
    // recomputed on every selection change and on any row insert, removal, move or reset.
    connect(tblRundown->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFmRundown::UpdateButtons);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &TFmRundown::UpdateButtons);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &TFmRundown::UpdateButtons);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TFmRundown::UpdateButtons);

    // 1000 ms: the timer only runs between showEvent and hideEvent.
    m_offsetTimer->setInterval(1000);
    connect(m_offsetTimer, &QTimer::timeout, this, &TFmRundown::RefreshTimes);

    // The model watches first, so that what these read is already up to date.
    m_document.Changed.Watch([this, alive = m_alive] {
        // The document keeps this watcher after the window is gone; the shared flag, false once
        // the destructor ran, makes it return without touching deleted widgets.
        if (!*alive)
            return;
        // An edit landed: a refusal before it is old news.
        lblRundownMessage->clear();
        UpdateButtons();
        UpdateShowLine();
    });
    m_document.Runner().Changed.Watch([this, alive = m_alive] {
        if (*alive)
            UpdateOffset();
    });
    // Sets the buttons, show line and offset once, before any change arrives.
    UpdateButtons();
    UpdateShowLine();
    UpdateOffset();
}

// Each watcher holds its own copy of the shared pointer, so the flag outlives the window and the
// watchers can still read it.
TFmRundown::~TFmRundown() {
    *m_alive = false;
}

// With no runner given, the work runs directly; otherwise the runner wraps it.
void TFmRundown::Operate(const std::function<void()>& work) {
    if (m_run)
        m_run(work);
    else
        work();
}

// The command is held by reference in both lambdas, so it must stay alive as long as the button
// can be clicked or the command can signal.
void TFmRundown::BindCommand(QPushButton* button, TCommand& command) {
    button->setText(ToQt(command.Caption));
    // Runs once now so the button starts right, then on each change of the command; the flag stops
    // it once the window is gone.
    const auto update = [button, &command, alive = m_alive] {
        if (!*alive)
            return;
        button->setEnabled(command.Enabled());
        button->setToolTip(ToQt(command.Hint()));
        button->setAccessibleDescription(ToQt(command.Hint()));
    };
    update();
    command.Changed.Watch(update);
    // A click runs the command through Operate like every other operator action.
    connect(button, &QPushButton::clicked, this,
            [this, &command] { Operate([&command] { command.Execute(); }); });
}

// With single-row selection, at most one row comes back; its row number is the cue's index in the
// show.
std::optional<std::size_t> TFmRundown::SelectedCue() const {
    const QModelIndexList rows = tblRundown->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return static_cast<std::size_t>(rows.front().row());
}

// An index past the last row is ignored, which lets callers pass cue + 1 without checking it.
// ClearAndSelect with Rows replaces the selection with the whole row, and scrollTo brings it into
// view.
void TFmRundown::SelectCue(std::size_t index) {
    if (index >= static_cast<std::size_t>(m_model->rowCount()))
        return;
    const int row = static_cast<int>(index);
    tblRundown->selectionModel()->setCurrentIndex(m_model->index(row, TRundownModel::ColTitle),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    tblRundown->scrollTo(m_model->index(row, TRundownModel::ColTitle));
}

void TFmRundown::InsertCue(std::size_t index) {
    Operate([&] {
        // The new cue is selected only when the document accepted the insert.
        if (m_document.Insert(index, NewCue()))
            SelectCue(index);
    });
}

// Add and Insert need only an open show; the others need a selected cue, and Undo/Redo follow the
// document's history.
void TFmRundown::UpdateButtons() {
    const bool open = m_document.IsOpen();
    const auto cue = SelectedCue();
    const std::size_t count = m_document.Show().Count();
    btRundownAdd->setEnabled(open);
    btRundownInsert->setEnabled(open);
    btRundownDuplicate->setEnabled(cue.has_value());
    btRundownDelete->setEnabled(cue.has_value());
    btRundownLoad->setEnabled(cue.has_value());
    btRundownMoveUp->setEnabled(cue && *cue > 0);
    // Move Down needs a cue after the selected one: with 3 cues and index 2 selected, 3 < 3 fails
    // and the button is off.
    btRundownMoveDown->setEnabled(cue && *cue + 1 < count);
    btRundownUndo->setEnabled(m_document.CanUndo());
    actRundownUndo->setEnabled(m_document.CanUndo());
    btRundownRedo->setEnabled(m_document.CanRedo());
    actRundownRedo->setEnabled(m_document.CanRedo());
}

// Three cases: no show, an unsaved show with no path, or a file. For a file the label shows just
// its name and the tooltip gives the full path.
void TFmRundown::UpdateShowLine() {
    if (!m_document.IsOpen()) {
        lblRundownShow->setText(tr("No show open"));
        lblRundownShow->setToolTip(QString());
    } else if (m_document.Path().empty()) {
        lblRundownShow->setText(tr("New show, not saved yet"));
        lblRundownShow->setToolTip(QString());
    } else {
        const QString path = QString::fromStdString(m_document.Path());
        lblRundownShow->setText(tr("Show: %1").arg(QFileInfo(path).fileName()));
        lblRundownShow->setToolTip(path);
    }
    const QString problem = QString::fromStdString(m_document.SaveProblem());
    lblRundownSaveProblem->setText(problem);
    // The save-problem line takes no room while the document reports no problem.
    lblRundownSaveProblem->setVisible(!problem.isEmpty());
}

// No offset leaves the label empty. The text is only set when it differs, so the once-a-second
// tick does not repaint a label that stands still.
void TFmRundown::UpdateOffset() {
    const auto offset = m_model->Offset();
    const QString text =
        offset ? ToQt(OffsetText(*offset)) + u' ' + ToQt(OffsetWord(*offset)) : QString();
    if (lblRundownOffset->text() != text)
        lblRundownOffset->setText(text);
}

// The model reads the offset first, so UpdateOffset then shows the new value and not the one from
// a second ago.
void TFmRundown::RefreshTimes() {
    m_model->RefreshOffset();
    UpdateOffset();
}

void TFmRundown::ShowMessage(const QString& text) {
    lblRundownMessage->setText(text);
}

void TFmRundown::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes at once, so the offset is current on showing rather than after the first tick a
    // second later.
    RefreshTimes();
    m_offsetTimer->start();
}

void TFmRundown::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stopping the timer keeps a hidden window from recomputing the offset every second.
    m_offsetTimer->stop();
}
