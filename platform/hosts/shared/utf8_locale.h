#pragma once
// The C library's character type set to UTF-8 for as long as this lives: the user's
// own locale where it is UTF-8, else C.UTF-8. ncursesw writes UTF-8 only under such a
// locale, and Xlib gives a window a UTF-8 title only under one.
#include <string>

namespace hosts {

class Utf8Locale {
  public:
    Utf8Locale();
    // The locale as it was before.
    ~Utf8Locale();
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

  private:
    std::string old_;
};

} // namespace hosts
