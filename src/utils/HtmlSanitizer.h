#pragma once

#include <QString>

#include <functional>

// Making outside text safe for the app's own HTML pages, which hold a native script bridge.
class HtmlSanitizer
{
public:
    // Plain text as HTML text or as a double- or single-quoted attribute value.
    static QString escape(const QString &text);

    // An HTML fragment from a server with everything that could run script taken out: script
    // elements (with their content), event-handler attributes (on...), srcdoc attributes,
    // addresses with a javascript: or vbscript: scheme (however encoded or spaced), and meta and
    // base elements, which could send the page elsewhere or change where its relative addresses
    // point. Comments, text and other markup are kept as written.
    //
    // `keepHandler(name, value)` may keep particular handlers the app itself put in before.
    using HandlerFilter = std::function<bool(const QString &name, const QString &value)>;
    static QString sanitize(const QString &html, const HandlerFilter &keepHandler = {});
};
