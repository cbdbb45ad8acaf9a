// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFmMain.hpp"

#include "ColourConversion.hpp"
#include "ControlAccessibility.hpp"
#include "ErrorText.hpp"
#include "IDialogs.hpp"
#include "Named.hpp"
#include "ProgramVersion.hpp"
#include "RepaintNow.hpp"
#include "ScreenMenu.hpp"
#include "SettingsBinding.hpp"
#include "ShowDocument.hpp"
#include "ShowKeeper.hpp"
#include "StayOnTop.hpp"
#include "StayOnTopKeeper.hpp"
#include "TAboutBox.hpp"
#include "TControlTabs.hpp"
#include "TFmDisplay.hpp"
#include "TFmReport.hpp"
#include "TFmRundown.hpp"
#include "TMidiDialog.hpp"
#include "TRemoteControl.hpp"
#include "TRemoteDialog.hpp"
#include "TShortcutPriority.hpp"
#include "TimecodeKeeper.hpp"
#include "TimerIcon.hpp"
#include "TrayKeeper.hpp"
#include "WindowPlacement.hpp"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace quorvane;

namespace {

constexpr int kClientWidth = 274;
constexpr int kClientHeight = 346;
constexpr int kTimeHeight = 75;
constexpr int kCommandWidth = 69;
constexpr int kCommandHeight = 41;
constexpr int kTabsHeight = 226;
constexpr int kSnapDistance = 5;

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

const QString& ProgramTitle() {
    static const QString title = QStringLiteral("Quorvane");
    return title;
}

constexpr char kSettingsFileMissing[] = "The specified ini file could not be found.\r\n\r\nIt will "
                                        "be created when the program closes.";

// Message boxes here break lines with "\n" alone.
QString BoxText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

TFmMain::TFmMain(IClock& clock, ITimerFactory& timers, ISoundCues& sound, IDialogs& dialogs,
                 TSettingsChoice settings, QWidget* parent)
    : QMainWindow(parent)
    , m_dialogs(dialogs)
    , m_timers(timers)
    , m_engine(std::make_unique<TTimerEngine>(*this, clock, timers, sound))
    // What the show does in answer to the engine runs after the engine's command or tick has
    // returned, and what the show file's writer reports comes from its own thread: both are
    // queued to this window's thread, and dropped with the window once it is gone.
    , m_show(std::make_unique<TShowDocument>(
          *m_engine, clock,
          [this](std::function<void()> work) {
              QMetaObject::invokeMethod(
                  this, [this, work = std::move(work)] { RunOperator(work); },
                  Qt::QueuedConnection);
          }))
    , m_binder([this](const std::function<void()>& handler) { RunOperator(handler); })
    , m_settings(std::move(settings)) {
    // The display window first, so that the operator's window stays above it.
    m_stayOnTop = std::make_unique<TStayOnTopKeeper>(
        timers,
        [this] {
            std::vector<QWidget*> windows;
            if (FmDisplay)
                windows.push_back(FmDisplay.get());
            windows.push_back(this);
            return windows;
        },
        [this] { return m_engine->Controls.cbStayOnTop.Checked(); });
    // Before any control exists: Qt keeps the first interface it makes for a control.
    InstallControlAccessibility();
    BuildWindow();
    FormCreate();
}

TFmMain::~TFmMain() {
    // The rundown and the report go before the show they read, the display window before the
    // engine it reads.
    FmRundown.reset();
    FmReport.reset();
    m_engine->SetDisplay(nullptr);
    FmDisplay.reset();
    // The widgets go first: some of them signal on their way out (a tab widget reports its
    // current page changing), and every such signal reaches into the engine.
    delete takeCentralWidget();
    m_tray.reset();
}

// ---- building ---------------------------------------------------------------------------------

void TFmMain::BuildWindow() {
    setObjectName(QStringLiteral("FmMain"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(TimerIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    m_shortcutPriority = new TShortcutPriority(this);
    m_placement = new TWindowPlacement(*this, kSnapDistance);

    auto* client = m_client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    LaTime = Named(new QLabel(QStringLiteral("00:00:00"), client), "LaTime");
    LaTime->setGeometry(0, 0, kClientWidth, kTimeHeight);
    LaTime->setAlignment(Qt::AlignCenter);
    LaTime->setAutoFillBackground(true);
    QFont timeFont(QStringLiteral("Arial"));
    timeFont.setBold(true);
    timeFont.setFixedPitch(true);
    timeFont.setPixelSize(48);
    LaTime->setFont(timeFont);
    SetControlTimeBackColour(0x000000);
    SetControlTimeColour(0x008000);

    TTimerEngine& e = *m_engine;
    const struct {
        const char* name;
        TCommand& command;
        QStyle::StandardPixmap image;
    } commands[] = {
        {"btRun", e.actRun, QStyle::SP_MediaPlay},
        {"btPause", e.actPause, QStyle::SP_MediaPause},
        {"btSetStart", e.actSetStartTime, QStyle::SP_MediaSkipBackward},
        {"btJump", e.actJump, QStyle::SP_MediaSkipForward},
    };
    QFont bold = font();
    bold.setBold(true);
    int column = 0;
    for (const auto& c : commands) {
        auto* button = Named(new QToolButton(client), c.name);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(style()->standardIcon(c.image));
        button->setIconSize(QSize(16, 16));
        button->setFont(bold);
        button->setFocusPolicy(Qt::StrongFocus);
        // Four 69-pixel buttons in 274 pixels: the middle seams overlap by a pixel.
        button->setGeometry((kClientWidth - kCommandWidth) * column / 3, kTimeHeight + 2,
                            kCommandWidth, kCommandHeight);
        m_binder.Button(button, c.command);
        ++column;
    }

    PageControl1 = Named(new QTabWidget(client), "PageControl1");
    PageControl1->setGeometry(0, kClientHeight - kTabsHeight, kClientWidth, kTabsHeight);
    // Five tabs in 274 pixels: narrow tabs, all in view without scroll arrows.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 6px; }"));
    const struct {
        const char* name;
        const char* caption;
        void (TControlTabs::*build)(QWidget*);
    } tabs[] = {
        {"tsTimes", "Times", &TControlTabs::BuildTimesTab},
        {"tsColours", "Colours", &TControlTabs::BuildColoursTab},
        {"tsOptions", "Options", &TControlTabs::BuildOptionsTab},
        {"tsSound", "Sound", &TControlTabs::BuildSoundTab},
        {"tsMessage", "Message", &TControlTabs::BuildMessageTab},
    };
    TControlTabs builder(*m_engine, m_binder, m_dialogs,
                         [this](const std::function<void()>& handler) { RunOperator(handler); });
    for (const auto& t : tabs) {
        auto* page = Named(new QWidget, t.name);
        (builder.*t.build)(page);
        PageControl1->addTab(page, QLatin1String(t.caption));
    }
    tsMessage = PageControl1->widget(4);
    edtMessageText = tsMessage->findChild<QLineEdit*>(QStringLiteral("edtMessageText"));
    btnMessageClear = tsMessage->findChild<QPushButton*>(QStringLiteral("btnMessageClear"));
    PageControl1->setCurrentIndex(0);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        UpdateEscapeClear();
        if (PageControl1->widget(index) == tsMessage)
            RunOperator([this] { m_engine->tsMessageShow(); });
    });

    // The window's cancel button: Escape presses Clear while it can take the focus, that is
    // while the Message tab shows and Clear is enabled. Otherwise Escape goes on as usual.
    m_escapeClear = new QAction(this);
    m_escapeClear->setObjectName(QStringLiteral("EscapeClear"));
    m_escapeClear->setShortcut(QKeySequence(Qt::Key_Escape));
    m_escapeClear->setShortcutContext(Qt::WindowShortcut);
    addAction(m_escapeClear);
    m_shortcutPriority->Watch(m_escapeClear);
    connect(m_escapeClear, &QAction::triggered, this, [this] { btnMessageClear->click(); });
    e.actMessageClear.Changed.Watch([this] { UpdateEscapeClear(); });
    UpdateEscapeClear();

    BuildMenus();
    BuildTray();
    BuildTimerMenu();
    BuildShow();
    BuildTimecode();
}

QAction* TFmMain::ShowItem(QMenu* menu, const QString& caption, const char* name,
                           std::function<void(TShowKeeper&)> item) {
    QAction* action = Named(menu->addAction(caption), name);
    connect(action, &QAction::triggered, this, [this, item = std::move(item)] {
        RunOperator([this, &item] { item(*m_showKeeper); });
    });
    return action;
}

void TFmMain::BuildShow() {
    m_showKeeper = new TShowKeeper(*this, *m_show, m_settings.Show(), m_dialogs);

    // The show's file items go before Exit.
    QMenu* file = findChild<QMenu*>(QStringLiteral("MnFile"));
    QAction* exit = findChild<QAction*>(QStringLiteral("MnExit"));
    QMenu items;
    ShowItem(&items, tr("New Show"), "MnNewShow", [](TShowKeeper& k) { k.NewShow(); });
    ShowItem(&items, tr("Open Show..."), "MnOpenShow", [](TShowKeeper& k) { k.OpenShow(); });
    QAction* saveAs = Named(items.addAction(tr("Save Show As...")), "MnSaveShowAs");
    connect(saveAs, &QAction::triggered, this,
            [this] { RunOperator([this] { m_showKeeper->SaveShowAs(); }); });
    QAction* close =
        ShowItem(&items, tr("Close Show"), "MnCloseShow", [](TShowKeeper& k) { k.CloseShow(); });
    QAction* report = Named(items.addAction(tr("Show Report...")), "MnShowReport");
    connect(report, &QAction::triggered, this,
            [this] { RunOperator([this] { MnShowReportClick(); }); });
    for (QAction* action : items.actions()) {
        action->setParent(file);
        file->insertAction(exit, action);
    }
    file->insertSeparator(exit);

    // The cue commands in the Timer menu; their keys work in every window, as the timer's do.
    TShowRunner& runner = m_show->Runner();
    QMenu* timer = findChild<QMenu*>(QStringLiteral("MnTimer"));
    // They show while a show is open.
    const QList<QAction*> cueItems = {
        timer->addSeparator(), CommandAction("actPreviousCue", runner.actPrevious),
        ShowItem(timer, tr("Load Cue..."), "MnLoadCue", [](TShowKeeper& k) { k.LoadCue(); }),
        CommandAction("actNextCue", runner.actNext),
        CommandAction("actRunNextCue", runner.actRunNext)};
    QAction* load = cueItems.at(2);
    // A held key moves the show by one cue: the X server's repeats of it would run through the
    // show while the operator still presses.
    for (QAction* item : cueItems)
        item->setAutoRepeat(false);
    for (QAction* item : cueItems)
        timer->addAction(item);

    // Below the tabs while a show is open; without one the window keeps its size.
    QWidget* strip = m_showKeeper->BuildStrip(m_client, kClientWidth);
    strip->move(0, kClientHeight);
    auto* column = qobject_cast<QBoxLayout*>(tsMessage->layout());
    column->insertWidget(column->count() - 1, m_showKeeper->BuildShowCueTitleCheck(tsMessage));
    const auto follow = [this, saveAs, close, report, load, cueItems](bool open) {
        FitClient();
        for (QAction* item : cueItems)
            item->setVisible(open);
        saveAs->setEnabled(open);
        close->setEnabled(open);
        report->setEnabled(open);
        load->setEnabled(open && m_show->Show().Count() > 0);
    };
    connect(m_showKeeper, &TShowKeeper::ShowOpenChanged, this, follow);
    m_show->Runner().Changed.Watch(
        [this, load] { load->setEnabled(m_showKeeper->ShowOpen() && m_show->Show().Count() > 0); });
    connect(m_showKeeper, &TShowKeeper::DisplayCueTitleChanged, this, [this](const QString& title) {
        if (FmDisplay)
            FmDisplay->SetCueTitle(title);
    });
    follow(false);
}

void TFmMain::BuildTimecode() {
    m_timecodeKeeper = std::make_unique<TTimecodeKeeper>(*this, *m_engine, *m_show,
                                                         m_settings.Timecode(), m_timers);
    m_timecodeKeeper->BuildLine(m_client, kClientWidth);
    connect(m_timecodeKeeper.get(), &TTimecodeKeeper::LineShownChanged, this,
            [this] { FitClient(); });
    QMenu* view = findChild<QMenu*>(QStringLiteral("MnView"));
    QAction* remote = findChild<QAction*>(QStringLiteral("MnRemoteControl"));
    QAction* timecode = Named(new QAction(tr("Timecode..."), view), "MnTimecode");
    view->insertAction(remote, timecode);
    connect(timecode, &QAction::triggered, this,
            [this] { RunOperator([this] { MnTimecodeClick(); }); });
    FitClient();
}

void TFmMain::FitClient() {
    const bool show = m_showKeeper && m_showKeeper->ShowOpen();
    const bool timecode = m_timecodeKeeper && m_timecodeKeeper->LineShown();
    const int line = kClientHeight + (show ? TShowKeeper::kStripHeight : 0);
    if (timecode)
        m_client->findChild<QLabel*>(QStringLiteral("LaTimecode"))->move(0, line);
    m_client->setFixedSize(kClientWidth, line + (timecode ? TTimecodeKeeper::kLineHeight : 0));
}

void TFmMain::MnTimecodeClick() {
    m_engine->SuspendStayOnTop();
    m_timecodeKeeper->ShowDialog();
    if (m_remote)
        m_remote->SettingsChanged();
    m_engine->ResumeStayOnTop();
}

QAction* TFmMain::CommandAction(const char* name, TCommand& command) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    m_binder.Command(action, command);
    AddProgramAction(action);
    return action;
}

void TFmMain::AddProgramAction(QAction* action) {
    addAction(action);
    m_shortcutPriority->Watch(action);
    m_programActions.push_back(action);
}

void TFmMain::ShareShortcuts(QWidget* window) const {
    for (QAction* action : m_programActions)
        window->addAction(action);
}

void TFmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = Named(bar->addMenu(tr("&File")), "MnFile");
    QAction* exit = Named(file->addAction(tr("E&xit")), "MnExit");
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    exit->setShortcutContext(Qt::ApplicationShortcut);
    AddProgramAction(exit);
    connect(exit, &QAction::triggered, this, [this] { RunOperator([this] { MnExitClick(); }); });

