// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBinder.hpp"

#include "TColourButton.hpp"
#include "TFileNameEdit.hpp"
#include "TFontSelector.hpp"
#include "TSpinEditor.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <memory>

using namespace quorvane;

namespace {

// QString::fromStdString reads the bytes as UTF-8; file paths use their own conversion elsewhere.
QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The widget's enabled state and tooltip follow the model now and after every change the model
// reports.
void TBinder::Mirror(QWidget* widget, TControl& model) {
    const auto update = [widget, &model] {
        widget->setEnabled(model.Enabled());
        widget->setToolTip(ToQt(model.Hint()));
    };
    update();
    model.Changed.Watch(update);
}

void TBinder::Command(QAction* action, TCommand& command) const {
    action->setText(ToQt(command.Caption));
    if (!command.Shortcut.empty()) {
        // PortableText reads the shortcut in Qt's portable form, the same on every platform and
        // locale.
        action->setShortcut(QKeySequence(ToQt(command.Shortcut), QKeySequence::PortableText));
        // Program-wide: the key works in every window that carries the action.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    const auto update = [action, &command] {
        action->setEnabled(command.Enabled());
        action->setToolTip(ToQt(command.Hint()));
    };
    update();
    command.Changed.Watch(update);
    // Every execution goes through m_run, which gets the work as a function. Because the action is
    // the connection's context, the connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action,
                     [run = m_run, &command] { run([&command] { command.Execute(); }); });
}

void TBinder::Button(QAbstractButton* button, TCommand& command) const {
    button->setText(ToQt(command.Caption));
    const auto update = [button, &command] {
        button->setEnabled(command.Enabled());
        button->setToolTip(ToQt(command.Hint()));
    };
    update();
    command.Changed.Watch(update);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [run = m_run, &command] { run([&command] { command.Execute(); }); });
}

void TBinder::Spin(TSpinEditor* editor, TSpinEdit& model) const {
    Mirror(editor, model);
    // Updating from the model is safe to repeat: the comment below explains why the editor's echo
    // of it stops at the model.
    const auto update = [editor, &model] { editor->SetText(ToQt(model.Text())); };
    update();
    model.Changed.Watch(update);
    // Text the model already holds is ignored by it, so the echo of an update stops here.
    QObject::connect(editor, &TSpinEditor::TextChanged, editor,
                     [run = m_run, &model](const QString& text) {
                         run([&model, &text] { model.SetText(text.toStdString()); });
                     });
}

void TBinder::Selector(QComboBox* box, TSelector& model) const {
    Mirror(box, model);
    for (const std::string& item : model.Items)
        box->addItem(ToQt(item));
    // The items are copied once, here, when the box is bound; only the selected index follows the
    // model after that.
    const auto update = [box, &model] { box->setCurrentIndex(model.ItemIndex()); };
    update();
    model.Changed.Watch(update);
    // Only the operator's choice counts; the program's selection is mirrored, not reported.
    QObject::connect(box, &QComboBox::activated, box, [run = m_run, box, &model](int index) {
        run([box, &model, index] {
            // The choice is looked up by its caption, and findText returns the first exact match.
            // For example, choosing the third of "A", "B", "A" reports index 0.
            const int byCaption = box->findText(box->currentText(), Qt::MatchExactly);
            model.Choose(byCaption >= 0 ? byCaption : index);
        });
    });
}

void TBinder::Check(QAbstractButton* box, TCheck& model) const {
    Mirror(box, model);
    // Set while the box mirrors the model: a change the program makes raises nothing.
    auto mirroring = std::make_shared<bool>(false);
    const auto update = [box, &model, mirroring] {
        *mirroring = true;
        box->setChecked(model.Checked());
        *mirroring = false;
    };
    update();
    model.Changed.Watch(update);
    // Every change of the box that the program did not make is the operator's: a click, the
    // space bar, and a screen reader's Toggle action, which changes the box without a click.
    QObject::connect(box, &QAbstractButton::toggled, box,
                     [run = m_run, &model, mirroring](bool checked) {
                         // Click toggles the model, so a toggle that already agrees with the model
                         // is skipped, or it would flip the model back.
                         if (*mirroring || checked == model.Checked())
                             return;
                         run([&model] { model.Click(); });
                     });
}

