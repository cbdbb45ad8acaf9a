// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class TRundownModel;
namespace quorvane {
class TCommand;
class TShowDocument;
} // namespace quorvane

// "Rundown": the open show as a table the operator edits in place, reorders by dragging, and
// runs from (double-click a cue to load it). Its buttons edit the show through the document, so
// every edit is saved and undoable, and run the show through the runner's commands. A line at
// the bottom names the show's file and how far the show runs behind or ahead, and says plainly
// when the file no longer holds the edits.
//
// UI thread only. The document must outlive the window's watching of it: the watchers do
// nothing once the window is gone, but the document keeps them.
class TFmRundown : public QWidget {
    Q_OBJECT
public:
    using TOperatorRun = std::function<void(const std::function<void()>&)>;

    // `runOperator` wraps every operator action and reports what escapes it.
    TFmRundown(quorvane::TShowDocument& document, TOperatorRun runOperator,
               QWidget* parent = nullptr);
    ~TFmRundown() override;

    QTableView* Table() const { return tblRundown; }
    TRundownModel* Model() const { return m_model; }
    // The cue of the selected row; none without a selection.
    std::optional<std::size_t> SelectedCue() const;
    void SelectCue(std::size_t index);
    // What the window does once a second while it shows: reads the offset again and repaints
    // what it changed.
    void RefreshTimes();

signals:
    // The operator asked to save the show under another name; the control window asks where.
    void SaveAsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BindCommand(QPushButton* button, quorvane::TCommand& command);
    void UpdateButtons();
    void UpdateShowLine();
    void UpdateOffset();
    void ShowMessage(const QString& text);
    void Operate(const std::function<void()>& work);
    void InsertCue(std::size_t index);

    quorvane::TShowDocument& m_document;
    TOperatorRun m_run;
    TRundownModel* m_model;
    QTableView* tblRundown;
    QPushButton* btRundownAdd;
    QPushButton* btRundownInsert;
    QPushButton* btRundownDuplicate;
    QPushButton* btRundownDelete;
    QPushButton* btRundownMoveUp;
    QPushButton* btRundownMoveDown;
    QPushButton* btRundownUndo;
    QPushButton* btRundownRedo;
    QPushButton* btRundownPrevious;
    QPushButton* btRundownLoad;
    QPushButton* btRundownNext;
    QPushButton* btRundownRunNext;
    QPushButton* btRundownSaveAs;
    QAction* actRundownUndo;
    QAction* actRundownRedo;
    QLabel* lblRundownShow;
    QLabel* lblRundownOffset;
    QLabel* lblRundownSaveProblem;
    QLabel* lblRundownMessage;
    // Once a second while the window shows: the offset moves with the time, also while the
    // count stands.
    QTimer* m_offsetTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
