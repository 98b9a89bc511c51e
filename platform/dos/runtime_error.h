#pragma once
// The run-time error report: "Runtime error NNN at SSSS:OOOO." and exit code NNN.
#include <cstdint>
#include <string>

namespace dos {

// Places of the failing operations, stable so that reports are repeatable.
enum class ErrorPlace : std::uint16_t {
    OpenTextFile = 0x0010,
    ReadTextLine = 0x0020,
    CloseTextFile = 0x0030,
    OpenDataFile = 0x0040,
    DataFileSize = 0x0050,
    ReadDataBlock = 0x0060,
    CloseDataFile = 0x0070,
    AllocateBlock = 0x0080,
};

std::string RunTimeErrorLine(int code, ErrorPlace place);

// Writes the report outside the text window and ends the program with `code`.
[[noreturn]] void RunTimeError(int code, ErrorPlace place);

} // namespace dos
