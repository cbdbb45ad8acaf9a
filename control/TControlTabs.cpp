// SPDX-License-Identifier: GPL-3.0-or-later

#include "TControlTabs.hpp"

#include "IDialogs.hpp"
#include "Named.hpp"
#include "TColourButton.hpp"
#include "TFileNameEdit.hpp"
#include "TFontSelector.hpp"
#include "TSpinEditor.hpp"
#include "TToggleButton.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quorvane;

namespace {

// Strings are translated under the "TFmMain" context, so the tab captions share the main window's
// translation entries.
QString Tr(const char* text) {
    return QCoreApplication::translate("TFmMain", text);
}

// The buddy makes the label's mnemonic move the focus to that widget and ties the label to it for
// accessibility. The label is parented to the page, not to the buddy.
QLabel* LabelFor(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Applied to each tab's top layout and to the rows on the Times tab, so every page uses the same
// small margins of 4 and 3 pixels and 3-pixel spacing.
void Compact(QLayout* layout) {
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(3);
}

} // namespace

// The engine, binder and dialogs are held by reference and must outlive this builder. `run` is
// copied into each widget's handler, so the built widgets work after a builder made on the stack
// has gone.
TControlTabs::TControlTabs(TTimerEngine& engine, const TBinder& binder, IDialogs& dialogs,
                           TBinder::TOperatorRun run)
    : m_engine(engine)
    , m_binder(binder)
    , m_dialogs(dialogs)
    , m_run(std::move(run)) {}

// Builds three alike groups from one table. Each group holds hours, minutes and seconds editors, a
// Clear button that calls the group's engine method, and an Active toggle.
void TControlTabs::BuildTimesTab(QWidget* page) {
    TControls& c = m_engine.Controls;
    auto* column = new QVBoxLayout(page);
    Compact(column);
    // Each entry refers to spin editors and checks inside the engine's controls, and a group's
    // three editor names line up with its hours, minutes and seconds models by position.
    const struct {
        const char* group;
        const char* title;
        TSpinEdit& hours;
        TSpinEdit& minutes;
        TSpinEdit& seconds;
        const char* names[3];
        const char* clear;
        const char* clearHint;
        void (TTimerEngine::*clearClick)();
        const char* active;
        TCheck& activeModel;
    } groups[] = {
        {"gbStartPosition",
         "Start Time",
         c.EdStartHours,
         c.EdStartMinutes,
         c.EdStartSeconds,
         {"EdStartHours", "EdStartMinutes", "EdStartSeconds"},
         "BtClearStart",
         "Clear the start time (00:00:00)",
         &TTimerEngine::BtClearStartClick,
         "btEndActive",
         c.btEndActive},
        {"gbStopPosition",
         "Warning Time",
         c.EdWarnHours,
         c.EdWarnMinutes,
         c.EdWarnSeconds,
         {"EdWarnHours", "EdWarnMinutes", "EdWarnSeconds"},
         "BtClearEnd",
         "Clear the warning time (00:00:00)",
         &TTimerEngine::BtClearEndClick,
         "btWarnActive",
         c.btWarnActive},
        {"AdvGroupBox1",
         "Auto Pause Time",
         c.EdAutoPauseHours,
         c.EdAutoPauseMinutes,
         c.EdAutoPauseSeconds,
         {"EdAutoPauseHours", "EdAutoPauseMinutes", "EdAutoPauseSeconds"},
         "btClearAutoPause",
         "",
         &TTimerEngine::btClearAutoPauseClick,
         "btAutoPauseActive",
         c.btAutoPauseActive},
    };
    for (const auto& g : groups) {
        auto* group = Named(new QGroupBox(QLatin1String(g.title), page), g.group);
        auto* row = new QHBoxLayout(group);
        Compact(row);
        // Index i picks the model, the object name from `g.names` and the accessible part name
        // together. For example, i = 1 in the second group gives EdWarnMinutes, named
        // "EdWarnMinutes" and read as "Minutes".
        TSpinEdit* models[3] = {&g.hours, &g.minutes, &g.seconds};
        const char* parts[3] = {"Hours", "Minutes", "Seconds"};
        for (int i = 0; i < 3; ++i) {
            // The editor's range is taken from its model's Minimum and Maximum, so the widget
            // cannot offer a value the model rejects.
            auto* editor = Named(
                new TSpinEditor(models[i]->Minimum, models[i]->Maximum, 1, 2, group), g.names[i]);
            editor->setAccessibleName(QLatin1String(parts[i]));
            m_binder.Spin(editor, *models[i]);
            row->addWidget(editor);
        }
        auto* clear = Named(new QPushButton(Tr("Clear"), group), g.clear);
        clear->setToolTip(QLatin1String(g.clearHint));
        // The handler captures `run` by value and the engine by reference, not `this`, so it does
        // not depend on the builder. The pointer to member picks which clear method runs.
        QObject::connect(clear, &QPushButton::clicked, page,
                         [run = m_run, &engine = m_engine, click = g.clearClick] {
                             run([&engine, click] { (engine.*click)(); });
                         });
        row->addWidget(clear);
        auto* active = Named(new TToggleButton(Tr("Active"), group), g.active);
        m_binder.Check(active, g.activeModel);
        row->addWidget(active);
        column->addWidget(group);
    }
    // Only the first group's caption is bound. It is found by the object name the table gave it,
    // so renaming "gbStartPosition" in the table without changing it here would pass a null group.
    m_binder.Caption(page->findChild<QGroupBox*>(QStringLiteral("gbStartPosition")),
                     c.gbStartPosition);
}

// Seven rows in a grid: a label in column 0 and a colour button in column 1. Column 2 holds a
// display-mode list when the row has one, otherwise the Transparent check on the background row,
// otherwise nothing.
void TControlTabs::BuildColoursTab(QWidget* page) {
    TControls& c = m_engine.Controls;
    auto* grid = new QGridLayout(page);
    Compact(grid);
    const struct {
        const char* caption;
        const char* name;
        TColourSelector& model;
        const char* modeName;
        TSelector* mode;
        // The row's label names its colour selector; the mode list is named for what it sets.
        const char* modeCaption;
    } rows[] = {
        {"Running", "EdRunColour", c.EdRunColour, nullptr, nullptr, nullptr},
        {"Paused", "EdPauseColour", c.EdPauseColour, "edPauseDisplayMode", &c.edPauseDisplayMode,
         "Display Mode At Counter Pause"},
        {"Warning", "EdWarnColour", c.EdWarnColour, "edWarningDisplayMode", &c.edWarningDisplayMode,
         "Display Mode At Counter Warning"},
        {"Expired", "EdExpiredColour", c.EdExpiredColour, "edExpiredDisplayMode",
         &c.edExpiredDisplayMode, "Display Mode At Counter End"},
        {"Stopped", "EdStopColour", c.EdStopColour, "edStopDisplayMode", &c.edStopDisplayMode,
         "Display Mode At Counter Stop"},
        {"Background", "EdBackColour", c.EdBackColour, nullptr, nullptr, nullptr},
        {"Message", "EdMessageColour", c.EdMessageColour, "edMessageDisplayMode",
         &c.edMessageDisplayMode, "Message Display Mode"},
    };
    // One grid row per table entry, so the row matches the table index. For example, the Message
    // colour lands in row 6.
    int row = 0;
    for (const auto& r : rows) {
        const QString caption = QLatin1String(r.caption);
        // The label's text and the button's caption are the same string, and the label is made the
        // button's buddy.
        auto* button = Named(new TColourButton(caption, m_dialogs, page), r.name);
        grid->addWidget(LabelFor(caption, button, page), row, 0);
        m_binder.Colour(button, r.model);
        grid->addWidget(button, row, 1);
        // Rows with a mode pointer get a list. Of the rows without one, the background row is
        // recognised by its model's address. So Running, whose model is EdRunColour, leaves column
        // 2 empty.
        if (r.mode != nullptr) {
            auto* mode = Named(new QComboBox(page), r.modeName);
            mode->setAccessibleName(QLatin1String(r.modeCaption));
            m_binder.Selector(mode, *r.mode);
            grid->addWidget(mode, row, 2);
        } else if (&r.model == &c.EdBackColour) {
            auto* transparent = Named(new QCheckBox(Tr("Transparent"), page), "cbTransparent");
            m_binder.Check(transparent, c.cbTransparent);
            grid->addWidget(transparent, row, 2);
        }
        ++row;
    }
}

void TControlTabs::BuildOptionsTab(QWidget* page) {
    TControls& c = m_engine.Controls;
    auto* grid = new QGridLayout(page);
    Compact(grid);
    // Tighter rows than the other tabs: the six checks and the editors fit the fixed tab height.
    grid->setVerticalSpacing(1);

    auto* counterMode = Named(new QComboBox(page), "edCounterMode");
    m_binder.Selector(counterMode, c.edCounterMode);
    grid->addWidget(LabelFor(Tr("Counter Mode"), counterMode, page), 0, 0);
    // The lists span columns 1 and 2, right of their labels in column 0.
    grid->addWidget(counterMode, 0, 1, 1, 2);

    auto* displayWidth = Named(new QComboBox(page), "edDisplayWidth");
    m_binder.Selector(displayWidth, c.edDisplayWidth);
    grid->addWidget(LabelFor(Tr("Counter Width"), displayWidth, page), 1, 0);
    grid->addWidget(displayWidth, 1, 1, 1, 2);

    // Row 2 runs font name, size editor, then the "Font" label, which comes after the editor it
    // names.
    auto* fontName = Named(new TFontSelector(page), "edTimeFontName");
    fontName->setAccessibleName(Tr("Time Font"));
    m_binder.Font(fontName, c.edTimeFontName);
    grid->addWidget(fontName, 2, 0);
    auto* fontSize =
        Named(new TSpinEditor(c.edTimeFontSize.Minimum, c.edTimeFontSize.Maximum, 2, 3, page),
              "edTimeFontSize");
    m_binder.Spin(fontSize, c.edTimeFontSize);
    grid->addWidget(fontSize, 2, 1);
    grid->addWidget(LabelFor(Tr("Font"), fontSize, page), 2, 2);

    const struct {
        const char* name;
        const char* caption;
        TCheck& model;
    } checks[] = {
        {"cbBorderless", "Borderless Window", c.cbBorderless},
        {"cbStayOnTop", "Stay On Top Window", c.cbStayOnTop},
        {"cbMinimiseControlsToTray", "Minimise Control Window To Tray Icon",
         c.cbMinimiseControlsToTray},
        {"cbShowCountInTitleBar", "Show Countdown In Title Bar", c.cbShowCountInTitleBar},
        {"cbQuickRestart", "Enable Quick Restart (Space Key)", c.cbQuickRestart},
        {"cbShowTimePie", "Show Time Pie", c.cbShowTimePie},
    };
    // The checks start below the three rows above. The six of them fill rows 3 to 8, leaving `row`
    // at 9 for the interval editor, 10 for Fit Time, and a stretch at row 11.
    int row = 3;
    for (const auto& k : checks) {
        auto* box = Named(new QCheckBox(QLatin1String(k.caption), page), k.name);
        m_binder.Check(box, k.model);
        grid->addWidget(box, row++, 0, 1, 3);
    }

    auto* interval = Named(
        new TSpinEditor(c.edCounterInterval.Minimum, c.edCounterInterval.Maximum, 50, 4, page),
        "edCounterInterval");
    m_binder.Spin(interval, c.edCounterInterval);
    // Right-aligned in column 0, so the editor sits next to its label in column 1.
    grid->addWidget(interval, row, 0, Qt::AlignRight);
    grid->addWidget(LabelFor(Tr("Count Interval (ms)"), interval, page), row, 1, 1, 2);
    auto* fit = Named(new QCheckBox(Tr("Fit Time To Window"), page), "cbFitTime");
    m_binder.Check(fit, c.cbFitTime);
    grid->addWidget(fit, ++row, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    // The empty row below the last widget takes the spare height, keeping the controls at the top.
    grid->setRowStretch(row + 1, 1);
}

// Two rows of a sound file editor with play and stop buttons, then one Loop check.
void TControlTabs::BuildSoundTab(QWidget* page) {
    TTimerEngine& e = m_engine;
    TControls& c = e.Controls;
    auto* column = new QVBoxLayout(page);
    Compact(column);
    const struct {
        const char* caption;
        const char* name;
        TTextEdit& model;
        const char* play;
        TCommand& playCommand;
        const char* stop;
        TCommand& stopCommand;
    } rows[] = {
        {"Timing", "edSoundTiming", c.edSoundTiming, "btTimingSoundPlay", e.actTimingSoundPlay,
         "btTimingSoundStop", e.actTimingSoundStop},
        {"At End", "edSoundAtEnd", c.edSoundAtEnd, "btEndSoundPlay", e.actEndSoundPlay,
         "btEndSoundStop", e.actEndSoundStop},
    };
    for (const auto& r : rows) {
        auto* editor = Named(new TFileNameEdit(m_dialogs, page), r.name);
        // The label is buddied to the inner line editor, so its mnemonic focuses the text field
        // rather than the composite widget.
        column->addWidget(LabelFor(QLatin1String(r.caption), editor->Editor(), page));
        // The label is not the inner editor's sibling, so a screen reader would not find it.
        editor->Editor()->setAccessibleName(QLatin1String(r.caption));
        m_binder.FileName(editor, r.model);
        // The file dialog is modal: the topmost order is not re-asserted while it is open.
        QObject::connect(
            editor, &TFileNameEdit::ButtonClicked, page,
            [run = m_run, &engine = m_engine] { run([&engine] { engine.SuspendStayOnTop(); }); });
        // Each open of the file dialog is paired with this resume when the dialog closes. Without
        // it, windows kept on top would stay suspended.
        QObject::connect(
            editor, &TFileNameEdit::DialogClosed, page,
            [run = m_run, &engine = m_engine] { run([&engine] { engine.ResumeStayOnTop(); }); });
        // The row layout is made without a parent. It is taken over by the column when added at
        // the end of the loop.
        auto* line = new QHBoxLayout;
        line->setSpacing(3);
        line->addWidget(editor, 1);
        auto* play = Named(new QPushButton(page), r.play);
        play->setFixedWidth(48);
        // Play and stop take their text, enabling and action from the engine's commands through
        // the binder. The 48-pixel width keeps the file editor as the row's stretching part.
        m_binder.Button(play, r.playCommand);
        line->addWidget(play);
        auto* stop = Named(new QPushButton(page), r.stop);
        stop->setFixedWidth(48);
        m_binder.Button(stop, r.stopCommand);
        line->addWidget(stop);
        column->addLayout(line);
    }
    // One Loop check follows both rows; its model is the end sound's loop setting.
    auto* loop = Named(new QCheckBox(Tr("Loop"), page), "edSoundAtEndLoop");
    m_binder.Check(loop, c.edSoundAtEndLoop);
    column->addWidget(loop);
    column->addStretch(1);
}

// A message line with Send and Clear, then a grid holding time, auto-clear, display mode, font and
// fit settings.
void TControlTabs::BuildMessageTab(QWidget* page) {
    TTimerEngine& e = m_engine;
    TControls& c = e.Controls;
    auto* column = new QVBoxLayout(page);
    Compact(column);

    auto* edtMessageText = Named(new QLineEdit(page), "edtMessageText");
    column->addWidget(LabelFor(Tr("Message Text"), edtMessageText, page));
    column->addWidget(edtMessageText);
    m_binder.Text(edtMessageText, c.edtMessageText);
    // Return in the message line executes the same command as the Send button, through `run` so
    // its failures are reported.
    QObject::connect(
        edtMessageText, &QLineEdit::returnPressed, page,
        [run = m_run, &engine = m_engine] { run([&engine] { engine.actMessageSend.Execute(); }); });

    auto* buttons = new QHBoxLayout;
    auto* send = Named(new QPushButton(page), "btnMessageSend");
    // Send and Clear get the same fixed size, so the two buttons match whatever their text.
    send->setFixedSize(121, 33);
    m_binder.Button(send, e.actMessageSend);
    auto* btnMessageClear = Named(new QPushButton(page), "btnMessageClear");
    btnMessageClear->setFixedSize(121, 33);
    m_binder.Button(btnMessageClear, e.actMessageClear);
    buttons->addWidget(send);
    buttons->addWidget(btnMessageClear);
    column->addLayout(buttons);

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    auto* time =
        Named(new TSpinEditor(c.edMessageTime.Minimum, c.edMessageTime.Maximum, 1, 2, page),
              "edMessageTime");
    m_binder.Spin(time, c.edMessageTime);
    grid->addWidget(time, 0, 0);
    grid->addWidget(LabelFor(Tr("Message Time"), time, page), 0, 1);
    auto* autoClear = Named(new QCheckBox(Tr("Auto Clear Editor"), page), "cbAutoClearEditor");
    m_binder.Check(autoClear, c.cbAutoClearEditor);
    grid->addWidget(autoClear, 0, 2);

    auto* mode = Named(new QComboBox(page), "edMessageMode");
    m_binder.Selector(mode, c.edMessageMode);
    grid->addWidget(LabelFor(Tr("Display Mode"), mode, page), 1, 0, 1, 2);
    grid->addWidget(mode, 1, 2);

    auto* fontName = Named(new TFontSelector(page), "edMessageFontName");
    fontName->setAccessibleName(Tr("Message Font"));
    m_binder.Font(fontName, c.edMessageFontName);
    grid->addWidget(fontName, 2, 0, 1, 2);
    auto* fontRow = new QHBoxLayout;
    auto* fontSize =
        Named(new TSpinEditor(c.edMessageFontSize.Minimum, c.edMessageFontSize.Maximum, 2, 3, page),
              "edMessageFontSize");
    m_binder.Spin(fontSize, c.edMessageFontSize);
    fontRow->addWidget(fontSize);
    // The label stretches to fill the cell, so the size editor keeps its own width.
    fontRow->addWidget(LabelFor(Tr("Font"), fontSize, page), 1);
    grid->addLayout(fontRow, 2, 2);
    auto* fit = Named(new QCheckBox(Tr("Fit Message To Window"), page), "cbFitMessage");
    m_binder.Check(fit, c.cbFitMessage);
    grid->addWidget(fit, 3, 0, 1, 3);
    // Column 2 takes the spare width; columns 0 and 1 stay at their editors' size.
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
    // The stretch is kept as the column's last item. The main window inserts the show's cue-title
    // check at `count() - 1`, just before it.
    column->addStretch(1);
}