void TBinder::CheckItem(QAction* item, TCheck& model) const {
    item->setCheckable(true);
    auto mirroring = std::make_shared<bool>(false);
    const auto update = [item, &model, mirroring] {
        *mirroring = true;
        item->setChecked(model.Checked());
        // The enabled state is set here because Mirror takes a widget and an action is not one;
        // there is no tooltip for the item.
        item->setEnabled(model.Enabled());
        *mirroring = false;
    };
    update();
    model.Changed.Watch(update);
    QObject::connect(item, &QAction::toggled, item, [run = m_run, &model, mirroring](bool checked) {
        if (*mirroring || checked == model.Checked())
            return;
        run([&model] { model.Click(); });
    });
}

void TBinder::Colour(TColourButton* button, TColourSelector& model) const {
    Mirror(button, model);
    // The button shows the model's selected colour, now and after each change.
    const auto update = [button, &model] { button->SetColour(model.Selected()); };
    update();
    model.Changed.Watch(update);
    QObject::connect(button, &TColourButton::DroppedDown, button, [run = m_run, &model] {
        run([&model] {
            // Both drop-down callbacks are optional: when one is unset, the open or close does
            // nothing.
            if (model.OnDropDown)
                model.OnDropDown();
        });
    });
    QObject::connect(button, &TColourButton::ClosedUp, button, [run = m_run, &model] {
        run([&model] {
            if (model.OnDropDownClose)
                model.OnDropDownClose();
        });
    });
    QObject::connect(button, &TColourButton::Chosen, button,
                     [run = m_run, &model](quorvane::Colour colour) {
                         run([&model, colour] { model.Choose(colour); });
                     });
}

void TBinder::Text(QLineEdit* editor, TTextEdit& model) const {
    Mirror(editor, model);
    const auto update = [editor, &model] {
        const QString text = ToQt(model.ShownText());
        // The text is set only when it differs, because setText moves the cursor to the end and
        // emits textChanged, which would go back to the model.
        if (editor->text() != text)
            editor->setText(text);
    };
    update();
    model.Changed.Watch(update);
    QObject::connect(editor, &QLineEdit::textChanged, editor,
                     [run = m_run, &model](const QString& text) {
                         // The edit goes in as the shown text, the same form that the update above
                         // reads with ShownText.
                         run([&model, &text] { model.SetShownText(text.toStdString()); });
                     });
}

void TBinder::FileName(TFileNameEdit* editor, TTextEdit& model) const {
    Mirror(editor, model);
    const auto update = [editor, &model] { editor->SetText(ToQt(model.ShownText())); };
    update();
    model.Changed.Watch(update);
    QObject::connect(editor, &TFileNameEdit::TextChanged, editor,
                     [run = m_run, &model](const QString& text) {
                         run([&model, &text] { model.SetShownText(text.toStdString()); });
                     });
}

void TBinder::Font(TFontSelector* selector, TTextEdit& model) const {
    Mirror(selector, model);
    const auto update = [selector, &model] {
        const QString name = ToQt(model.ShownText());
        // Only a different name is set, so the selector's FontNameChanged is not raised for the
        // model's own value.
        if (selector->FontName() != name)
            selector->SetFontName(name);
    };
    update();
    model.Changed.Watch(update);
    QObject::connect(selector, &TFontSelector::FontNameChanged, selector,
                     [run = m_run, &model](const QString& name) {
                         run([&model, &name] { model.SetShownText(name.toStdString()); });
                     });
}

// A caption has no Mirror: the group box's title follows the model, but its enabled state and
// tooltip do not.
void TBinder::Caption(QGroupBox* group, TCaption& model) const {
    const auto update = [group, &model] { group->setTitle(ToQt(model.Text())); };
    update();
    model.Changed.Watch(update);
}
