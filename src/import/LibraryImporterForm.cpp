/*
 * Builds the import dialog around a LibraryMerge. The constructor lays out one tab per element
 * kind, each holding three checkable tables, and schedules populateElements through a zero-delay
 * timer. populateElements checks for a refusal, runs the comparison under a progress prompt and
 * fills the tables; a refusal, failure or abort rejects the dialog. On OK, formAccepted calls
 * importData, which copies the ticks back into the merge, imports under a second progress prompt
 * and reports left-out rows and a summary; only a successful import accepts the dialog. Geometry
 * is restored in the constructor and saved in the destructor under one settings group.
 */
#include "LibraryImporterForm.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "DatabaseMessages.h"
#include "DialogGeometry.h"
#include "Prompt.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Tessora {

namespace {

// Settings group shared by the restore in the constructor and the save in the destructor, so the
// dialog reopens at the size it last had.
const char* const SettingsGroup = "LibraryImporterForm";

// Indexed by the LibraryMerge::List value, both here and in showLists, so the entries must follow
// that enum's order.
const char* const ListTitles[LibraryMerge::ListCount] = {
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Modified"),
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "New"),
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Deleted")};

// Indexed by ListKind::Kind; the constructor adds one tab per entry in this order, so a tab's
// index equals its kind.
const char* const TabTitles[LibraryMerge::KindCount] = {
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Experiments"),
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Manipulations"),
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Morphologies"),
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Treatments"),
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Species"),
    QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Publications")};

// QT_TRANSLATE_NOOP only marks the titles for extraction; the lookup happens here, under the same
// context, when a title is shown.
QString translated(const char* text)
{
    return QCoreApplication::translate("Tessora::LibraryImporterForm", text);
}

// The file's name without any directory, whichever separator the path uses.
QString bareName(const QString& path)
{
    // For "C:\libs\a.db" no '/' is found, so lastIndexOf gives -1 and mid(0) keeps the whole path;
    // the second step then cuts after the last backslash, leaving "a.db". A path that mixes both
    // separators is cut after whichever comes later.
    const QString afterSlash = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return afterSlash.mid(afterSlash.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Every row of the table ticked, or none.
void tickAll(QTableWidget* table, Qt::CheckState state)
{
    // Relies on showLists having set an item in column 0 of every row.
    for (int row = 0; row < table->rowCount(); ++row)
        table->item(row, 0)->setCheckState(state);
}

// A merge key names a category by its Id ("Wild Type C1"); the list shows
// its name ("Wild Type (Salamander)").
QString shownKey(const QString& key)
{
    // Static, so the pattern is compiled once; it matches only a trailing " C" plus digits, the
    // suffix that withCategory and keyOfRow append in LibraryMerge.
    static const QRegularExpression categoryId(QStringLiteral(" C(\\d+)$"));
    const QRegularExpressionMatch match = categoryId.match(key);
    if (!match.hasMatch())
        return key;
    // For "Wild Type C1" the match starts at 9, so left(9) gives "Wild Type" and the category's
    // name is appended in brackets. If Catalogue finds no category for the Id, the key is shown
    // unchanged.
    const Category* category = Catalogue::category(match.captured(1).toInt());
    return category
               ? key.left(match.capturedStart()) + QStringLiteral(" (%1)").arg(category->name())
               : key;
}

} // namespace

// Lays the three lists out as grid columns: the title label in row 0, a one-column table in row 1
// and its Tick all / Untick all buttons in row 2.
LibraryImporterForm::TablesWidget::TablesWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    for (int list = 0; list < LibraryMerge::ListCount; ++list) {
        m_labels[list] = new QLabel(translated(ListTitles[list]), this);
        auto* table = new QTableWidget(0, 1, this);
        // The single column holds the element's name; the hidden header and the stretched section
        // let that name use the table's full width.
        table->horizontalHeader()->hide();
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        m_tables[list] = table;
        auto* buttons = new QHBoxLayout;
        // The two buttons differ only in caption and check state, so one loop over the two pairs
        // builds both.
        for (const auto& [text, state] :
             {std::pair{QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Tick all"), Qt::Checked},
              std::pair{QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Untick all"),
                        Qt::Unchecked}}) {
            auto* button = new QPushButton(translated(text), this);
            // The table is the connection's context, so the connection goes away with the table
            // and the captured pointer is never used afterwards.
            connect(button, &QPushButton::clicked, table,
                    [table, state = state] { tickAll(table, state); });
            buttons->addWidget(button);
        }
        layout->addWidget(m_labels[list], 0, list);
        layout->addWidget(table, 1, list);
        layout->addLayout(buttons, 2, list);
    }
}

LibraryImporterForm::LibraryImporterForm(DB* source, DB* destination, QWidget* parent)
    : QDialog(parent), m_source(source), m_destination(destination), m_merge(source, destination)
{
    // The maximize button lets the user widen the three side-by-side lists beyond the restored
    // size.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // windowTitle() is reused later as the caption of both progress prompts.
    setWindowTitle(tr("Import data: %1 -> %2")
                       .arg(bareName(source->connection().databaseName()),
                            bareName(destination->connection().databaseName())));

    // One TablesWidget per kind; m_lists is indexed by ListKind::Kind, the same index that
    // showLists and takeTicks use.
    for (TablesWidget*& list : m_lists)
        list = new TablesWidget(this);
    m_buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    // OK goes through formAccepted, so the dialog closes only when importData succeeds; Cancel
    // rejects directly.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &LibraryImporterForm::formAccepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &LibraryImporterForm::reject);
    m_tabWidget = new QTabWidget(this);
    for (int kind = 0; kind < LibraryMerge::KindCount; ++kind)
        m_tabWidget->addTab(m_lists[kind], translated(TabTitles[kind]));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabWidget);
    layout->addWidget(m_buttonBox);

    // Large enough to read the names in three lists side by side.
    DialogGeometry::restore(this, SettingsGroup, QSize(900, 600));

    // The comparison runs once the dialog's event loop has started.
    QTimer::singleShot(0, this, &LibraryImporterForm::populateElements);
}

// Stores the geometry when the dialog is destroyed, under the same group the constructor restored
// from.
LibraryImporterForm::~LibraryImporterForm()
{
    DialogGeometry::save(this, SettingsGroup);
}

// The refusal is checked before comparing, so a damaged source, or one whose categories or link
// types differ, never reaches compare().
void LibraryImporterForm::populateElements()
{
    Prompt* prompt = Prompt::instance();
    const QString refusal = m_merge.refusal();
    if (!refusal.isEmpty()) {
        prompt->critical(this, tr("Cannot import database"), refusal);
        reject();
        return;
    }
    // The inner block limits the progress prompt's life: it is gone before any error message or
    // the filled tables appear. Its maximum, sourceCount(), matches the single step compare()
    // takes for each source row.
    bool compared;
    {
        const auto progress = prompt->progress(this, windowTitle(), tr("Comparing experiments..."),
                                               m_merge.sourceCount());
        compared = m_merge.compare(progress.get());
    }
    if (!compared) {
        // An empty failure after a false result means the user aborted, which needs no message;
        // the dialog is rejected either way.
        if (!m_merge.failure().isEmpty())
            prompt->critical(this, tr("Cannot import database"), m_merge.failure());
        reject();
        return;
    }
    // Kept as the maximum for the import progress, because importKind and deleteKind advance once
    // for every listed row, ticked or not.
    m_total = m_merge.total();
    showLists();
}

// Fills each table in the merge's own row order, so row r of a table is row r of the merge's list;
// takeTicks depends on this to hand ticks back by index.
void LibraryImporterForm::showLists()
{
    for (int kind = 0; kind < LibraryMerge::KindCount; ++kind) {
        const auto index = ListKind::Kind(kind);
        for (int list = 0; list < LibraryMerge::ListCount; ++list) {
            const QList<LibraryMerge::Row>& rows = m_merge.rows(index, LibraryMerge::List(list));
            QTableWidget* table = m_lists[kind]->table(LibraryMerge::List(list));
            table->setRowCount(int(rows.size()));
            for (int row = 0; row < rows.size(); ++row) {
                const LibraryMerge::Row& shown = rows.at(row);
                const QString key = shownKey(shown.key);
                // compareKind lists damaged rows unticked; their damage text is shown after the
                // name and again as the tooltip.
                auto* item = new QTableWidgetItem(
                    shown.damage.isEmpty() ? key : tr("%1 (damaged: %2)").arg(key, shown.damage));
                item->setToolTip(shown.damage);
                // ItemIsEditable is left out, so the name cannot be edited while the check box
                // stays usable.
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                item->setCheckState(rows.at(row).ticked ? Qt::Checked : Qt::Unchecked);
                // Holds the source Id, or the destination Id for Deleted rows; takeTicks itself
                // goes by row index, not by this value.
                item->setData(Qt::UserRole, rows.at(row).id);
                table->setItem(row, 0, item);
            }
            // With 3 new rows, for example, the label reads "New (3)".
            m_lists[kind]
                ->label(LibraryMerge::List(list))
                ->setText(
                    QStringLiteral("%1 (%2)").arg(translated(ListTitles[list])).arg(rows.size()));
        }
        // The tab's count is the sum of its three lists: 2 modified, 3 new and 1 deleted show
        // "(6)".
        m_tabWidget->setTabText(
            kind,
            QStringLiteral("%1 (%2)").arg(translated(TabTitles[kind])).arg(m_merge.count(index)));
    }
}

// Must run before importTicked, because the merge imports only the rows whose ticked flag it holds
// itself.
void LibraryImporterForm::takeTicks()
{
    for (int kind = 0; kind < LibraryMerge::KindCount; ++kind)
        for (int list = 0; list < LibraryMerge::ListCount; ++list) {
            QTableWidget* table = m_lists[kind]->table(LibraryMerge::List(list));
            for (int row = 0; row < table->rowCount(); ++row)
                m_merge.setTicked(ListKind::Kind(kind), LibraryMerge::List(list), row,
                                  table->item(row, 0)->checkState() == Qt::Checked);
        }
}

// What the import did, kind by kind: the rows that were ticked.
QString LibraryImporterForm::summary() const
{
    // Indexed by List value, like ListTitles; the loop visits New first, so a line reads, for
    // example, "Species: 2 imported, 1 modified".
    const char* const done[LibraryMerge::ListCount] = {
        QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "%1 modified"),
        QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "%1 imported"),
        QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "%1 deleted")};
    QStringList lines;
    for (int kind = 0; kind < LibraryMerge::KindCount; ++kind) {
        QStringList counts;
        for (const int list : {LibraryMerge::New, LibraryMerge::Modified, LibraryMerge::Deleted}) {
            int ticked = 0;
            for (const LibraryMerge::Row& row :
                 m_merge.rows(ListKind::Kind(kind), LibraryMerge::List(list)))
                ticked += row.ticked ? 1 : 0;
            if (ticked > 0)
                counts << translated(done[list]).arg(ticked);
        }
        if (!counts.isEmpty())
            lines << QStringLiteral("%1: %2").arg(translated(TabTitles[kind]),
                                                  counts.join(QStringLiteral(", ")));
    }
    // When no row in any list is ticked, the summary is the single "Nothing was imported." line.
    return lines.isEmpty() ? tr("Nothing was imported.") : lines.join(QLatin1Char('\n'));
}

