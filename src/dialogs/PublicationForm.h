#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QSpinBox;

namespace Tessora {

class DB;
class Publication;

// Edits a publication's title, URL and year in place; OK checks that the
// title is given and not another publication's. It never saves: the caller
// saves after an accepted exec() and discards the object otherwise.
class PublicationForm : public QDialog
{
    Q_OBJECT

public:
    PublicationForm(Publication* publication, DB* db, QWidget* parent = nullptr);
    ~PublicationForm() override;

private slots:
    void titleChanged();
    void urlChanged();
    void yearChanged(int year);
    void formAccepted();

private:
    void refuse(const QString& title, const QString& text);

    Publication* m_publication;
    DB* m_db;
    QDialogButtonBox* m_buttonBox;
    QLineEdit* m_titleEdit;
    // The title in the file when the dialog opened; empty for a new one.
    QString m_storedTitle;
    QLineEdit* m_urlEdit;
    QSpinBox* m_yearBox;
};

} // namespace Tessora
