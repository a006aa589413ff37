#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace fixtures {

// One run of ovrela-cli: its exit code (-2 when it crashed) and what it wrote.
struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// With the environment given (the settings folder, the locale), else the test's own.
inline Run Cli(const QStringList& args,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OVRELA_CLI_PATH), args);
    process.waitForFinished(120000);
    Run run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace fixtures
