#include "packaging/icons/ico_file.h"

#include <cstdint>

namespace packaging {

namespace {

void Put16(QByteArray& out, unsigned value) {
    out.append(static_cast<char>(value & 0xffu));
    out.append(static_cast<char>((value >> 8) & 0xffu));
}

void Put32(QByteArray& out, std::uint32_t value) {
    Put16(out, value & 0xffffu);
    Put16(out, value >> 16);
}

// BITMAPINFOHEADER, the colour pixels bottom-up as BGRA, then the 1-bit AND mask (all zero:
// the alpha channel decides), each mask row padded to 32 bits.
QByteArray Dib(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const auto size = static_cast<std::uint32_t>(image.width());
    const std::uint32_t maskRow = ((size + 31u) / 32u) * 4u;
    QByteArray out;
    Put32(out, 40);
    Put32(out, size);
    Put32(out, size * 2u);  // colour and mask stacked
    Put16(out, 1);          // planes
    Put16(out, 32);         // bits per pixel
    Put32(out, 0);          // BI_RGB
    Put32(out, size * size * 4u + maskRow * size);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
            out.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    out.append(QByteArray(static_cast<qsizetype>(maskRow * size), '\0'));
    return out;
}

}  // namespace

QByteArray IcoFile(const std::vector<QImage>& images) {
    QByteArray header;
    Put16(header, 0);  // reserved
    Put16(header, 1);  // type: icon
    Put16(header, static_cast<unsigned>(images.size()));
    QByteArray data;
    std::uint32_t offset = 6u + 16u * static_cast<std::uint32_t>(images.size());
    for (const QImage& image : images) {
        const QByteArray dib = Dib(image);
        const int size = image.width();
        header.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
        header.append(static_cast<char>(size >= 256 ? 0 : size));
        header.append('\0');  // no palette
        header.append('\0');
        Put16(header, 1);   // planes
        Put16(header, 32);  // bits per pixel
        Put32(header, static_cast<std::uint32_t>(dib.size()));
        Put32(header, offset);
        offset += static_cast<std::uint32_t>(dib.size());
        data.append(dib);
    }
    return header + data;
}

}  // namespace packaging
