/*
 * Dialog that collects a server library's host, port, database, user and encryption mode and turns
 * them back into one address string through LibraryAddress::compose. The constructor names and
 * lays out the fields, then fill presets them from a previous address. Options other than sslmode
 * are set aside in m_otherOptions and passed through unchanged by address(). OK is enabled only
 * while the database field holds more than spaces.
 */
#include "ServerConnectionForm.h"

#include "LibraryAddress.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace Tessora {

ServerConnectionForm::ServerConnectionForm(const QString& previous, QWidget* parent)
    : QDialog(parent), m_hostEdit(new QLineEdit), m_portBox(new QSpinBox),
      m_databaseEdit(new QLineEdit), m_userEdit(new QLineEdit), m_encryptionBox(new QComboBox),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle(tr("Connect to server"));
    m_hostEdit->setObjectName(QStringLiteral("hostEdit"));
    m_portBox->setObjectName(QStringLiteral("portBox"));
    m_databaseEdit->setObjectName(QStringLiteral("databaseEdit"));
    m_userEdit->setObjectName(QStringLiteral("userEdit"));
    m_encryptionBox->setObjectName(QStringLiteral("encryptionBox"));
    // Filled before fill runs, so chooseSslMode finds the known modes and adds only unlisted ones.
    fillEncryptionBox();
    // Left empty, libpq's own defaults apply: the local server, the login name.
    m_hostEdit->setPlaceholderText(tr("this computer"));
    m_userEdit->setPlaceholderText(tr("your login name"));
    // Wide enough for a server's full name.
    for (QLineEdit* edit : {m_hostEdit, m_databaseEdit, m_userEdit})
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
    // The full TCP port range; the default port shows until fill replaces it.
    m_portBox->setRange(1, 65535);
    m_portBox->setValue(DefaultPort);

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("&Host:"), m_hostEdit);
    layout->addRow(tr("&Port:"), m_portBox);
    layout->addRow(tr("&Database:"), m_databaseEdit);
    layout->addRow(tr("&User:"), m_userEdit);
    layout->addRow(tr("&Encryption:"), m_encryptionBox);
    layout->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_databaseEdit, &QLineEdit::textChanged, this, &ServerConnectionForm::updateOk);

    // updateOk runs once more after fill, because fill sets no text for a file or empty address,
    // and then no textChanged signal sets the OK state.
    fill(previous);
    updateOk();
}

void ServerConnectionForm::fill(const QString& previous)
{
    const LibraryAddress address(previous);
    // A file path or an empty string leaves every field at its default.
    if (!address.isServer())
        return;
    m_hostEdit->setText(address.host());
    m_portBox->setValue(address.port());
    m_databaseEdit->setText(address.database());
    m_userEdit->setText(address.user());
    for (const auto& option : address.options()) {
        if (option.first == QLatin1String("sslmode"))
            chooseSslMode(option.second);
        else
            m_otherOptions.append(option);
    }
}

void ServerConnectionForm::fillEncryptionBox()
{
    // The empty mode stands for Default: address() then writes no sslmode and leaves the choice to
    // the client library; QT_TR_NOOP only marks the texts for translation, and tr() translates
    // them below.
    const std::pair<QString, const char*> modes[] = {
        {QString(), QT_TR_NOOP("Default")},
        {QStringLiteral("disable"), QT_TR_NOOP("Never (disable)")},
        {QStringLiteral("allow"), QT_TR_NOOP("If the server asks for it (allow)")},
        {QStringLiteral("prefer"), QT_TR_NOOP("If the server offers it (prefer)")},
        {QStringLiteral("require"), QT_TR_NOOP("Always (require)")},
        {QStringLiteral("verify-ca"), QT_TR_NOOP("Always, with a trusted certificate (verify-ca)")},
        {QStringLiteral("verify-full"),
         QT_TR_NOOP("Always, with a trusted certificate for the host's name (verify-full)")},
    };
    for (const auto& [mode, text] : modes)
        m_encryptionBox->addItem(tr(text), mode);
}

void ServerConnectionForm::chooseSslMode(const QString& mode)
{
    // A mode this form has no words for is kept as written.
    if (m_encryptionBox->findData(mode) < 0)
        m_encryptionBox->addItem(mode, mode);
    // findData is looked up after the possible addItem, so the mode is always found; e.g.
    // sslmode=verify-ca selects its listed item, while an unlisted value appears as its raw text.
    m_encryptionBox->setCurrentIndex(m_encryptionBox->findData(mode));
}

void ServerConnectionForm::updateOk()
{
    // Trimmed, so a database name of only spaces keeps OK disabled.
    m_buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!m_databaseEdit->text().trimmed().isEmpty());
}

QString ServerConnectionForm::address() const
{
    // Starts from the options fill set aside, so unknown ones survive a round trip, and puts
    // sslmode first when a mode is chosen; host, database and user are trimmed, and an empty host
    // or user goes to compose empty.
    LibraryAddress::Options options = m_otherOptions;
    const QString sslMode = m_encryptionBox->currentData().toString();
    if (!sslMode.isEmpty())
        options.prepend({QStringLiteral("sslmode"), sslMode});
    return LibraryAddress::compose(m_hostEdit->text().trimmed(), m_portBox->value(),
                                   m_databaseEdit->text().trimmed(), m_userEdit->text().trimmed(),
                                   options);
}

} // namespace Tessora
