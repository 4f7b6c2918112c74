/*
 * Tests that the category prompt lists the seed categories in name order and opens its list at the
 * category chosen last, which is kept in QSettings. When the stored name matches no category, the
 * list opens at the first entry. initTestCase opens one temporary library and loads its catalogue
 * for all tests. init clears the settings before each test so that no earlier choice leaks in.
 * ScriptedPrompt answers each list from its queue and records the items and starting index it was
 * shown.
 */
#include "CategoryPrompt.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSettings>

using namespace Tessora;

class CategoryPromptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void startsAtTheCategoryChosenLast();
    void forgottenCategoryStartsAtTheFirst();

private:
    QTemporaryDir m_dir;
    DB m_db;
};

void CategoryPromptTest::initTestCase()
{
    QCOMPARE(m_db.open(Test::createLibrary(m_dir)), int(DB::Opened));
    Catalogue::loadCatalogue(&m_db);
}

void CategoryPromptTest::cleanupTestCase()
{
    Catalogue::clearCatalogue();
    m_db.close();
}

void CategoryPromptTest::init()
{
    // Clearing here makes the first ask in each test start with no remembered category.
    QSettings().clear();
}

// The seed categories in name order: Arachnid, Crustacean, Frog, Insect,
// Salamander.
void CategoryPromptTest::startsAtTheCategoryChosenLast()
{
    Test::ScriptedPrompt prompt;
    // Four queued answers for four asks: the nullopt answers the second ask as a cancel.
    prompt.stringAnswers << QStringLiteral("Frog") << std::nullopt << QStringLiteral("Salamander")
                         << QStringLiteral("Insect");
    const Category* frog = CategoryPrompt::ask(nullptr);
    QVERIFY(frog);
    QCOMPARE(frog->name(), QStringLiteral("Frog"));
    // Cancelling keeps the last choice.
    QVERIFY(!CategoryPrompt::ask(nullptr));
    QCOMPARE(CategoryPrompt::ask(nullptr)->name(), QStringLiteral("Salamander"));
    QCOMPARE(CategoryPrompt::ask(nullptr)->name(), QStringLiteral("Insect"));

    QList<int> starts;
    for (const Test::ScriptedPrompt::Call& call : prompt.calls) {
        QCOMPARE(call.items,
                 (QStringList{"Arachnid", "Crustacean", "Frog", "Insect", "Salamander"}));
        starts.append(call.current);
    }
    // Traced: the first ask starts at 0 because nothing is stored. Frog is at index 2, and the
    // cancel keeps it, so the second and third asks start at 2. Salamander is at index 4 for the
    // fourth ask.
    QCOMPARE(starts, (QList<int>{0, 2, 2, 4}));
}

void CategoryPromptTest::forgottenCategoryStartsAtTheFirst()
{
    // Mollusc is not among the seed categories, so the stored name cannot be found in the list.
    QSettings().setValue(QStringLiteral("CategoryPrompt/lastCategory"), QStringLiteral("Mollusc"));
    Test::ScriptedPrompt prompt;
    prompt.stringAnswers << std::nullopt;
    QVERIFY(!CategoryPrompt::ask(nullptr));
    QCOMPARE(prompt.calls.value(0).current, 0);
}

TESSORA_TEST_MAIN(CategoryPromptTest)
#include "CategoryPromptTest.moc"
