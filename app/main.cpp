#include "Version.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pelmora"));
    QApplication::setApplicationName(QStringLiteral("Vitrelle(x64)"));
    QApplication::setApplicationVersion(QString::fromLatin1(vitrelleVersion));

    // The main frame with its canvas and panes takes this window's place.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vitrelle"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
