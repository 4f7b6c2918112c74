#pragma once

#include <QString>

namespace Tessora {

// Library texts made safe for the pages of an exported website. Libraries
// come from other labs, so every text is data: escaped where it lands in
// HTML, written as a JSON string that cannot end the script element holding
// it, and linked only when it is an http or https address.
class SiteText
{
public:
    SiteText() = delete;

    // Text for an HTML element or a double-quoted attribute value.
    static QString html(const QString& text);
    // A JSON string literal, with "<", ">" and "&" written as escapes so that
    // it can sit inside <script type="application/json"> unchanged.
    static QString json(const QString& text);
    // A link to the address when text is an http or https address, opening
    // outside the site; otherwise the text itself, escaped.
    static QString webLink(const QString& text);
};

} // namespace Tessora
