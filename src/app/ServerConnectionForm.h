#pragma once

#include "LibraryAddress.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;

namespace Tessora {

// The small form of File > "Connect to server...": host, port, database and
// user of a library on a PostgreSQL server. The password is asked only when
// the server wants one, and never here.
class ServerConnectionForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DefaultPort = 5432;

    // previous: a server address whose parts fill the form; may be empty.
    explicit ServerConnectionForm(const QString& previous, QWidget* parent = nullptr);

    // The address of what the form holds, without a password.
    QString address() const;

private:
    void fill(const QString& previous);
    void fillEncryptionBox();
    void chooseSslMode(const QString& mode);
    void updateOk();

    QLineEdit* m_hostEdit;
    QSpinBox* m_portBox;
    QLineEdit* m_databaseEdit;
    QLineEdit* m_userEdit;
    // libpq's sslmode; the empty entry leaves it to libpq (PGSSLMODE, else prefer).
    QComboBox* m_encryptionBox;
    // The options of the previous address other than sslmode, kept as they were.
    LibraryAddress::Options m_otherOptions;
    QDialogButtonBox* m_buttons;
};

} // namespace Tessora
