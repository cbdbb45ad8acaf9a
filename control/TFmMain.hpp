// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ProgramSettings.hpp"
#include "SettingsFile.hpp"
#include "TBinder.hpp"
#include "TimerEngine.hpp"

#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

class IDialogs;
class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;
class QPushButton;
class QLineEdit;
class TFmDisplay;
class TFmReport;
class TFmRundown;
namespace quorvane {
class TMidiControl;
class TRemoteControl;
class TShowDocument;
} // namespace quorvane
class TShortcutPriority;
class TShowKeeper;
class TTimecodeKeeper;
class TTrayKeeper;
class TStayOnTopKeeper;
class TWindowPlacement;

// The operator's window and the program's main window: the time mirror, the four command
// buttons, five tabs of settings, the menus, the tray icon and the program-wide shortcuts. It owns
// the timing engine, which decides everything, and carries out what the engine asks of it.
// Closing it ends the program. UI thread only.
class TFmMain : public QMainWindow, public quorvane::IControlView {
    Q_OBJECT
public:
    // `settings` names the settings file; with an empty path the window starts with the
    // defaults and saves nothing.
    TFmMain(quorvane::IClock& clock, quorvane::ITimerFactory& timers, quorvane::ISoundCues& sound,
            IDialogs& dialogs, quorvane::TSettingsChoice settings = {}, QWidget* parent = nullptr);
    ~TFmMain() override;

    quorvane::TTimerEngine& Engine() { return *m_engine; }
    // The show the operator has open, with its runner; no show is open by default.
    quorvane::TShowDocument& ShowDocument() { return *m_show; }
    QSystemTrayIcon* TrayIcon() const;
    QMenu* TrayPopupMenu() const;
    TStayOnTopKeeper& StayOnTop() { return *m_stayOnTop; }
    bool InTray() const;
    // The display window, or null before the first showing.
    TFmDisplay* Display() const { return FmDisplay.get(); }
    // The rundown window, or null before "Rundown..." first opened it.
    TFmRundown* Rundown() const { return FmRundown.get(); }
    // View > "Rundown...": shows the open show's rundown, a new show's when none is open.
    void MnRundownClick();
    // The report window, or null before "Show Report..." first opened it.
    TFmReport* ReportWindow() const { return FmReport.get(); }
    // File > "Show Report...": what the open show's log says happened.
    void MnShowReportClick();
    const std::string& SettingsFileName() const { return m_settings.Choice().Path; }
    bool SettingsLoaded() const { return m_settings.Loaded(); }
    // The remote control's settings, loaded and saved with the rest.
    const quorvane::TRemoteSettings& RemoteSettings() const { return m_settings.Remote(); }
    void SetRemoteSettings(const quorvane::TRemoteSettings& settings) {
        m_settings.Remote() = settings;
    }
    // The show's section, kept up to date with the open show and its current cue.
    const quorvane::TShowSettings& ShowSettings() const { return m_settings.Show(); }
    // The timecode's section, and what reads and follows the incoming timecode.
    const quorvane::TTimecodeSettings& TimecodeSettings() const { return m_settings.Timecode(); }
    TTimecodeKeeper& Timecode() { return *m_timecodeKeeper; }
    // View > "Timecode...".
    void MnTimecodeClick();
    // The remote control that "Remote Control..." sets up; none in a window without one.
    void SetRemoteControl(quorvane::TRemoteControl* remote) { m_remote = remote; }
    // MIDI input's settings, and the input that "MIDI..." sets up; none in a window without one.
    const quorvane::TMidiSettings& MidiSettings() const { return m_settings.Midi(); }
    void SetMidiControl(quorvane::TMidiControl* midi) { m_midi = midi; }
    void MnMidiClick();

    // Gives another window of the program the commands' and the main menu's shortcuts: Qt fires
    // an action only through a visible window that carries it, and the keys must work there too,
    // also while this window is hidden in the tray.
    void ShareShortcuts(QWidget* window) const;

