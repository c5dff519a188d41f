// Draws the calculator pictures into a folder at build time, and on request an
// assembled view of the whole calculator for checking the layout by eye.

#include <QGuiApplication>
#include <QString>

#include <cstdio>

#include "pictures_icon.h"
#include "pictures_render.h"

namespace {

// The caller picks the stream: standard output when help was asked for, standard error when the
// command line was wrong.
void usage(std::FILE* to) {
    std::fputs(
        "usage: genpictures OUTDIR\n"
        "         writes back41.bmp, the key pictures, add.bmp, their @2x versions\n"
        "         and layout.txt into OUTDIR\n"
        "       genpictures --preview FILE.png [SCALE]\n"
        "         writes the assembled calculator as a PNG, SCALE 1 or 2 (default 1)\n"
        "       genpictures --icons OUTDIR NAME\n"
        "         writes the program icon as NAME.svg, NAME-48.png and NAME-256.png\n",
        to);
}

// Returns the exit status, so that main can write "return fail(...)". Status 1 means a bad scale
// or a file that could not be written; a command line of the wrong shape gives 2.
int fail(const QString& message) {
    std::fprintf(stderr, "genpictures: %s\n", message.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures are drawn off screen; a build machine has no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before any picture is drawn, as Qt needs it for painting, and after the platform is
    // set, which it reads while being built. arguments() no longer holds the options Qt took for
    // itself.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    // Help counts only when it stands alone; "--help x" falls through to the last check and gives
    // status 2.
    if (args.size() == 1 && (args[0] == QLatin1String("-h") || args[0] == QLatin1String("--help"))) {
        usage(stdout);
        return 0;
    }
    if (!args.isEmpty() && args[0] == QLatin1String("--preview")) {
        if (args.size() < 2 || args.size() > 3) {
            usage(stderr);
            return 2;
        }
        int scale = 1;
        if (args.size() == 3) {
            bool ok = false;
            scale = args[2].toInt(&ok);
            if (!ok || (scale != 1 && scale != 2))
                return fail(QStringLiteral("the scale must be 1 or 2, not \"%1\"").arg(args[2]));
        }
        // The format is fixed as PNG, whatever the extension of the file name.
        if (!pictures::renderPreview(scale).save(args[1], "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(args[1]));
        return 0;
    }
    if (!args.isEmpty() && args[0] == QLatin1String("--icons")) {
        if (args.size() != 3) {
            usage(stderr);
            return 2;
        }
        QString error;
        if (!pictures::writeIcons(args[1], args[2], {48, 256}, error)) return fail(error);
        return 0;
    }
    // The dash test keeps a mistyped option from becoming an output folder. A folder whose name
    // does start with a dash can be given as "./-name".
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-'))) {
        usage(stderr);
        return 2;
    }
    QString error;
    if (!pictures::writeAll(args[0], error)) return fail(error);
    return 0;
}
