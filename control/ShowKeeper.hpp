// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <memory>

class IDialogs;
class QCheckBox;
class QLabel;
class QTimer;
class QWidget;
namespace quorvane {
class TShowDocument;
struct TShowSettings;
} // namespace quorvane

// The show as the control window offers it: the show file's menu items, loading a chosen cue,
// the strip under the tabs with the current and the next cue and the schedule's offset, the
// "Show Cue Title" choice, and the show's section of the settings, which follows the open show
// and its cue. Nothing of it shows while no show is open, so the window looks as it always did.
// UI thread only.
class TShowKeeper : public QObject {
    Q_OBJECT
public:
    // `window` is the parent of the dialogs; `settings` is kept up to date from here on.
    TShowKeeper(QWidget& window, quorvane::TShowDocument& document,
                quorvane::TShowSettings& settings, IDialogs& dialogs);
    ~TShowKeeper() override;

    // The strip, made a child of `parent`: its height is kStripHeight.
    QWidget* BuildStrip(QWidget* parent, int width);
    // The check box, made a child of `parent`.
    QCheckBox* BuildShowCueTitleCheck(QWidget* parent);
    static constexpr int kStripHeight = 36;

    void NewShow();
    void OpenShow();
    // Asks for the file and writes the show there; true when it was written.
    bool SaveShowAs();
    void CloseShow();
    // Lets the operator choose the cue to load.
    void LoadCue();
    // Whether a show is open (and the strip and the check box show).
    bool ShowOpen() const;

    // Opens the show that the settings name and loads their cue, as the program was left. A show
    // that cannot be opened any more is told, and the settings forget it.
    void RestoreFromSettings();

    // The title the display window shows above the time: the current cue's while "Show Cue
    // Title" is checked, empty otherwise.
    QString DisplayCueTitle() const;

signals:
    // A show was opened or closed: the strip and the check box show or hide.
    void ShowOpenChanged(bool open);
    void DisplayCueTitleChanged(const QString& title);

private:
    // The operator would lose edits that are only in memory: asks before they go.
    bool MayDropEdits();
    void OpenFile(const QString& path);
    // The show's file and cue into the settings, once a show was ever open.
    void FollowInSettings();
    void ShowChanged();
    void UpdateStrip();
    void Warn(const QString& text);

    QWidget& m_window;
    quorvane::TShowDocument& m_document;
    quorvane::TShowSettings& m_settings;
    IDialogs& m_dialogs;

    QWidget* m_strip = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_next = nullptr;
    QLabel* m_offset = nullptr;
    QCheckBox* m_showCueTitle = nullptr;
    // The offset grows while the count stands, when nothing else tells of it.
    QTimer* m_refresh = nullptr;
    bool m_open = false;
    QString m_displayTitle;
    // The document's and the runner's notifiers outlive this keeper.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