    QMenu* view = Named(bar->addMenu(tr("View")), "MnView");
    QAction* display = Named(view->addAction(tr("Show Display Window")), "MnDisplayWindow");
    m_binder.CheckItem(display, m_engine->Controls.MnDisplayWindow);
    AddProgramAction(AddScreenItems(*view, m_binder, m_engine->Controls.MnDisplayScreen,
                                    m_engine->Controls.MnFullScreen));
    QAction* rundown = Named(view->addAction(tr("Rundown...")), "MnRundown");
    rundown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    rundown->setShortcutContext(Qt::ApplicationShortcut);
    AddProgramAction(rundown);
    connect(rundown, &QAction::triggered, this,
            [this] { RunOperator([this] { MnRundownClick(); }); });
    QAction* remote = Named(view->addAction(tr("Remote Control...")), "MnRemoteControl");
    connect(remote, &QAction::triggered, this,
            [this] { RunOperator([this] { MnRemoteControlClick(); }); });
    QAction* midi = Named(view->addAction(tr("MIDI...")), "MnMidi");
    connect(midi, &QAction::triggered, this, [this] { RunOperator([this] { MnMidiClick(); }); });

    QMenu* help = Named(bar->addMenu(tr("&Help")), "MnHelp");
    QAction* about = Named(help->addAction(tr("&About...")), "MnAbout");
    connect(about, &QAction::triggered, this, [this] { RunOperator([this] { MnAboutClick(); }); });
}

