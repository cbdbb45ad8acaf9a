// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQtDialogs.hpp"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

std::optional<QColor> TQtDialogs::ChooseColour(QWidget* parent, const QColor& initial) {
    // QColorDialog returns an invalid colour when cancelled; that becomes nullopt.
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QString> TQtDialogs::OpenFileName(QWidget* parent, const QString& fileName) {
    // A path that names a file selects that file; one that names a folder opens the folder.
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), fileName);
    // getOpenFileName returns an empty string on cancel.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

namespace {

QString ShowFilter() {
    // The text is translated in QFileDialog's context. The filter offers .csv files first and all
    // files second.
    return QFileDialog::tr("Show files (*.csv);;All files (*)");
}

// Turns the empty path of a cancelled or empty selection into nullopt.
std::optional<QString> Chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> TQtDialogs::OpenShowFileName(QWidget* parent, const QString& fileName) {
    return Chosen(
        QFileDialog::getOpenFileName(parent, QFileDialog::tr("Open Show"), fileName, ShowFilter()));
}

std::optional<QString> TQtDialogs::SaveShowFileName(QWidget* parent, const QString& fileName) {
    // The dialog asks before it replaces a file that exists.
    QFileDialog dialog(parent, QFileDialog::tr("Save Show As"), fileName, ShowFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A typed name without a suffix gets ".csv" added.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Chosen(dialog.selectedFiles().constFirst());
}

std::optional<QString> TQtDialogs::SaveFileName(QWidget* parent, const QString& title,
                                                const QString& fileName, const QString& filter) {
    QFileDialog dialog(parent, title, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is taken from the proposed name: "report.txt" gives "txt". A proposed name
    // without one gives an empty suffix, so nothing is added.
    dialog.setDefaultSuffix(QFileInfo(fileName).suffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Chosen(dialog.selectedFiles().constFirst());
}

std::optional<int> TQtDialogs::ChooseItem(QWidget* parent, const QString& title,
                                          const QString& label, const QStringList& items,
                                          int current) {
    bool chosen = false;
    // Passing false makes the list non-editable, so the returned text is normally one of the
    // items.
    const QString item =
        QInputDialog::getItem(parent, title, label, items, current, false, &chosen);
    if (!chosen)
        return std::nullopt;
    // The text is mapped back to a position. With duplicate texts, the index of the first match is
    // returned.
    const int index = static_cast<int>(items.indexOf(item));
    if (index < 0)
        return std::nullopt;
    return index;
}

bool TQtDialogs::Confirm(QWidget* parent, const QString& title, const QString& text) {
    // No is the default button, and anything but an explicit Yes returns false.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TQtDialogs::Information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

void TQtDialogs::Warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

void TQtDialogs::Error(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}
