#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;

namespace Tessora {

class DB;
class Species;

// Edits a species' category and name; OK checks that the name is given and,
// for a new species, held by no species of any category, then writes both
// into the record. It never saves: the caller saves after an accepted exec().
class SpeciesForm : public QDialog
{
    Q_OBJECT

public:
    SpeciesForm(Species* species, DB* db, QWidget* parent = nullptr);
    ~SpeciesForm() override;

private slots:
    void formAccepted();

private:
    void refuse(const QString& title, const QString& text);

    Species* m_species;
    DB* m_db;
    QDialogButtonBox* m_buttonBox;
    QComboBox* m_categoryBox;
    QLineEdit* m_nameEdit;
    // The name in the file when the dialog opened; empty for a new one.
    QString m_storedName;
};

} // namespace Tessora
