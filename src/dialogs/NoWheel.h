#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QSpinBox>

namespace Tessora {

// An input widget that leaves the mouse wheel to the scroll area around it:
// turning the wheel over a long list of results scrolls the list instead of
// changing the value under the pointer.
template <class Base> class NoWheel : public Base
{
public:
    using Base::Base;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            event->ignore();
            return false;
        }
        return Base::event(event);
    }
};

using ComboBoxNoWheel = NoWheel<QComboBox>;
using SpinBoxNoWheel = NoWheel<QSpinBox>;
using DoubleSpinBoxNoWheel = NoWheel<QDoubleSpinBox>;

} // namespace Tessora
