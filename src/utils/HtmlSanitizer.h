#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Making outside text safe for the app's own HTML pages, which hold a native script bridge.
class HtmlSanitizer
{
public:
    // Plain text as HTML text or as a double- or single-quoted attribute value.
    static QString escape(const QString &text);

    // An HTML fragment from a server, read by an HTML5 parser as the content of a body (exactly as
    // the page engine reads it) and written back from the parsed tree with only what the
    // allow-list below holds. Elements outside it give way to their content; those that run,
    // load, embed or send something (script, style, iframe, object, template, svg, math, title,
    // noscript, form controls and the like) go with their content. The text-only elements whose
    // text a reader sees (xmp, plaintext, textarea) become a pre element holding that text.
    // Every text and attribute value is written escaped, so nothing in them can become markup
    // again; event handlers (on...) go unless `keepHandler` keeps them; addresses in href, src
    // and poster are kept only when empty or http(s) with a host; a style attribute is kept only
    // when its functions are plain colours, sizes and http(s) pictures, and then only with its
    // declarations that isAllowedStyle() holds. Comments are kept when their text cannot end them
    // early.
    //
    // `keepHandler(name, value)` may keep particular handlers the app itself put in before, and
    // a role attribute on an element whose onclick it keeps (no role is kept otherwise); it gets
    // the lower-case name and the value as the engine will read it.
    using HandlerFilter = std::function<bool(const QString &name, const QString &value)>;
    static QString sanitize(const QString &html, const HandlerFilter &keepHandler = {});

    // The allow-list, for checks on what comes out. Names are lower case.
    static bool isAllowedElement(QStringView name);
    // Any attribute but handlers that may stand on an allowed element.
    static bool isAllowedAttribute(QStringView element, QStringView attribute);
    // A style declaration that keeps its element in its place: colours, fonts, text alignment and
    // decoration, margins, padding, borders, widths and heights, line height, and display of block,
    // inline, inline-block or none. The property in any case; blanks around the value are skipped.
    static bool isAllowedStyle(QStringView property, QStringView value);
    // Attributes holding an address the engine loads or opens.
    static bool isAddressAttribute(QStringView element, QStringView attribute);
    // An address that may stand in a page: http or https with a host. Blanks at either end and
    // tabs and line breaks within, which the engine skips, are skipped here too.
    static bool isLoadableAddress(QStringView address);
};