void TFmMain::BuildTray() {
    TTimerEngine& e = *m_engine;
    auto* menu = Named(new QMenu(this), "TrayPopupMenu");
    menu->addAction(CommandAction("actRun", e.actRun));
    menu->addAction(CommandAction("actPause", e.actPause));
    menu->addAction(CommandAction("actSetStartTime", e.actSetStartTime));
    menu->addAction(CommandAction("actJump", e.actJump));
    CommandAction("actRestart", e.actRestart);
    menu->addSeparator();
    QAction* show = Named(menu->addAction(tr("Show Controls")), "MnShowControls");
    connect(show, &QAction::triggered, this,
            [this] { RunOperator([this] { MnShowControlsClick(); }); });
    menu->addSeparator();
    QAction* exit = Named(menu->addAction(tr("Exit Timer")), "MnExitTimer");
    connect(exit, &QAction::triggered, this, [this] { RunOperator([this] { MnExitClick(); }); });
    m_tray = std::make_unique<TTrayKeeper>(*this, *m_placement, menu, ProgramTitle());
}

void TFmMain::BuildTimerMenu() {
    TTimerEngine& e = *m_engine;
    // The tray's command actions serve here too: one action per key.
    const auto made = [this](const char* name) {
        return findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    };
    QMenu* timer = Named(new QMenu(tr("&Timer"), menuBar()), "MnTimer");
    for (const char* name : {"actRun", "actPause", "actSetStartTime", "actJump", "actRestart"})
        timer->addAction(made(name));
    QAction* restart = made("actRestart");
    if (restart->text().isEmpty())
        restart->setText(tr("Quick Restart"));
    timer->addSeparator();
    QAction* add = CommandAction("actAddMinute", e.actAddMinute);
    QAction* take = CommandAction("actTakeMinute", e.actTakeMinute);
    timer->addAction(add);
    timer->addAction(take);
    timer->addSeparator();
    QAction* blackout = CommandAction("actBlackout", e.actBlackout);
    blackout->setCheckable(true);
    // The item's check follows the engine, also where the item's own toggle did not reach it.
    const auto follow = [this, blackout] {
        blackout->setChecked(m_engine->Blackout());
        ShowBlackout();
    };
    e.actBlackout.Changed.Watch(follow);
    connect(blackout, &QAction::triggered, this, follow);
    timer->addAction(blackout);
    timer->addAction(CommandAction("actAttention", e.actAttention));
    menuBar()->insertMenu(findChild<QMenu*>(QStringLiteral("MnView"))->menuAction(), timer);

    // Add and take in the tray, after the other timer commands.
    const QList<QAction*> tray = m_tray->Menu()->actions();
    const qsizetype jump = tray.indexOf(made("actJump"));
    m_tray->Menu()->insertActions(jump + 1 < tray.size() ? tray.at(jump + 1) : nullptr,
                                  {add, take});

    LaBlackout = Named(new QLabel(tr("Blackout"), LaTime), "LaBlackout");
    LaBlackout->setAlignment(Qt::AlignCenter);
    LaBlackout->setAutoFillBackground(true);
    QPalette palette = LaBlackout->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::yellow);
    LaBlackout->setPalette(palette);
    QFont bold = LaBlackout->font();
    bold.setBold(true);
    LaBlackout->setFont(bold);
    const int height = LaBlackout->sizeHint().height();
    LaBlackout->setGeometry(0, kTimeHeight - height, kClientWidth, height);
    LaBlackout->hide();
}

