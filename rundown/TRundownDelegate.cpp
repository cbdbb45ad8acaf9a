// SPDX-License-Identifier: GPL-3.0-or-later

#include "TRundownDelegate.hpp"

#include "TCue.hpp"
#include "TRundownModel.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

using namespace quorvane;

namespace {

// Passes the explicit length, since the view need not end in a null.
QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QWidget* TRundownDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // Counter Mode and End Action get combo boxes and Notes a multi-line editor; every other
    // column takes the standard editor.
    switch (index.column()) {
    case TRundownModel::ColMode: {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("edRundownMode"));
        box->setAccessibleName(tr("Counter Mode"));
        // The item's position is the mode's integer value, 0 to 3. setEditorData and setModelData
        // exchange that position with the model as an int.
        for (int mode = 0; mode < 4; ++mode)
            box->addItem(ToQt(CounterModeCaption(static_cast<CounterMode>(mode))));
        // The choice is the edit: it lands as soon as the operator picks it.
        connect(box, &QComboBox::activated, this, [this, box] {
            // createEditor is const but emitting needs a non-const delegate. Committing before
            // closing makes the choice land before the editor is destroyed.
            auto* self = const_cast<TRundownDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        return box;
    }
    case TRundownModel::ColEndAction: {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("edRundownEndAction"));
        box->setAccessibleName(tr("End Action"));
        // The order of this list is the value written to the model: None at 0, LoadNext at 1,
        // RunNext at 2.
        for (CueEndAction action :
             {CueEndAction::None, CueEndAction::LoadNext, CueEndAction::RunNext})
            box->addItem(ToQt(CueEndActionName(action)));
        connect(box, &QComboBox::activated, this, [this, box] {
            auto* self = const_cast<TRundownDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        return box;
    }
    case TRundownModel::ColNotes: {
        // Enter starts a new line here; the note lands when the editor loses the focus.
        auto* notes = new QPlainTextEdit(parent);
        notes->setObjectName(QStringLiteral("edRundownNotes"));
        notes->setAccessibleName(tr("Notes"));
        // Tab moves the focus out instead of typing a tab, so it is one way to end the note and
        // commit it.
        notes->setTabChangesFocus(true);
        return notes;
    }
    default: {
        // The name comes from the column heading, so a screen reader names the field being edited.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setObjectName(QStringLiteral("edRundownCell"));
        editor->setAccessibleName(
            index.model()->headerData(index.column(), Qt::Horizontal).toString());
        // An empty timecode cell says what it takes; the model refuses anything else.
        auto* line = qobject_cast<QLineEdit*>(editor);
        // The hint applies only when the default editor is a line edit and the column is one of
        // the two timecode columns.
        if (line && (index.column() == TRundownModel::ColEndsAtTimecode ||
                     index.column() == TRundownModel::ColStartAtTimecode))
            line->setPlaceholderText(QStringLiteral("HH:MM:SS:FF"));
        return editor;
    }
    }
}

void TRundownDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The type of the editor decides: a combo takes the edit value as its position, the notes
    // editor takes it as text, and the rest go to the default handling.
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(index.data(Qt::EditRole).toInt());
    else if (auto* notes = qobject_cast<QPlainTextEdit*>(editor))
        notes->setPlainText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TRundownDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    // Mirrors setEditorData: a combo writes its position as an int, the notes editor writes its
    // plain text.
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, box->currentIndex());
    else if (auto* notes = qobject_cast<QPlainTextEdit*>(editor))
        model->setData(index, notes->toPlainText());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void TRundownDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    if (qobject_cast<QPlainTextEdit*>(editor)) {
        // A few lines' room below the cell, over the rows after it.
        QRect area = option.rect;
        // At least four rows high and at least 80 px; a 24 px row gives max(96, 80) = 96. The
        // width is at least 240 px, so a narrow notes column still gets a usable editor.
        area.setHeight(std::max(area.height() * 4, 80));
        area.setWidth(std::max(area.width(), 240));
        editor->setGeometry(area);
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}
