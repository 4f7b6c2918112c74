#pragma once

class QString;
class QWidget;

namespace Tessora {

class DB;

// File > "Export as website...": asks for the folder and the site's title,
// confirms before replacing an earlier export, writes the site behind a
// progress dialog with Abort and says where it went. Every dialog goes
// through the prompt interface.
class SiteExportCommand
{
public:
    SiteExportCommand() = delete;

    // libraryFile: the open library's file, whose name is the title offered.
    static void run(QWidget* parent, DB* db, const QString& libraryFile);
};

} // namespace Tessora
