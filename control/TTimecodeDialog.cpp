// SPDX-License-Identifier: GPL-3.0-or-later

#include "TTimecodeDialog.hpp"

#include "Named.hpp"
#include "TLtcCapture.hpp"
#include "Timecode.hpp"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace quorvane;

// Each field starts from settings; the signals are connected only at the end, so filling them in
// runs no update until the explicit UpdateEnabled call.
TTimecodeDialog::TTimecodeDialog(const TTimecodeSettings& settings, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TimecodeDialog"));
    setWindowTitle(tr("Timecode"));
    auto* form = new QFormLayout;

    edTimecodeSource = Named(new QComboBox(this), "edTimecodeSource");
    // Each item carries its TimecodeSource as int data, so findData and Settings map by value, not
    // by row; a source with no item leaves no row selected.
    edTimecodeSource->addItem(tr("None"), static_cast<int>(TimecodeSource::None));
    edTimecodeSource->addItem(tr("LTC from an audio input"), static_cast<int>(TimecodeSource::Ltc));
    edTimecodeSource->addItem(tr("MIDI timecode"), static_cast<int>(TimecodeSource::Midi));
    edTimecodeSource->setCurrentIndex(
        edTimecodeSource->findData(static_cast<int>(settings.Source)));
    form->addRow(tr("&Source:"), edTimecodeSource);

    edCaptureDevice = Named(new QComboBox(this), "edCaptureDevice");
    // Empty data stands for the default input, so an empty CaptureDevice selects this row.
    edCaptureDevice->addItem(tr("Default input"), QString());
    for (const std::string& name : LtcCaptureDeviceNames())
        edCaptureDevice->addItem(QString::fromStdString(name), QString::fromStdString(name));
    const QString device = QString::fromStdString(settings.CaptureDevice);
    // A device that is not connected now stays chosen, so that it is read once it is back.
    if (edCaptureDevice->findData(device) < 0)
        edCaptureDevice->addItem(device, device);
    // findData now always finds the device, since a missing one was just added.
    edCaptureDevice->setCurrentIndex(edCaptureDevice->findData(device));
    form->addRow(tr("Audio &input:"), edCaptureDevice);

    edCaptureChannel = Named(new QSpinBox(this), "edCaptureChannel");
    // Channels are counted from 1.
    edCaptureChannel->setRange(1, 32);
    edCaptureChannel->setValue(settings.Channel);
    form->addRow(tr("&Channel:"), edCaptureChannel);

    edFreewheelFrames = Named(new QSpinBox(this), "edFreewheelFrames");
    edFreewheelFrames->setRange(0, 250);
    edFreewheelFrames->setSuffix(tr(" frames"));
    edFreewheelFrames->setValue(settings.FreewheelFrames);
    edFreewheelFrames->setToolTip(
        tr("How long the count runs on when the timecode stops, before it holds"));
    form->addRow(tr("&Freewheel:"), edFreewheelFrames);

    edEndsAtTimecode = Named(new QLineEdit(this), "edEndsAtTimecode");
    edEndsAtTimecode->setPlaceholderText(QStringLiteral("01:04:30:00"));
    edEndsAtTimecode->setText(QString::fromStdString(settings.EndsAtTimecode));
    edEndsAtTimecode->setToolTip(
        tr("The timer counts down to this timecode while timecode runs; empty: it counts on its "
           "own. A cue of a show has its own."));
    form->addRow(tr("Timer &ends at:"), edEndsAtTimecode);
    lblEndsAtProblem = Named(new QLabel(this), "lblEndsAtProblem");
    lblEndsAtProblem->setStyleSheet(QStringLiteral("color: #c00000;"));
    form->addRow(QString(), lblEndsAtProblem);

    // Kept as a member so UpdateEnabled can disable OK.
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_buttons);

    connect(edTimecodeSource, &QComboBox::activated, this, [this] { UpdateEnabled(); });
    // textChanged fires on every keystroke, so the problem line and OK follow the typing.
    connect(edEndsAtTimecode, &QLineEdit::textChanged, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

// Source and device come from item data, so Default input gives an empty device name. The end
// timecode is parsed at 30 fps and written back by TimecodeText, so it is stored in one form; text
// that does not parse gives an empty string, the same as no end.
TTimecodeSettings TTimecodeDialog::Settings() const {
    TTimecodeSettings settings;
    settings.Source = static_cast<TimecodeSource>(edTimecodeSource->currentData().toInt());
    settings.CaptureDevice = edCaptureDevice->currentData().toString().toStdString();
    settings.Channel = edCaptureChannel->value();
    settings.FreewheelFrames = edFreewheelFrames->value();
    const auto target = ParseTimecode(edEndsAtTimecode->text().toStdString(), TimecodeRate::Fps30);
    settings.EndsAtTimecode = target ? TimecodeText(*target) : std::string();
    return settings;
}

void TTimecodeDialog::UpdateEnabled() {
    // Device and channel matter only for LTC; for other sources they are greyed but keep their
    // values, which Settings still returns.
    const bool ltc =
        edTimecodeSource->currentData().toInt() == static_cast<int>(TimecodeSource::Ltc);
    edCaptureDevice->setEnabled(ltc);
    edCaptureChannel->setEnabled(ltc);
    const QString text = edEndsAtTimecode->text().trimmed();
    // Empty is valid, since no end is allowed; otherwise the trimmed text must parse at 30 fps. OK
    // is greyed while it does not, and Cancel stays available.
    const bool valid =
        text.isEmpty() || ParseTimecode(text.toStdString(), TimecodeRate::Fps30).has_value();
    lblEndsAtProblem->setText(valid ? QString()
                                    : tr("Not a timecode: hours:minutes:seconds:frames, such as "
                                         "01:04:30:00"));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(valid);
}
