#pragma once

class QWidget;

namespace Tessora {

class Category;

// The choice of an animal category before a new manipulation or morphology.
class CategoryPrompt
{
public:
    CategoryPrompt() = delete;

    // One of the open library's categories, in name order, starting at the
    // one chosen last (kept in the settings); null when cancelled.
    static Category* ask(QWidget* parent);
};

} // namespace Tessora