void TFmMain::ShowBlackout() {
    const bool dark = m_engine->Blackout();
    LaBlackout->setVisible(dark);
    QPalette palette = LaTime->palette();
    if (dark) {
        // Grey stripes over the background colour: what the audience sees is not this time.
        QPixmap tile(8, 8);
        tile.fill(ToQColor(m_timeBackColour));
        QPainter painter(&tile);
        painter.setPen(QPen(QColor(128, 128, 128), 2));
        painter.drawLine(0, 8, 8, 0);
        painter.end();
        palette.setBrush(QPalette::Window, QBrush(tile));
    } else {
        palette.setBrush(QPalette::Window, QBrush(ToQColor(m_timeBackColour)));
    }
    LaTime->setPalette(palette);
}

// ---- start-up and shutdown --------------------------------------------------------------------

void TFmMain::FormCreate() {
    // The sound cues, with the mixer and its channels, are made by the caller before this window,
    // so they exist before the settings are read; no device opens until a cue first plays.
    const TSettingsChoice& choice = m_settings.Choice();
    if (choice.ArgumentFileMissing)
        m_dialogs.Information(nullptr, ProgramTitle(),
                              BoxText(QString::fromLatin1(kSettingsFileMissing)));
    if (!choice.NotSettingsFile.empty())
        m_dialogs.Warning(
            nullptr, ProgramTitle(),
            tr("%1 is not a settings file: it has no section such as [Times].\n\nIt is left "
               "as it is. Quorvane starts with its default settings and keeps them in %2.")
                .arg(QFile::decodeName(choice.NotSettingsFile.c_str()),
                     QFile::decodeName(choice.Path.c_str())));
    RunOperator([this] { LoadSettings(); });
    // A file that could not be read leaves the controls as they were built; the program goes on
    // with the defaults instead, and the unread file is not overwritten at close.
    if (!m_settings.Loaded())
        RunOperator([this] { LoadDefaults(); });
    RunOperator([this] {
        m_engine->ShowTimesInEditors();
        m_engine->actSetStartTime.Execute();
        SetStayOnTop(m_engine->Controls.cbStayOnTop.Checked());
    });
    // The show comes back at the cue it was left at, after the timer's own settings.
    if (m_settings.Loaded())
        RunOperator([this] { m_showKeeper->RestoreFromSettings(); });
    RunOperator([this] { m_timecodeKeeper->Apply(); });
}

