// SPDX-License-Identifier: GPL-3.0-or-later

#include "TRemoteDialog.hpp"

#include "TRemoteControl.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>
#include <qrencode.h>

using quorvane::RemoteListen;
using quorvane::TRemoteSettings;

namespace {

// The blank margin kept around the code on each side, in modules.
constexpr int kQuietModules = 4;

// Sets the Qt object name and hands back the same pointer, so a widget can be made, named and
// stored in one member initialiser.
template <class T> T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

QImage QrCodeImage(const QString& text, int scale) {
    // libqrencode takes a C string, so the text goes in as UTF-8 bytes in 8-bit mode; version 0
    // lets the library pick the smallest code that holds it, at error correction level M.
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    // When encoding fails, as for text too long for any QR code, the null image makes ShowQrCode
    // leave the label empty.
    if (!code)
        return {};
    // A version 1 code is 21 modules wide, so its image is 21 + 2 × 4 = 29 modules, or 116 pixels
    // at scale 4.
    const int modules = code->width + 2 * kQuietModules;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    // data holds width × width bytes row by row, and bit 0 of each marks a dark module; each dark
    // one becomes a scale × scale black square shifted by the quiet zone, so module (0, 0) at
    // scale 4 covers pixels 16 to 19 both ways, while the white fill above already stands for the
    // quiet zone and light modules.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel((x + kQuietModules) * scale + dx,
                                       (y + kQuietModules) * scale + dy, qRgb(0, 0, 0));
    return image;
}

TRemoteDialog::TRemoteDialog(quorvane::TRemoteControl& remote, const TRemoteSettings& settings,
                             QWidget* parent)
    : QDialog(parent)
    , m_remote(remote)
    , cbRemoteEnabled(Named(new QCheckBox(tr("Remote control on"), this), "cbRemoteEnabled"))
    , edRemotePort(Named(new QSpinBox(this), "edRemotePort"))
    , edRemoteListen(Named(new QComboBox(this), "edRemoteListen"))
    , edRemotePIN(Named(new QLineEdit(this), "edRemotePIN"))
    , cbRemoteShowPIN(Named(new QCheckBox(tr("&Show PIN"), this), "cbRemoteShowPIN"))
    , cbRemoteOSC(Named(new QCheckBox(tr("Take OSC on the same port (UDP)"), this), "cbRemoteOSC"))
    , cbRemoteOSCFromNetwork(
          Named(new QCheckBox(tr("OSC from other computers"), this), "cbRemoteOSCFromNetwork"))
    , lblRemoteStatus(Named(new QLabel(this), "lblRemoteStatus"))
    , lstRemoteAddresses(Named(new QListWidget(this), "lstRemoteAddresses"))
    , lblRemoteQrCode(Named(new QLabel(this), "lblRemoteQrCode")) {
    setWindowTitle(tr("Remote Control"));
    edRemotePort->setRange(1, 65535);
    // Index 0 is Local and index 1 is Network; the constructor, Settings and UpdateEnabled all
    // rely on this order.
    edRemoteListen->addItems({tr("This computer only"), tr("Other computers")});
    edRemotePIN->setPlaceholderText(tr("none: other computers may only watch"));
    // Masked, so that an audience seeing the operator's screen does not read it.
    edRemotePIN->setEchoMode(QLineEdit::Password);
    cbRemoteShowPIN->setAccessibleDescription(tr("Shows the PIN in plain text"));
    lblRemoteStatus->setWordWrap(true);
    lblRemoteQrCode->setAlignment(Qt::AlignCenter);
    lblRemoteQrCode->setAccessibleName(tr("QR code of the viewer's address"));
    lstRemoteAddresses->setAccessibleName(tr("Viewer addresses"));

    auto* form = new QFormLayout;
    form->addRow(cbRemoteEnabled);
    form->addRow(tr("&Port"), edRemotePort);
    form->addRow(tr("&Connections from"), edRemoteListen);
    form->addRow(tr("P&IN"), edRemotePIN);
    form->addRow(QString(), cbRemoteShowPIN);
    form->addRow(cbRemoteOSC);
    form->addRow(cbRemoteOSCFromNetwork);
    auto* buttons =
        Named(new QDialogButtonBox(
                  QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this),
              "RemoteButtons");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblRemoteStatus);
    layout->addWidget(new QLabel(tr("The viewer opens at:"), this));
    layout->addWidget(lstRemoteAddresses);
    layout->addWidget(lblRemoteQrCode);
    layout->addWidget(buttons);

    // The values are loaded before any signal is connected, so loading runs none of the updates;
    // they are called once by hand at the end.
    cbRemoteEnabled->setChecked(settings.Enabled);
    edRemotePort->setValue(settings.Port);
    edRemoteListen->setCurrentIndex(settings.Listen == RemoteListen::Network ? 1 : 0);
    edRemotePIN->setText(QString::fromStdString(settings.PIN));
    cbRemoteOSC->setChecked(settings.OSC);
    cbRemoteOSCFromNetwork->setChecked(settings.OSCFromNetwork);

    // activated fires only on a choice by the user, not on setCurrentIndex; who may connect
    // decides both the enabled fields and the addresses listed.
    connect(edRemoteListen, &QComboBox::activated, this, [this] {
        UpdateEnabled();
        UpdateAddresses();
    });
    connect(edRemotePort, &QSpinBox::valueChanged, this, &TRemoteDialog::UpdateAddresses);
    connect(cbRemoteOSC, &QCheckBox::clicked, this, &TRemoteDialog::UpdateEnabled);
    connect(cbRemoteShowPIN, &QCheckBox::toggled, this, [this](bool shown) {
        edRemotePIN->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    // The QR code follows the chosen address; ShowQrCode copes with the null item of an empty
    // list.
    connect(lstRemoteAddresses, &QListWidget::currentRowChanged, this, &TRemoteDialog::ShowQrCode);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &TRemoteDialog::ApplySettings);
    // OK closes only on success; on an error the message stays in the status line for another try.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (ApplySettings())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateEnabled();
    UpdateAddresses();
    if (m_remote.Running())
        lblRemoteStatus->setText(tr("The remote control is on."));
}

