// The drawings read through Qt's image plugins, as Qt programs read pictures: by
// QImageReader from the file (KDE's previews), from memory with the format the file's
// MIME type names (Gwenview) or the name's suffix, and by content alone. Each picture must be the
// one curveview-png's thumbnailer makes at the same size.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh folder of the sample drawings, one for the whole program.
const fs::path& Samples() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() /
                           ("curveview-qt-" + std::to_string(QCoreApplication::applicationPid()));
        fs::remove_all(d);
        const std::string cmd =
            "'" CURVEVIEW_BIN_DIR "/curveview-samples' '" + d.string() + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "curveview-samples failed: " << cmd;
        return d;
    }();
    return dir;
}

// The drawings' MIME types as this build installs them, with the common ones, seen by
// Qt's MIME database alone (the build's data folder for these tests); set before its
// first use.
void UseBuiltMimeTypes() {
    setenv("XDG_DATA_DIRS", CURVEVIEW_QT_TEST_SHARE, 1);
    setenv("XDG_DATA_HOME", CURVEVIEW_QT_TEST_SHARE "/home", 1);
}

std::vector<std::string> SampleDrawings() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Samples()))
        if (e.path().extension() != ".FIL" && e.path().filename().string()[0] != '.')
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// curveview-png's thumbnail of `drawing`, its longer side `size` pixels, as RGB.
QImage Thumbnail(const fs::path& drawing, int size) {
    const fs::path out = fs::path(drawing).concat(".thumb.png");
    const std::string cmd = "'" CURVEVIEW_BIN_DIR "/curveview-png' --size " + std::to_string(size) +
                            " '" + drawing.string() + "' '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    QImage image(QString::fromStdString(out.string()), "PNG");
    fs::remove(out);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The first pixel that differs, or "" when the two are the same picture.
std::string FirstDifference(const QImage& got, const QImage& want) {
    if (got.size() != want.size())
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) +
               ", expected " + std::to_string(want.width()) + "x" + std::to_string(want.height());
    const QImage a = got.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != want.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(a.pixel(x, y) & 0xffffff) + ", expected " +
                       std::to_string(want.pixel(x, y) & 0xffffff);
    return "";
}

class EachSample : public testing::TestWithParam<std::string> {};

TEST_P(EachSample, ReadsAsTheThumbnailerDrawsIt) {
    const fs::path file = Samples() / GetParam();
    const QString path = QString::fromStdString(file.string());

    QImageReader byName(path);
    ASSERT_TRUE(byName.canRead()) << byName.errorString().toStdString();
    const QSize size = byName.size();
    const QImage image = byName.read();
    ASSERT_FALSE(image.isNull()) << byName.errorString().toStdString();
    EXPECT_EQ(size, image.size()) << "size() and read() disagree";
    // At its display shape: the thumbnail as large as the picture's longer side.
    const QImage want = Thumbnail(file, std::max(image.width(), image.height()));
    ASSERT_FALSE(want.isNull()) << "curveview-png made no thumbnail of " << GetParam();
    EXPECT_EQ(FirstDifference(image, want), "") << GetParam() << " read by its name";

    // The bytes in memory, the name's suffix as the format.
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray suffix = file.extension().string().substr(1).c_str();
    QImageReader fromMemory(&buffer, suffix.toLower());
    EXPECT_EQ(FirstDifference(fromMemory.read(), want), "") << GetParam() << " read from memory";

    // Gwenview's way: the file's MIME type by its name, a Qt reader for that type, and
    // the bytes in a nameless buffer with the type's first pattern's suffix as the
    // format ("c12" for a cubic's B12 too).
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QString dm = QString::fromStdString(GetParam()).right(2);
    ASSERT_EQ(type.name().toStdString(), "image/x-curveview-drawing-" + dm.toStdString());
    EXPECT_TRUE(type.inherits(QStringLiteral("image/x-curveview-drawing"))) << GetParam();
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains(type.name().toLatin1()))
        << type.name().toStdString() << " has no reader";
    const QByteArray format = type.preferredSuffix().toLatin1();
    EXPECT_EQ(format.toStdString(), "c" + dm.toStdString());
    EXPECT_TRUE(QImageReader::imageFormatsForMimeType(type.name().toLatin1()).contains(format))
        << format.toStdString();
    QBuffer nameless(&bytes);
    nameless.open(QIODevice::ReadOnly);
    QImageReader asGwenview(&nameless, format);
    EXPECT_EQ(FirstDifference(asGwenview.read(), want), "") << GetParam() << " read as Gwenview";

    // KDE's thumbnailer asks by content, on the file.
    QImageReader byContent(path);
    byContent.setDecideFormatFromContent(true);
    EXPECT_EQ(FirstDifference(byContent.read(), want), "") << GetParam() << " read by content";
}

