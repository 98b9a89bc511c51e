#pragma once
// For the hosts' key tests: PC key bytes as text, so that a failure reads "00 48".
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace key_test {

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (auto b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", b);
        out += hex;
    }
    return out.empty() ? "(none)" : out;
}

} // namespace key_test
