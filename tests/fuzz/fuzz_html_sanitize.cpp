// Arbitrary server HTML through the sanitiser and the escaper that the article pages use.
#include "utils/HtmlSanitizer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString clean = HtmlSanitizer::sanitize(html, [](const QString &name, const QString &) {
        return name == u"onclick";
    });
    // What comes out is already clean: a second pass changes nothing.
    if (HtmlSanitizer::sanitize(clean, [](const QString &name, const QString &) { return name == u"onclick"; }) != clean)
        __builtin_trap();
    HtmlSanitizer::escape(html);
    return 0;
}
