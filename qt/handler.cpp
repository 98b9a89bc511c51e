#include "qt/handler.h"

#include "drawing/names.h"
#include "platform/gfx/adapters.h"
#include "tools/common/render_drawing.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace curveview_qt {
namespace {

// The viewer reads a drawing into one block of at most 65,535 bytes: a longer file is
// no drawing it shows.
constexpr qint64 kLargestDrawing = 65535;

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<DriverMode> DriverModeOf(const QString& nameOrSuffix) {
    const QString name = QFileInfo(nameOrSuffix).fileName();
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? name : name.mid(dot + 1);
    // The drawings' names, as their MIME type takes them: C, B or Q, a driver digit and
    // a mode digit, in any case.
    if (suffix.size() != 3 || !QStringLiteral("cbqCBQ").contains(suffix[0]) ||
        !IsDigit(suffix[1]) || !IsDigit(suffix[2]))
        return std::nullopt;
    // The viewer's own rule gives the numbers, from the name cut to 12 characters.
    const std::string shown = ("X." + suffix).toStdString();
    const DriverMode dm{drawing::DriverFromName(shown), drawing::ModeFromName(shown)};
    if (!gfx::Detectable(dm.driver) || !gfx::ModeOf(dm.driver, dm.mode)) return std::nullopt;
    return dm;
}

std::optional<DriverMode> DrawingHandler::Which() const {
    // A file's name says it best; a reader given bytes alone (Gwenview reads from
    // memory) passes the name's suffix as the format.
    if (const auto* file = qobject_cast<const QFile*>(device()))
        if (auto dm = DriverModeOf(file->fileName())) return dm;
    return DriverModeOf(QString::fromLatin1(format()));
}

bool DrawingHandler::canRead() const {
    return device() && Which();
}

const QImage& DrawingHandler::Picture() const {
    if (picture_) return *picture_;
    picture_ = QImage();
    const auto dm = Which();
    QIODevice* in = device();
    if (!dm || !in) return *picture_;
    const QByteArray data = in->read(kLargestDrawing + 1);
    if (data.size() > kLargestDrawing) return *picture_;
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(data.constData()),
        static_cast<std::size_t>(data.size()));
    tools::DrawingRenderer renderer;
    std::string why;
    tools::Rendered size;
    const pc::Screen* screen = renderer.Show(bytes, dm->driver, dm->mode, why, &size);
    if (!screen || size.width < 1 || size.height < 1) return *picture_;
    // At the screen's shape: each row as tall as the monitor showed it, the width kept.
    const int w = size.width;
    const int h = std::max(1, static_cast<int>(std::lround(size.height * size.pixelAspect)));
    QImage image(w, h, QImage::Format_Indexed8);
    if (image.isNull()) return *picture_;
    const std::vector<std::uint8_t> indices = tools::ResampledDrawing(*screen, size, w, h);
    QVector<QRgb> colours;
    for (const pc::Rgb& c : size.palette)
        colours.append(qRgb(c.r, c.g, c.b));
    image.setColorTable(colours);
    for (int y = 0; y < h; ++y)
        std::copy_n(indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), w,
                    image.scanLine(y));
    picture_ = image;
    return *picture_;
}

bool DrawingHandler::read(QImage* image) {
    if (!image || !Which()) return false;
    const QImage& picture = Picture();
    if (picture.isNull()) return false;
    *image = picture;
    return true;
}

bool DrawingHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ImageFormat;
}

QVariant DrawingHandler::option(ImageOption option) const {
    if (option == ImageFormat) return QVariant::fromValue(int(QImage::Format_Indexed8));
    if (option != Size || !device()) return {};
    // The size is the drawing's own, which only drawing it tells: the picture is kept
    // for read(), from the same bytes.
    const qint64 at = device()->pos();
    const QImage& picture = Picture();
    if (!device()->isSequential()) device()->seek(at);
    if (picture.isNull()) return {};
    return picture.size();
}

QImageIOPlugin::Capabilities DrawingPlugin::capabilities(QIODevice* device,
                                                         const QByteArray& format) const {
    if (format == "curveview" || DriverModeOf(QString::fromLatin1(format))) return CanRead;
    if (!format.isEmpty() || !device || !device->isReadable()) return {};
    // Asked by content: only a file whose name is a drawing's, of a size the viewer reads.
    const auto* file = qobject_cast<const QFile*>(device);
    if (!file || !DriverModeOf(file->fileName())) return {};
    const qint64 size = device->size();
    return size >= 4 && size <= kLargestDrawing ? CanRead : Capabilities{};
}

QImageIOHandler* DrawingPlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new DrawingHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

} // namespace curveview_qt