INSTANTIATE_TEST_SUITE_P(Samples, EachSample, testing::ValuesIn(SampleDrawings()),
                         [](const auto& param) {
                             std::string n = param.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(Plugin, NamesTheDrawingsMimeType) {
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-curveview-drawing"));
    for (const char* format : {"c92", "b12", "q31", "curveview"})
        EXPECT_TRUE(QImageReader::supportedImageFormats().contains(format)) << format;
}

// A drawing's type names its mode exactly where the plugin draws that mode: the types
// and the plugin come from the one table of modes, and neither may lose or gain one.
TEST(Plugin, HasATypeForEachModeItDraws) {
    const fs::path dir = Samples() / "modes";
    fs::create_directories(dir);
    QFile source(QString::fromStdString((Samples() / "ELLISSE.C92").string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    int typed = 0;
    for (int driver = 0; driver <= 9; ++driver)
        for (int mode = 0; mode <= 9; ++mode) {
            const QString dm = QString::number(driver) + QString::number(mode);
            // The plugin's handler takes the file by its name, before any drawing.
            const QString path = QString::fromStdString((dir / "DISEGNO.C").string()) + dm;
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            out.close();
            const bool drawn = QImageReader(path).canRead();
            // Named by the type's suffix alone, Qt finds the plugin for that mode too.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            EXPECT_EQ(QImageReader(&buffer, "c" + dm.toLatin1()).canRead(), drawn)
                << dm.toStdString();
            for (const char* family : {"C", "b", "Q"}) {
                const QString name = "DISEGNO." + QLatin1String(family) + dm;
                const QString type =
                    QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
                const QString want = drawn ? "image/x-curveview-drawing-" + dm
                                           : QStringLiteral("image/x-curveview-drawing");
                EXPECT_EQ(type.toStdString(), want.toStdString()) << name.toStdString();
            }
            typed += drawn;
        }
    EXPECT_GE(typed, 10) << "too few modes drawn";
}

// What is no drawing the viewer shows is refused, and said so, never drawn.
TEST(Plugin, RefusesWhatTheViewerWouldNotShow) {
    const fs::path dir = Samples() / "refused";
    fs::create_directories(dir);
    QFile source(QString::fromStdString((Samples() / "ELLISSE.C92").string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"EMPTY.C92", QByteArray()},
        {"HEADER.C92", whole.left(3)},
        {"SHORT.C92", whole.left(whole.size() - 1)},
        {"NOMODE.C99", whole},                        // VGA has no mode 9
        {"NOADAPTER.C02", whole},                     // driver 0 is no adapter
        {"LONG.C92", whole + QByteArray(65536, '\0')} // more than the viewer reads
    };
    for (const Case& c : cases) {
        const QString path = QString::fromStdString((dir / c.name).string());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        QImageReader reader(path);
        EXPECT_TRUE(reader.read().isNull()) << c.name << " was drawn";
        EXPECT_FALSE(reader.errorString().isEmpty()) << c.name;
    }
    // Bytes alone with no suffix say no driver or mode.
    QByteArray bytes = whole;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader anonymous(&buffer);
    EXPECT_TRUE(anonymous.read().isNull()) << "bytes without a name were drawn";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Only the plugins of this build, not any installed ones.
    QCoreApplication::setLibraryPaths({QStringLiteral(CURVEVIEW_QT_PLUGINS)});
    UseBuiltMimeTypes();
    testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    fs::remove_all(Samples());
    return code;
}
