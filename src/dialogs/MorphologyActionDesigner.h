#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

namespace Tessora {

class Category;
class DB;
class ListModel;
class Morphology;
class MorphologyAction;
class MorphologyView;

// The designer of a morphology selector: chooses its morphology among those
// of the manipulation's category and opens the morphology dialog to edit,
// copy or create one. A morphology accepted in that dialog is saved at once,
// whatever becomes of the manipulation.
class MorphologyActionDesigner : public QWidget
{
    Q_OBJECT

public:
    MorphologyActionDesigner(DB* db, Category* category, QWidget* parent = nullptr);

    MorphologyAction* morphologyAction() const { return m_action; }
    QComboBox* comboBox() const { return m_comboBox; }
    MorphologyView* view() const { return m_view; }

signals:
    // A morphology was created, copied or edited and saved.
    void morphologyChanged(int morphologyId);
    // The selector now uses another morphology.
    void morphologySelectedChanged();

public slots:
    void setMorphologyAction(Tessora::MorphologyAction* morphologyAction);
    void clear();

private slots:
    void editMorphology();
    void copyMorphology();
    void newMorphology();
    void morphologyComboBoxChanged(int newIndex);

private:
    // Runs the morphology dialog on morphology (owned from here on); when it
    // is accepted, saves it and hands it to the selector.
    void runDialog(Morphology* morphology);
    // Shows the selector's morphology: nothing for one not stored yet, which
    // the combo box cannot list either.
    void showSelected();
    // The Id of the selector's morphology; 0 when it has none in the list.
    int selectedId() const;

    DB* m_db;
    Category* m_category;
    MorphologyAction* m_action = nullptr;
    ListModel* m_model;
    QComboBox* m_comboBox;
    MorphologyView* m_view;
    QPushButton* m_editButton;
    QPushButton* m_copyButton;
    QPushButton* m_newButton;
    // True while the designer itself moves the combo box.
    bool m_updating = false;
};

} // namespace Tessora
