#pragma once

#include <QDialog>

// "バージョン情報": the program's name and version, and a button that opens
// the home page while the box stays open.
class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent);

    static QString VersionText();

Q_SIGNALS:
    void homePageRequested();
};
