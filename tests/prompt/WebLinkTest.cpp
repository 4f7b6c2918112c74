/*
 * Checks which typed texts WebLink treats as web addresses and passes to its opener. In each data
 * row, an http or https address with a host must reach the opener once, with blanks trimmed and
 * the scheme in lower case. Any other text must be refused, and the opener must never see it.
 */
#include "WebLink.h"

#include "TestSupport.h"

#include <QApplication>

using namespace Tessora;

class WebLinkTest : public QObject
{
    Q_OBJECT

private slots:
    // An empty expected text marks a row that must be refused; otherwise the column holds the URL
    // the opener must receive.
    void open_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened");

        QTest::newRow("https") << "https://example.org/paper?id=3"
                               << "https://example.org/paper?id=3";
        QTest::newRow("http") << "http://example.org"
                              << "http://example.org";
        QTest::newRow("scheme in capitals") << "HTTPS://Example.org/a"
                                            << "https://example.org/a";
        QTest::newRow("blanks around") << "  https://example.org/a \n"
                                       << "https://example.org/a";
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "";
        QTest::newRow("file with a host") << "file://server/share/x.pdf"
                                          << "";
        QTest::newRow("bare path") << "/usr/bin/xterm"
                                   << "";
        QTest::newRow("relative path") << "paper.pdf"
                                       << "";
        QTest::newRow("no scheme") << "www.example.org"
                                   << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("mail") << "mailto:a@example.org"
                              << "";
        QTest::newRow("other scheme") << "smb://server/share"
                                      << "";
        QTest::newRow("no host") << "http:///etc/passwd"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void open()
    {
        QFETCH(QString, text);
        QFETCH(QString, opened);

        QList<QUrl> urls;
        // A recorder replaces the opener, so no browser starts. It returns true, so the result
        // depends only on WebLink's own check.
        WebLink::setOpener([&urls](const QUrl& url) {
            urls.append(url);
            return true;
        });
        const bool result = WebLink::open(text);
        // Resetting with an empty function stops the recorder from outliving urls, a local that
        // ends with this slot.
        WebLink::setOpener({});

        QCOMPARE(result, !opened.isEmpty());
        // isWebAddress must agree with open on every row, so the two checks cannot drift apart.
        QCOMPARE(WebLink::isWebAddress(text), !opened.isEmpty());
        // An accepted text is opened exactly once; a refused one is never opened.
        QCOMPARE(urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }
};

TESSORA_TEST_MAIN(WebLinkTest)
#include "WebLinkTest.moc"
