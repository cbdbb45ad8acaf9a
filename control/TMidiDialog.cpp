// SPDX-License-Identifier: GPL-3.0-or-later

#include "TMidiDialog.hpp"

#include "TMidiControl.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using quorvane::kMidiBindingKeys;
using quorvane::TMidiSettings;

namespace {

// Sets the object's name and hands the same pointer back, so a control can be created and named
// inside one initialiser or assignment.
template <class T> T* Named(T* object, const QString& name) {
    object->setObjectName(name);
    return object;
}

// Latin-1 text of the binding key at index `command`, read with the key's explicit size so it
// needs no terminating null; `command` must be below kMidiBindingKeys.size(), as nothing checks
// it.
QString KeyText(std::size_t command) {
    return QString::fromLatin1(kMidiBindingKeys[command].data(),
                               static_cast<qsizetype>(kMidiBindingKeys[command].size()));
}

// "Set Start" → "SetStart", for the controls' names.
QString NamePart(std::size_t command) {
    return KeyText(command).remove(QLatin1Char(' '));
}

} // namespace

// Builds every control first, then fills them from `settings`, then wires the signals, so loading
// the values fires none of the handlers.
TMidiDialog::TMidiDialog(quorvane::TMidiControl& midi, const TMidiSettings& settings,
                         QWidget* parent)
    : QDialog(parent)
    , m_midi(midi)
    , cbMidiEnabled(
          Named(new QCheckBox(tr("MIDI input on"), this), QStringLiteral("cbMidiEnabled")))
    , edMidiPort(Named(new QComboBox(this), QStringLiteral("edMidiPort")))
    , cbMidiShowControl(
          Named(new QCheckBox(tr("Take MIDI Show Control (GO, STOP, RESUME, RESET)"), this),
                QStringLiteral("cbMidiShowControl")))
    , edMidiDevice(Named(new QSpinBox(this), QStringLiteral("edMidiDevice")))
    , lblMidiStatus(Named(new QLabel(this), QStringLiteral("lblMidiStatus"))) {
    setWindowTitle(tr("MIDI"));
    // The spin box shows its special text at its minimum, so -1 appears as "Any" and 0 to 126 as
    // device IDs.
    edMidiDevice->setRange(-1, 126);
    edMidiDevice->setSpecialValueText(tr("Any"));
    edMidiDevice->setAccessibleDescription(
        tr("The show-control device ID the timer answers besides all-call"));
    lblMidiStatus->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(cbMidiEnabled);
    form->addRow(tr("Also &read from"), edMidiPort);
    form->addRow(cbMidiShowControl);
    form->addRow(tr("Show control &device"), edMidiDevice);

    auto* table = new QGridLayout;
    table->addWidget(new QLabel(tr("Command"), this), 0, 0);
    table->addWidget(new QLabel(tr("MIDI message"), this), 0, 1);
    // One row per binding key under the header row, so key 0 lands in row 1, key 1 in row 2, and
    // so on.
    for (std::size_t i = 0; i < kMidiBindingKeys.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        auto* caption = new QLabel(KeyText(i), this);
        m_bindings[i] = Named(new QLineEdit(QString::fromStdString(settings.Bindings[i]), this),
                              QStringLiteral("edMidi") + NamePart(i));
        m_bindings[i]->setPlaceholderText(tr("none"));
        m_bindings[i]->setAccessibleName(KeyText(i));
        m_bindings[i]->setAccessibleDescription(
            tr("\"note 60 ch 1\", \"cc 20 any\", \"program 0 ch 16\"; empty for none"));
        caption->setBuddy(m_bindings[i]);
        m_learn[i] =
            Named(new QPushButton(tr("Learn"), this), QStringLiteral("btnMidiLearn") + NamePart(i));
        m_learn[i]->setCheckable(true);
        m_learn[i]->setAccessibleName(tr("Learn %1").arg(KeyText(i)));
        table->addWidget(caption, row, 0);
        table->addWidget(m_bindings[i], row, 1);
        table->addWidget(m_learn[i], row, 2);
        // `i` is captured by value so each Learn button reports its own command, with the button's
        // new checked state as `checked`.
        connect(m_learn[i], &QPushButton::clicked, this,
                [this, i](bool checked) { Learn(static_cast<int>(i), checked); });
    }

    auto* buttons =
        Named(new QDialogButtonBox(
                  QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this),
              QStringLiteral("MidiButtons"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(table);
    layout->addWidget(lblMidiStatus);
    layout->addWidget(buttons);

    // The enabled box is set before ListPorts, which asks the MIDI system for sources only while
    // that box is checked.
    cbMidiEnabled->setChecked(settings.Enabled);
    cbMidiShowControl->setChecked(settings.ShowControl);
    edMidiDevice->setValue(settings.ShowControlDevice);
    ListPorts(settings.InputPort);

    // Re-lists with the current choice, so switching MIDI off keeps the chosen port in the list
    // although the other sources go.
    connect(cbMidiEnabled, &QCheckBox::clicked, this,
            [this] { ListPorts(edMidiPort->currentData().toString().toStdString()); });
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &TMidiDialog::ApplySettings);
    // OK closes only when applying reported no error; otherwise the dialog stays open with the
    // problem in the status line.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (ApplySettings())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowStatus();
}

// The learn callback given to the MIDI control captures this dialog, so learning is ended here as
// well as in done().
TMidiDialog::~TMidiDialog() {
    StopLearning();
}

// The port comes from the item's data, so the first entry, "Only the virtual port", yields an
// empty InputPort; bindings are trimmed, so a blank field becomes empty.
TMidiSettings TMidiDialog::Settings() const {
    TMidiSettings settings;
    settings.Enabled = cbMidiEnabled->isChecked();
    settings.InputPort = edMidiPort->currentData().toString().toStdString();
    settings.ShowControl = cbMidiShowControl->isChecked();
    settings.ShowControlDevice = edMidiDevice->value();
    for (std::size_t i = 0; i < kMidiBindingKeys.size(); ++i)
        settings.Bindings[i] = m_bindings[i]->text().trimmed().toStdString();
    return settings;
}

// Applied is emitted even when Apply returns an error; only the return value tells the two cases
// apart.
bool TMidiDialog::ApplySettings() {
    const TMidiSettings settings = Settings();
    const QString error = m_midi.Apply(settings);
    emit Applied(settings);
    ShowStatus();
    return error.isEmpty();
}

// accept() and reject() both end here, so OK, Cancel and Escape all stop a running learn.
void TMidiDialog::done(int result) {
    StopLearning();
    QDialog::done(result);
}

void TMidiDialog::keyPressEvent(QKeyEvent* event) {
    // Escape ends the learning, not the dialog.
    if (event->key() == Qt::Key_Escape && m_learning >= 0) {
        StopLearning();
        ShowStatus();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Item data, not the caption, carries the port name; the first entry's empty data stands for the
// virtual port only.
void TMidiDialog::ListPorts(const std::string& chosen) {
    edMidiPort->clear();
    edMidiPort->addItem(tr("Only the virtual port \"Quorvane\""), QString());
    // Listing asks the MIDI system, which stays closed while MIDI is off.
    if (cbMidiEnabled->isChecked())
        for (const QString& name : quorvane::TMidiControl::Sources())
            edMidiPort->addItem(name, name);
    // A chosen port that is not listed, for instance because MIDI is off, is added so the saved
    // choice is kept; with an empty choice the first entry stays selected after clear().
    if (!chosen.empty()) {
        const QString name = QString::fromStdString(chosen);
        if (edMidiPort->findData(name) < 0)
            edMidiPort->addItem(name, name);
        edMidiPort->setCurrentIndex(edMidiPort->findData(name));
    }
}

// Stopping first ends learning on any other row and unchecks its button, so only one command
// learns at a time.
void TMidiDialog::Learn(int command, bool start) {
    StopLearning();
    if (!start)
        return ShowStatus();
    // Learning listens to the ports, so they open as the dialog is set.
    if (!m_midi.IsOpen()) {
        cbMidiEnabled->setChecked(true);
        ApplySettings();
        if (!m_midi.IsOpen())
            return;
    }
    const auto index = static_cast<std::size_t>(command);
    m_learning = command;
    m_learn[index]->setChecked(true);
    m_learn[index]->setText(tr("Press a key…"));
    lblMidiStatus->setStyleSheet(QString());
    lblMidiStatus->setText(tr("Press the key on the controller for \"%1\" (Escape stops learning).")
                               .arg(KeyText(index)));
    // The learned trigger only fills the field as text; it reaches the MIDI control on Apply or
    // OK.
    m_midi.Learn([this, index](const quorvane::TMidiTrigger& trigger) {
        m_bindings[index]->setText(
            QString::fromStdString(quorvane::BindingText(quorvane::BindingOf(trigger))));
        StopLearning();
        ShowStatus();
    });
}

// The MIDI control is told to stop even when no row is learning; m_learning of -1 means no row is.
void TMidiDialog::StopLearning() {
    m_midi.StopLearning();
    if (m_learning < 0)
        return;
    const auto index = static_cast<std::size_t>(m_learning);
    m_learning = -1;
    m_learn[index]->setChecked(false);
    m_learn[index]->setText(tr("Learn"));
}

// The status text turns red only while the MIDI control reports a non-empty problem.
void TMidiDialog::ShowStatus() {
    const QString status = m_midi.Status();
    lblMidiStatus->setStyleSheet(m_midi.Problem().isEmpty() ? QString()
                                                            : QStringLiteral("color: #c00000;"));
    lblMidiStatus->setText(status);
}
