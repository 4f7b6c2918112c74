#pragma once

#include <QHeaderView>

namespace Tessora {

// The vertical header of the list tables, which numbers the rows 1..n.
class RowNumberHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit RowNumberHeader(QWidget* parent = nullptr);

    // QHeaderView measures its first and last hundred sections, some fifty
    // microseconds each, and does it again after every sort. A section here
    // only shows its row number, so the first section and the last, whose
    // number has the most digits, already give the size.
    QSize sizeHint() const override;
};

} // namespace Tessora