void TFmMain::LoadSettings() {
    const TWindowPlace place = m_settings.Load(*m_engine);
    // "Main Top" and "Main Left" take effect at once.
    PlaceAt(QPoint(place.Left, place.Top));
}

void TFmMain::LoadDefaults() {
    const TWindowPlace place = TProgramSettings::LoadDefaults(*m_engine);
    PlaceAt(QPoint(place.Left, place.Top));
}

TWindowPlace TFmMain::MainWindowPlace() const {
    // Hidden in the tray, the window is where it will come back to.
    const QPoint at = m_tray->WindowPosition();
    TWindowPlace place;
    place.Top = at.y();
    place.Left = at.x();
    return place;
}

void TFmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TFmMain::FormShow() {
    // Later showings, such as coming back from the tray, change nothing.
    if (FirstShowDone)
        return;
    RunOperator([this] {
        TTimerEngine& e = *m_engine;
        CreateDisplayWindow();
        ShowDisplayWindow(e.Controls.MnDisplayWindow.Checked());
        e.SetDisplayBackColour(e.Controls.EdBackColour.Selected());
        FmDisplay->ApplyDisplayFonts();
        e.ApplyCounterState(CounterState::Stopped);
    });
    FirstShowDone = true;
}

void TFmMain::CreateDisplayWindow() {
    // A top-level window of its own, not a child: it lives on another screen.
    FmDisplay = std::make_unique<TFmDisplay>(*m_engine, m_engine->DisplayGeometry);
    FmDisplay->setWindowIcon(windowIcon());
    FmDisplay->SetCueTitle(m_showKeeper->DisplayCueTitle());
    m_engine->SetDisplay(FmDisplay.get());
    // The program's keys work in the display window too.
    ShareShortcuts(FmDisplay.get());
    // Closing the display window from the window manager ends the program, through this window.
    connect(FmDisplay.get(), &TFmDisplay::CloseRequested, this, &TFmMain::MnExitClick,
            Qt::QueuedConnection);
    ApplyStayOnTop(*FmDisplay, m_engine->Controls.cbStayOnTop.Checked());
    // Fitting follows its check boxes whoever sets them; full screen and the screen follow the
    // operator's choice.
    TControls& c = m_engine->Controls;
    for (TCheck* fit : {&c.cbFitTime, &c.cbFitMessage})
        fit->Changed.Watch([this] {
            if (FmDisplay)
                FmDisplay->ApplyFitting();
        });
    c.MnFullScreen.OnClick = [this] { FmDisplay->ApplyFullScreen(); };
    c.MnDisplayScreen.OnChange = [this] { FmDisplay->PlaceOnChosenScreen(); };
}

