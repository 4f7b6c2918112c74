#include "MorphologyForm.h"

#include "Category.h"
#include "DB.h"
#include "DialogGeometry.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyView.h"
#include "Prompt.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace Tessora {

namespace {

const char* const SettingsGroup = "MorphologyForm";

} // namespace

MorphologyForm::MorphologyForm(Morphology* morphology, DB* db, QWidget* parent)
    : QDialog(parent, Qt::Window), m_morphology(morphology), m_db(db)
{
    resize(800, 700);
    if (m_morphology->id() > 0) {
        setWindowTitle(tr("Edit morphology"));
        m_openingName = m_morphology->name();
    } else {
        setWindowTitle(tr("New morphology"));
    }

    const QString categoryName =
        m_morphology->category() ? m_morphology->category()->name() : QString();
    m_categoryEdit = new QLineEdit(categoryName);
    m_categoryEdit->setReadOnly(true);
    m_categoryEdit->setEnabled(false);
    m_categoryEdit->setFixedWidth(m_categoryEdit->fontMetrics().horizontalAdvance(categoryName) +
                                  8);
    auto* categoryLabel = new QLabel(tr("Category:"));
    categoryLabel->setBuddy(m_categoryEdit);

    m_nameEdit = new QLineEdit(m_morphology->name());
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &MorphologyForm::nameChanged);
    auto* nameLabel = new QLabel(tr("Name:"));
    nameLabel->setBuddy(m_nameEdit);

    m_graphView = new MorphoGraphView(m_morphology, this);
    m_cartoonView = new MorphologyView(m_morphology, this);
    connect(m_graphView, &MorphoGraphView::signMorphologyChanged, m_cartoonView,
            &MorphologyView::morphologyChanged);
    connect(m_graphView, &MorphoGraphView::signMorphologyChanged, this, &MorphologyForm::showName);

    QUndoStack* history = m_graphView->undoStack();
    QAction* undo = history->createUndoAction(this);
    undo->setIcon(QIcon(QStringLiteral(":/Images/famfamfam_silk_icons/arrow_undo.png")));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = history->createRedoAction(this);
    redo->setIcon(QIcon(QStringLiteral(":/Images/famfamfam_silk_icons/arrow_redo.png")));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
    addAction(undo);
    addAction(redo);
    m_undoButton = historyButton(undo);
    m_redoButton = historyButton(redo);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::accepted, this, &MorphologyForm::formAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setOpaqueResize(false);
    m_splitter->addWidget(m_graphView);
    m_splitter->addWidget(m_cartoonView);
    m_splitter->setSizes({100, 100});

    auto* row = new QHBoxLayout;
    row->addWidget(categoryLabel);
    row->addWidget(m_categoryEdit);
    row->addWidget(nameLabel);
    row->addWidget(m_nameEdit, 1);
    row->addWidget(m_undoButton);
    row->addWidget(m_redoButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(10);
    layout->addWidget(m_splitter);
    layout->addSpacing(10);
    layout->addWidget(buttons);

    readSettings();
}

MorphologyForm::~MorphologyForm()
{
    writeSettings();
}

QToolButton* MorphologyForm::historyButton(QAction* action)
{
    auto* button = new QToolButton;
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    return button;
}

void MorphologyForm::readSettings()
{
    DialogGeometry::restore(this, SettingsGroup, size());
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    const QByteArray splitter = settings.value(QStringLiteral("splitter")).toByteArray();
    if (!splitter.isEmpty())
        m_splitter->restoreState(splitter);
}

void MorphologyForm::writeSettings()
{
    DialogGeometry::save(this, SettingsGroup);
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    settings.setValue(QStringLiteral("splitter"), m_splitter->saveState());
}

void MorphologyForm::nameChanged()
{
    if (m_nameEdit->text() == m_morphology->name())
        return;
    m_morphology->setName(m_nameEdit->text());
    m_graphView->recordEdit(tr("Rename"));
}

void MorphologyForm::showName()
{
    if (m_nameEdit->text() != m_morphology->name())
        m_nameEdit->setText(m_morphology->name());
}

void MorphologyForm::formAccepted()
{
    // The edit reports its text when it loses focus; Ok may come first.
    nameChanged();
    Prompt* prompt = Prompt::instance();
    const QString name = m_morphology->name();
    if (name.isEmpty()) {
        prompt->message(this, Prompt::Icon::Warning, tr("Name is empty"),
                        tr("The name of a morphology cannot be left blank. Please, specify a "
                           "name for the morphology."),
                        QMessageBox::Ok);
        m_nameEdit->setFocus();
        return;
    }
    if (m_morphology->id() > 0 && name == m_openingName) {
        accept();
        return;
    }
    const QVariant category =
        m_morphology->category() ? QVariant(m_morphology->category()->id()) : QVariant();
    if (m_db->exists(QStringLiteral("Morphology"), QStringLiteral("Category"), category,
                     QStringLiteral("Name"), name)) {
        prompt->message(this, Prompt::Icon::Warning, tr("Morphology with same name found"),
                        tr("The database already contains a morphology with the same name in "
                           "this category. Please, specify a different name for this "
                           "morphology."),
                        QMessageBox::Ok);
        m_nameEdit->setFocus();
        return;
    }
    accept();
}

void MorphologyForm::cancelForm()
{
    Prompt::instance()->message(this, Prompt::Icon::Warning,
                                tr("Edition of wildtype morphology  disabled"),
                                tr("The wildtype morphologies cannot be edited."), QMessageBox::Ok);
    close();
}

} // namespace Tessora
