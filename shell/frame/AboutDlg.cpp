/*
 * Builds the about box: an icon, a line with the program title and version taken from the language
 * handle, the description label and an OK button, stacked vertically. Controls are registered by
 * id with AddControl before ApplyDialogStrings sets the dialog's strings.
 */
#include "AboutDlg.h"

#include "KSLanHandle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(CKSLanHandle* lanHandle, QWidget* parent) : CDialogBase(kResourceId, parent) {
    SetLanHandlePoint(lanHandle);
    setObjectName("CAboutDlg");
    auto* description = new QLabel(this);
    auto* version = new QLabel(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    AddControl(description, kDescription);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDlg::accept);
    // A null handle leaves both title and version empty, so the version line holds a single space.
    const QString title = lanHandle ? QString::fromStdString(lanHandle->GetSoftTitle()) : "";
    version->setText(title + " " +
                     (lanHandle ? QString::fromStdString(lanHandle->GetSoftVersion()) : ""));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    // Without an application icon, the icon label stays out of the layout and is hidden.
    if (!QApplication::windowIcon().isNull())
        layout->addWidget(icon, 0, Qt::AlignHCenter);
    else
        icon->hide();
    layout->addWidget(version);
    layout->addWidget(description);
    layout->addWidget(buttons);
    ApplyDialogStrings();
    setWindowTitle(title);
    // Accessible names copy the label texts after ApplyDialogStrings has run, so they match what
    // is shown.
    description->setAccessibleName(description->text());
    version->setAccessibleName(version->text());
}
