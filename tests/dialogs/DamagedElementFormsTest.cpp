#include "Catalogue.h"
#include "DB.h"
#include "DamagedLibraries.h"
#include "Experiment.h"
#include "ExperimentForm.h"
#include "FormSaver.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "ManipulationForm.h"
#include "ManipulationGraphView.h"
#include "Morphology.h"
#include "MorphologyForm.h"
#include "Schema.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// The first few elements of a kind: the damage of every variant falls on the
// first rows.
QList<int> firstIds(const DB& db, const QString& table)
{
    QList<int> ids;
    QSqlQuery query(db.connection());
    if (query.exec(QStringLiteral("SELECT Id FROM %1 ORDER BY Id LIMIT 4").arg(table)))
        while (query.next())
            ids.append(query.value(0).toInt());
    return ids;
}

// The stored element as the list's Edit opens it: what the save compares the
// stored element with, and how it loads it again.
template <class Record> FormSaver::Opened opened(DB& db, int id)
{
    FormSaver::Opened opened;
    opened.asOpened = std::make_unique<Record>(id, &db);
    opened.load = [](DB* db, int id) -> std::unique_ptr<DBElement> {
        return std::make_unique<Record>(id, db);
    };
    opened.sameContent = [](const DBElement& one, const DBElement& other) {
        return static_cast<const Record&>(one).isEqual(static_cast<const Record&>(other));
    };
    opened.name = [](const DBElement& record) { return static_cast<const Record&>(record).name(); };
    return opened;
}

// Edits the element as the list's Edit does: the form shown, its Ok pressed,
// the save loop of the window; when the dialog opens a second time (after a
// refusal) the user cancels it. Says what became of it: "saved" when the
// record was saved and reads back the same, "refused: <message>" when a
// message said why not, else what went wrong. A file that was sound stays
// sound.
template <class Record, class Form>
QString editAndPressOk(DB& db, int id, Test::ScriptedPrompt& prompt, const char* word,
                       const char* table, const std::function<void(Record&, Form&)>& look = {})
{
    const bool intactBefore = Schema::isIntact(&db);
    Record record(id, &db);
    FormSaver::Opened stored = opened<Record>(db, id);
    const qsizetype before = prompt.calls.size();
    int shown = 0;
    QString problem;
    const int saved = FormSaver::saveOpened(
        &record, &db, nullptr, word, table,
        [&] {
            if (++shown > 1)
                return false;
            Form form(&record, &db, nullptr);
            form.show();
            if (!QTest::qWaitForWindowExposed(&form)) {
                problem = QStringLiteral("not shown");
                return false;
            }
            if (look)
                look(record, form);
            QCoreApplication::processEvents();
            form.template findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return form.result() == QDialog::Accepted;
        },
        &stored);
    if (!problem.isEmpty())
        return problem;
    if (intactBefore && !Schema::isIntact(&db))
        return QStringLiteral("file damaged");
    if (saved > 0)
        return Record(saved, &db).isEqual(record) ? QStringLiteral("saved")
                                                  : QStringLiteral("saved differently");
    if (prompt.calls.size() > before)
        return QStringLiteral("refused: ") + prompt.calls.last().title + QStringLiteral(": ") +
               prompt.calls.last().text;
    return QStringLiteral("neither saved nor refused");
}

} // namespace

// The three record dialogs on elements of damaged libraries: they open, show
// what can be shown, and Ok either saves a sound record or says why not.
class DamagedElementFormsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Catalogue::clearCatalogue(); }

    void formsOpenOnDamagedElements_data()
    {
        QTest::addColumn<int>("variant");
        const QList<Test::DamagedLibraries::Variant> variants = Test::DamagedLibraries::variants();
        for (int i = 0; i < variants.size(); ++i)
            QTest::newRow(qPrintable(variants.at(i).name)) << i;
    }

    void formsOpenOnDamagedElements()
    {
        QFETCH(int, variant);
        QTemporaryDir dir;
        const QString path = Test::DamagedLibraries::write(
            dir, Test::DamagedLibraries::variants().at(variant), QStringLiteral("damaged.ldb"));
        QVERIFY(!path.isEmpty());
        DB db;
        if (db.open(path) != DB::Opened || !Schema::structureProblem(&db).isEmpty() ||
            Schema::structureVersion(&db) != 2)
            QSKIP("refused as the window refuses it on opening");
        Catalogue::loadCatalogue(&db);
        Test::ScriptedPrompt prompt;
        QStringList outcomes;

        for (int id : firstIds(db, QStringLiteral("Morphology")))
            outcomes << QStringLiteral("morphology %1: %2")
                            .arg(id)
                            .arg(editAndPressOk<Morphology, MorphologyForm>(
                                db, id, prompt, "morphology", "Morphology"));
        // The actions' designers are opened too, the selectors' above all
        // (not all of a chain thousands deep).
        const auto selectActions = [](Manipulation& manipulation, ManipulationForm& form) {
            for (ManipulationAction* action : manipulation.actions().mid(0, 50)) {
                form.graphView()->selectAction(action);
                QCoreApplication::processEvents();
            }
            form.graphView()->selectAction(nullptr);
        };
        for (int id : firstIds(db, QStringLiteral("Manipulation")))
            outcomes << QStringLiteral("manipulation %1: %2")
                            .arg(id)
                            .arg(editAndPressOk<Manipulation, ManipulationForm>(
                                db, id, prompt, "manipulation", "Manipulation", selectActions));
        for (int id : firstIds(db, QStringLiteral("Experiment")))
            outcomes << QStringLiteral("experiment %1: %2")
                            .arg(id)
                            .arg(editAndPressOk<Experiment, ExperimentForm>(
                                db, id, prompt, "experiment", "Experiment"));
        QVERIFY(!outcomes.isEmpty());
        // The form may refuse what it shows (frequencies that do not sum to
        // one, say); a save that fails must name the damage: "could not be
        // written" would send the user after their disk.
        const QStringList wrong = outcomes.filter(QRegularExpression(
            "^\\w+ \\d+: (?!saved$|refused: (?!Cannot save)|refused: Cannot save \\w+: The library "
            "file is damaged where the \\w+ is stored \\(.+\\))"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }
};

TESSORA_TEST_MAIN(DamagedElementFormsTest)
#include "DamagedElementFormsTest.moc"
