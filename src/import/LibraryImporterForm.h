#pragma once

#include "LibraryMerge.h"

#include <QDialog>
#include <array>

class QDialogButtonBox;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace Tessora {

class DB;

// The import dialog: compares another library (the source) with the open one
// (the destination) once its event loop runs, shows per kind what is
// modified, new and deleted, and on OK imports the ticked rows. A failed or
// aborted import leaves the destination as it was and the dialog open.
class LibraryImporterForm : public QDialog
{
    Q_OBJECT

public:
    // The three lists of one kind of element.
    class TablesWidget : public QWidget
    {
    public:
        explicit TablesWidget(QWidget* parent = nullptr);
        QLabel* label(LibraryMerge::List list) const { return m_labels[list]; }
        QTableWidget* table(LibraryMerge::List list) const { return m_tables[list]; }

    private:
        std::array<QLabel*, LibraryMerge::ListCount> m_labels;
        std::array<QTableWidget*, LibraryMerge::ListCount> m_tables;
    };

    LibraryImporterForm(DB* source, DB* destination, QWidget* parent = nullptr);
    ~LibraryImporterForm() override;

    TablesWidget* tablesWidget(ListKind::Kind kind) const { return m_lists[kind]; }
    QTabWidget* tabWidget() const { return m_tabWidget; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

private Q_SLOTS:
    void populateElements();
    void formAccepted();

private:
    bool importData();
    QString summary() const;
    void showLists();
    // Hands the ticks the user set to the merge.
    void takeTicks();

    DB* m_source;
    DB* m_destination;
    int m_total = 0;
    QDialogButtonBox* m_buttonBox = nullptr;
    QTabWidget* m_tabWidget = nullptr;
    std::array<TablesWidget*, LibraryMerge::KindCount> m_lists{};
    LibraryMerge m_merge;
};

} // namespace Tessora
