/*
 * Converts library text in three ways. html() escapes character by character for element text and
 * double-quoted attributes, and json() builds a quoted JSON string literal. webLink() asks
 * WebLink::webAddress whether the text is an address, and uses html() for both the href and the
 * visible text.
 */
#include "SiteText.h"

#include "WebLink.h"

namespace Tessora {

QString SiteText::html(const QString& text)
{
    QString escaped;
    // An extra eighth leaves room for entities; 80 characters reserve 90.
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        case u'\'':
            escaped += QLatin1String("&#39;");
            break;
        default:
            // Control characters other than tab and line breaks are not
            // allowed in HTML text; they carry nothing a reader could see.
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                escaped += QChar(0xFFFD);
            else
                escaped += c;
        }
    }
    return escaped;
}

QString SiteText::json(const QString& text)
{
    QString quoted;
    // Two extra characters for the quotes; escapes can still grow the string.
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A quote or backslash is prefixed with a backslash.
        if (u == u'"' || u == u'\\') {
            quoted += QLatin1Char('\\');
            quoted += c;
        } else if (u < 0x20 || u == u'<' || u == u'>' || u == u'&' || u == 0x2028 || u == 0x2029) {
            quoted += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString SiteText::webLink(const QString& text)
{
    const QUrl address = WebLink::webAddress(text);
    // Text that is not an address shows as escaped plain text.
    if (!address.isValid())
        return html(text);
    // The href is the parsed address in encoded ASCII form, escaped again for the attribute, while
    // the link text shows what was typed; rel keeps the opened page from reaching back through
    // window.opener and from receiving a referrer.
    return QStringLiteral(
               "<a class=\"external\" href=\"%1\" rel=\"external noopener noreferrer\">%2</a>")
        .arg(html(QString::fromLatin1(address.toEncoded())), html(text));
}

} // namespace Tessora
