/*
 * Builds a fixed-size box with the window icon beside the version text, above an OK button and a
 * second action button. OK closes the box. The second button only emits homePageRequested, so the
 * dialog stays open while whoever listens opens the page.
 */
#include "app/AboutDialog.h"

#include "Version.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("バージョン情報"));
    auto* icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    auto* text = new QLabel(VersionText());
    text->setObjectName(QStringLiteral("versionLabel"));
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addWidget(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QPushButton* homePage = buttons->addButton(tr("ホームページ"), QDialogButtonBox::ActionRole);
    connect(homePage, &QPushButton::clicked, this, &CAboutDialog::homePageRequested);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // SetFixedSize holds the box at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wide enough that window managers show the whole title.
    text->setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 2);
}

QString CAboutDialog::VersionText() {
    return QStringLiteral("Vitrelle v.") + QString::fromLatin1(vitrelleVersion) +
           tr(" %1bit版").arg(64);
}
