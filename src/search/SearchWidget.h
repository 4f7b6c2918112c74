#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;

namespace Tessora {

class DataTableView;
class DB;
class ListModel;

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
    ListModel* resultModel() const { return m_resultModel; }
    DataTableView* resultView() const { return m_resultView; }
    // The context menu of the results of a type.
    QMenu* resultMenu(int typeIndex) const { return m_resultMenus.at(typeIndex); }
    // Whether New, Copy, Edit and Delete may change the library; when not,
    // they are disabled and a double-click opens nothing.
    void setWritable(bool writable);

public slots:
    // Re-runs the last search (when one ran since the type last changed) and
    // selects the row of selectId when it is not 0; without one, clears the
    // status.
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
    void offerFieldValues();
    // Runs the search again when one ran since the type last changed.
    void rerun();

    QComboBox* m_typeBox;
    QComboBox* m_fieldBox;
    QComboBox* m_operatorBox;
    QLineEdit* m_textEdit;
    QPushButton* m_searchButton;
    DB* m_db;
    bool m_writable = true;
    ListModel* m_resultModel = nullptr;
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