// A failed import leaves the dialog open, so the user can change ticks and press OK again;
// importTicked restores the compared Id maps on each attempt.
void LibraryImporterForm::formAccepted()
{
    if (importData())
        accept();
}

bool LibraryImporterForm::importData()
{
    // The ticks are copied in first, since importTicked reads only the merge's rows.
    takeTicks();
    Prompt* prompt = Prompt::instance();
    bool imported;
    {
        // m_total counts every listed row, matching the one progress step taken per row during
        // import and deletion.
        const auto progress =
            prompt->progress(this, windowTitle(), tr("Importing publications..."), m_total);
        imported = m_merge.importTicked(progress.get());
    }
    // An empty failure here means the user aborted; the dialog stays open and shows no message.
    if (!imported) {
        // A lock another program holds is no failure of the elements.
        if (!m_merge.failure().isEmpty() && !DatabaseMessages::reportLock(this, m_destination))
            prompt->critical(this, tr("Import failed"), m_merge.failure());
        return false;
    }
    // Rows that loadSource left out did not stop the import; they are listed in a warning before
    // the summary.
    if (!m_merge.leftOut().isEmpty())
        prompt->message(this, Prompt::Icon::Warning, tr("Damaged elements left out"),
                        m_merge.leftOut().join(QLatin1Char('\n')), QMessageBox::Ok,
                        QMessageBox::Ok);
    prompt->message(this, Prompt::Icon::Information, tr("Import done"), summary(), QMessageBox::Ok,
                    QMessageBox::Ok);
    return true;
}

} // namespace Tessora
