// The drawings read through Qt's image plugins, as Qt programs read pictures: by
// QImageReader from the file (KDE's previews), from memory with the name's suffix as
// the format (Gwenview), and by content alone. Each picture must be the one
// curveview-png's thumbnailer makes at the same size.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>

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

    // Gwenview's way: the bytes in memory, the name's suffix as the format.
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray suffix = file.extension().string().substr(1).c_str();
    QImageReader fromMemory(&buffer, suffix.toLower());
    EXPECT_EQ(FirstDifference(fromMemory.read(), want), "") << GetParam() << " read from memory";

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
    testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    fs::remove_all(Samples());
    return code;
}
