#pragma once
// Reads a drawing file through Qt's image plugins, so that Qt programs (KDE's file
// previews, Gwenview) show it as curveview-png's thumbnails do: drawn by the viewer's
// own graphics library on a headless machine, at the shape its screen showed it.
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>

#include <optional>

namespace curveview_qt {

// The driver and mode a drawing's name (or its suffix alone, as a format name) says:
// "ELLISSE.C92" and "c92" give driver 9, mode 2; none for a name of no drawing.
struct DriverMode {
    int driver = 0;
    int mode = 0;
};
std::optional<DriverMode> DriverModeOf(const QString& nameOrSuffix);

class DrawingHandler : public QImageIOHandler {
  public:
    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

  private:
    std::optional<DriverMode> Which() const;
    // The picture, drawn once; null on a failure.
    const QImage& Picture() const;
    mutable std::optional<QImage> picture_;
};

class DrawingPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "curveview.json")
  public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};

} // namespace curveview_qt
