// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFmReport.hpp"

#include "IDialogs.hpp"
#include "ReportPdf.hpp"
#include "ReportText.hpp"
#include "ShowDocument.hpp"
#include "TReportModel.hpp"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

using namespace quorvane;

namespace {

// Sets the widget's object name and accessible name and hands the widget back, so it is created,
// named and stored in one statement.
template <class T> T* Named(T* widget, const char* name, const QString& accessibleName) {
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}

} // namespace

// The functions capture the document by reference, so the document has to outlive this window and
// its log.
TFmReport::TLog TFmReport::LogOf(TShowDocument& document) {
    return {[&document](const std::optional<std::string>& day) { return document.Report(day); },
            [&document] { return document.ClearLog(); },
            [&document] { return document.LogProblem(); },
            [&document] { return document.LogPath(); }};
}

TFmReport::TFmReport(TShowDocument& document, IDialogs& dialogs, QWidget* parent)
    : TFmReport(LogOf(document), dialogs, parent) {}

// Report and Clear are called without a check, so a TLog given here needs both; Problem and Path
// may be empty, as ShowReport and ExportName test them.
TFmReport::TFmReport(TLog log, IDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_log(std::move(log))
    , m_dialogs(dialogs)
    , m_model(new TReportModel(this)) {
    setObjectName(QStringLiteral("FmReport"));
    setWindowTitle(tr("Show Report"));
    setAccessibleName(tr("Show Report"));
    resize(980, 560);

    auto* dayLabel = new QLabel(tr("&Day:"), this);
    cbReportDay = Named(new QComboBox(this), "cbReportDay", tr("Day"));
    dayLabel->setBuddy(cbReportDay);
    laReportLogProblem = Named(new QLabel(this), "laReportLogProblem", tr("Log problem"));
    laReportLogProblem->setStyleSheet(QStringLiteral("color: #c01010;"));
    laReportLogProblem->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(dayLabel);
    top->addWidget(cbReportDay);
    top->addWidget(laReportLogProblem, 1);

    tblReport = Named(new QTableView(this), "tblReport", tr("Cues"));
    tblReport->setModel(m_model);
    tblReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblReport->verticalHeader()->hide();
    tblReport->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblReport->horizontalHeader()->setSectionResizeMode(TReportModel::ColTitle,
                                                        QHeaderView::Stretch);

    laReportTotals = Named(new QLabel(this), "laReportTotals", tr("Totals"));
    laReportTotals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laReportMostOverrun = Named(new QLabel(this), "laReportMostOverrun", tr("Most overrun"));
    laReportMostOverrun->setWordWrap(true);
    laReportMostOverrun->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btReportExportCsv =
        Named(new QPushButton(tr("Export &CSV..."), this), "btReportExportCsv", tr("Export CSV"));
    btReportExportPdf =
        Named(new QPushButton(tr("Export &PDF..."), this), "btReportExportPdf", tr("Export PDF"));
    btReportClearLog =
        Named(new QPushButton(tr("C&lear Log..."), this), "btReportClearLog", tr("Clear Log"));
    btReportRefresh =
        Named(new QPushButton(tr("&Refresh"), this), "btReportRefresh", tr("Refresh"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btReportExportCsv);
    buttons->addWidget(btReportExportPdf);
    buttons->addWidget(btReportClearLog);
    buttons->addStretch(1);
    buttons->addWidget(btReportRefresh);

    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(tblReport, 1);
    column->addWidget(laReportTotals);
    column->addWidget(laReportMostOverrun);
    column->addLayout(buttons);

    // ShowReport refills the combo, and its clear and addItem calls change the current index;
    // m_filling keeps those changes from loading a report while one is being shown, and index -1
    // comes when the combo is emptied.
    connect(cbReportDay, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        Load(cbReportDay->itemText(index).toStdString());
    });
    connect(btReportRefresh, &QPushButton::clicked, this, &TFmReport::Refresh);
    connect(btReportExportCsv, &QPushButton::clicked, this, &TFmReport::ExportCsv);
    connect(btReportExportPdf, &QPushButton::clicked, this, &TFmReport::ExportPdf);
    connect(btReportClearLog, &QPushButton::clicked, this, &TFmReport::ClearLog);
    // An empty day asks the log for its latest day.
    Load(std::nullopt);
}

TFmReport::~TFmReport() = default;

const TShowReport& TFmReport::Report() const {
    return m_model->Report();
}

// Showing the window again reloads the log, so it shows what was recorded while it was hidden, on
// the same day when that day still exists.
void TFmReport::showEvent(QShowEvent* event) {
    Refresh();
    QWidget::showEvent(event);
}

void TFmReport::Refresh() {
    // Before any report has a day, the latest day is asked for.
    const std::string& day = Report().Day;
    Load(day.empty() ? std::nullopt : std::optional<std::string>(day));
}

void TFmReport::Load(const std::optional<std::string>& day) {
    TShowReport report = m_log.Report(day);
    // The chosen day may have gone with a cleared log: the latest day then.
    if (day && report.Day != *day)
        report = m_log.Report(std::nullopt);
    m_model->SetReport(std::move(report));
    ShowReport();
}

void TFmReport::ShowReport() {
    const TShowReport& report = Report();
    m_filling = true;
    cbReportDay->clear();
    for (const std::string& day : report.Days)
        cbReportDay->addItem(QString::fromStdString(day));
    // findText gives -1 when the report's day is not among its days, which leaves the combo with
    // no current item.
    cbReportDay->setCurrentIndex(cbReportDay->findText(QString::fromStdString(report.Day)));
    m_filling = false;
    // The combo is only enabled when there is more than one day to choose from.
    cbReportDay->setEnabled(report.Days.size() > 1);

    const QString name = QString::fromStdString(report.ShowName);
    setWindowTitle(name.isEmpty() ? tr("Show Report") : tr("Show Report \u2014 %1").arg(name));
    if (report.Cues.empty()) {
        laReportTotals->setText(tr("No cue ran on this day."));
    } else {
        laReportTotals->setText(tr("Planned %1 \u00b7 Actual %2 \u00b7 Over/Under %3")
                                    .arg(ReportDurationText(report.Planned),
                                         ReportDurationText(report.Actual),
                                         ReportSignedText(report.OverUnder)));
    }
    QStringList overran;
    for (std::size_t index : report.MostOverrun) {
        // Indexes past the end of Cues are skipped.
        if (index >= report.Cues.size())
            continue;
        const TCueReport& cue = report.Cues[index];
        overran << tr("%1 %2 (%3)")
                       .arg(QString::number(cue.Number), QString::fromStdString(cue.Title),
                            ReportSignedText(cue.OverUnder));
    }
    laReportMostOverrun->setText(
        overran.isEmpty() ? tr("No cue overran.")
                          : tr("Most overrun: %1").arg(overran.join(QStringLiteral("; "))));
    // Without a Problem function the label stays empty and hidden.
    const QString problem = QString::fromStdString(m_log.Problem ? m_log.Problem() : std::string());
    laReportLogProblem->setText(problem);
    laReportLogProblem->setVisible(!problem.isEmpty());
    // Both exports are disabled when no cue ran on the day shown.
    btReportExportCsv->setEnabled(!report.Cues.empty());
    btReportExportPdf->setEnabled(!report.Cues.empty());
}

QString TFmReport::ExportName(const QString& suffix) const {
    const TShowReport& report = Report();
    const std::string path = m_log.Path ? m_log.Path() : std::string();
    // The save dialog starts in the log file's folder, or in the home folder when there is no log
    // path.
    const QString folder =
        path.empty() ? QDir::homePath() : QFileInfo(QString::fromStdString(path)).absolutePath();
    // completeBaseName drops what follows the last dot and any folders, so "Gala.show" gives
    // "Gala"; an empty result falls back to "Show", and the name becomes "<base> report
    // <day>.<suffix>".
    QString base = QFileInfo(QString::fromStdString(report.ShowName)).completeBaseName();
    if (base.isEmpty())
        base = tr("Show");
    return QDir(folder).filePath(
        tr("%1 report %2.%3").arg(base, QString::fromStdString(report.Day), suffix));
}

void TFmReport::ExportCsv() {
    const std::optional<QString> path =
        m_dialogs.SaveFileName(this, tr("Export CSV"), ExportName(QStringLiteral("csv")),
                               tr("CSV files (*.csv);;All files (*)"));
    if (!path)
        return;
    const std::string csv = ReportCsv(Report());
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed export
    // leaves any file already there as it was.
    QSaveFile file(*path);
    // A short write counts as a failure just like a failed open or commit, and the dialog shows
    // the file's error text.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit()) {
        m_dialogs.Error(this, tr("Export CSV"),
                        tr("The report could not be written to %1: %2.")
                            .arg(QDir::toNativeSeparators(*path), file.errorString()));
    }
}

void TFmReport::ExportPdf() {
    const std::optional<QString> path =
        m_dialogs.SaveFileName(this, tr("Export PDF"), ExportName(QStringLiteral("pdf")),
                               tr("PDF files (*.pdf);;All files (*)"));
    if (!path)
        return;
    // The paper follows the system locale, not the locale of the show.
    const QString error = WriteReportPdf(Report(), *path, ReportPageSize(QLocale::system()));
    if (!error.isEmpty())
        m_dialogs.Error(this, tr("Export PDF"), error);
}

void TFmReport::ClearLog() {
    if (!m_dialogs.Confirm(this, tr("Clear Log"),
                           tr("Start a new show log? The old one is kept beside it under a dated "
                              "name.")))
        return;
    // Clear returns an error text, empty on success; either way the window then loads the latest
    // day, since the day it showed may have gone with the old log.
    const std::string error = m_log.Clear();
    if (!error.empty())
        m_dialogs.Error(this, tr("Clear Log"), QString::fromStdString(error));
    Load(std::nullopt);
}
