/*
 * Handles the command line in two passes. AnswerOnTerminal scans raw argv for help or version
 * before any window system starts, and returns an exit status for the first one it meets.
 * CommandLinePaths later drops option-like arguments and keeps the rest as paths.
 */
#include "app/CommandLine.h"

#include "Version.h"

#include <cstdio>
#include <cstring>

namespace {

const char usage[] = "Usage: ovrela [PROJECT.ovrelaproj | PICTURE...]\n"
                     "\n"
                     "Lays pictures over one another with transparency.\n"
                     "\n"
                     "  PROJECT.ovrelaproj  opens the project\n"
                     "  PICTURE...          starts a new project holding the pictures as layers,\n"
                     "                      the first at the back (PNG, JPEG, GIF, BMP, TIFF,\n"
                     "                      WebP, AVIF, HEIF/HEIC, JPEG XL)\n"
                     "\n"
                     "Options:\n"
                     "  -h, --help          shows this text\n"
                     "  -v, --version       shows the version\n";

} // namespace

std::optional<int> AnswerOnTerminal(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Arguments after -- are never taken as options, so a file named --help can still be
        // opened.
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
            std::printf("Vitrelle %s\n", vitrelleVersion);
            return 0;
        }
    }
    return std::nullopt;
}

QStringList CommandLinePaths(const QStringList& arguments) {
    QStringList paths;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is kept as a path. Any longer argument starting with '-' before -- is
        // skipped, known option or not.
        if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1)
            continue;
        paths << argument;
    }
    return paths;
}
