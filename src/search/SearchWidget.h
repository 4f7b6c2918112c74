#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QSqlQueryModel;

namespace Tessora {

class DataTableView;
class DB;

// The search tab: finds elements of one kind by a property of their own or of
// related elements, offers follow-up searches from the found rows, and hands
// new, copy, edit and delete requests on them to the list tab of the kind.
class SearchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SearchWidget(DB* db, QWidget* parent = nullptr);
    ~SearchWidget() override;

    QString lastStatement() const { return m_lastStatement; }
    QSqlQueryModel* resultModel() const { return m_resultModel; }
    DataTableView* resultView() const { return m_resultView; }
    // The context menu of the results of a type.
    QMenu* resultMenu(int typeIndex) const { return m_resultMenus.at(typeIndex); }

public slots:
    // Re-runs the last search (when one ran since the type last changed) and
    // selects the row of selectId when it is not 0.
    void refreshList(int selectId);
    void clearList();
    void search();
    void search(int typeIndex, int fieldIndex, int op, const QString& text);
    void typeChanged(int index);
    void selectionChanged();
    void newElement();
    void copySelected();
    void editSelected();
    void deleteSelected();
    void contextMenuCalled(const QPoint& pos);

    void searchManFromExpResult() { crossSearch(1, 1); }
    void searchMorFromExpResult() { crossSearch(2, 5); }
    void searchTreFromExpResult() { crossSearch(3, 1); }
    void searchSpeFromExpResult() { crossSearch(4, 1); }
    void searchPubFromExpResult() { crossSearch(5, 2); }
    void searchExpFromManResult() { crossSearch(0, 1); }
    void searchResMorFromManResult() { crossSearch(2, 6); }
    void searchUsedMorFromManResult() { crossSearch(2, 7); }
    void searchTreFromManResult() { crossSearch(3, 2); }
    void searchSpeFromManResult() { crossSearch(4, 2); }
    void searchPubFromManResult() { crossSearch(5, 3); }
    void searchExpFromMorResult() { crossSearch(0, 2); }
    void searchManResFromMorResult() { crossSearch(1, 2); }
    void searchManAppFromMorResult() { crossSearch(1, 3); }
    void searchTreFromMorResult() { crossSearch(3, 3); }
    void searchSpeFromMorResult() { crossSearch(4, 3); }
    void searchPubFromMorResult() { crossSearch(5, 4); }
    void searchExpFromTreResult() { crossSearch(0, 3); }
    void searchManFromTreResult() { crossSearch(1, 4); }
    void searchMorFromTreResult() { crossSearch(2, 8); }
    void searchSpeFromTreResult() { crossSearch(4, 4); }
    void searchPubFromTreResult() { crossSearch(5, 5); }
    void searchExpFromSpeResult() { crossSearch(0, 4); }
    void searchManFromSpeResult() { crossSearch(1, 5); }
    void searchMorFromSpeResult() { crossSearch(2, 9); }
    void searchTreFromSpeResult() { crossSearch(3, 4); }
    void searchPubFromSpeResult() { crossSearch(5, 6); }
    void searcExpFromPubResult() { crossSearch(0, 6); }
    void searcManFromPubResult() { crossSearch(1, 7); }
    void searcMorFromPubResult() { crossSearch(2, 11); }
    void searcTreFromPubResult() { crossSearch(3, 6); }
    void searcSpeFromPubResult() { crossSearch(4, 6); }

signals:
    void newExperiment();
    void copyExperiment(int id);
    void editExperiment(int id);
    void deleteExperiment(int id);
    void newManipulation();
    void copyManipulation(int id);
    void editManipulation(int id);
    void deleteManipulation(int id);
    void newMorphology();
    void copyMorphology(int id);
    void editMorphology(int id);
    void deleteMorphology(int id);
    void newTreatment();
    void copyTreatment(int id);
    void editTreatment(int id);
    void deleteTreatment(int id);
    void newSpecies();
    void copySpecies(int id);
    void editSpecies(int id);
    void deleteSpecies(int id);
    void newPublication();
    void copyPublication(int id);
    void editPublication(int id);
    void deletePublication(int id);

    void databaseCorrupted();
    void numEleChanged(int num, const QString& eleName, const QString& eleNameP);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The result row under the view's current index; -1 when there is none.
    int currentResultRow() const;
    void crossSearch(int targetType, int targetField);
    void dropResult();
    // Runs the search again when one ran since the type last changed.
    void rerun();

    QComboBox* m_typeBox;
    QComboBox* m_fieldBox;
    QComboBox* m_operatorBox;
    QLineEdit* m_textEdit;
    QPushButton* m_searchButton;
    DB* m_db;
    QSqlQueryModel* m_resultModel = nullptr;
    DataTableView* m_resultView;
    QString m_lastStatement;
    std::array<QMenu*, 6> m_resultMenus{};
    QPushButton* m_newButton;
    QPushButton* m_copyButton;
    QPushButton* m_editButton;
    QPushButton* m_deleteButton;
    // The type and field that produced the result shown: they tell which
    // column holds the found elements' names.
    int m_resultType = 0;
    int m_resultField = 0;
};

} // namespace Tessora
