// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "IDialogs.hpp"

// The platform's dialogs, each run modally.
class TQtDialogs : public IDialogs {
public:
    // Returns nullopt on cancel; otherwise the colour picked, starting from initial.
    std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) override;
    std::optional<QString> OpenFileName(QWidget* parent, const QString& fileName) override;
    // Opens the "Open Show" dialog filtered to .csv files; returns nullopt on cancel.
    std::optional<QString> OpenShowFileName(QWidget* parent, const QString& fileName) override;
    // Opens a save dialog that adds ".csv" to a name without a suffix and asks before replacing a
    // file.
    std::optional<QString> SaveShowFileName(QWidget* parent, const QString& fileName) override;
    // Takes the default suffix from fileName's own extension.
    std::optional<QString> SaveFileName(QWidget* parent, const QString& title,
                                        const QString& fileName, const QString& filter) override;
    // Returns the index within items of the entry chosen, with current preselected.
    std::optional<int> ChooseItem(QWidget* parent, const QString& title, const QString& label,
                                  const QStringList& items, int current) override;
    // Returns true only when the operator answers Yes.
    bool Confirm(QWidget* parent, const QString& title, const QString& text) override;
    void Information(QWidget* parent, const QString& title, const QString& text) override;
    void Warning(QWidget* parent, const QString& title, const QString& text) override;
    void Error(QWidget* parent, const QString& title, const QString& text) override;
};
