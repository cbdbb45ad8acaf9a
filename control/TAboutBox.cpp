// SPDX-License-Identifier: GPL-3.0-or-later

#include "TAboutBox.hpp"

#include "NativeWindow.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kClientWidth = 226;
constexpr int kClientHeight = 102;
constexpr int kMargin = 8;

// Each label takes the room its text needs, whatever fonts are installed: the box grows to fit.
QLabel* BoldLabel(const QString& text, const char* name, QVBoxLayout* column) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    column->addWidget(label);
    return label;
}

} // namespace

TAboutBox::TAboutBox(const TVersionRecord* record, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint)
    , ExeInfo(record)
    , m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About This Program"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, 6, kMargin, 4);
    column->setSpacing(0);
    ProgramName = BoldLabel(QStringLiteral("Program Name"), "ProgramName", column);
    Version = BoldLabel(QStringLiteral("Version"), "Version", column);
    BoldLabel(QStringLiteral("Copyright \u00A9 2026 the Quorvane developers"), "Rights", column);
    Email = BoldLabel(QStringLiteral("Email"), "Email", column);
    column->addStretch(1);
    column->addSpacing(4);

    btOK = new QPushButton(QStringLiteral("Close"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setFixedSize(75, 25);
    btOK->setDefault(true);
    column->addWidget(btOK, 0, Qt::AlignLeft);
    FitToText();
    connect(btOK, &QPushButton::clicked, this, &TAboutBox::btOKClick);
}

QString TAboutBox::ContactAddress() {
    return QStringLiteral(QUORVANE_CONTACT);
}

void TAboutBox::FormShow() {
    setWindowTitle(QStringLiteral("About ") + QString::fromStdString(ExeInfo.ProductName));
    ProgramName->setText(QString::fromStdString(ExeInfo.ProductName));
    Version->setText(QString::fromStdString(ExeInfo.FileVersion));
    Email->setText(ContactAddress());
    for (QLabel* label : {ProgramName, Version, Email})
        label->setAccessibleName(label->text());
    FitToText();
    if (m_mainWindow != nullptr) {
        QRect place(QPoint(), frameGeometry().size());
        place.moveCenter(m_mainWindow->frameGeometry().center());
        move(place.topLeft());
    }
    btOK->setFocus();
}

void TAboutBox::FitToText() {
    layout()->activate();
    setFixedSize(layout()->sizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

void TAboutBox::btOKClick() {
    accept();
}

// A window manager that draws minimise and maximise buttons whatever the hints say (openbox
// does) still draws none on a tool bar; it reads the type when the window is mapped, which
// follows this event.
void TAboutBox::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FormShow();
        if (QWindow* handle = windowHandle())
            SetNativeWindowType(*handle, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    }
    QDialog::showEvent(event);
}

// Escape closes the box when it is let go, not when it goes down, so a key held down from the
// control window does not close it at once. While the key is held, the X server repeats it as
// release and press pairs, and the release is not always marked as a repeat (its press may not
// have arrived yet): the server's own key state tells whether the key is still down.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (!event->isAutoRepeat() && !NativeKeyIsDown(event->nativeScanCode()))
            reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
