#pragma once

// Whether this test program is built with AddressSanitizer, whose own mappings need more
// address space than a test's small limit leaves.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true; // GCC's word
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer); // clang's
#else
inline constexpr bool kAddressSanitizer = false;
#endif
