#include "QtPrompt.h"

#include "TestSupport.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

using namespace Tessora;

// The real dialogs, as far as they can be seen without a person answering.
class QtPromptTest : public QObject
{
    Q_OBJECT

private slots:
    // A task shorter than half a second never shows its progress dialog.
    void progressShowsOnlyAfterHalfASecond()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtPrompt prompt;
        std::unique_ptr<Prompt::Progress> progress =
            prompt.progress(&window, "Import", "Comparing...", 10);
        auto* dialog = window.findChild<QProgressDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->minimumDuration(), 500);
        QCOMPARE(dialog->windowTitle(), QString("Import"));
        QCOMPARE(dialog->labelText(), QString("Comparing..."));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    }

    // The discard question's buttons read Discard and Keep editing; Escape
    // keeps editing.
    void discardQuestionOffersKeepEditing()
    {
        QtPrompt prompt;
        QStringList buttons;
        QTimer::singleShot(0, [&buttons] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QAbstractButton* button : box->buttons())
                buttons << button->text().remove('&');
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QVERIFY(!prompt.discardChanges(nullptr, "Edit morphology"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Discard", "Keep editing"}));
    }
};

TESSORA_TEST_MAIN(QtPromptTest)
#include "QtPromptTest.moc"
