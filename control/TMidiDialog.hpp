// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MidiSettings.hpp"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quorvane {
class TMidiControl;
}

// "MIDI...": switches MIDI input on and off, chooses a port to read besides the virtual port
// "Quorvane", sets MIDI Show Control and its device, and binds each command to a note, a control
// change or a program change, typed or learnt: Learn, then the key on the controller. Escape or
// a second click on Learn stops learning. Apply and OK open the ports as set; what went wrong
// shows in the status line.
class TMidiDialog : public QDialog {
    Q_OBJECT
public:
    TMidiDialog(quorvane::TMidiControl& midi, const quorvane::TMidiSettings& settings,
                QWidget* parent = nullptr);
    ~TMidiDialog() override;

    quorvane::TMidiSettings Settings() const;
    // Opens MIDI as the dialog is set; returns whether all of it went well (or MIDI is off).
    bool ApplySettings();
    // The command whose binding is being learnt, or -1.
    int Learning() const { return m_learning; }

    void done(int result) override;

signals:
    // The settings were applied, with or without an error; the program keeps them.
    void Applied(const quorvane::TMidiSettings& settings);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ListPorts(const std::string& chosen);
    void Learn(int command, bool start);
    void StopLearning();
    void ShowStatus();

    quorvane::TMidiControl& m_midi;
    QCheckBox* cbMidiEnabled;
    QComboBox* edMidiPort;
    QCheckBox* cbMidiShowControl;
    QSpinBox* edMidiDevice;
    QLabel* lblMidiStatus;
    std::array<QLineEdit*, quorvane::kMidiBindingKeys.size()> m_bindings{};
    std::array<QPushButton*, quorvane::kMidiBindingKeys.size()> m_learn{};
    int m_learning = -1;
};