void TFmMain::closeEvent(QCloseEvent* event) {
    m_closing = true;
    bool closing = FormClose();
    // A session that ended while the box of a failed save was open does not wait for another.
    if (!closing && m_settings.AtSessionEnd())
        closing = FormClose();
    m_closing = false;
    if (!closing) {
        event->ignore();
        return;
    }
    event->accept();
    m_tray->HideIcon();
    if (FmDisplay)
        FmDisplay->hide();
    emit Closed();
}

bool TFmMain::FormClose() {
    RunOperator([this] { m_engine->ApplyCounterState(CounterState::Stopped); });
    if (FmDisplay)
        FmDisplay->RecordGeometry();
    if (!m_settings.SavesAtClose())
        return true;
    const bool maximised = FmDisplay != nullptr && FmDisplay->MaximisedState();
    // The session's own save deals with its failures: it cannot wait for a box.
    if (m_settings.AtSessionEnd()) {
        m_settings.Save(*m_engine, MainWindowPlace(), maximised);
        return true;
    }
    bool saved = false;
    RunOperator([this, maximised, &saved] {
        m_settings.Save(*m_engine, MainWindowPlace(), maximised);
        saved = true;
    });
    return saved;
}

void TFmMain::CloseAtSessionEnd(TSessionSave save) {
    m_settings.SetSessionSave(std::move(save));
    // A close under way, waiting in the box of its failed save, goes on as the session's.
    if (!m_closing)
        close();
}

