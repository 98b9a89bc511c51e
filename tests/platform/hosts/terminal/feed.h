#pragma once
// For the terminal's key tests: bytes as a terminal sends them, fed to a decoder whole
// or one byte at a time (a slow link splits everything), then flushed.
#include "platform/hosts/terminal/key_decoder.h"

#include <string_view>

namespace terminal_test {

inline void Feed(hosts::KeyDecoder& decoder, std::string_view in, pc::Keyboard& keys,
                 bool oneByteAtATime = false) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(in.data());
    if (oneByteAtATime) {
        for (std::size_t i = 0; i < in.size(); ++i)
            decoder.Feed(std::span(p + i, 1), keys);
    } else {
        decoder.Feed(std::span(p, in.size()), keys);
    }
    decoder.Flush(keys);
}

} // namespace terminal_test
