#include "platform/hosts/shared/utf8_locale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace hosts {

Utf8Locale::Utf8Locale() {
    if (const char* l = std::setlocale(LC_CTYPE, nullptr)) old_ = l;
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

Utf8Locale::~Utf8Locale() {
    std::setlocale(LC_CTYPE, old_.empty() ? "C" : old_.c_str());
}

} // namespace hosts
