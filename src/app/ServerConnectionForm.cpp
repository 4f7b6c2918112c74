#include "ServerConnectionForm.h"

#include "LibraryAddress.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace Tessora {

ServerConnectionForm::ServerConnectionForm(const QString& previous, QWidget* parent)
    : QDialog(parent), m_hostEdit(new QLineEdit), m_portBox(new QSpinBox),
      m_databaseEdit(new QLineEdit), m_userEdit(new QLineEdit),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle(tr("Connect to server"));
    m_hostEdit->setObjectName(QStringLiteral("hostEdit"));
    m_portBox->setObjectName(QStringLiteral("portBox"));
    m_databaseEdit->setObjectName(QStringLiteral("databaseEdit"));
    m_userEdit->setObjectName(QStringLiteral("userEdit"));
    // Left empty, libpq's own defaults apply: the local server, the login name.
    m_hostEdit->setPlaceholderText(tr("this computer"));
    m_userEdit->setPlaceholderText(tr("your login name"));
    // Wide enough for a server's full name.
    for (QLineEdit* edit : {m_hostEdit, m_databaseEdit, m_userEdit})
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
    m_portBox->setRange(1, 65535);
    m_portBox->setValue(DefaultPort);

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("&Host:"), m_hostEdit);
    layout->addRow(tr("&Port:"), m_portBox);
    layout->addRow(tr("&Database:"), m_databaseEdit);
    layout->addRow(tr("&User:"), m_userEdit);
    layout->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_databaseEdit, &QLineEdit::textChanged, this, &ServerConnectionForm::updateOk);

    fill(previous);
    updateOk();
}

void ServerConnectionForm::fill(const QString& previous)
{
    const LibraryAddress address(previous);
    if (!address.isServer())
        return;
    m_hostEdit->setText(address.host());
    m_portBox->setValue(address.port());
    m_databaseEdit->setText(address.database());
    m_userEdit->setText(address.user());
}

void ServerConnectionForm::updateOk()
{
    m_buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!m_databaseEdit->text().trimmed().isEmpty());
}

QString ServerConnectionForm::address() const
{
    return LibraryAddress::compose(m_hostEdit->text().trimmed(), m_portBox->value(),
                                   m_databaseEdit->text().trimmed(), m_userEdit->text().trimmed());
}

} // namespace Tessora