void TFmMain::MnExitClick() {
    close();
}

void TFmMain::MnRemoteControlClick() {
    if (!m_remote)
        return;
    m_engine->SuspendStayOnTop();
    TRemoteDialog dialog(*m_remote, m_settings.Remote(), this);
    // What was applied is kept, also when it failed: the operator sees the error and chose it.
    connect(&dialog, &TRemoteDialog::Applied, this,
            [this](const quorvane::TRemoteSettings& settings) { m_settings.Remote() = settings; });
    dialog.exec();
    m_engine->ResumeStayOnTop();
}

void TFmMain::MnMidiClick() {
    if (!m_midi)
        return;
    m_engine->SuspendStayOnTop();
    TMidiDialog dialog(*m_midi, m_settings.Midi(), this);
    connect(&dialog, &TMidiDialog::Applied, this, [this](const quorvane::TMidiSettings& settings) {
        m_settings.Midi() = settings;
        if (m_remote)
            m_remote->SettingsChanged();
    });
    dialog.exec();
    m_engine->ResumeStayOnTop();
}

void TFmMain::MnRundownClick() {
    if (!m_show->IsOpen())
        m_showKeeper->NewShow();
    if (!m_show->IsOpen())
        return;
    if (!FmRundown) {
        FmRundown = std::make_unique<TFmRundown>(
            *m_show, [this](const std::function<void()>& handler) { RunOperator(handler); });
        FmRundown->setWindowIcon(windowIcon());
        // The program's keys work there too, but Alt+F4 closes only the rundown.
        ShareShortcuts(FmRundown.get());
        FmRundown->removeAction(findChild<QAction*>(QStringLiteral("MnExit")));
        connect(FmRundown.get(), &TFmRundown::SaveAsRequested, this,
                [this] { RunOperator([this] { m_showKeeper->SaveShowAs(); }); });
    }
    FmRundown->show();
    FmRundown->raise();
    FmRundown->activateWindow();
}

void TFmMain::MnShowReportClick() {
    if (!m_show->IsOpen())
        return;
    if (!FmReport) {
        FmReport = std::make_unique<TFmReport>(*m_show, m_dialogs);
        FmReport->setWindowIcon(windowIcon());
        // The program's keys work there too, but Alt+F4 closes only the report.
        ShareShortcuts(FmReport.get());
        FmReport->removeAction(findChild<QAction*>(QStringLiteral("MnExit")));
    }
    FmReport->show();
    FmReport->raise();
    FmReport->activateWindow();
}

void TFmMain::MnAboutClick() {
    // A modal box must not be pushed under the windows that are kept on top.
    m_engine->SuspendStayOnTop();
    TAboutBox box(ProgramVersionRecord(), this);
    box.exec();
    m_engine->ResumeStayOnTop();
}

