#include "app/viewer.h"
#include "platform/dos/console.h"

namespace app {
namespace {
constexpr std::size_t kMaxDir = 79;
} // namespace

void AskDrawingDir(const std::optional<std::string>& answer) {
    auto& v = Viewer();
    dos::MoveCursor(1, v.OutputLine);
    dos::WriteText("Specifica in quale drive e/o path sono i disegni : ");
    std::string dir = answer ? *answer : dos::ReadLine(kMaxDir);
    // A lone drive letter becomes a drive; a longer path gets its separator, so the
    // prefix goes straight in front of a name.
    if (dir.size() == 1) dir += ':';
    if (dir.size() > 2 && dir.back() != '\\') dir += '\\';
    if (dir.size() > kMaxDir) dir.resize(kMaxDir);
    v.DrawingDir = dir;
    if (!dir.empty()) {
        dos::WriteLineEnd();
    } else {
        dos::MoveCursor(1, v.OutputLine);
        dos::ClearToLineEnd();
    }
    v.OutputLine = dos::CursorRow();
}

} // namespace app
