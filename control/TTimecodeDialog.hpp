// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TimecodeSettings.hpp"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Timecode...": where the timecode comes from (none, LTC from an audio input and its channel,
// or MIDI timecode from the MIDI input), the freewheel, and the timecode the timer's own count
// ends at. OK is refused while the timecode typed is not one.
class TTimecodeDialog : public QDialog {
    Q_OBJECT
public:
    TTimecodeDialog(const quorvane::TTimecodeSettings& settings, QWidget* parent = nullptr);

    quorvane::TTimecodeSettings Settings() const;

private:
    void UpdateEnabled();

    QComboBox* edTimecodeSource;
    QComboBox* edCaptureDevice;
    QSpinBox* edCaptureChannel;
    QSpinBox* edFreewheelFrames;
    QLineEdit* edEndsAtTimecode;
    QLabel* lblEndsAtProblem;
    QDialogButtonBox* m_buttons;
};
