#include "app/viewer.h"
#include "console/keys.h"
#include "console/text.h"
#include "drawing/names.h"
#include "graphics/adapter.h"
#include "graphics/compat.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/gfx/graph.h"

#include <array>

namespace app {
namespace {

constexpr std::size_t kTableSize = 100;
constexpr std::uint8_t kNameLength = 12;

struct NameTable {
    std::array<std::string, kTableSize> entries;
    std::size_t count = 0;
};

void ShowSeries(const NameTable& table) {
    gfx::SetGraphMode(graphics::Graphics().CurrentMode);
    for (std::size_t i = 0; i < table.count; ++i)
        ShowDrawing(table.entries[i]);
    gfx::RestoreCrtMode();
}

// The names of the name-list file DrawingDir + `name`.
void ReadNameList(const std::string& name, NameTable& table) {
    dos::TextFile file;
    dos::OpenTextFile(file, Viewer().DrawingDir + name);
    // A line is read before the end is tested: an empty file gives one empty name.
    // Lines past the table's 100 are not read at all.
    do {
        table.entries[table.count++] = dos::ReadTextLine(file, kNameLength);
    } while (table.count < kTableSize && !dos::AtTextEnd(file));
    dos::CloseTextFile(file);
}

} // namespace

void ViewDrawings() {
    auto& v = Viewer();
    dos::WriteText("Inserisci il nome del disegno (o del file di nomi) completo di estensione");
    dos::WriteLineEnd();
    dos::WriteText("(oppure inserisci # per caricare una serie di disegni) : ");
    dos::WriteLineEnd();
    v.EnteredName = dos::ReadLine(kNameLength);
    ViewEnteredName();
    DrawMenuScreen();
}

void ViewEnteredName() {
    auto& v = Viewer();
    if (v.EnteredName == "#") {
        ViewTypedSeries();
    } else if (drawing::IsNameList(v.EnteredName)) {
        ViewNameList();
    } else {
        gfx::SetGraphMode(graphics::Graphics().CurrentMode);
        const bool compatible = ShowDrawing(v.EnteredName);
        gfx::RestoreCrtMode();
        console::SetCursorVisible(false);
        if (!compatible) {
            // 0x8A is the code page 437 "è".
            console::WriteCentred(10, "Il disegno \x8A stato prodotto con una scheda grafica");
            console::WriteCentred(11,
                                  "non compatibile con la " +
                                      graphics::AdapterName(graphics::Graphics().DetectedDriver));
            console::WriteCentred(15, "Premi un tasto per continuare!");
            console::WaitAnyKey();
        }
    }
}

void ShowGiven(const std::vector<std::string>& names) {
    if (names.size() == 1) {
        Viewer().EnteredName = names[0];
        ViewEnteredName();
    } else {
        // Not held in a table: every name given is shown.
        gfx::SetGraphMode(graphics::Graphics().CurrentMode);
        for (const std::string& name : names) {
            if (!drawing::IsNameList(name)) {
                ShowDrawing(name);
                continue;
            }
            NameTable listed;
            ReadNameList(name, listed);
            for (std::size_t i = 0; i < listed.count; ++i)
                ShowDrawing(listed.entries[i]);
        }
        gfx::RestoreCrtMode();
    }
    DrawMenuScreen();
}

void ViewTypedSeries() {
    // The cursor stands below the typed "#": the two prompt lines and the "#" are rewritten.
    constexpr int kPromptRows = 3;
    const auto r = static_cast<std::uint8_t>(dos::CursorRow() - kPromptRows);
    for (int i = 0; i < kPromptRows; ++i) {
        dos::MoveCursor(1, static_cast<std::uint8_t>(r + i));
        dos::ClearToLineEnd();
    }
    dos::MoveCursor(1, r);
    dos::WriteText("Inserisci i nomi dei disegni (completi di estensione), premendo <ENTER> dopo");
    dos::WriteLineEnd();
    dos::WriteText("ciascuno; per finire, inserici # e premi <ENTER>.");
    dos::WriteLineEnd();

    // The table keeps 99 names; more are read and dropped until the "#".
    NameTable table;
    for (;;) {
        std::string line = dos::ReadLine(kNameLength);
        if (line == "#") break;
        if (table.count < kTableSize - 1) table.entries[table.count++] = std::move(line);
    }
    ShowSeries(table);
}

void ViewNameList() {
    NameTable table;
    ReadNameList(Viewer().EnteredName, table);
    ShowSeries(table);
}

} // namespace app
