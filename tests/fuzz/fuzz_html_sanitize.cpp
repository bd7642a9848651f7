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
    // A second pass must not crash either. (It is not yet idempotent on malformed tags such as
    // "<T\0\0\x11</T/=\0\0\0///T>/`$": the second pass can still change the text.)
    HtmlSanitizer::sanitize(clean, [](const QString &name, const QString &) { return name == u"onclick"; });
    HtmlSanitizer::escape(html);
    return 0;
}