    // Closes for a session that ends (a signal), which cannot wait for the operator: `save`
    // takes the place of the settings save, and no failure of it keeps the window open.
    using TSessionSave = TProgramSettings::TSessionSave;
    void CloseAtSessionEnd(TSessionSave save);

    void MnExitClick();
    void MnAboutClick();
    void MnRemoteControlClick();
    // Hides the window and its taskbar entry behind the tray icon.
    void MinimiseToTray();
    void MnShowControlsClick();
    void TrayIconClick();

    // IControlView
    void SetControlTimeText(const std::string& text) override;
    void SetControlTimeColour(quorvane::Colour colour) override;
    void SetControlTimeBackColour(quorvane::Colour colour) override;
    void SetTitleText(const std::string& text) override;
    void ProcessPendingEvents() override;
    void ShowWarning(const std::string& text) override;
    void SetStayOnTop(bool onTop) override;
    void KeepAssertingStayOnTop(bool keep) override;
    void ShowDisplayWindow(bool show) override;
    void FocusMessageClear() override;
    void FocusMessageEditor() override;

signals:
    // The close request was accepted: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildWindow();
    void BuildMenus();
    void BuildTray();
    void BuildTimerMenu();
    void BuildShow();
    void BuildTimecode();
    // The window's height follows the show's strip and the timecode's line, whichever show.
    void FitClient();
    // Runs a show item of a menu as the operator's action.
    QAction* ShowItem(QMenu* menu, const QString& caption, const char* name,
                      std::function<void(TShowKeeper&)> item);
    // The time mirror striped and "Blackout" over it while the display window is dark.
    void ShowBlackout();
    QAction* CommandAction(const char* name, quorvane::TCommand& command);
    void AddProgramAction(QAction* action);
    void CreateDisplayWindow();

    void FormCreate();
    void FormShow();
    // Returns false when the settings could not be saved: the window then stays open.
    bool FormClose();
    void LoadSettings();
    void LoadDefaults();
    quorvane::TWindowPlace MainWindowPlace() const;

    // Runs what the operator started; an exception escaping it is shown in the error box.
    void RunOperator(const std::function<void()>& handler);
    void UpdateEscapeClear();
    void PlaceAt(const QPoint& framePosition);

    IDialogs& m_dialogs;
    quorvane::ITimerFactory& m_timers;
    std::unique_ptr<quorvane::TTimerEngine> m_engine;
    // After the engine, which it drives, and gone before it.
    std::unique_ptr<quorvane::TShowDocument> m_show;
    // After the show and the engine, which it reads and drives, and gone before them.
    std::unique_ptr<TTimecodeKeeper> m_timecodeKeeper;
    TBinder m_binder;
    TProgramSettings m_settings;
    quorvane::TRemoteControl* m_remote = nullptr;
    quorvane::TMidiControl* m_midi = nullptr;
    bool m_closing = false;
    bool FirstShowDone = false;
    TWindowPlacement* m_placement = nullptr;

    QLabel* LaTime = nullptr;
    QLabel* LaBlackout = nullptr;
    quorvane::Colour m_timeBackColour = 0x000000;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsMessage = nullptr;
    QLineEdit* edtMessageText = nullptr;
    QPushButton* btnMessageClear = nullptr;
    QAction* m_escapeClear = nullptr;
    std::unique_ptr<TTrayKeeper> m_tray;
    TShortcutPriority* m_shortcutPriority = nullptr;
    TShowKeeper* m_showKeeper = nullptr;
    QWidget* m_client = nullptr;
    // The commands and main-menu items whose keys belong to the whole program.
    std::vector<QAction*> m_programActions;
    // Declared last, so that it goes first: it reads the engine until it is gone.
    std::unique_ptr<TStayOnTopKeeper> m_stayOnTop;
    std::unique_ptr<TFmDisplay> FmDisplay;
    std::unique_ptr<TFmRundown> FmRundown;
    std::unique_ptr<TFmReport> FmReport;
};
