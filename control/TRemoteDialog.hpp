// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RemoteSettings.hpp"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace quorvane {
class TRemoteControl;
}

// A QR code of `text` for a phone's camera: black modules on white with the quiet zone, `scale`
// pixels a module. A null image when the text does not fit a QR code.
QImage QrCodeImage(const QString& text, int scale = 4);

// "Remote Control...": switches the remote on and off and sets its port, who may connect, the
// PIN and OSC; lists the addresses where the viewer opens, with a QR code of the chosen one.
// Apply and OK start the remote as set; an error (a port in use) shows in the dialog, which then
// stays open.
class TRemoteDialog : public QDialog {
    Q_OBJECT
public:
    TRemoteDialog(quorvane::TRemoteControl& remote, const quorvane::TRemoteSettings& settings,
                  QWidget* parent = nullptr);

    quorvane::TRemoteSettings Settings() const;
    // Starts the remote as the dialog is set; returns whether it runs (or is off) without error.
    bool ApplySettings();

signals:
    // The settings were applied, with or without an error; the program keeps them.
    void Applied(const quorvane::TRemoteSettings& settings);

private:
    void UpdateAddresses();
    void ShowQrCode();
    void UpdateEnabled();

    quorvane::TRemoteControl& m_remote;
    QCheckBox* cbRemoteEnabled;
    QSpinBox* edRemotePort;
    QComboBox* edRemoteListen;
    QLineEdit* edRemotePIN;
    QCheckBox* cbRemoteShowPIN;
    QCheckBox* cbRemoteOSC;
    QCheckBox* cbRemoteOSCFromNetwork;
    QLabel* lblRemoteStatus;
    QListWidget* lstRemoteAddresses;
    QLabel* lblRemoteQrCode;
};
