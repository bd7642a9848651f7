// Arbitrary server HTML through the sanitiser and the escaper that the article pages use.
#include "../support/SanitizedHtmlCheck.h"
#include "utils/HtmlSanitizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto keepClicks = [](const QString &name, const QString &value) {
        return name == u"onclick" && value == u"onclickimage(0)";
    };
    const QString clean = HtmlSanitizer::sanitize(html, keepClicks);
    // Read again by the HTML5 parser, as the page engine reads it, the output holds only what the
    // allow-list holds: no other element or attribute, no other handler, no other address.
    const QStringList found = SanitizedHtml::violations(clean, keepClicks);
    if (!found.isEmpty()) {
        std::fprintf(stderr, "let through: %s\nin: %s\n", qPrintable(found.join(u", ")), qPrintable(clean));
        std::abort();
    }
    HtmlSanitizer::escape(html);
    return 0;
}
