/*
 * Tests the publication dialog: its title, URL and year fields, the checks run on Ok, and how
 * edits reach the Publication record. initTestCase writes two rows once: "Maden 1982" with year
 * 1982, whose id is kept, and "Bryant 1976" with no year, which editsReachTheRecord loads as
 * m_maden + 1. Fields finds the widgets by child order: the first line edit is the title, the
 * second the URL. enter sets a field's text and then emits editingFinished, the signal that makes
 * the form write the field.
 */
#include "PublicationForm.h"

#include "DB.h"
#include "Publication.h"
#include "RowWriter.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Tessora;
using Test::ScriptedPrompt;

class PublicationFormTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DB m_db;
    // Id of the "Maden 1982" row; the next id, m_maden + 1, is taken to be the Bryant row.
    int m_maden = 0;

    struct Fields
    {
        // Relies on the title edit being created before the URL edit.
        explicit Fields(PublicationForm& form)
            : title(form.findChildren<QLineEdit*>().at(0)),
              url(form.findChildren<QLineEdit*>().at(1)), year(form.findChild<QSpinBox*>()),
              ok(form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok))
        {
        }
        QLineEdit* title;
        QLineEdit* url;
        QSpinBox* year;
        QPushButton* ok;
    };

    // setText alone does not emit editingFinished, so it is emitted by hand, as when the user
    // leaves the field.
    static void enter(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        emit field->editingFinished();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(m_db.open(Test::createLibrary(m_dir)), int(DB::Opened));
        Test::RowWriter rows(&m_db);
        m_maden = rows.publication(QStringLiteral("Maden 1982"), 1982);
        // A null QVariant stores the year as unknown.
        rows.publication(QStringLiteral("Bryant 1976"), QVariant());
        QVERIFY(rows.ok());
    }

    void newPublicationStartsThisYear()
    {
        // A fixed year source makes the default year independent of the clock; the source is reset
        // right after construction, yet the form still shows 2031, so the year is taken when the
        // Publication is made.
        Publication::setYearSource([] { return 2031; });
        Publication publication;
        Publication::setYearSource(nullptr);
        PublicationForm form(&publication, &m_db);
        Fields fields(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("New publication"));
        QCOMPARE(fields.year->value(), 2031);
        QCOMPARE(fields.title->text(), QString());
    }

    // OK's checks, in order; the box is told and the dialog stays open.
    void refusals_data()
    {
        // Columns: whether the Maden row is loaded or a new publication is made, the title
        // entered, and the warning title expected, empty when accepted.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty title") << false << ""
                                     << "Title is empty";
        QTest::newRow("new with a stored title") << false << "Bryant 1976"
                                                 << "Publication with same title found";
        QTest::newRow("stored renamed to another's title") << true << "Bryant 1976"
                                                           << "Publication with same title found";
        // A lookup of its own title would find itself: none is made.
        QTest::newRow("stored, title unchanged") << true << "Maden 1982"
                                                 << "";
        // Three blanks count as a title: they are not trimmed away before the empty check.
        QTest::newRow("blanks are a title") << false << "   "
                                            << "";
    }

    void refusals()
    {
        QFETCH(bool, stored);
        QFETCH(QString, title);
        QFETCH(QString, warning);
        // Either the stored Maden row or a new, empty publication.
        Publication publication = stored ? Publication(m_maden, &m_db) : Publication();
        PublicationForm form(&publication, &m_db);
        Fields fields(form);
        // The prompt scripts the message boxes raised by Ok.
        ScriptedPrompt prompt;
        enter(fields.title, title);
        fields.ok->click();
        if (warning.isEmpty()) {
            QVERIFY(prompt.calls.isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(prompt.titles(), QStringList{warning});
        QCOMPARE(prompt.last().icon, Prompt::Icon::Warning);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // The refused title still stays in the record.
        QCOMPARE(publication.title(), title);
    }

    // Fields write into the record at once; what the user did not touch
    // keeps its value, unknown included.
    void editsReachTheRecord()
    {
        Publication unknown(m_maden + 1, &m_db);
        // The Bryant row holds no year.
        QVERIFY(!unknown.year() && unknown.title() == QStringLiteral("Bryant 1976"));
        {
            PublicationForm form(&unknown, &m_db);
            Fields fields(form);
            QCOMPARE(form.windowTitle(), QStringLiteral("Edit publication"));
            // Leaving the URL field without typing must not alter the unknown URL, and Ok must
            // still accept.
            emit fields.url->editingFinished();
            fields.ok->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        // The year stays unknown after Ok, since the year field was never touched.
        QCOMPARE(unknown.year(), std::nullopt);

        PublicationForm form(&unknown, &m_db);
        Fields fields(form);
        enter(fields.url, QStringLiteral("https://doi.org/10.1016/0012-1606(76)90079-8"));
        // The spin box writes its value into the record at once, without Ok.
        fields.year->setValue(1976);
        QCOMPARE(unknown.year(), std::optional<int>(1976));
        QCOMPARE(unknown.url(),
                 std::optional<QString>("https://doi.org/10.1016/0012-1606(76)90079-8"));
        // The spin box's minimum maps back to an unknown year.
        fields.year->setValue(fields.year->minimum());
        QCOMPARE(unknown.year(), std::nullopt);
    }

    void yearOutsideTheRangeIsShownNotChanged()
    {
        Publication publication;
        // 12000 is above the spin box's top value of 9999.
        publication.setYear(12000);
        PublicationForm form(&publication, &m_db);
        // The spin box shows the year clamped to 9999, while the record keeps 12000 because
        // nothing was edited.
        QCOMPARE(Fields(form).year->value(), 9999);
        QCOMPARE(publication.year(), std::optional<int>(12000));
    }
};

// Expands to the test runner's main function for this class.
TESSORA_TEST_MAIN(PublicationFormTest)
#include "PublicationFormTest.moc"
