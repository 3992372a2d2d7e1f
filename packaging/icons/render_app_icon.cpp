// Writes the application icon for the icon theme at install time:
//   render_app_icon OUTDIR SIZE...   ->  OUTDIR/<SIZE>/zelmora.png and OUTDIR/scalable/zelmora.svg
#include <QDir>
#include <QFile>
#include <cstdio>
#include <string>

#include "app/resources/app_icon.h"

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_app_icon OUTDIR SIZE...\n");
        return 2;
    }
    // The icon is plain rectangles painted into a QImage: no application object, no window
    // system and no fonts are needed.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const std::string text = argv[i];
        int size = 0;
        try {
            size = std::stoi(text);
        } catch (const std::exception&) {
            size = 0;
        }
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "render_app_icon: bad size '%s'\n", text.c_str());
            return 2;
        }
        const QString folder = QString::number(size);
        const QString file = out.filePath(folder + QStringLiteral("/zelmora.png"));
        if (!out.mkpath(folder) || !app::DrawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "render_app_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    QFile svg(out.filePath(QStringLiteral("scalable/zelmora.svg")));
    if (!out.mkpath(QStringLiteral("scalable")) || !svg.open(QIODevice::WriteOnly) ||
        svg.write(app::AppIconSvg()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "render_app_icon: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