// ---- tray -------------------------------------------------------------------------------------

void TFmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_tray->WindowStateChanged(isMinimized(),
                                   m_engine->Controls.cbMinimiseControlsToTray.Checked());
}

QSystemTrayIcon* TFmMain::TrayIcon() const {
    return m_tray->Icon();
}

QMenu* TFmMain::TrayPopupMenu() const {
    return m_tray->Menu();
}

bool TFmMain::InTray() const {
    return m_tray->InTray();
}

void TFmMain::MinimiseToTray() {
    m_tray->Minimise();
}

void TFmMain::MnShowControlsClick() {
    m_tray->ShowWindow();
}

void TFmMain::TrayIconClick() {
    m_tray->OpenMenu();
}

void TFmMain::PlaceAt(const QPoint& framePosition) {
    // A place off every screen (a monitor unplugged since, a file from another machine) is not
    // where the operator can reach the window.
    const QRect outer(framePosition, m_placement->OuterBounds().size());
    m_placement->PlaceFrameAt(KeepOnCurrentScreens(outer).topLeft());
}

// ---- what the engine asks of the window -------------------------------------------------------

void TFmMain::SetControlTimeText(const std::string& text) {
    LaTime->setText(ToQt(text));
}

void TFmMain::SetControlTimeColour(Colour colour) {
    // Every tick applies the state's colour again; a palette set anew propagates and repaints.
    const QColor wanted = ToQColor(colour);
    QPalette palette = LaTime->palette();
    const auto holds = [&palette, &wanted](QPalette::ColorGroup group) {
        return palette.isBrushSet(group, QPalette::WindowText) &&
               palette.color(group, QPalette::WindowText) == wanted;
    };
    if (holds(QPalette::Active) && holds(QPalette::Inactive) && holds(QPalette::Disabled))
        return;
    palette.setColor(QPalette::WindowText, wanted);
    LaTime->setPalette(palette);
}

void TFmMain::SetControlTimeBackColour(Colour colour) {
    m_timeBackColour = colour;
    QPalette palette = LaTime->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    LaTime->setPalette(palette);
    if (LaBlackout != nullptr && m_engine->Blackout())
        ShowBlackout();
}

void TFmMain::SetTitleText(const std::string& text) {
    // Every tick sets the title, which changes once a second at most: an unchanged title sends
    // nothing to the window system.
    const QString title = ToQt(text);
    if (windowTitle() != title)
        setWindowTitle(title);
    m_tray->FollowTitle(title);
}

void TFmMain::ProcessPendingEvents() {
    // Repaints only: neither the operator's next key nor a remote command may run inside the
    // command that asks for the repaint.
    quorvane::RepaintWindowsNow();
}

void TFmMain::ShowWarning(const std::string& text) {
    m_dialogs.Warning(this, windowTitle(), BoxText(ToQt(text)));
}

void TFmMain::SetStayOnTop(bool onTop) {
    m_stayOnTop->Apply(onTop);
}

void TFmMain::KeepAssertingStayOnTop(bool keep) {
    m_stayOnTop->KeepAsserting(keep);
}

void TFmMain::ShowDisplayWindow(bool show) {
    if (!FmDisplay)
        return;
    if (show)
        FmDisplay->ShowWithGeometry();
    else
        FmDisplay->HideRecordingGeometry();
}

void TFmMain::FocusMessageClear() {
    if (btnMessageClear->isVisible() && btnMessageClear->isEnabled())
        btnMessageClear->setFocus();
}

void TFmMain::FocusMessageEditor() {
    if (edtMessageText->isVisible() && edtMessageText->isEnabled())
        edtMessageText->setFocus();
}

// ---- helpers ----------------------------------------------------------------------------------

void TFmMain::RunOperator(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        m_dialogs.Error(this, windowTitle(), ErrorBoxText(error.what()));
    }
}

void TFmMain::UpdateEscapeClear() {
    m_escapeClear->setEnabled(PageControl1->currentWidget() == tsMessage &&
                              m_engine->actMessageClear.Enabled());
}
