#pragma once

#include "ImageExport.h"

class QWidget;

namespace Tessora {

class DB;

// The Tools menu's "Save all ... images" commands: asks for a folder, draws
// the pictures of every element of one kind there behind a progress dialog
// with Abort, and tells the user how many images were written, which names
// had to take their element's Id and which files could not be written.
class BulkImageExport
{
public:
    BulkImageExport() = delete;

    static void saveAll(QWidget* parent, DB* db, ImageExport::Kind kind);

    // What the user is told at the end.
    static QString summary(const QList<ImageExport::Element>& elements,
                           const ImageExport::Report& report, const QString& folder);
};

} // namespace Tessora