// Reads the widgets as they stand, applied or not. Greyed fields still count: a PIN typed while
// only this computer may connect goes into the settings unchanged.
TRemoteSettings TRemoteDialog::Settings() const {
    TRemoteSettings settings;
    settings.Enabled = cbRemoteEnabled->isChecked();
    settings.Port = edRemotePort->value();
    settings.Listen =
        edRemoteListen->currentIndex() == 1 ? RemoteListen::Network : RemoteListen::Local;
    settings.PIN = edRemotePIN->text().toStdString();
    settings.OSC = cbRemoteOSC->isChecked();
    settings.OSCFromNetwork = cbRemoteOSCFromNetwork->isChecked();
    return settings;
}

// Applied is sent before the error is checked, so the program keeps the choice even when the
// remote failed to start; an empty error string means success.
bool TRemoteDialog::ApplySettings() {
    const TRemoteSettings settings = Settings();
    const QString error = m_remote.Apply(settings);
    emit Applied(settings);
    if (!error.isEmpty()) {
        lblRemoteStatus->setText(error);
        lblRemoteStatus->setStyleSheet(QStringLiteral("color: #c00000;"));
        return false;
    }
    lblRemoteStatus->setStyleSheet(QString());
    lblRemoteStatus->setText(settings.Enabled ? tr("The remote control is on.")
                                              : tr("The remote control is off."));
    return true;
}

// PIN and Show PIN apply only to other computers. OSC from other computers needs both: with OSC
// ticked but This computer only, the box is greyed and its tick kept.
void TRemoteDialog::UpdateEnabled() {
    cbRemoteOSCFromNetwork->setEnabled(cbRemoteOSC->isChecked() &&
                                       edRemoteListen->currentIndex() == 1);
    edRemotePIN->setEnabled(edRemoteListen->currentIndex() == 1);
    cbRemoteShowPIN->setEnabled(edRemoteListen->currentIndex() == 1);
}

void TRemoteDialog::UpdateAddresses() {
    // Built from the unapplied Settings, so a changed port or listen choice shows at once;
    // ShowQrCode is also called directly, so the code is refreshed or cleared even when no row
    // change was signalled.
    lstRemoteAddresses->clear();
    lstRemoteAddresses->addItems(quorvane::TRemoteControl::ViewerAddresses(Settings()));
    lstRemoteAddresses->setCurrentRow(0);
    ShowQrCode();
}

void TRemoteDialog::ShowQrCode() {
    const QListWidgetItem* item = lstRemoteAddresses->currentItem();
    // No selection gives a null image, and so an empty pixmap that clears the label.
    const QImage code = item ? QrCodeImage(item->text()) : QImage();
    lblRemoteQrCode->setPixmap(QPixmap::fromImage(code));
}
