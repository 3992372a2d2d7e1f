// Writes the application icon, drawn by the window's own code:
//   render_app_icon OUTDIR SIZE...        ->  OUTDIR/<SIZE>/zelmora.png and
//                                             OUTDIR/scalable/zelmora.svg, for the icon theme
//   render_app_icon --ico FILE SIZE...    ->  one multi-size Windows icon
#include <QDir>
#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

#include "app/resources/app_icon.h"
#include "packaging/icons/ico_file.h"

int main(int argc, char* argv[]) {
    const bool ico = argc >= 2 && std::string(argv[1]) == "--ico";
    const int first = ico ? 3 : 2;
    if (argc <= first) {
        std::fprintf(stderr,
                     "usage: render_app_icon OUTDIR SIZE...\n"
                     "       render_app_icon --ico FILE SIZE...\n");
        return 2;
    }
    // The icon is plain rectangles painted into a QImage: no application object, no window
    // system and no fonts are needed.
    const QString target = QString::fromLocal8Bit(argv[first - 1]);
    const QDir out(target);
    std::vector<QImage> images;
    for (int i = first; i < argc; ++i) {
        const std::string text = argv[i];
        int size = 0;
        try {
            size = std::stoi(text);
        } catch (const std::exception&) {
            size = 0;
        }
        if (size <= 0 || size > (ico ? 256 : 1024)) {
            std::fprintf(stderr, "render_app_icon: bad size '%s'\n", text.c_str());
            return 2;
        }
        if (ico) {
            images.push_back(app::DrawAppIcon(size));
            continue;
        }
        const QString folder = QString::number(size);
        const QString file = out.filePath(folder + QStringLiteral("/zelmora.png"));
        if (!out.mkpath(folder) || !app::DrawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "render_app_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    if (ico) {
        QFile file(target);
        const QByteArray bytes = packaging::IcoFile(images);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "render_app_icon: cannot write %s\n", qPrintable(target));
            return 1;
        }
        return 0;
    }
    QFile svg(out.filePath(QStringLiteral("scalable/zelmora.svg")));
    if (!out.mkpath(QStringLiteral("scalable")) || !svg.open(QIODevice::WriteOnly) ||
        svg.write(app::AppIconSvg()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "render_app_icon: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
