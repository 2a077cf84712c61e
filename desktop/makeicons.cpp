// Writes icon resource 1 as the desktop's icon files: one SVG and PNGs of
// the sizes given, all drawn from the resource's own pixels.
#include "resources/icon.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

// One rectangle per run of equal pixels in a row, so the SVG stays as crisp
// as the resource at any size.
bool writeSvg(const QImage& image, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image.width() << "\" height=\"" << image.height()
        << "\" viewBox=\"0 0 " << image.width() << ' ' << image.height() << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            QRgb c = image.pixel(x, y);
            int end = x + 1;
            while (end < image.width() && image.pixel(end, y) == c)
                ++end;
            if (qAlpha(c) != 0)
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
                    << QColor(c).name() << "\"/>\n";
            x = end;
        }
    }
    out << "</svg>\n";
    return out.status() == QTextStream::Ok && f.flush();
}

}  // namespace

// makeicons <output directory> <size>...: velko.svg and velko-<size>.png.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: makeicons DIR [SIZE...]\n");
        return 2;
    }
    QImage image = QImage(g_velkoIconXpm).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "makeicons: the icon resource does not decode\n");
        return 1;
    }
    QString dir = QString::fromLocal8Bit(argv[1]);
    if (!writeSvg(image, dir + "/velko.svg")) {
        std::fprintf(stderr, "makeicons: cannot write %s/velko.svg\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0)
            continue;
        // Whole pixels where the size allows, smooth only in between.
        Qt::TransformationMode mode = size % image.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
        QString path = QString("%1/velko-%2.png").arg(dir).arg(size);
        if (!image.scaled(size, size, Qt::KeepAspectRatio, mode).save(path, "PNG")) {
            std::fprintf(stderr, "makeicons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
