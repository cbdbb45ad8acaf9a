// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The modal dialogs of the program. Widgets ask for them through this seam so that a test can
// answer them instead of blocking in a dialog's event loop.
class IDialogs {
public:
    virtual ~IDialogs() = default;
    // The colour dialog opened on `initial`; nothing when the operator cancels it.
    virtual std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) = 0;
    // The file-open dialog prepared with `fileName`, without a filter; nothing when cancelled.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& fileName) = 0;
    // The file dialogs of a show file, which offer CSV files first; nothing when cancelled.
    virtual std::optional<QString> OpenShowFileName(QWidget* parent, const QString& fileName) = 0;
    virtual std::optional<QString> SaveShowFileName(QWidget* parent, const QString& fileName) = 0;
    // A file-save dialog titled `title`, prepared with `fileName` and offering `filter` ("PDF
    // files (*.pdf)"); it asks before replacing a file, and a name typed without a suffix gets
    // `fileName`'s. Nothing when cancelled.
    virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& title,
                                                const QString& fileName, const QString& filter) = 0;
    // A choice of one of `items`, `current` chosen at first; its index, nothing when cancelled.
    virtual std::optional<int> ChooseItem(QWidget* parent, const QString& title,
                                          const QString& label, const QStringList& items,
                                          int current) = 0;
    // A question answered Yes or No; No when the box is closed.
    virtual bool Confirm(QWidget* parent, const QString& title, const QString& text) = 0;
    // Message boxes with an OK button.
    virtual void Information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void Warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void Error(QWidget* parent, const QString& title, const QString& text) = 0;
};
