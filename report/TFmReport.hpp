// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ShowReport.hpp"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class IDialogs;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TReportModel;
namespace quorvane {
class TShowDocument;
}

// "Show Report": what the show log says happened on one of its days, cue by cue against the
// plan, with the totals and the cues that overran most. It exports the report as CSV or PDF and
// starts a new log. The report is read when the window shows, when another day is chosen and on
// "Refresh"; the window does not follow the log as it grows.
//
// UI thread only.
class TFmReport : public QWidget {
    Q_OBJECT
public:
    // Where the window reads the report from and what it asks of the log: the document's own
    // calls, or a test's.
    struct TLog {
        std::function<quorvane::TShowReport(const std::optional<std::string>& day)> Report;
        // Starts a new log; why it could not, empty when it did.
        std::function<std::string()> Clear;
        // Why the log cannot be written; empty while it can.
        std::function<std::string()> Problem;
        // The log file's path; its folder is where the exports are offered first.
        std::function<std::string()> Path;
    };
    static TLog LogOf(quorvane::TShowDocument& document);

    // The document must outlive the window.
    TFmReport(quorvane::TShowDocument& document, IDialogs& dialogs, QWidget* parent = nullptr);
    TFmReport(TLog log, IDialogs& dialogs, QWidget* parent = nullptr);
    ~TFmReport() override;

    // Reads the chosen day's report again; the latest day when the chosen one is gone.
    void Refresh();
    const quorvane::TShowReport& Report() const;
    QTableView* Table() const { return tblReport; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load(const std::optional<std::string>& day);
    void ShowReport();
    void ExportCsv();
    void ExportPdf();
    void ClearLog();
    // The export's file name offered first: beside the log, named after the show and the day.
    QString ExportName(const QString& suffix) const;

    TLog m_log;
    IDialogs& m_dialogs;
    TReportModel* m_model;
    QComboBox* cbReportDay;
    QTableView* tblReport;
    QLabel* laReportTotals;
    QLabel* laReportMostOverrun;
    QLabel* laReportLogProblem;
    QPushButton* btReportExportCsv;
    QPushButton* btReportExportPdf;
    QPushButton* btReportClearLog;
    QPushButton* btReportRefresh;
    // While the day list is rebuilt, its changes are not the operator's.
    bool m_filling = false;
};
