#pragma once
// The DOS text console and keyboard over the emulated screen: text window,
// cursor, colours, text output, line input and key input. Strings are code page
// 437 bytes. Rows and columns count from 1 within the current text window.
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// Starts the console: 80 x 25 colour text mode (from a graphics mode too), the
// whole screen as the text window, colours 0x07, Ctrl-Break checking on. Resets
// every piece of console state, so a test process can run the program many times.
void StartConsole();

void SetTextWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
void ClearWindow();
void ClearToLineEnd();
void MoveCursor(std::uint8_t column, std::uint8_t row);
std::uint8_t CursorColumn();
std::uint8_t CursorRow();
void SetTextColour(std::uint8_t colour);
void SetBackgroundColour(std::uint8_t colour);
void WriteText(std::string_view text);
void WriteLineEnd();
// Reads one typed line (echoed) and returns its first `maxLength` characters.
std::string ReadLine(std::uint8_t maxLength);
std::uint8_t ReadKeyByte();

// Long file work (a folder read, a file read) calls this from time to time: the host
// takes in what was typed and the signals, and after Ctrl-Break the program ends as at
// a console operation ("^C", 255).
void PollDuringWork();

// Video BIOS interrupt 10h, function 01h: CH first scan line, CL last; bit 5 of CH hides.
void SetCursorShape(std::uint16_t cx);

// Writes a report line on the console as the PC did and ends the program with
// `exitCode` (throws pc::ProgramEnd). `outsideWindow`: through DOS output, which
// ignores the text window (the run-time error report); else through the console.
[[noreturn]] void EndWithReport(int exitCode, std::string_view line, bool outsideWindow);

// Ends the program normally with `exitCode` (throws pc::ProgramEnd).
[[noreturn]] void Halt(int exitCode);

} // namespace dos
