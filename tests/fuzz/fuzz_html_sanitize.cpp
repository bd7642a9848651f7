// Arbitrary server HTML through the sanitiser and the escaper that the article pages use.
#include "utils/HtmlSanitizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto keepClicks = [](const QString &name, const QString &) { return name == u"onclick"; };
    const QString clean = HtmlSanitizer::sanitize(html, keepClicks);
    // What the sanitiser writes back must read the same: a second pass that still finds something
    // to change means the first one misread the markup.
    if (HtmlSanitizer::sanitize(clean, keepClicks) != clean)
        std::abort();
    HtmlSanitizer::escape(html);
    return 0;
}
