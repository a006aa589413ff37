/*
 * Entry point of the command-line tool. It sets up a Qt core application, installs the interface
 * language saved by the window program, and dispatches on the first argument. --help and --version
 * answer before anything else is touched. Every other command first clears stale temporary stores.
 * info and render then need an exact argument count, while compose, compare and align parse their
 * own arguments. A usage mistake prints the problem and the whole usage text to standard error and
 * returns 1.
 */
#include "Version.h"
#include "cli/Align.h"
#include "cli/Commands.h"
#include "cli/CompareCommand.h"
#include "imaging/Platform.h"
#include "imaging/TempStore.h"
#include "imaging/UiLanguage.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace {

// One text serves both --help, which prints it to standard output with status 0, and every usage
// error, which prints it to standard error. It has to describe every command that main accepts.
const char* const usage =
    "Usage:\n"
    "  ovrela-cli info PROJECT\n"
    "      Print the project's canvas, layers, selection and pivot as JSON.\n"
    "  ovrela-cli render PROJECT OUTPUT\n"
    "      Render the composite into OUTPUT (.png, .jpg, .jpeg, .bmp or .webp, which\n"
    "      is lossless; a composite with transparency only into .png or .webp).\n"
    "  ovrela-cli compose -o OUTPUT [--opacity PERCENT] IMAGE...\n"
    "      Lay the pictures over one another, the first at the back, each at (0, 0)\n"
    "      in its natural size, and save OUTPUT with OUTPUT.ovrelaproj beside it.\n"
    "      --opacity fades every picture but the first.\n"
    "  ovrela-cli compare A B [--threshold T] [--antialiasing] [--diff OUT] [--json]\n"
    "      Compare two pictures, or two projects' composites, over the size of the\n"
    "      larger: a pixel differs when its colours are further apart than the\n"
    "      threshold (0 to 1, default 0.1); with --antialiasing, anti-aliased edge\n"
    "      pixels do not count. Prints the differing pixels, their percentage and\n"
    "      the largest difference; --diff writes the highlight picture, --json\n"
    "      prints JSON. Exit status 0 match, 1 differ, 2 error.\n"
    "  ovrela-cli align BASE MOVING -o OUTPUT [--points X1,Y1,X2,Y2;...]\n"
    "                [--opacity PERCENT] [--keep-aspect] [--json]\n"
    "      Lay MOVING over BASE where it shows the same things, found from the\n"
    "      pictures' features or from the point pairs given (a point of MOVING in its\n"
    "      own pixels, then where it belongs on BASE): one pair moves it, two also\n"
    "      turn and scale it, three or more scale each axis (one scale with\n"
    "      --keep-aspect). Saves OUTPUT and OUTPUT.ovrelaproj and prints the\n"
    "      transform and residual (--json: as JSON). --opacity fades MOVING.\n"
    "  ovrela-cli --help | --version\n";

// Returning the status lets callers write return UsageError(...). The align command receives this
// function to report its own argument errors the same way.
int UsageError(const char* problem) {
    std::fprintf(stderr, "ovrela-cli: %s\n%s", problem, usage);
    return 1;
}

// args is taken by value and consumed from the front, so options may come before, between or after
// the picture names. A lone "-" counts as a picture name, because only arguments longer than one
// character that start with '-' are treated as options. Giving -o or --opacity again keeps the
// last value.
int Compose(QStringList args) {
    QString output;
    std::optional<float> opacity;
    QStringList images;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (args.isEmpty())
                return UsageError("-o needs a file name");
            output = args.takeFirst();
        } else if (arg == QLatin1String("--opacity")) {
            bool ok = false;
            // With no value left, ok stays false and the error below fires. toFloat sets ok only
            // when the whole text parses, so "50%" is rejected.
            const float value = args.isEmpty() ? 0 : args.takeFirst().toFloat(&ok);
            if (!ok)
                return UsageError("--opacity needs a number (percent)");
            opacity = value;
        } else if (arg == QLatin1String("--")) {
            images += args;
            args.clear();
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return UsageError("unknown option for compose");
        } else {
            images << arg;
        }
    }
    // opacity stays empty when the option is absent, which is different from an explicit 0.
    if (output.isEmpty())
        return UsageError("compose needs -o OUTPUT");
    return RunCompose(output, opacity, images);
}

// The messages follow the language chosen in the window program's settings,
// by the same rule: Japanese unless English or the system's language was chosen.
void InstallStoredLanguage(QCoreApplication& app) {
    // The choice is read from the window program's settings store, under its Settings group. A
    // missing key reads as 0.
    const QSettings stored(QStringLiteral("Pelmora"), QStringLiteral("Vitrelle(x64)"));
    const int choice = stored.value(QStringLiteral("Settings/") + uiLanguageKey, 0).toInt();
    InstallUiLanguage(app, UiLanguageFromStored(choice));
}

} // namespace

int main(int argc, char** argv) {
    // Called first, before QCoreApplication or anything else allocates.
    os::ShareHeapsBetweenThreads();
    QCoreApplication app(argc, argv);
    InstallStoredLanguage(app);
    // arguments() gives the command line as QStrings; mid(1) drops the program name.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return UsageError("no command given");
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::puts(vitrelleVersion);
        return 0;
    }
    // Stores that killed instances left behind go first: the window program
    // cleans them only when it ends, which may be long from now.
    CTempStore::CleanStaleStores();
    // info and render match only with their exact argument counts. "render a.ovrelaproj" with a
    // single argument falls through to the last usage error.
    if (command == QLatin1String("info") && args.size() == 1)
        return RunInfo(args[0]);
    if (command == QLatin1String("render") && args.size() == 2)
        return RunRender(args[0], args[1]);
    if (command == QLatin1String("compose"))
        return Compose(args);
    if (command == QLatin1String("compare"))
        return RunCompare(args);
    if (command == QLatin1String("align"))
        return RunAlignCommand(args, UsageError);
    return UsageError("unknown command or wrong number of arguments");
}
